#pragma once
// Discretizes numeric attributes by simple binning, without the class: equal-width bins (default),
// equal-frequency bins (-F, optionally with a wanted weight of rows per bin, -M), or equal-width bins
// whose number is chosen by a leave-one-out entropy estimate (-O). The class attribute is never
// discretized.

#include "filters/Discretization.h"

namespace norvatek {

class DiscretizeUnSupervised : public Discretization {
public:
    DiscretizeUnSupervised();

    bool setInputFormat(const InstancesDataset& instanceInfo) override;

    // The labels of all bins of the attribute joined by ",", "All" without cut points; nothing while
    // no cut points are computed.
    std::optional<std::string> getBinRangesString(long attributeIndex) const;
    // The label of one bin: "(-inf-c0]", "(c(j-1)-cj]", "(cn-inf)"; alert and nothing for a bin outside.
    static std::optional<std::string> binRangeString(const std::vector<double>* cutPoints, long binNumber);
    // Sets the default range text and the range.
    void Discretize(std::string_view rangeList);

    void setBins(long bins) { m_NumBins = bins; }
    long getBins() const { return m_NumBins; }
    void setDesiredWeightOfInstancesPerInterval(double weight) { m_DesiredWeightOfInstancesPerInterval = weight; }
    double getDesiredWeightOfInstancesPerInterval() const { return m_DesiredWeightOfInstancesPerInterval; }
    void setUseBinNumbers(bool use) { m_UseBinNumbers = use; }
    bool getUseBinNumbers() const { return m_UseBinNumbers; }
    void setFindNumBins(bool find) { m_FindNumBins = find; }
    bool getFindNumBins() const { return m_FindNumBins; }
    void setUseEqualFrequency(bool equalFrequency) { m_UseEqualFrequency = equalFrequency; }
    bool getUseEqualFrequency() const { return m_UseEqualFrequency; }

    std::string globalInfo() const override {
        return "An instance filter that discretizes a range of numeric attributes in the dataset into nominal "
               "attributes. Discretization is by simple binning. Skips the class attribute if set.";
    }
    std::string binsTipText() const { return "Number of bins."; }
    std::string findNumBinsTipText() const {
        return "Optimize number of equal-width bins using leave-one-out. Doesn't work for equal-frequency binning";
    }
    std::string useEqualFrequencyTipText() const {
        return "If set to true, equal-frequency binning will be used instead of  equal-width binning.";
    }
    std::string desiredWeightOfInstancesPerIntervalTipText() const {
        return "Sets the desired weight of instances per interval for equal-frequency binning.";
    }
    std::string useBinNumbersTipText() const {
        return "Use bin numbers (eg BXofY) rather than ranges for for discretized attributes";
    }

    // -B, -M, -F, -O, -R, -V, -D, -Y.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "DiscretizeCols", "CutPoints", "DefaultCols", "MakeBinary", "FindNumBins", "UseEqualFrequency",
    // and also "NumBins", "DesiredWeight", "UseBinNumbers", so copies keep every setting; then those of
    // Filter.
    std::string className() const override { return "DiscretizeUnSupervised"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool calculateCutPoints(const InstancesDataset& rows) override;
    bool binaryKeepsWeight() const override { return true; }

private:
    std::vector<double> calculateCutPointsByEqualWidthBinning(const InstancesDataset& rows, long attributeIndex) const;
    std::vector<double> calculateCutPointsByEqualFrequencyBinning(const InstancesDataset& rows,
                                                                  long attributeIndex) const;
    std::vector<double> findNumBins(const InstancesDataset& rows, long attributeIndex) const;

    long m_NumBins = 10;
    double m_DesiredWeightOfInstancesPerInterval = -1.0;
    bool m_UseBinNumbers = false;
    bool m_FindNumBins = false;
    bool m_UseEqualFrequency = false;
    std::string m_DefaultCols = "first-last";
};

}  // namespace norvatek
