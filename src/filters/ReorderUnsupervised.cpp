/*
 * Turns the order text into a list of 0-based source positions when the input format is set, then
 * builds the output header and each output row by walking that list. The order is kept as text and
 * parsed against a concrete header, because "last" and the bounds check depend on the number of
 * attributes. Rows are converted one by one as they arrive, so setInputFormat must have run before
 * input.
 */
#include "filters/ReorderUnsupervised.h"

#include "data/core/Utilities.h"
#include "data/options/Range.h"
#include "filters/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <charconv>

namespace norvatek {

namespace {

// Empty pieces are kept, so the result holds one piece more than there are separators: "1,,3"
// gives "1", "" and "3", and an empty text gives one empty piece.
std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

void ReorderUnsupervised::setAttributeIndices(std::string_view order) {
    std::string kept;
    for (char c : order)
        if (std::string_view("afilrst0123456789-,").find(c) != std::string_view::npos) kept += c;
    m_NewOrderCols = std::move(kept);
}

void ReorderUnsupervised::setAttributeIndicesArray(const std::vector<long>& indices) {
    setAttributeIndices(Range::indicesToRangeList(indices));
}

std::optional<long> ReorderUnsupervised::determineIndex(std::string_view text, long numAttributes) const {
    long index = -1;
    if (text == "first") {
        index = 0;
    } else if (text == "last") {
        index = numAttributes - 1;
    } else {
        long number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text has to be consumed, so "3a" leaves index at -1 and is refused below; "0"
        // also ends at -1, and an empty text fails to parse.
        if (error == std::errc() && end == text.data() + text.size()) index = number - 1;
    }
    if (index < 0 || index >= numAttributes) {
        platform::alert(filtermsg::kReorderTitle,
                        platform::stringWithFormat(filtermsg::kReorderBadIndex, std::string(text), numAttributes));
        return std::nullopt;
    }
    return index;
}

std::vector<long> ReorderUnsupervised::determineIndices(long numAttributes) const {
    std::vector<long> indices;
    for (const auto& item : splitAt(m_NewOrderCols, ',')) {
        // Stray commas are skipped silently, without the alert that determineIndex would raise for
        // an empty text.
        if (item.empty()) continue;
        if (item.find('-') == std::string::npos) {
            if (const auto index = determineIndex(item, numAttributes)) indices.push_back(*index);
            continue;
        }
        const auto parts = splitAt(item, '-');
        if (parts.size() != 2)
            platform::alert(filtermsg::kReorderTitle, platform::stringWithFormat(filtermsg::kReorderBadRange, item));
        const auto from = determineIndex(parts[0], numAttributes);
        const auto to = determineIndex(parts[1], numAttributes);
        if (!from || !to) continue;
        // The sign of the step follows the ends, so a range can run backwards: with 4 attributes,
        // "last-2" has from 3 and to 1, hence 3, 2, 1. The end test comes after the push, so both
        // ends are included and "2-2" yields one position.
        const long step = *from <= *to ? 1 : -1;
        for (long i = *from;; i += step) {
            indices.push_back(i);
            if (i == *to) break;
        }
    }
    return indices;
}

bool ReorderUnsupervised::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    m_SelectedAttributes = determineIndices(instanceInfo.numAttributes());
    AttributeList attributes;
    long classIndex = -1;
    for (long j : m_SelectedAttributes) {
        // The class follows its attribute to the new position, which is the list size before the
        // push. It stays -1 when the order leaves the class out, and a repeated class attribute
        // ends up as its last copy: class 0 under "1,1,2" gives 1.
        if (j == instanceInfo.classIndex()) classIndex = static_cast<long>(attributes.size());
        attributes.push_back(instanceInfo.attributeIndex(j)->copy());
    }
    initInputLocators(m_InputFormat, m_SelectedAttributes);
    auto output = InstancesDataset::create(instanceInfo.relationName(), std::move(attributes), 0);
    output->setClassIndex(classIndex);
    setOutputFormat(output.get());
    return true;
}

bool ReorderUnsupervised::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kReorderTitle, filtermsg::kNoInputInstanceFormat)) return false;
    startBatchIfNew();
    std::vector<double> values;
    values.reserve(m_SelectedAttributes.size());
    for (long j : m_SelectedAttributes) values.push_back(instance.valueIndex(j));
    auto row = Instance::make(instance.weight(), std::move(values));
    if (instance.dataset()) copyValues(*row, false, *instance.dataset(), *m_OutputFormat);
    push(std::move(row));
    return true;
}

std::vector<Option> ReorderUnsupervised::listOptions() const {
    return {Option("\tSpecify list of columns to copy. First and last are valid\n\tindexes. (default first-last)", "R",
                   1, "-R <index1,index2-index4,...>")};
}

void ReorderUnsupervised::setOptions(std::vector<std::string>& options) {
    if (const auto order = Utilities::getOption("R", options); order && !order->empty()) setAttributeIndices(*order);
    reapplyInputFormat();
}

std::vector<std::string> ReorderUnsupervised::getOptions() const {
    if (m_NewOrderCols == " ") return {};
    return {"-R " + m_NewOrderCols};
}

void ReorderUnsupervised::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString(m_NewOrderCols, "NewOrderCols");
    Filter::encodeWithCoder(coder);
}

void ReorderUnsupervised::initWithCoder(platform::KeyedUnarchiver& coder) {
    if (coder.containsValueForKey("NewOrderCols")) m_NewOrderCols = coder.decodeString("NewOrderCols");
    Filter::initWithCoder(coder);
    // The positions are not archived but derived again, which needs the header that the base call
    // restores first.
    if (m_InputFormat) m_SelectedAttributes = determineIndices(m_InputFormat->numAttributes());
}

}  // namespace norvatek
