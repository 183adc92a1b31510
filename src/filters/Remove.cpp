/*
 * Projects each row onto the attributes that remain. setInputFormat turns the range into a list of
 * kept input positions and builds the output header from it; input then picks the values in the
 * same order, so header and rows stay aligned through m_SelectedAttributes.
 */
#include "filters/Remove.h"

#include "data/core/Utilities.h"
#include "filters/Messages.h"
#include "filters/RangeArchive.h"

namespace norvatek {

// m_SelectCols describes what is kept, so deleting the named attributes, the default, means an
// inverted range. setInvertSelection flips its argument for the same reason.
Remove::Remove() { m_SelectCols.setInvert(true); }

bool Remove::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    m_SelectCols.setUpper(instanceInfo.numAttributes() - 1);
    m_SelectedAttributes = m_SelectCols.getSelection().value_or(std::vector<long>{});
    AttributeList attributes;
    long classIndex = -1;
    for (long j : m_SelectedAttributes) {
        // The size before the append is the new position of the class. With four attributes,
        // position 1 deleted and the class at 3, the kept positions are 0, 2, 3 and the class
        // moves to 2; a deleted class leaves -1.
        if (j == instanceInfo.classIndex()) classIndex = static_cast<long>(attributes.size());
        attributes.push_back(instanceInfo.attributeIndex(j)->copy());
    }
    initInputLocators(m_InputFormat, m_SelectedAttributes);
    auto output = InstancesDataset::create(instanceInfo.relationName(), std::move(attributes), 0);
    output->setClassIndex(classIndex);
    setOutputFormat(output.get());
    return true;
}

bool Remove::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kRemoveTitle, filtermsg::kRemoveNoInput)) return false;
    startBatchIfNew();
    if (!m_OutputFormat || m_OutputFormat->numAttributes() == 0) return false;
    std::vector<double> values;
    values.reserve(m_SelectedAttributes.size());
    for (long j : m_SelectedAttributes) values.push_back(instance.valueIndex(j));
    auto row = Instance::make(instance.weight(), std::move(values));
    // The copy needs the header the values came from, so a row without a dataset is queued with
    // its plain numbers only.
    if (instance.dataset()) copyValues(*row, false, *instance.dataset(), *m_OutputFormat);
    push(std::move(row));
    return true;
}

std::vector<Option> Remove::listOptions() const {
    return {Option("\tSpecify list of columns to delete. First and last are valid\n\tindexes. (default none)", "R", 1,
                   "-R <index1,index2-index4,...>"),
            Option("\tInvert matching sense (i.e. only keep specified columns)", "V", 0, "-V")};
}

void Remove::setOptions(std::vector<std::string>& options) {
    if (const auto range = Utilities::getOption("R", options); range && !range->empty()) setAttributeIndices(*range);
    setInvertSelection(Utilities::getFlag("V", options));
    reapplyInputFormat();
}

std::vector<std::string> Remove::getOptions() const {
    std::vector<std::string> options;
    if (getInvertSelection()) options.push_back("-V");
    if (const auto ranges = getAttributeIndices(); !ranges.empty()) options.push_back("-R " + ranges);
    return options;
}

void Remove::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(&m_SelectCols, "SelectCols");
    Filter::encodeWithCoder(coder);
}

// The kept positions are not archived themselves and are rebuilt from the range, which needs the
// upper bound that restoreRange carries over.
void Remove::initWithCoder(platform::KeyedUnarchiver& coder) {
    restoreRange(coder, "SelectCols", m_SelectCols);
    Filter::initWithCoder(coder);
    if (m_InputFormat && m_SelectCols.getUpper() >= 0)
        m_SelectedAttributes = m_SelectCols.getSelection().value_or(std::vector<long>{});
}

}  // namespace norvatek
