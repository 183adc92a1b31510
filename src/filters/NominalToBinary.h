#pragma once
// Replaces each nominal attribute in the range by one binary attribute per label ("name=label"), numeric
// 0/1 by default or nominal with the labels "f" and "t" (-N). An attribute with one or two labels becomes
// a single numeric attribute holding the label index, unless -A asks for one attribute per label. The
// class attribute is never expanded. The output header follows from the input header, and every row is
// converted as it arrives.

#include "data/options/Range.h"
#include "filters/Filter.h"

namespace norvatek {

class NominalToBinary : public Filter {
public:
    NominalToBinary();

    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    // Builds the output header from the input format.
    virtual void buildOutputFormat();
    // Converts the row and queues it.
    virtual void convertInstance(const Instance& instance);

    // ---- Settings ------------------------------------------------------------------------------------
    const Range& m_Columns() const { return m_ColumnsRange; }
    bool m_NumericField() const { return m_Numeric; }
    void setM_Numeric(bool numeric) { m_Numeric = numeric; }
    bool m_TransformAllField() const { return m_TransformAll; }
    void setM_TransformAll(bool transformAll) { m_TransformAll = transformAll; }
    bool getBinaryAttributesNominal() const { return !m_Numeric; }
    void setBinaryAttributesNominal(bool nominal) { m_Numeric = !nominal; }
    bool getTransformAllValues() const { return m_TransformAll; }
    void setTransformAllValues(bool transformAll) { m_TransformAll = transformAll; }
    bool getInvertSelection() const { return m_ColumnsRange.getInvert(); }
    void setInvertSelection(bool invert) { m_ColumnsRange.setInvert(invert); }
    std::string getAttributeIndices() const { return m_ColumnsRange.getRanges(); }
    void setAttributeIndices(std::string_view rangeList) { m_ColumnsRange.setRanges(rangeList); }

    std::string globalInfo() const override;
    std::string binaryAttributesNominalTipText() const { return "Whether resulting binary attributes will be nominal."; }
    std::string transformAllValuesTipText() const {
        return "Whether all nominal values are turned into new attributes, not only if there are more than 2.";
    }
    std::string invertSelectionTipText() const;
    std::string attributeIndicesTipText() const;

    // -N, -A, -R <range>, -V. setOptions reads a copy: the caller's list keeps every element.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "BoostedModel" (the range), "Numeric", "Transform", then those of Filter.
    std::string className() const override { return "NominalToBinary"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    virtual const char* inputErrorTitle() const;
    // Queues a converted row: string and relational values carried from the input row's dataset.
    void queueConverted(const Instance& source, std::vector<double> values);

    Range m_ColumnsRange;
    bool m_Numeric = true;
    bool m_TransformAll = false;

private:
    // What happens to each input attribute: kept as it is, or one attribute per label (the count).
    static constexpr long kKeep = -1;
    void computeExpansion();
    std::vector<long> m_Expansion;
};

}  // namespace norvatek
