#pragma once
// Builds a new attribute order from a range text such as "2-last,1" (move the first attribute to the
// end), "last-first" (reverse) or "1,1,2" (repeat): attributes may be left out or repeated. Indices
// outside the header are reported and left out.

#include "filters/Filter.h"

namespace norvatek {

class ReorderUnsupervised : public Filter {
public:
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;

    // Keeps only the characters an order may hold (a, f, i, l, r, s, t, digits, "-" and ","); blanks go.
    void setAttributeIndices(std::string_view order);
    const std::string& getAttributeIndices() const { return m_NewOrderCols; }
    // 0-based positions.
    void setAttributeIndicesArray(const std::vector<long>& indices);
    // The 0-based positions the order names for a header of this many attributes, in order.
    std::vector<long> determineIndices(long numAttributes) const;
    // One number text ("first", "last" or 1-based); nothing (after an alert) when it names no attribute.
    std::optional<long> determineIndex(std::string_view text, long numAttributes) const;
    const std::vector<long>& selectedAttributes() const { return m_SelectedAttributes; }

    std::string globalInfo() const override {
        return "An instance filter that generates output with a new order of the attributes. Useful if one "
               "wants to move an attribute to the end to use it as class attribute (e.g. with using \"-R "
               "2-last,1\").\nBut it's not only possible to change the order of all the attributes, but also "
               "to leave out attributes. E.g. if you have 10 attributes, you can generate the following output "
               "order: 1,3,5,7,9,10 or 10,1-5.\nYou can also duplicate attributes, e.g. for further processing "
               "later on: e.g. 1,1,1,4,4,4,2,2,2 where the second and the third column of each attribute are "
               "processed differently and the first one, i.e. the original one is kept.\nOne can simply "
               "inverse the order of the attributes via 'last-first'.\nAfter appyling the filter, the index of "
               "the class attribute is the last attribute.";
    }
    std::string attributeIndicesTipText() const {
        return "Specify range of attributes to act on. This is a comma separated list of attribute indices, "
               "with \"first\" and \"last\" valid values. Specify an inclusive range with \"-\". E.g: "
               "\"first-3,5,6-10,last\".";
    }

    // -R <order>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "NewOrderCols", then those of Filter.
    std::string className() const override { return "ReorderUnsupervised"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::string m_NewOrderCols = "first-last";
    std::vector<long> m_SelectedAttributes;
};

}  // namespace norvatek
