// The command-style runs of a filter over data sources named by option strings. They report through
// alerts (and trace lines in the log) instead of a console.

#include "data/core/LabelOrder.h"
#include "data/core/Utilities.h"
#include "data/io/DataSourcesConverters.h"
#include "data/options/OptionValues.h"
#include "filters/Filter.h"
#include "filters/Messages.h"
#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace norvatek {

using platform::alert;

namespace {

// Used by the single-source run; the batch run has separate messages for its first and second
// input.
inline constexpr const char* kNoInputFile = "No input file given.\n";

// "first" is 0, "last" the last attribute, anything else a 1-based position, read whole and within the
// header's attributes (else refused, naming the option and the value).
long classIndexFor(const std::string& text, const InstancesDataset& header) {
    if (text == "first") return 0;
    if (text == "last") return header.numAttributes() - 1;
    // Positions are counted from 1 for the user and from 0 in the header: "3" gives 2. The upper
    // bound is kept at 1 or more so that the range is never empty.
    return integerOptionValue("c", text, 1, std::max(header.numAttributes(), 1L)) - 1;
}

std::string lowerCased(std::string text) {
    // The character passes through unsigned char because tolower is undefined for negative values,
    // which bytes above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Lists the options the filter reports about itself, a synopsis and a description for each, for
// the alert that ends a failed batch run.
std::string filterOptionHelp(const Filter& filter) {
    std::string help = "\nFilter options:\n\n";
    for (const auto& option : filter.listOptions())
        help += platform::stringWithFormat("%@\n%@\n", option.synopsis(), option.description());
    return help;
}

// Text for one output of the batch run: appended to the named file when it is closed, kept in memory when
// there is no name. The file is rewritten through a temporary file, so a failed write leaves it as it was.
class BatchOutput {
public:
    explicit BatchOutput(std::optional<std::string> path) : m_path(std::move(path)) {}
    // Header text goes in exactly as toString gives it, while writeLine ends each row with a line
    // break. Nothing reaches the disk before close, so a run that returns early leaves the named
    // file untouched.
    void write(const std::string& text) { m_text += text; }
    void writeLine(const std::string& text) { m_text += text + "\n"; }
    // False (after an alert) when the file could not be written.
    bool close() {
        if (!m_path) return true;
        // Appends to what the file holds: the whole text is written afresh under a temporary name.
        const std::string previous = platform::readTextFile(*m_path).value_or(std::string());
        if (platform::writeTextFileAtomically(*m_path, previous + m_text)) {
            alert(filtermsg::kFilterError, platform::stringWithFormat(filtermsg::kBatchOutputWriteFailed, *m_path));
            return false;
        }
        m_text.clear();
        return true;
    }

private:
    std::optional<std::string> m_path;
    std::string m_text;
};

// The line is passed as an argument and not as the format, so braces in it would be logged as they
// are.
void trace(bool debug, const char* line) {
    if (debug) platform::logInfo("{}", line);
}

}  // namespace

// Works on a copy, since reading an option needs a list that can be changed and the caller's is
// const.
void Filter::runFilter(Filter& filter, const std::vector<std::string>& options) {
    std::vector<std::string> copy = options;
    if (Utilities::getFlag("b", copy))
        batchFilterFile(filter, copy);
    else
        filterFile(filter, copy);
}

void Filter::filterFile(Filter& filter, const std::vector<std::string>& options) {
    std::vector<std::string> opts = options;
    try {
        // The general options are read first and the filter gets the list after them; whatever
        // neither side has used is then caught by checkForRemainingOptions. A new general option
        // belongs before setOptions.
        const bool help = Utilities::getFlag("h", opts);
        const bool debug = Utilities::getFlag("d", opts);
        const auto inputPath = Utilities::getOption("i", opts);
        Utilities::getOption("o", opts);  // results are shown, not written
        const auto classText = Utilities::getOption("c", opts);
        filter.setOptions(opts);
        Utilities::checkForRemainingOptions(opts);
        // Help is answered only after the options have been accepted, so a refused option ends the
        // run before this point.
        if (help) {
            alert(filtermsg::kOutputError, filtermsg::kHelpRequested);
            return;
        }
        if (!inputPath || inputPath->empty()) {
            alert(filtermsg::kFilterData, kNoInputFile);
            return;
        }
        DataSourcesConverters source;
        source.dataSource(*inputPath);
        auto header = source.getStructure();
        if (!header) return;
        // Set before setInputFormat, so the filter sees the class attribute when it takes the
        // header. Without -c the header keeps the class index it came with.
        if (classText) header->setClassIndex(classIndexFor(*classText, *header));

        trace(debug, "Setting input format");
        // Records whether the output header was announced at the start. A filter that returned
        // false from setInputFormat may deliver rows only at the end of the batch, and the checks
        // below hold it to that.
        bool headerShown = false;
        if (filter.setInputFormat(*header)) {
            trace(debug, "Getting output format");
            if (auto format = filter.getOutputFormat()) alert(filtermsg::kFilterOutputFormatTitle, format->toString());
            headerShown = true;
        }
        while (source.hasMoreElements()) {
            auto row = source.nextElement(*header);
            if (!row) break;
            trace(debug, "Input instance to filter");
            if (filter.input(*row)) {
                trace(debug, "Filter said collect immediately");
                // An output row before any header breaks the protocol, so the run stops here and
                // the batch is never finished.
                if (!headerShown) {
                    alert(filtermsg::kFilterData, filtermsg::kNotTrueFromSetInputFormat);
                    return;
                }
                trace(debug, "Getting output instance");
                // Takes one row per input call. If the filter queued more, they stay pending for
                // later calls or for the loop after the batch ends.
                if (auto out = filter.output()) alert(filtermsg::kFilterData, out->toString());
            }
        }
        trace(debug, "Setting end of batch!");
        // Filters that need the whole batch deliver here. Their header is shown first if it was
        // not known at the start, then the rows one alert at a time.
        if (filter.batchFinished()) {
            trace(debug, "Filter said collect output");
            if (!headerShown)
                if (auto format = filter.getOutputFormat()) alert(filtermsg::kFilterData, format->toString());
            while (filter.numPendingOutput() > 0) {
                trace(debug, "Getting output instance");
                auto out = filter.output();
                // Guards against an endless loop should a filter report pending rows but return
                // none.
                if (!out) break;
                alert(filtermsg::kFilterData, out->toString());
            }
        }
        trace(debug, "Done");
    } catch (const std::exception&) {
        // The loaders have already reported what went wrong.
    }
}

// Takes the caller's list itself and uses it up while reading, which is why runFilter passes its
// own copy.
void Filter::batchFilterFile(Filter& filter, std::vector<std::string>& options) {
    try {
        // Help does not end the run: the remaining options are still read, and without -i the run
        // stops at the check for the first input.
        if (Utilities::getFlag("h", options)) alert(filtermsg::kFilterHelp, filtermsg::kFilterHelpText);
        const auto firstInput = Utilities::getOption("i", options);
        const auto secondInput = Utilities::getOption("r", options);
        const auto firstOutputPath = Utilities::getOption("o", options);
        const auto secondOutputPath = Utilities::getOption("s", options);
        const auto classText = Utilities::getOption("c", options);
        filter.setOptions(options);
        Utilities::checkForRemainingOptions(options);
        if (!firstInput || firstInput->empty()) {
            alert(filtermsg::kFilterData, filtermsg::kNoFirstInputFile);
            return;
        }
        if (!secondInput || secondInput->empty()) {
            alert(filtermsg::kFilterData, filtermsg::kNoSecondInputFile);
            return;
        }
        DataSourcesConverters first;
        first.dataSource(*firstInput);
        auto second = std::make_shared<DataSourcesConverters>();
        second->dataSource(*secondInput);
        // Both headers are read before any row is filtered, so sources that do not fit together
        // are refused before an output is written.
        auto firstHeader = first.getStructure();
        auto secondHeader = second->getStructure();
        if (!firstHeader || !secondHeader) return;
        if (!secondHeader->equalHeaders(*firstHeader)) {
            // A delimited text file numbers a nominal column's labels as its rows first show them: a second file
            // split from the first lists them in another order, and is read in the first file's label order,
            // each label by its text. A label the first file does not have is refused by name.
            second->reset();
            const auto rows = second->getDataSet();
            const auto reading = rows ? readInLabelOrderOf(*firstHeader, *rows) : LabelOrderReading{};
            if (!reading.rows) {
                alert(filtermsg::kBatchProcessingError, filtermsg::kInputFormatsDiffer);
                return;
            }
            if (!reading.unseen.empty()) {
                alert(filtermsg::kBatchProcessingError,
                      platform::stringWithFormat(filtermsg::kSecondLabelUnseen, reading.unseen.front().attribute,
                                                 reading.unseen.front().label));
                return;
            }
            // The rows in the first file's label order are wrapped in a new source, so the loop
            // for the second batch reads them like any other. The header is fetched again because
            // the former one still has the old label order.
            second = std::make_shared<DataSourcesConverters>();
            second->dataSourceInstances(reading.rows);
            secondHeader = second->getStructure();
            if (!secondHeader) return;
        }
        // Lower case lets "First" and "LAST" work as the keywords; numbers are unaffected. The
        // same text is applied to both headers so that their class attributes agree.
        if (classText) {
            const std::string text = lowerCased(*classText);
            firstHeader->setClassIndex(classIndexFor(text, *firstHeader));
            secondHeader->setClassIndex(classIndexFor(text, *secondHeader));
        }

        BatchOutput firstOutput(firstOutputPath);
        bool formatWritten = false;
        // A filter that knows its output format now gets its header written before any row.
        // Otherwise the header waits until the batch has ended.
        if (filter.setInputFormat(*firstHeader)) {
            if (auto format = filter.getOutputFormat()) firstOutput.write(format->toString());
            formatWritten = true;
        }
        while (first.hasMoreElements()) {
            auto row = first.nextElement(*firstHeader);
            if (!row) break;
            // False means the filter kept the row for later, so there is nothing to collect yet.
            if (!filter.input(*row)) continue;
            if (!formatWritten) {
                alert(filtermsg::kFilterError, filtermsg::kNotTrueFromSetInputFormat);
                return;
            }
            if (auto out = filter.output()) firstOutput.writeLine(out->toString());
        }
        // Shared by both batches. It captures formatWritten by reference, so it sees the value
        // reset for the second output and writes the header once per output, always ahead of the
        // rows.
        const auto drain = [&filter, &formatWritten](BatchOutput& sink) {
            if (!formatWritten)
                if (auto format = filter.getOutputFormat()) sink.write(format->toString());
            formatWritten = true;
            while (filter.numPendingOutput() > 0) {
                auto out = filter.output();
                if (!out) break;
                sink.writeLine(out->toString());
            }
        };
        if (filter.batchFinished()) drain(firstOutput);
        if (!firstOutput.close()) return;

        BatchOutput secondOutput(secondOutputPath);
        // Asked once, after the first batch and before the second. A filter that learned its
        // format from the first batch now has it, and its header can open the second output even
        // if setInputFormat returned false.
        const bool defined = filter.isOutputFormatDefined();
        formatWritten = false;
        if (defined) {
            if (auto format = filter.getOutputFormat()) secondOutput.write(format->toString());
            formatWritten = true;
        }
        // setInputFormat is not called again: that would clear what the filter learned, and the
        // second source has to pass through the state fixed by the first batch.
        while (second->hasMoreElements()) {
            auto row = second->nextElement(*secondHeader);
            if (!row) break;
            if (!filter.input(*row)) continue;
            // Without a format before this batch no header has been written, so a row delivered at
            // once is refused. The return skips the close: the second output's text is dropped,
            // while the first output is already finished.
            if (!defined) {
                alert(filtermsg::kFilterError, filtermsg::kNotTrueFromIsOutputFormatDefined);
                return;
            }
            if (auto out = filter.output()) secondOutput.writeLine(out->toString());
        }
        if (filter.batchFinished()) drain(secondOutput);
        secondOutput.close();
    } catch (const std::exception& e) {
        // An exception from the options, the sources or the filter ends up here, and its message
        // is shown along with the filter's own options and the general batch help.
        alert(filtermsg::kBatchOptionsTitle,
              platform::stringWithFormat("\n%@ %@ %@\n", e.what(), filterOptionHelp(filter),
                                         filtermsg::kGeneralBatchHelp));
    }
}

}  // namespace norvatek
