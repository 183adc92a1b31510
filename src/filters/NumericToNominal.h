#pragma once
// Makes numeric (and date) attributes nominal: the labels are the distinct values of the first batch in
// ascending order, written with six decimals (more only where six would make two values one label); a
// date keeps its text. Later batches are looked up in those labels; a value the first batch did not hold
// becomes missing.

#include "data/options/Range.h"
#include "filters/SimpleBatchFilter.h"

namespace norvatek {

class NumericToNominal : public SimpleBatchFilter {
public:
    NumericToNominal();

    std::shared_ptr<InstancesDataset> determineOutputFormat(const InstancesDataset& inputFormat) override;
    std::shared_ptr<InstancesDataset> process(const InstancesDataset& instances) override;

    bool getInvertSelection() const { return m_Cols.getInvert(); }
    void setInvertSelection(bool invert) { m_Cols.setInvert(invert); }
    std::string getAttributeIndices() const { return m_Cols.getRanges(); }
    void setAttributeIndices(std::string_view rangeList) { m_Cols.setRanges(rangeList); }
    // 0-based positions.
    void setAttributeIndicesArray(const std::vector<long>& indices) {
        setAttributeIndices(Range::indicesToRangeList(indices));
    }

    std::string globalInfo() const override {
        return "A filter for turning numeric attributes into nominal ones. Unlike discretization, it just takes "
               "all numeric values and adds them to the list of nominal values of that attribute. Useful after "
               "CSV imports, to enforce certain attributes to become nominal, e.g., the class attribute, "
               "containing values from 1 to 5.";
    }
    std::string invertSelectionTipText() const {
        return "Set attribute selection mode. If false, only selected (numeric) attributes in the range will "
               "be 'nominalized'; if true, only non-selected attributes will be 'nominalized'.";
    }
    std::string attributeIndicesTipText() const {
        return "Specify range of attributes to act on. This is a comma separated list of attribute indices, "
               "with \"first\" and \"last\" valid values. Specify an inclusive range with \"-\". E.g: "
               "\"first-3,5,6-10,last\".";
    }

    // -R <range>, -V (and -D, read and written but not listed).
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "Cols", "Decimals", then those of Filter; copies keep the range and the label decimals.
    std::string className() const override { return "NumericToNominal"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    static constexpr long MAX_DECIMALS = 6;

private:
    bool converts(const InstancesDataset& header, long position) const;
    // The label of a known value at the position under the decimals chosen for that attribute.
    std::string labelFor(const Instance& row, long position) const;

    Range m_Cols;
    std::string m_DefaultCols = "first-last";
    // Decimals of each attribute's labels (MAX_DECIMALS unless two values would share a label).
    std::vector<long> m_Decimals;
};

}  // namespace norvatek
