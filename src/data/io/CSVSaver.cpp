#include "data/io/CSVSaver.h"

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "data/text/NumberText.h"
#include "platform/Alert.h"
#include "platform/ShortDecimal.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>

namespace norvatek {
namespace {

// A name or label as the loader reads it back: enclosed and escaped when it is empty, holds a blank, a
// separator, an enclosure, a backslash, markup or an escape-prone character, or reads as a number or as
// the missing-value mark.
std::string csvQuote(std::string_view text) {
    const bool lineBreak = text.find("\xC2\x85") != std::string_view::npos ||
                           text.find("\xE2\x80\xA8") != std::string_view::npos ||
                           text.find("\xE2\x80\xA9") != std::string_view::npos;
    // A text that begins with U+FEFF would read back without it at the start of the file, as a byte-order
    // mark.
    const bool needs = text.empty() || text == "?" || text.front() == '\'' || lineBreak ||
                       text.starts_with("\xEF\xBB\xBF") ||
                       text.find_first_of(" ,;\t\f\v\"\\<&\n\r{}%") != std::string_view::npos ||
                       isNumeric(text) || isAllDigits(text);
    if (!needs) return std::string(text);
    return "\"" + Utilities::backQuoteChars(text) + "\"";
}

}  // namespace

std::string CSVSaver::textField(std::string_view text) { return csvQuote(text); }

std::string CSVSaver::headerLine(const InstancesDataset& header) {
    std::string line;
    for (long i = 0; i < header.numAttributes(); ++i) {
        if (i > 0) line += ',';
        line += csvQuote(header.attributeIndex(i)->name());
    }
    return line;
}

namespace {

// CSVSaver::instanceToString appended to `line`, without a text made per value.
void appendInstanceText(const Instance& row, const InstancesDataset& header, std::string& line) {
    platform::StagedText staged(line);
    for (long i = 0; i < row.numAttributes(); ++i) {
        if (i > 0) staged.put(',');
        const double value = row.valueIndex(i);
        if (std::isnan(value)) {
            staged.put('?');
            continue;
        }
        const auto& attribute = header.attributeIndex(i);
        if (attribute->type() == AttributeProperties::NUMERIC) {
            if (staged.putShortDecimal(value)) continue;
            // An infinity is written as the dataset writers spell it, which the loaders read back as one (a
            // number too large for a double they refuse).
            std::string& text = staged.flushed();
            if (std::isinf(value))
                text += value > 0 ? "Infinity" : "-Infinity";
            else
                fmt::format_to(std::back_inserter(text), "{}", value);
            continue;
        }
        const auto text = row.stringValueAttribute(*attribute);
        staged.flushed() += text ? csvQuote(*text) : "?";
    }
    const double weight = row.weight();
    if (weight == 1.0) return;
    // A weight that is no finite number is spelt as the native format spells it, which the loader reads back.
    std::string& text = staged.flushed();
    if (std::isnan(weight))
        text += ",{,NaN}";
    else if (std::isinf(weight))
        text += weight > 0 ? ",{,Infinity}" : ",{,-Infinity}";
    else
        fmt::format_to(std::back_inserter(text), ",{{,{}}}", weight);
}

}  // namespace

std::string CSVSaver::instanceToString(const Instance& row, const InstancesDataset& header) {
    std::string line;
    appendInstanceText(row, header, line);
    return line;
}

void CSVSaver::writeBatch() {
    if (!beginBatch(datamsg::kOutputSaveFileError)) return;
    const auto& dataset = *getInstances();
    *getWriter() << headerLine(dataset) << '\n';
    writeRows(dataset, true,
              [&dataset](const Instance& row, std::string& line) { appendInstanceText(row, dataset, line); });
    finishBatch();
}

void CSVSaver::writeIncremental(const Instance* row) {
    writeIncrementalSteps(
        row, datamsg::kOutputSaveFileError, datamsg::kOutputSaveFileError,
        [](std::ostream& out, const InstancesDataset& header) { out << headerLine(header) << '\n'; },
        [](std::ostream& out, const Instance& source, InstancesDataset& header) {
            out << instanceToString(source, header) << '\n';
        });
}

}  // namespace norvatek
