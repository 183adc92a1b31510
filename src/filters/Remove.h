#pragma once
// Deletes a range of attributes, or keeps only them (-V, in the order the range names them). The output
// header follows from the input header; every row is converted as it arrives.

#include "data/options/Range.h"
#include "filters/Filter.h"

namespace norvatek {

class Remove : public Filter {
public:
    Remove();

    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;

    void setAttributeIndices(std::string_view rangeList) { m_SelectCols.setRanges(rangeList); }
    std::string getAttributeIndices() const { return m_SelectCols.getRanges(); }
    // 0-based positions.
    void setAttributeIndicesArray(const std::vector<long>& indices) {
        setAttributeIndices(Range::indicesToRangeList(indices));
    }
    // True keeps only the named attributes; false deletes them.
    void setInvertSelection(bool invert) { m_SelectCols.setInvert(!invert); }
    bool getInvertSelection() const { return !m_SelectCols.getInvert(); }
    // The input positions that remain, in output order (none before setInputFormat).
    const std::vector<long>& selectedAttributes() const { return m_SelectedAttributes; }

    std::string globalInfo() const override {
        return "A filter that removes a range of attributes from the dataset. Will re-order the remaining "
               "attributes if invert matching sense is turned on and the attribute column indices are not "
               "specified in ascending order.";
    }
    std::string invertSelectionTipText() const {
        return "Determines whether action is to select or delete. If set to true, only the specified "
               "attributes will be kept; If set to false, specified attributes will be deleted.";
    }
    std::string attributeIndicesTipText() const {
        return "Specify range of attributes to act on. This is a comma separated list of attribute indices, "
               "with \"first\" and \"last\" valid values. Specify an inclusive range with \"-\". E.g: "
               "\"first-3,5,6-10,last\".";
    }

    // -R <range>, -V.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "SelectCols", then those of Filter.
    std::string className() const override { return "Remove"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    Range m_SelectCols;
    std::vector<long> m_SelectedAttributes;
};

}  // namespace norvatek
