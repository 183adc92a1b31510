#pragma once
// What the two discretization filters share: the first batch fixes one ascending list of cut points per
// discretized attribute; each such attribute becomes a nominal attribute of intervals (a value equal to a
// cut point falls into the lower interval), or with binary output one two-valued attribute per cut
// point; an attribute without cut points becomes the one-valued attribute "All". Later rows are
// converted at once with the same cut points.
//
// Interval labels: "(-inf-c0]", "(c0-c1]", ..., "(cn-inf)", numbers with six decimals (more where six
// would give two intervals one label).

#include "data/options/Range.h"
#include "filters/Filter.h"

#include <optional>

namespace norvatek {

class Discretization : public Filter {
public:
    using CutPoints = std::vector<std::vector<double>>;

    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;
    // The cut points of the attribute; nothing while none are computed.
    std::optional<std::vector<double>> getCutPoints(long attributeIndex) const;
    const std::optional<CutPoints>& cutPoints() const { return m_CutPoints; }

    void setMakeBinary(bool makeBinary) { m_MakeBinary = makeBinary; }
    bool getMakeBinary() const { return m_MakeBinary; }
    void setInvertSelection(bool invert) { m_DiscretizeCols.setInvert(invert); }
    bool getInvertSelection() const { return m_DiscretizeCols.getInvert(); }
    void setAttributeIndices(std::string_view rangeList) { m_DiscretizeCols.setRanges(rangeList); }
    std::string getAttributeIndices() const { return m_DiscretizeCols.getRanges(); }
    void setAttributeIndicesArray(const std::vector<long>& indices) {
        setAttributeIndices(Range::indicesToRangeList(indices));
    }
    std::string makeBinaryTipText() const { return "Make resulting attributes binary."; }
    std::string invertSelectionTipText() const {
        return "Set attribute selection mode. If false, only selected (numeric) attributes in the range will be "
               "discretized; if true, only non-selected attributes will be discretized.";
    }
    std::string attributeIndicesTipText() const {
        return "Specify range of attributes to act on. This is a comma separated list of attribute indices, "
               "with \"first\" and \"last\" valid values. Specify an inclusive range with \"-\". E.g: "
               "\"first-3,5,6-10,last\".";
    }

    // The labels of the intervals of these cut points ("All" alone for none).
    static std::vector<std::string> intervalLabels(const std::vector<double>& cutPoints);
    // Six, or more where six would give two intervals one label.
    static long labelDecimals(const std::vector<double>& cutPoints);

protected:
    // Whether the attribute at the position is discretized (in the range and numeric, not the class).
    bool discretizes(long position) const;
    // Fills m_CutPoints from the rows of the first batch that weigh something (a row of weight 0 counts as
    // removed); false (after an alert) when the batch cannot be discretized, which leaves no output format.
    virtual bool calculateCutPoints(const InstancesDataset& rows) = 0;
    // Whether the binary attributes take the input attribute's weight.
    virtual bool binaryKeepsWeight() const { return false; }
    void buildOutputFormat();
    void convertInstance(const Instance& instance);
    void convertValues(const std::vector<double>& input, std::vector<double>& output) const;

    void encodeDiscretization(platform::KeyedArchiver& coder) const;
    void decodeDiscretization(platform::KeyedUnarchiver& coder);
    // After the input format is read: a list of cut points for each of its attributes.
    void requireCutPointsOfInput() const;
    // After decoding: the cut points fit the input format, and they and the binary setting make the output
    // format the filter converts rows into (refused by the value's name otherwise).
    void requireFormatsOfCutPoints() const;

    Range m_DiscretizeCols;
    std::optional<CutPoints> m_CutPoints;
    bool m_MakeBinary = false;
};

}  // namespace norvatek
