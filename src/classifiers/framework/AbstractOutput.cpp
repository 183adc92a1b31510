/*
 * Writes a classifier's predictions as text, one entry per row between a header and a footer, with
 * a plain table as the concrete format. Shared code checks the state, then hands over to the
 * format's own print steps, whose text goes through one append step to an in-memory buffer, a file
 * buffer or both. The buffer and the dataset header must be set before the checked steps run. The
 * file is written only at the footer, so a run that stops earlier leaves no file. Each prediction
 * is made on a copy of the row whose class value is hidden.
 */
#include "classifiers/framework/AbstractOutput.h"

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Messages.h"
#include "filters/OptionElements.h"
#include "platform/Files.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <cmath>
#include <filesystem>

namespace norvatek {

using platform::stringWithFormat;

std::vector<Option> AbstractOutput::listOptions() const {
    return {
        Option("\tThe range of attributes to print in addition to the classification.\n\t(default: none)",
               "p", 1, "-p <range>"),
        Option("\tWhether to turn on the output of the class distribution.\n\tOnly for nominal class "
               "attributes.\n\t"
               "(default: off)",
               "distribution", 0, "-distribution"),
        Option(stringWithFormat("\tThe number of digits after the decimal point.\n\t(default: %ld)",
                                getDefaultNumDecimals()),
               "decimals", 1, "-decimals <num>"),
        Option("\tThe file to store the output in, instead of outputting it on stdout.\n\tGets ignored if "
               "the supplied "
               "path is a directory.\n\t(default: .)",
               "file", 1, "-file <path>"),
        Option(
            "\tIn case the data gets stored in a file, then this flag can be used\n\tto suppress the regular "
            "output.\n\t(default: not suppressed)",
            "suppress", 0, "-suppress"),
    };
}

// An option absent from the list resets its setting: no attribute range, distribution off, the
// default number of decimals, no file, no suppression. Calling this with an empty list therefore
// returns the output to its defaults.
void AbstractOutput::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the output as it was.
    const std::string attributes = Utilities::getOption("p", options).value_or("");
    const bool distribution = Utilities::getFlag("distribution", options);
    const long decimals =
        getIntegerOption("decimals", options, kAnyInteger.first, kAnyInteger.second).value_or(getDefaultNumDecimals());
    setAttributes(attributes);
    setOutputDistribution(distribution);
    setNumDecimals(decimals);
    setOutputFile(Utilities::getOption("file", options).value_or(""));
    setSuppressOutput(Utilities::getFlag("suppress", options));
}

// Settings equal to their defaults are left out, so an untouched output gives an empty list. A
// flag and its value share one element: 5 decimals against a default of 3 gives "-decimals 5". The
// suppress flag is listed only along with a usable file.
std::vector<std::string> AbstractOutput::getOptions() const {
    std::vector<std::string> options;
    const std::string range = getAttributes();
    if (!range.empty()) options.push_back("-p " + range);
    if (m_OutputDistribution) options.push_back("-distribution");
    if (m_NumDecimals != getDefaultNumDecimals())
        options.push_back(stringWithFormat("-decimals %ld", m_NumDecimals));
    if (outputFileInUse()) {
        options.push_back("-file " + *m_OutputFile);
        if (m_SuppressOutput) options.push_back("-suppress");
    }
    return options;
}

void AbstractOutput::setHeader(const InstancesDataset& header) {
    m_Header = InstancesDataset::createFrom(header, 0);
}

// An empty range means that no attribute values are printed. It clears the stored range instead of
// keeping an empty one, and the other methods test for that.
void AbstractOutput::setAttributes(std::string_view range) {
    if (range.empty()) {
        m_Attributes.reset();
    } else {
        m_Attributes = Range(range);
    }
}

std::string AbstractOutput::getAttributes() const {
    return m_Attributes ? m_Attributes->getRanges() : std::string();
}

void AbstractOutput::setOutputFile(std::string path) {
    if (path.empty()) {
        m_OutputFile.reset();
    } else {
        m_OutputFile = std::move(path);
    }
}

// A path naming a directory counts as no file, while a path that does not exist yet counts as one.
// The error code overload keeps a failed lookup from throwing. The file system is asked on every
// call, so the answer follows the disk.
bool AbstractOutput::outputFileInUse() const {
    std::error_code ec;
    return m_OutputFile && !std::filesystem::is_directory(*m_OutputFile, ec);
}

