#pragma once
// Drops the rows of the first batch at the positions a range names (or keeps only them, -V); rows of
// later batches all pass. The header passes unchanged.

#include "data/options/Range.h"
#include "filters/Filter.h"

namespace norvatek {

class RemoveRange : public Filter {
public:
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;

    void setInstancesIndices(std::string_view rangeList) { m_Range.setRanges(rangeList); }
    std::string getInstancesIndices() const { return m_Range.getRanges(); }
    void setInvertSelection(bool invert) { m_Range.setInvert(invert); }
    bool getInvertSelection() const { return m_Range.getInvert(); }

    std::string globalInfo() const override { return "A filter that removes a given range of instances of a dataset."; }
    std::string instancesIndicesTipText() const {
        return "The range of instances to select. First and last are valid indexes.";
    }
    std::string invertSelectionTipText() const { return "Whether to invert the selection."; }

    // -R <range of rows> (default first-last), -V.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "Range", then those of Filter.
    std::string className() const override { return "RemoveRange"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    Range m_Range;
};

}  // namespace norvatek
