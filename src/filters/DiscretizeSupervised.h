#pragma once
// Discretizes numeric attributes by the class: the rows are sorted by the attribute, the boundary
// between distinct values that leaves the least class entropy is taken, and both halves are split again
// for as long as a minimum-description-length test accepts (Fayyad and Irani's by default, Kononenko's
// with -K). Needs a nominal class.
//
// U. M. Fayyad, K. B. Irani: Multi-interval discretization of continuous-valued attributes for
// classification learning. IJCAI 1993, 1022-1027.
// I. Kononenko: On biases in estimating multi-valued attributes. IJCAI 1995, 1034-1040.

#include "filters/Discretization.h"

namespace norvatek {

class DiscretizeSupervised : public Discretization {
public:
    DiscretizeSupervised();

    // The cut points over rows first .. lastPlusOne - 1 of data sorted by one attribute (values, class
    // indices and weights in that order); nothing when the subset is not split.
    struct SortedColumn {
        std::vector<double> values;
        std::vector<long> classes;
        std::vector<double> weights;
        long numClasses = 0;
    };
    std::vector<double> cutPointsForSubset(const SortedColumn& column, long first, long lastPlusOne) const;
    static bool FayyadAndIranisMDL(const std::vector<double>& priorCounts, const std::vector<std::vector<double>>& bestCounts,
                                   double numInstances, long numCutPoints);
    static bool KononenkosMDL(const std::vector<double>& priorCounts, const std::vector<std::vector<double>>& bestCounts,
                              double numInstances, long numCutPoints);

    void setUseBetterEncoding(bool better) { m_UseBetterEncoding = better; }
    bool getUseBetterEncoding() const { return m_UseBetterEncoding; }
    void setUseKononenko(bool kononenko) { m_UseKononenko = kononenko; }
    bool getUseKononenko() const { return m_UseKononenko; }

    std::string globalInfo() const override;
    std::vector<std::string> getTechnicalInformation() const;
    std::string useKononenkoTipText() const {
        return "Use Kononenko's MDL criterion. If set to false uses the Fayyad & Irani criterion.";
    }
    std::string useBetterEncodingTipText() const { return "Uses a more efficient split point encoding."; }

    // -R <range>, -V, -D, -E, -K.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "DiscretizeCols", "CutPoints", "MakeBinary", "UseBetterEncoding", "UseKononenko", then those
    // of Filter.
    std::string className() const override { return "DiscretizeSupervised"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool calculateCutPoints(const InstancesDataset& rows) override;

private:
    std::vector<double> calculateCutPointsByMDL(const InstancesDataset& rows, long attributeIndex) const;

    bool m_UseBetterEncoding = false;
    bool m_UseKononenko = false;
};

}  // namespace norvatek