// Returns a message when something is lacking and nothing when all is well, so a true result in a
// caller's condition means failure. It also has a side effect the printing relies on: the range
// learns the last valid zero-based index, for example 4 for 5 attributes.
std::optional<std::string> AbstractOutput::checkBasic() {
    if (!m_Buffer) return std::string(classifiermsg::kBufferIsNull);
    if (!m_Header) return std::string(classifiermsg::kNoDatasetStructure);
    if (m_Attributes) m_Attributes->setUpper(m_Header->numAttributes() - 1);
    return std::nullopt;
}

// The two targets are independent: when generatesOutput is false the in-memory buffer gets
// nothing, but the file buffer still collects the text.
void AbstractOutput::append(std::string_view text) {
    if (generatesOutput() && m_Buffer) m_Buffer->append(text);
    if (outputFileInUse()) m_FileBuffer.append(text);
}

void AbstractOutput::printHeader() {
    if (checkHeader()) {
        platform::alert(classifiermsg::kInputOutputError, classifiermsg::kUnableToPrintHeader);
        return;
    }
    doPrintHeader();
}

void AbstractOutput::printClassification(AbstractClassifier& classifier, const Instance& row, long index) {
    if (checkBasic()) {
        platform::alert(classifiermsg::kInputOutputError, classifiermsg::kUnableToPrintStatistics);
        return;
    }
    doPrintClassification(classifier, row, index);
}

void AbstractOutput::printFooter() {
    if (checkBasic()) {
        platform::alert(classifiermsg::kInputOutputError, classifiermsg::kUnableToPrintFooter);
        return;
    }
    // The footer's own text must be appended before the write below, or it would be missing from
    // the file.
    doPrintFooter();
    if (outputFileInUse()) {
        if (const auto failure = platform::writeTextFileAtomically(*m_OutputFile, m_FileBuffer))
            platform::alert(
                classifiermsg::kInputOutputError,
                stringWithFormat(classifiermsg::kEstimatorFileNotWritten, *m_OutputFile, *failure));
    }
}

void AbstractOutput::printClassificationsInstances(AbstractClassifier& classifier,
                                                   const InstancesDataset& data) {
    // Numbering restarts at 0 with each call, so rows given in two calls do not continue one
    // count.
    long index = 0;
    for (const auto& row : data.enumerateInstances()) doPrintClassification(classifier, *row, index++);
}

void AbstractOutput::printClassificationsDataSource(AbstractClassifier& classifier,
                                                    DataSourcesConverters& source) {
    // Rewinds the source first, so that rows read from it earlier are included.
    source.reset();
    // The class position comes from the header; without a header, -1 is passed instead. When the
    // source gives no dataset, no rows are printed.
    const auto rows = source.getDataSet(m_Header ? m_Header->classIndex() : -1);
    if (rows) printClassificationsInstances(classifier, *rows);
}

void AbstractOutput::printInstances(AbstractClassifier& classifier, const InstancesDataset& data) {
    printHeader();
    printClassificationsInstances(classifier, data);
    printFooter();
}

void AbstractOutput::printDataSource(AbstractClassifier& classifier, DataSourcesConverters& source) {
    printHeader();
    printClassificationsDataSource(classifier, source);
    printFooter();
}

// Hides the class in the caller's copy, passed as `missing`, and leaves `row` untouched. The
// returned reference is the original row with its class intact, so a caller that must not reveal
// the class to the classifier has to use the copy.
const Instance& AbstractOutput::preProcessInstance(const Instance& row, Instance& missing,
                                                   AbstractClassifier& /*classifier*/) {
    missing.setClassMissing();
    return row;
}

std::shared_ptr<AbstractOutput> AbstractOutput::fromCommandline(std::string_view optionText) {
    std::vector<std::string> options = optionElements(optionText);
    if (options.empty()) return nullptr;
    const std::string className = options.front();
    // The class name is blanked, not erased, so the other elements keep their positions.
    options.front().clear();
    return Utilities::forName<AbstractOutput>(className, &options);
}

// ---- PlainText -------------------------------------------------------------------------------------------

