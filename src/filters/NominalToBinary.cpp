/*
 * Turns nominal columns into indicator columns, one row at a time. The work hangs on one shared
 * table, m_Expansion, that says for each input column whether it stays or how many columns replace
 * it. The table is filled from the input header and the settings, the output header is built from
 * it, and convertInstance later walks the same table, so header and rows agree on the layout.
 * setInputFormat therefore has to come before input, and a changed setting takes effect only once
 * the table is computed again.
 */
#include "filters/NominalToBinary.h"

#include "data/core/Utilities.h"
#include "filters/Messages.h"
#include "filters/RangeArchive.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

namespace norvatek {

// The default range covers every column; setInputFormat later supplies the upper bound that "last"
// stands for.
NominalToBinary::NominalToBinary() { m_ColumnsRange.setRanges("first-last"); }

// The upper bound is set before buildOutputFormat because computeExpansion asks the range about
// each column. buildOutputFormat is virtual, so a subclass gets its own header built from here.
bool NominalToBinary::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    m_ColumnsRange.setUpper(instanceInfo.numAttributes() - 1);
    buildOutputFormat();
    return true;
}

const char* NominalToBinary::inputErrorTitle() const { return filtermsg::kNominalToBinaryTitle; }

// Returns false without touching the queue when no input format was set. Otherwise the row is
// converted and queued at once; no statistics over the batch are needed, so nothing waits for its
// end.
bool NominalToBinary::input(const Instance& instance) {
    if (!requireInputFormat(inputErrorTitle(), filtermsg::kNoInputInstanceFormat)) return false;
    startBatchIfNew();
    convertInstance(instance);
    return true;
}

// Fills one entry per input column, starting from kKeep. The marker is -1 and not 0 because 0 is a
// real count: with -A, a nominal column without labels is replaced by no columns at all. Without
// an input format the table ends up empty.
void NominalToBinary::computeExpansion() {
    m_Expansion.assign(static_cast<std::size_t>(m_InputFormat ? m_InputFormat->numAttributes() : 0), kKeep);
    if (!m_InputFormat) return;
    const long classIndex = m_InputFormat->classIndex();
    for (long j = 0; j < m_InputFormat->numAttributes(); ++j) {
        const auto& attribute = m_InputFormat->attributeIndex(j);
        if (!attribute->isNominal() || j == classIndex || !m_ColumnsRange.isInRange(j)) continue;
        // Labels {red, green, blue} give 3. A column {no, yes} keeps kKeep unless m_TransformAll
        // is set, in which case it gives 2.
        if (attribute->numValues() > 2 || m_TransformAll) m_Expansion[static_cast<std::size_t>(j)] = attribute->numValues();
    }
}

// Builds the header in input order, which is the order in which convertInstance appends values. A
// change to the order or number of columns here needs the same change there.
void NominalToBinary::buildOutputFormat() {
    computeExpansion();
    const long classIndex = m_InputFormat->classIndex();
    long newClassIndex = classIndex;
    AttributeList attributes;
    for (long j = 0; j < m_InputFormat->numAttributes(); ++j) {
        const auto& attribute = m_InputFormat->attributeIndex(j);
        const long labels = m_Expansion[static_cast<std::size_t>(j)];
        if (labels != kKeep) {
            for (long k = 0; k < labels; ++k) {
                // A column "colour" with the label "red" yields "colour=red".
                const std::string name = attribute->name() + "=" + attribute->value(k);
                // "f" comes before "t" because convertInstance writes 0 and 1 for both kinds of
                // column, and in a nominal column these numbers are label indices. Swapping the
                // labels would invert the meaning of each row.
                attributes.push_back(m_Numeric ? AttributeProperties::numeric(name)
                                               : AttributeProperties::nominal(name, {"f", "t"}));
            }
            // Each expanded column in front of the class pushes it right by the columns gained.
            // With the class at 3 and a three-label column at 0, the new index is 3 + 2 = 5. An
            // unset class index (negative) is left as it is.
            if (classIndex >= 0 && j < classIndex) newClassIndex += labels - 1;
        } else if (attribute->isNominal() && j != classIndex && m_ColumnsRange.isInRange(j) && m_Numeric) {
            // Only the declared type changes here. The cell already holds the label index as a
            // number, so convertInstance copies it like any other kept value.
            attributes.push_back(AttributeProperties::numeric(attribute->name()));
        } else {
            attributes.push_back(attribute->copy());
        }
    }
    auto output = InstancesDataset::create(m_InputFormat->relationName(), std::move(attributes), 0);
    output->setClassIndex(newClassIndex);
    setOutputFormat(output.get());
}

// Packs the values into a row with the source's weight and queues it. copyValues runs only if the
// source row has a dataset and the output has string or relational columns, since plain numbers
// and label indices are complete in the value array itself.
void NominalToBinary::queueConverted(const Instance& source, std::vector<double> values) {
    auto row = Instance::make(source.weight(), std::move(values));
    if (source.dataset() && m_OutputFormat) {
        const auto& strings = m_OutputStringAtts;
        const auto& relations = m_OutputRelAtts;
        if ((strings && !strings->getAttributeIndices().empty()) ||
            (relations && !relations->getAttributeIndices().empty()))
            copyValues(*row, false, *source.dataset(), *m_OutputFormat);
    }
    push(std::move(row));
}

