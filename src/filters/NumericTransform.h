#pragma once
// Rewrites the numeric attributes in a range with one named method: "abs:", "sqrt:", "log:" (base 10),
// "ln:", "exp:", "raise:toPower:" (the square), or the statistics-based "(x-mean)/stddev:",
// "(x-mean)/(max-mean):" and "(x-min)/(max-min):". A result that is not a finite number becomes missing.
//
// The statistics come from summaryStats; when a statistics-based method has none for the data, the
// first batch is buffered and its own statistics are used.

#include "data/core/AttributeStats.h"
#include "data/options/Range.h"
#include "filters/Filter.h"

#include <optional>

namespace norvatek {

class NumericTransform : public Filter {
public:
    NumericTransform();

    // Refused (alert, false, no output format) without a method or with a method of no known name.
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;
    // The statistics of every attribute of the data, in attribute order.
    void summaryStats(const InstancesDataset& data);

    void setMethodName(std::optional<std::string> method) { m_Method = std::move(method); }
    const std::optional<std::string>& getMethodName() const { return m_Method; }
    void setClassName(std::optional<std::string> name) { m_Class = std::move(name); }
    const std::optional<std::string>& getClassName() const { return m_Class; }
    void setAttributeIndices(std::string_view rangeList) { m_Cols.setRanges(rangeList); }
    std::string getAttributeIndices() const { return m_Cols.getRanges(); }
    void setAttributeIndicesArray(const std::vector<long>& indices) {
        setAttributeIndices(Range::indicesToRangeList(indices));
    }
    void setInvertSelection(bool invert) { m_Cols.setInvert(invert); }
    bool getInvertSelection() const { return m_Cols.getInvert(); }

    std::string globalInfo() const override { return "Transforms numeric attributes using a given transformation method."; }
    std::string methodNameTipText() const { return "Name of the method used for the transformation."; }
    std::string classNameTipText() const { return "Name of the class containing the method used for the transformation."; }
    std::string invertSelectionTipText() const { return "Whether to process the inverse of the given attribute ranges."; }
    std::string attributeIndicesTipText() const {
        return "Specify range of attributes to act on. This is a comma separated list of attribute indices, "
               "with  \"first\" and \"last\" valid values. Specify an inclusive range with \"-\". E.g: "
               "\"first-3,5,6-10,last\".";
    }

    // -R <range>, -V, -C <class name>, -M <method>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "Cols", "Class", "Method", then those of Filter.
    std::string className() const override { return "NumericTransform"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    enum class Method { Abs, Sqrt, Log10, Ln, Exp, Square, StandardScore, MeanOverMaxMean, MinMax };
    static std::optional<Method> methodNamed(std::string_view name);
    static bool needsStatistics(Method method);
    bool statisticsCover(const InstancesDataset& header) const;
    void convertInstance(const Instance& instance);
    double transformed(long position, double x) const;

    Range m_Cols;
    std::optional<std::string> m_Class;
    std::optional<std::string> m_Method = std::string("abs:");
    std::vector<AttributeStats> m_attStats;
    Method m_MethodInUse = Method::Abs;
    // The statistics come from the first batch (no summaryStats covered the data).
    bool m_StatisticsFromBatch = false;
};

}  // namespace norvatek