std::string PlainText::attributeValuesString(const Instance& row) {
    if (!m_Attributes) return {};
    // The limit is set again from this row, because rows can arrive here without passing through
    // checkBasic.
    m_Attributes->setUpper(row.numAttributes() - 1);
    std::string text;
    for (long a = 0; a < row.numAttributes(); ++a) {
        // The class is skipped even when the range covers it. With three attributes, the class at
        // index 2 and a range selecting 0 and 2, only the value at index 0 is printed, as
        // "(value)". If nothing qualifies, the result is empty, without parentheses.
        if (a == row.classIndex() || !m_Attributes->isInRange(a)) continue;
        text += (text.empty() ? "(" : ",") + row.toStringIndex(a).value_or("?");
    }
    return text.empty() ? text : text + ")";
}

void PlainText::doPrintHeader() {
    const auto classAttribute = m_Header->classAttribute();
    if (classAttribute && classAttribute->isNominal()) {
        append(m_OutputDistribution ? " Obs#     actual  predicted error distribution"
                                    : " Obs#     actual  predicted error prediction");
    } else {
        append(" Obs#     actual  predicted      error");
    }
    if (m_Attributes) {
        std::string names;
        for (long a = 0; a < m_Header->numAttributes(); ++a) {
            if (a == m_Header->classIndex() || !m_Attributes->isInRange(a)) continue;
            names += (names.empty() ? "" : ",") + m_Header->attributeIndex(a)->name();
        }
        append(" (" + names + ")");
    }
    append("\n");
}

void PlainText::doPrintClassification(AbstractClassifier& classifier, const Instance& row, long index) {
    const long d = m_NumDecimals;
    // The column width grows with the decimals: 3 decimals give columns of 10 characters.
    const long w = d + 7;
    auto hidden = row.copy();
    hidden->setDataset(row.dataset());
    preProcessInstance(row, *hidden, classifier);
    // The prediction comes from the copy without its class, while the actual value is read from
    // the original row. A NaN prediction means missing.
    const double predicted = classifier.classifyInstance(*hidden);
    const double actual = row.classValue();
    const bool missingPrediction = std::isnan(predicted);
    std::string line = Utilities::padLeft(stringWithFormat("%ld", index + 1), 6);
    const auto classAttribute = row.classAttribute();
    const auto question = [&] { return " " + Utilities::padLeft("?", w); };
    if (!classAttribute || !classAttribute->isNominal()) {
        line +=
            std::isnan(actual) ? Utilities::padLeft("?", 6) : " " + Utilities::doubleToString(actual, w, d);
        line += missingPrediction ? question() : " " + Utilities::doubleToString(predicted, w, d);
        // The error is signed as predicted minus actual: 2.5 predicted for an actual 2.0 gives
        // 0.5. It is unknown when either side is missing.
        line += missingPrediction || std::isnan(actual)
                    ? question()
                    : " " + Utilities::doubleToString(predicted - actual, w, d);
    } else {
        // Class positions are shown counting from 1, so a stored value of 0 appears as 1, followed
        // by the label.
        line += " " + Utilities::padLeft(stringWithFormat("%lf:%@", actual + 1,
                                                          row.toStringIndex(row.classIndex()).value_or("?")),
                                         w);
        line += missingPrediction
                    ? question()
                    : " " + Utilities::padLeft(
                                stringWithFormat("%lf:%@", predicted + 1,
                                                 classAttribute->value(static_cast<long>(predicted))),
                                w);
        // Only a wrong prediction is marked.
        const bool wrong = !missingPrediction && !std::isnan(actual) &&
                           static_cast<long>(predicted) != static_cast<long>(actual);
        line += wrong ? "   +  " : "      ";
        if (missingPrediction) {
            line += " ?";
        } else {
            const auto distribution =
                classifier.distributionForInstance(*hidden).value_or(std::vector<double>{});
            // A distribution that is absent or shorter than the class's list of values reads as 0
            // at the places it lacks.
            const auto probability = [&](long k) {
                return static_cast<std::size_t>(k) < distribution.size()
                           ? distribution[static_cast<std::size_t>(k)]
                           : 0.0;
            };
            if (m_OutputDistribution) {
                line += " ";
                for (long k = 0; k < classAttribute->numValues(); ++k) {
                    if (k > 0) line += ",";
                    // The star stands before the probability of the predicted class. For
                    // probabilities 0.2 and 0.8 with class 1 predicted, it precedes 0.8.
                    if (k == static_cast<long>(predicted)) line += "*";
                    line += " " + Utilities::doubleToString(probability(k), d);
                }
            } else {
                line += " " + Utilities::doubleToString(probability(static_cast<long>(predicted)), d);
            }
        }
    }
    append(line + " " + attributeValuesString(*hidden) + "\n");
}

}  // namespace norvatek