// Relies on m_Expansion and m_OutputFormat being from the same header as the row.
void NominalToBinary::convertInstance(const Instance& instance) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(m_OutputFormat->numAttributes()));
    // The smaller of the two lengths keeps both the row and the table within bounds when a row is
    // not as long as the header.
    const long n = std::min<long>(instance.numValues(), static_cast<long>(m_Expansion.size()));
    for (long j = 0; j < n; ++j) {
        const double value = instance.valueIndex(j);
        const long labels = m_Expansion[static_cast<std::size_t>(j)];
        if (labels == kKeep) {
            values.push_back(value);
        } else if (Instance::isMissingValue(value)) {
            // A missing label is unknown for every indicator, so all of its columns become missing
            // instead of 0, which would claim that no label applies.
            values.insert(values.end(), static_cast<std::size_t>(labels), Instance::missingValue());
        } else {
            // The stored value is the label index. Index 1 of three labels gives 0, 1, 0.
            const long hit = static_cast<long>(value);
            for (long k = 0; k < labels; ++k) values.push_back(k == hit ? 1.0 : 0.0);
        }
    }
    queueConverted(instance, std::move(values));
}

std::string NominalToBinary::globalInfo() const {
    return "Converts all nominal attributes into binary numeric attributes. An attribute with k values is "
           "transformed into k binary attributes if the class is nominal (using the one-attribute-per-value "
           "approach). Binary attributes are left binary, if option '-A' is not given. If the class is "
           "numeric, you might want to use the supervised version of this filter.";
}

std::string NominalToBinary::invertSelectionTipText() const {
    return "Set attribute selection mode. If false, only selected (numeric) attributes in the range will be "
           "discretized; if true, only non-selected attributes will be discretized.";
}

std::string NominalToBinary::attributeIndicesTipText() const {
    return "Specify range of attributes to act on. This is a comma separated list of attribute indices, "
           "with \"first\" and \"last\" valid values. Specify an inclusive range with \"-\". E.g: "
           "\"first-3,5,6-10,last\".";
}

std::vector<Option> NominalToBinary::listOptions() const {
    return {Option("\tSets if binary attributes are to be coded as nominal ones.", "N", 0, "-N"),
            Option("\tFor each nominal value a new attribute is created, \n\tnot only if there are more than 2 "
                   "values.",
                   "A", 0, "-A<number of selection method>"),
            Option("\tSpecifies list of columns to act on. First and last are \n\tvalid indexes.\n\t(default: "
                   "first-last)",
                   "R", 1, "-R <col1,col2-col4,...>"),
            Option("\tInvert matching sense of column indexes.", "V", 0, "-V")};
}

// Each setting is written whether or not its option is present, so options left out go back to
// their defaults: numeric output, no -A, the full range, no inversion. reapplyInputFormat comes
// last so that it works with the complete new settings.
void NominalToBinary::setOptions(std::vector<std::string>& options) {
    // The options taken are taken out, so that an owner that checks for options left over (a filtered
    // learner) does not call the applied ones conflicting.
    setBinaryAttributesNominal(Utilities::getFlag("N", options));
    setTransformAllValues(Utilities::getFlag("A", options));
    const auto range = Utilities::getOption("R", options);
    setAttributeIndices(range && !range->empty() ? *range : "first-last");
    setInvertSelection(Utilities::getFlag("V", options));
    reapplyInputFormat();
}

std::vector<std::string> NominalToBinary::getOptions() const {
    std::vector<std::string> options;
    if (getBinaryAttributesNominal()) options.push_back("-N");
    if (getTransformAllValues()) options.push_back("-A");
    // An empty range is left out; setOptions then falls back to "first-last".
    if (const auto ranges = getAttributeIndices(); !ranges.empty()) options.push_back("-R " + ranges);
    if (getInvertSelection()) options.push_back("-V");
    return options;
}

// m_Expansion is not stored, as it can be derived from the header and the settings. The key
// strings must stay equal to those in initWithCoder.
void NominalToBinary::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(&m_ColumnsRange, "BoostedModel");
    coder.encodeBool(m_Numeric, "Numeric");
    coder.encodeBool(m_TransformAll, "Transform");
    Filter::encodeWithCoder(coder);
}

void NominalToBinary::initWithCoder(platform::KeyedUnarchiver& coder) {
    restoreRange(coder, "BoostedModel", m_ColumnsRange);
    m_Numeric = coder.decodeBool("Numeric");
    m_TransformAll = coder.decodeBool("Transform");
    Filter::initWithCoder(coder);
    // This must follow the decoding of the range, the flags and the base class, because the table
    // is computed from all of them. Without it, convertInstance would find no entries to walk
    // after a restore.
    computeExpansion();
}

}  // namespace norvatek
