/*
 * Reads rows of delimited text and works out a header from them: a kind for each column, the
 * labels of nominal columns and running statistics. The first usable row fixes the width, the
 * names, the forced kinds and the label specifications, so options for these must be set before
 * it. Later rows are split by a kept scanner, may move a column from undetermined to numeric,
 * nominal or string, and feed its statistics. Kinds and labels are held by position, statistics by
 * name. Tasks over parts of the data are merged through their headers, and makeInstance turns a
 * row into the values of a finished header.
 */
#include "bigdata/CSVToZoridHeaderMapTask.h"

#include "bigdata/BigDataText.h"
#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/Messages.h"
#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/text/NumberText.h"
#include "data/core/Instance.h"
#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/AlertCapture.h"
#include "platform/Text.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvatek {

namespace {

// Stands for a missing value, both towards the statistics and in the rows made for a header.
constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
// Failures after this many are still counted and thrown, but raise no further alert.
constexpr std::int64_t kAlertedParseFailures = 50;

using bigdatatext::splitAt;
using bigdatatext::trimBlanks;

// A field's number as the CSV loader reads it, quoted or not ("21.0" is 21, "Inf" infinite, "1,5" 1.5 where
// the decimal mark is the comma), nothing for a text; a number beyond the range of a double refuses the file.
std::optional<double> fieldNumber(std::string_view field, long column, const std::string& name, char decimalMark) {
    // An infinite result is accepted only where the text itself spells infinity. A text such as
    // "1e999" overflows instead and is refused, with the column counted from 1 in the message.
    const auto number = delimitedNumber(trimBlanks(field), decimalMark);
    if (number && std::isinf(*number) && !infinityText(trimBlanks(field)))
        throw UnreadableFieldError(
            platform::stringWithFormat(datamsg::kCsvNumberBeyondRange, trimBlanks(field), column + 1, name));
    return number;
}

}  // namespace

// ---- holder ---------------------------------------------------------------------------------------

HeaderAndQuantileDataHolder::HeaderAndQuantileDataHolder(std::shared_ptr<InstancesDataset> header,
                                                         std::map<std::string, std::shared_ptr<TDigest>> estimators)
    : m_header(std::move(header)) {
    // An empty map is not stored, so getQuantileEstimator can tell a holder without estimators
    // from one that lacks a single name.
    if (!estimators.empty()) m_encodedQuantileEstimators = std::move(estimators);
}

HeaderAndQuantileDataHolder::HeaderAndQuantileDataHolder(std::shared_ptr<InstancesDataset> header,
                                                         std::map<std::string, EncodedTDigest> encoded)
    : m_header(std::move(header)), m_travelledEstimators(std::move(encoded)) {}

std::shared_ptr<TDigest> HeaderAndQuantileDataHolder::getQuantileEstimator(const std::string& name) const {
    if (!m_encodedQuantileEstimators && m_travelledEstimators.empty()) {
        platform::alert("Mapper Error", "No quantile estimators", {"Ok"});
        return nullptr;
    }
    if (m_encodedQuantileEstimators)
        if (const auto it = m_encodedQuantileEstimators->find(name); it != m_encodedQuantileEstimators->end())
            return it->second;
    // Encoded digests are looked at only after the decoded ones had no entry of that name.
    const auto travelled = m_travelledEstimators.find(name);
    if (travelled == m_travelledEstimators.end()) {
        platform::alert("Mapper Error", fmt::sprintf("Can't find a quantile estimator for attribute '%s'", name), {"Ok"});
        return nullptr;
    }
    // Damaged bytes are the fetcher's failure to report, once, with the attribute's name.
    platform::AlertCapture quiet;
    // Decoded afresh at each request and not kept, so two calls for the same name give two
    // separate digests.
    auto digest = TDigest::fromBytes(travelled->second.bytes, travelled->second.gen);
    // The first alert captured while decoding becomes the text of the error; the fixed text serves
    // when none was captured.
    if (!digest)
        throw QuantileEstimatorError(quiet.alerts().empty() ? std::string("Invalid t-digest bytes")
                                                            : quiet.alerts().front().informativeText);
    return std::make_shared<TDigest>(std::move(*digest));
}

// ---- options --------------------------------------------------------------------------------------

CSVToZoridHeaderMapTask::CSVToZoridHeaderMapTask() = default;

// Each entry holds the help text, the name, the number of arguments and the usage form. The number
// is 0 for compute-quartiles, which setOptions reads as a flag, and 1 for those that take a value.
std::vector<Option> CSVToZoridHeaderMapTask::listOptions() const {
    return {
        {"\tThe range of attributes to force type to be NOMINAL.\n\t'first' and 'last' are accepted as well.\n"
         "\tExamples: \"first-last\", \"1,4,5-27,50-last\"\n\t(default: -none-)",
         "N", 1, "-N <range>"},
        {"\tOptional specification of legal labels for nominal\n\tattributes. May be specified multiple times.\n"
         "\tThe spec contains two parts separated by a \":\". The\n\tfirst part can be a range of attribute indexes or\n"
         "\ta comma-separated list off attruibute names; the\n\tsecond part is a comma-separated list of labels. E.g\n"
         "\t\"1,2,4-6:red,green,blue\" or \"att1,att2:red,green,blue\"",
         "L", 1, "-L <nominal label spec>"},
        {"\tDefault label specs. Use in conjunction with\n\t-L to specify a default label to use in the case\n"
         "\twhere a label is encountered, for a given attribute,\n\t that is not in the set supplied via the -L option.\n"
         "Use the same format [index range | name list]:<default label>.",
         "default-label", 1, "-default-label <spec>"},
        {"\tThe range of attribute to force type to be STRING.\n\t'first' and 'last' are accepted as well.\n"
         "\tExamples: \"first-last\", \"1,4,5-27,50-last\"\n\t(default: -none-)",
         "S", 1, "-S <range>"},
        {"\tThe range of attribute to force type to be DATE.\n\t'first' and 'last' are accepted as well.\n"
         "\tExamples: \"first-last\", \"1,4,5-27,50-last\"\n\t(default: -none-)",
         "D", 1, "-D <range>"},
        {"\tThe date formatting string to use to parse date values.\n\t(default: \"yyyy-MM-dd'T'HH:mm:ss\")", "format", 1,
         "-format <date format>"},
        {"\tThe string representing a missing value.\n\t(default: ?)", "M", 1, "-M <str>"},
        {"\tThe field separator to be used.\n\t'\\t' can be used as well.\n\t(default: as the CSV loader reads the first file:\n"
         "\t',', ';' and tabs, runs of blanks, or ';' with decimal commas)",
         "F", 1, "-F <separator>"},
        {"\tThe enclosure character(s) to use for strings.\n\tSpecify as a comma separated list (e.g. \",'\"\n"
         "\t(default: \",'\")",
         "E", 1, "-E <enclosures>"},
        {"\tInclude quartile estimates (and histograms) in summary attributes.\n\t Note that this adds quite a bit to "
         "computation time",
         "compute-quartiles", 0, "-compute-quartiles"},
        {"\tThe compression level to use when computing estimated quantiles.\n\t Higher values result in less "
         "compression and more accurate estimates\n\t at the expense of time and space (default= 50)",
         "compression", 1, "-compression <number>"},
    };
}

std::string CSVToZoridHeaderMapTask::compressionLevelForQuartileEstimationTipText() {
    return "Level of compression to use when computing estimated quantiles (smaller is more compression). Less "
           "compression gives more accurate estimates at the expense of time and space.";
}

std::string CSVToZoridHeaderMapTask::computeQuartilesAsPartOfSummaryStatsTipText() {
    return "Include estimated quartiles and histograms in summary statistics (note that this increases run time).";
}

std::string CSVToZoridHeaderMapTask::computeSummaryStatsTipText() {
    return "Compute summary stats (count, sum, sum squared, min, max mean and standard deviation) for numeric "
           "attributes.";
}

std::string CSVToZoridHeaderMapTask::missingValueTipText() {
    return "The placeholder for missing values, default is '?'.";
}

std::string CSVToZoridHeaderMapTask::stringAttributesTipText() {
    return "The range of attributes to force to be of type STRING, example ranges: 'first-last', '1,4,7-14,50-last'.";
}

std::string CSVToZoridHeaderMapTask::nominalAttributesTipText() {
    return "The range of attributes to force to be of type NOMINAL, example ranges: 'first-last', "
           "'1,4,7-14,50-last'.";
}

std::string CSVToZoridHeaderMapTask::dateFormatTipText() {
    return "The format to use for parsing date values.";
}

std::string CSVToZoridHeaderMapTask::dateAttributesTipText() {
    return "The range of attributes to force to type DATE, example ranges: 'first-last', '1,4,7-14, 50-last'.";
}

std::string CSVToZoridHeaderMapTask::enclosureCharactersTipText() {
    return "The characters to use as enclosures for strings. E.g. \",'";
}

std::string CSVToZoridHeaderMapTask::fieldSeparatorTipText() {
    return "The character to use as separator for the columns/fields (use '\\t' for TAB).";
}

std::string CSVToZoridHeaderMapTask::nominalDefaultLabelSpecsTipText() {
    return "Specificaton of an optional 'default' label for nominal attributes. To be used in conjuction with "
           "nominalLabelSpecs in the case where you only want to specify some of the acceptable values that a given "
           "attribute can take on. Any remaining values are then assigned to this 'default' category. One use-case "
           "is to easily convert a multi-class problem into a binary one - in this case, only the positive class "
           "label need be specified via nominalLabelSpecs and then the default label acts as a catch-all for the "
           "rest. The specification format is the same as for nominalLabelSpecs, namely [index range | attribute "
           "name list]:<default label>";
}

std::string CSVToZoridHeaderMapTask::nominalLabelSpecsTipText() {
    return "Optional specification of acceptable  labels for nominal attributes. May be specified multiple times. "
           "The spec contains two parts separated by a \":\". The first part can be a range of attribute indexes or "
           "a comma-separated list off attruibute names; the second part is a comma-separated list of labels. E.g "
           "\"1,2,4-6:red,green,blue\" or \"att1,att2:red,green,blue\"";
}

void CSVToZoridHeaderMapTask::setOptions(std::vector<std::string>& given) {
    // Options are taken from a copy, so the list of the caller stays complete.
    std::vector<std::string> options = given;
    // Checked before anything is set: a refused format or compression level leaves the task as it was. The
    // digest keeps about 100 centroids per unit of compression: the level is bounded.
    const auto format = Utilities::getOption("format", options);
    if (format && !format->empty()) {
        dateFormatOptionValue("format", *format);
        // An apostrophe that opens a quoted text never closed: the pattern would read no date at all (and
        // with no date column, the run would go on as if it could).
        if (std::count(format->begin(), format->end(), '\'') % 2 != 0) {
            // An odd number of apostrophes means one is left open. A doubled apostrophe, which
            // stands for the character itself, adds two and does not disturb the count.
            const std::string text = platform::stringWithFormat(
                datamsg::kIllegalOptionValueText, "format", *format, bigdatamsg::kExpectedClosedDatePattern);
            platform::alert(datamsg::kIllegalOptionValue, text, {"Ok"});
            throw OptionValueError(datamsg::kIllegalOptionValue, text);
        }
    }
    const auto compression = getNumberOption("compression", options, 1.0, 1e6);
    // Leaving out -N or -S empties that range and leaving out -M brings back "?", while a missing
    // -D, -format, -E or -compression keeps what the task had.
    setNominalAttributes(Utilities::getOption("N", options).value_or(""));
    setStringAttributes(Utilities::getOption("S", options).value_or(""));
    if (const auto date = Utilities::getOption("D", options); date && !date->empty()) setDateAttributes(*date);
    if (format && !format->empty()) setDateFormat(*format);
    const auto missing = Utilities::getOption("M", options);
    setMissingValue(missing && !missing->empty() ? *missing : "?");
    const auto separator = Utilities::getOption("F", options);
    if (separator && !separator->empty()) {
        setFieldSeparator(*separator);
    } else {
        // With no separator set, rowSyntax leaves the default ones of the syntax in place. The
        // scanner was built from the old syntax and has to go too.
        m_FieldSeparator.reset();
        m_scanner.reset();
    }
    if (const auto enclosures = Utilities::getOption("E", options); enclosures && !enclosures->empty())
        setEnclosureCharacters(*enclosures);
    setTreatZerosAsMissing(Utilities::getFlag("treat-zeros-as-missing", options));
    setComputeQuartilesAsPartOfSummaryStats(Utilities::getFlag("compute-quartiles", options));
    if (compression) setCompressionLevelForQuartileEstimation(*compression);
    // Specifications join the list in the order given, which counts later: of two for the same
    // column the last one wins. An empty one ends the loop.
    while (const auto spec = Utilities::getOption("L", options)) {
        if (spec->empty()) break;
        m_nominalLabelSpecs.push_back(*spec);
    }
    while (const auto spec = Utilities::getOption("default-label", options)) {
        if (spec->empty()) break;
        m_nominalDefaultLabelSpecs.push_back(*spec);
    }
}

std::vector<std::string> CSVToZoridHeaderMapTask::getOptions() const {
    // Flag and value share one string, as in "-M ?". The date format is listed only along with a
    // date range, and the separator only where one was set.
    std::vector<std::string> out;
    if (!getNominalAttributes().empty()) out.push_back("-N " + getNominalAttributes());
    if (!getStringAttributes().empty()) out.push_back("-S " + getStringAttributes());
    if (!getDateAttributes().empty()) {
        out.push_back("-D " + getDateAttributes());
        out.push_back("-format " + m_dateFormat);
    }
    out.push_back("-M " + m_MissingValue);
    out.push_back("-E " + m_Enclosures);
    if (m_FieldSeparator) out.push_back("-F " + getFieldSeparator());
    if (m_estimateQuantiles) out.push_back("-compute-quartiles");
    out.push_back(fmt::sprintf("-compression %f", m_quantileCompression));
    if (m_treatZeroAsMissing) out.push_back("-treat-zeros-as-missing");
    for (const auto& spec : m_nominalLabelSpecs) out.push_back("-L " + spec);
    for (const auto& spec : m_nominalDefaultLabelSpecs) out.push_back("-default-label  " + spec);
    return out;
}

void CSVToZoridHeaderMapTask::setFieldSeparator(std::string_view separator) {
    // Turns the two characters \t into one tab before the length is checked, so a tab can be given
    // in writing.
    const std::string resolved = Utilities::unbackQuoteChars(separator);
    if (resolved.size() != 1) {
        // An empty or longer text does not keep the old separator: it becomes the comma, and the
        // alert says so.
        m_FieldSeparator = ',';
        m_scanner.reset();
        platform::alert("Stats Error",
                        "Field separator can only be a single character (exception being '\t'), defaulting back to ,!",
                        {"Ok"});
        return;
    }
    m_FieldSeparator = resolved[0];
    // The next row builds a new scanner from the changed syntax; without this the old separator
    // would go on being used.
    m_scanner.reset();
}

std::string CSVToZoridHeaderMapTask::getFieldSeparator() const {
    // The reverse of setFieldSeparator, so a tab comes out as \t. An empty text means that none is
    // set.
    return m_FieldSeparator ? Utilities::backQuoteChars(std::string(1, *m_FieldSeparator)) : std::string();
}

void CSVToZoridHeaderMapTask::setChosenSyntax(const FieldSyntax& syntax, bool blankSplit) {
    // From here on rowSyntax returns this syntax and no longer looks at the separator and
    // enclosures of the options.
    m_chosen = ChosenSyntax{syntax, blankSplit};
    m_scanner.reset();
}

// ---- rows -----------------------------------------------------------------------------------------

FieldSyntax CSVToZoridHeaderMapTask::rowSyntax() const {
    if (m_chosen) return m_chosen->syntax;
    FieldSyntax syntax;
    // Without -F, the separators the CSV loader splits at.
    if (m_FieldSeparator) syntax.separators = std::string(1, *m_FieldSeparator);
    // The enclosures are given as a list ("\",'"): its commas only part the characters.
    syntax.enclosures = "\"";
    // The list "\",'" gives the double quote and the apostrophe. The double quote is there even if
    // the list lacks it, a repeated character is added once, and a comma can never be an
    // enclosure.
    const std::string enclosures = Utilities::unbackQuoteChars(m_Enclosures);
    for (const char c : enclosures)
        if (c != ',' && syntax.enclosures.find(c) == std::string::npos) syntax.enclosures.push_back(c);
    return syntax;
}

// The loader's own scanner reads the row: what the job and the loader make of a line cannot drift apart.
bool CSVToZoridHeaderMapTask::splitFields(FieldScanner& scanner, std::string_view row,
                                          std::vector<ScannedField>& fields) {
    scanner.setText(row);
    try {
        // When the scanner finds nothing, the fields of the previous row must not remain. Such a
        // row counts as read, with no fields.
        if (!scanner.next(fields)) fields.clear();
    } catch (const UnclosedQuoteError&) {
        // Only an unclosed quote is turned into a false result; any other exception passes through
        // to the caller.
        return false;
    }
    return true;
}

CSVToZoridHeaderMapTask::ParsedRow CSVToZoridHeaderMapTask::parseRow(std::string_view row) const {
    // Uses a scanner of its own because the method is const and must not disturb the one kept for
    // processRow.
    FieldScanner scanner({}, rowSyntax(), rowsSplitOnBlanks());
    std::vector<ScannedField> fields;
    if (!splitFields(scanner, row, fields)) throw ParseError();
    ParsedRow parsed;
    parsed.values.reserve(fields.size());
    parsed.enclosed.reserve(fields.size());
    for (const auto& field : fields) {
        parsed.values.emplace_back(std::string(field.text));
        // Remembers which fields were quoted, since makeInstance reads a quoted empty text
        // differently from an absent value.
        parsed.enclosed.push_back(field.quoted ? 1 : 0);
    }
    return parsed;
}

void CSVToZoridHeaderMapTask::processRow(std::string_view row, const std::optional<std::vector<std::string>>& names) {
    // Built on the first row and again after a setter has dropped it.
    if (!m_scanner) m_scanner.emplace(std::string_view(), rowSyntax(), rowsSplitOnBlanks());
    // A row of plain numbers, the bulk of most files, is taken on the scanner's short road.
    const std::size_t width = m_attributeTypes.size();
    // The short road needs the number of columns, so the first row of a task goes through the full
    // split.
    bool numbers = false;
    if (width > 0) {
        m_scanner->setText(row);
        m_numberFields.resize(width);
        numbers = m_scanner->nextNumberFields(width, m_numberFields.data());
        if (numbers) {
            m_fields.resize(width);
            for (std::size_t c = 0; c < width; ++c) m_fields[c] = {m_numberFields[c], false};
        }
    }
    // When the short road gives up, splitFields sets the text again, so the row is read from its
    // start and not from where the scanner stopped.
    if (!numbers && !splitFields(*m_scanner, row, m_fields)) {
        // Takes the count before this failure: failures 1 to 50 see 0 to 49 and raise an alert,
        // the 51st sees 50 and does not. All of them throw.
        const std::int64_t before = m_parsingErrors++;
        if (before < kAlertedParseFailures)
            platform::alert("CSV To Zorid Error",
                            fmt::sprintf("CSV Parsing Error: %s \n\nFor line:%s\n", "a quoted field is not closed",
                                         std::string(row)),
                            {"Ok"});
        throw ParseError();
    }
    // No kinds yet means that this is the first usable row, and the columns are set up from it.
    if (m_attributeTypes.empty()) {
        const long n = static_cast<long>(m_fields.size());
        if (!names) {
            m_attributeNames.clear();
            // Without names the columns are called "att 1", "att 2" and so on.
            for (long i = 1; i <= n; ++i) m_attributeNames.push_back(fmt::sprintf("att %ld", i));
        } else if (static_cast<long>(names->size()) != n) {
            // The row is counted and skipped before any kind is set, so the next row is tried as
            // the first one.
            platform::alert("Stats Error",
                            fmt::sprintf("Expected %lu  fields, but got %lu  for row: %s",
                                         static_cast<unsigned long>(names->size()), static_cast<unsigned long>(n),
                                         std::string(row)),
                            {"Ok"});
            ++m_rowsOfOtherLength;
            return;
        } else {
            m_attributeNames = *names;
        }
        // Names must be in place by now, because label specifications may refer to them. The
        // specifications run second and so override a kind forced by a range.
        processRanges(n, UNDETERMINED);
        processNominalSpecs(n);
        // The columns whose kind their values decide: those a text among numbers turns from numbers.
        m_textsAmongNumbers.assign(static_cast<std::size_t>(n), {});
        // Zero means that the mark has not been seen in that column.
        m_missingMarkLines.assign(static_cast<std::size_t>(n), 0);
        // Follows the ranges and specifications, so a column whose kind was forced is not free.
        for (std::size_t c = 0; c < m_textsAmongNumbers.size(); ++c)
            m_textsAmongNumbers[c].free = m_attributeTypes[c] == UNDETERMINED;
        // Dates are read with the format itself (checked when the options were set). Only a task with date
        // columns makes it: the first date format of a process loads the calendars and time zones, which took
        // longer than the rest of a run of a few rows.
        if (std::find(m_attributeTypes.begin(), m_attributeTypes.end(), DATE) != m_attributeTypes.end())
            m_formatter = std::make_unique<platform::DateFormatter>(m_dateFormat);
    }
    processFields(m_fields, m_attributeNames);
}

// Does no setup of its own: the kinds of the columns must already be there, for example from
// initParserOnly or an earlier row.
void CSVToZoridHeaderMapTask::processRowValues(const std::vector<std::optional<std::string>>& values,
                                               const std::vector<std::string>& names) {
    // An absent value reads as the missing-value text.
    m_fields.clear();
    // The fields only view the strings of the caller and the missing-value text, so they are good
    // for this call alone.
    for (const auto& value : values)
        m_fields.push_back({value ? std::string_view(*value) : std::string_view(m_MissingValue), false});
    processFields(m_fields, names);
}

void CSVToZoridHeaderMapTask::processFields(const std::vector<ScannedField>& values,
                                            const std::vector<std::string>& names) {
    // Checked before any column is touched, so a row of the wrong length changes no kind and no
    // statistics.
    if (values.size() != names.size()) {
        platform::alert("Stats Error",
                        fmt::sprintf("Expected %lu  fields, but got %lu  for row",
                                     static_cast<unsigned long>(names.size()), static_cast<unsigned long>(values.size())),
                        {"Ok"});
        ++m_rowsOfOtherLength;
        return;
    }
    // The pointers kept per column belong to one list of names, which is recognized by its address
    // and not by its contents. A different list or width starts them afresh.
    if (m_columns.size() != values.size() || m_columnNames != &names) {
        m_columns.assign(values.size(), {});
        m_columnNames = &names;
    }
    for (std::size_t c = 0; c < values.size(); ++c) {
        const long i = static_cast<long>(c);
        const std::string_view x = values[c].text;
        // An enclosed field is a number when it holds one, as the CSV loader reads it.
        const bool enclosed = values[c].quoted;
        // A reference, so a kind decided by this value holds for the rows that follow.
        int& kind = m_attributeTypes[c];
        const std::string& name = names[c];
        // "" is what a program that quotes every field writes for a missing value: missing in a column of
        // numbers, the empty text in a column of labels, as the CSV loader reads it.
        const bool missing = enclosed ? x.empty() && (kind == UNDETERMINED || kind == NUMERIC)
                                      : x == m_MissingValue || trimBlanks(x).empty();
        // A missing value decides nothing about the kind. While a column is undetermined its
        // missing weight goes to numeric statistics, and updateStats carries it over if a text
        // later makes the column nominal.
        if (missing) {
            updateStats(c, name, kQuietNaN, std::nullopt, kind == NOMINAL ? NOMINAL : kind == STRING ? STRING : NUMERIC);
            continue;
        }
        // Notes the first line where the mark itself was read as a value, because it was quoted or
        // because another missing-value text is set. The line is at least 1, since 0 means none.
        if (x == kMissingMark && c < m_missingMarkLines.size() && m_missingMarkLines[c] == 0)
            m_missingMarkLines[c] = std::max(m_line, 1L);
        // Stays null for columns with a forced kind, and for those where both a number and a text
        // have been seen, as there is nothing more to learn about them.
        TextAmongNumbers* mixed = c < m_textsAmongNumbers.size() && m_textsAmongNumbers[c].free &&
                                          !(m_textsAmongNumbers[c].number && m_textsAmongNumbers[c].line > 0)
                                      ? &m_textsAmongNumbers[c]
                                      : nullptr;
        switch (kind) {
            case UNDETERMINED:
            case NUMERIC: {
                // The number test comes first, so a column is numeric from its first number until
                // a text turns up.
                if (const auto value = fieldNumber(x, i, name, decimalMark())) {
                    kind = NUMERIC;
                    if (mixed) mixed->number = true;
                    updateStats(c, name, *value, std::nullopt, NUMERIC);
                    break;
                }
                // What a text does depends on what came before. As the first value it makes the
                // column nominal with that text as its first label; after a number, as in 1, 2, x,
                // it makes the column a string.
                noteText(mixed, x);
                if (kind == UNDETERMINED) {
                    kind = NOMINAL;
                    m_nominalVals[i] = {std::string(x)};
                    updateStats(c, name, kQuietNaN, x, NOMINAL);
                } else {
                    kind = STRING;
                    updateStats(c, name, kQuietNaN, x, STRING);
                }
                break;
            }
            case DATE: {
                // A date that does not parse is a missing value, never 0 seconds.
                const auto seconds = m_formatter ? m_formatter->parse(trimBlanks(x)) : std::nullopt;
                // Dates are kept in numeric statistics, as seconds.
                updateStats(c, name, seconds.value_or(kQuietNaN), std::nullopt, NUMERIC);
                break;
            }
            case NOMINAL: {
                // A column that began with a text may hold numbers later.
                if (mixed) {
                    // The kind stays nominal and the number becomes a label like any other; only
                    // the record of mixed values changes.
                    if (delimitedNumber(trimBlanks(x), decimalMark())) mixed->number = true;
                    else noteText(mixed, x);
                }
                Column& column = m_columns[c];
                // The labels and the default are looked up once and then kept as pointers into the
                // task's maps, so whoever rebuilds those maps has to call forgetColumns.
                if (!column.labels) {
                    column.labels = &m_nominalVals[i];
                    const auto fallback = m_nominalDefaultVals.find(i);
                    column.fallback = fallback == m_nominalDefaultVals.end() ? nullptr : &fallback->second;
                }
                auto& labels = *column.labels;
                std::string_view label = x;
                // With a default label a value outside the list is counted under the default and
                // the list does not grow. With the labels "yes" and the default "other", "maybe"
                // adds to "other". Without a default, "maybe" joins the end of the list.
                if (std::find(labels.begin(), labels.end(), x) == labels.end()) {
                    if (column.fallback) label = *column.fallback;
                    else labels.emplace_back(x);
                }
                updateStats(c, name, kQuietNaN, label, NOMINAL);
                break;
            }
            case STRING:
                if (mixed) noteText(mixed, x);
                updateStats(c, name, kQuietNaN, x, STRING);
                break;
            default: break;
        }
    }
}

void CSVToZoridHeaderMapTask::noteText(TextAmongNumbers* column, std::string_view text) const {
    // Only the first text is kept. A line above 0 marks it as taken, which is why the line stored
    // below is at least 1.
    if (!column || column->line > 0) return;
    column->text = std::string(text);
    column->line = std::max(m_line, 1L);
}

void CSVToZoridHeaderMapTask::forgetColumns() {
    // Must be called when the labels, defaults or statistics are replaced, because each kept
    // column points into them.
    m_columns.clear();
    m_columnNames = nullptr;
}

// A column's statistics are found by its name once and then kept by position (columns of the same name
// share theirs).
void CSVToZoridHeaderMapTask::updateStats(std::size_t column, const std::string& name, double value,
                                          std::optional<std::string_view> label, int kind) {
    if (!m_computeSummaryStats) return;
    // A reference to the kept pointer, so whatever is found or created below is remembered for the
    // next row.
    Stats*& stats = m_columns[column].stats;
    if (!stats) {
        const auto it = m_summaryStats.find(name);
        if (it != m_summaryStats.end()) stats = &it->second;
    }
    if (kind == NUMERIC) {
        if (!stats) stats = &m_summaryStats.emplace(name, NumericStats(name, m_quantileCompression)).first->second;
        // Where a column of the same name has already made these statistics nominal or string
        // ones, the value is left out. The seed is shifted by the position, so digests of
        // different columns start from different but repeatable seeds.
        if (auto* numeric = std::get_if<NumericStats>(stats))
            numeric->update(value, 1.0, m_treatZeroAsMissing, m_estimateQuantiles,
                            m_seed + static_cast<std::int64_t>(column));
        return;
    }
    if (kind == NOMINAL) {
        if (!stats) {
            stats = &m_summaryStats.emplace(name, NominalStats(name)).first->second;
        } else if (auto* numeric = std::get_if<NumericStats>(stats)) {
            NominalStats nominal(name);
            // Only the missing weight passes to the new statistics, with NaN taken as 0. The
            // object is replaced in place, so pointers kept to it stay good.
            const double missing = numeric->getStats()[summary::MISSING];
            nominal.setNumMissing(std::isnan(missing) ? 0 : missing);
            *stats = std::move(nominal);
        }
        if (auto* nominal = std::get_if<NominalStats>(stats)) nominal->add(label, 1.0);
        return;
    }
    if (!stats) {
        stats = &m_summaryStats.emplace(name, StringStats(name)).first->second;
    } else if (auto* numeric = std::get_if<NumericStats>(stats)) {
        StringStats strings(name);
        const double missing = numeric->getStats()[summary::MISSING];
        // An absent text with this weight adds it to the missing weight of the lengths, of the
        // word counts and of the whole. The sums of the numbers seen before do not pass over.
        if (!std::isnan(missing)) strings.update(std::nullopt, missing);
        *stats = std::move(strings);
    }
    if (auto* strings = std::get_if<StringStats>(stats)) strings->update(label, 1.0);
}

// ---- kinds and label specifications ---------------------------------------------------------------

void CSVToZoridHeaderMapTask::processRanges(long n, int defaultType) {
    // Rows are read with undetermined as the default kind; a header wanted without rows uses
    // numeric.
    m_attributeTypes.assign(static_cast<std::size_t>(n), defaultType);
    // Gives the ranges their last position, counted from 0, which "last" depends on. It must come
    // before the questions below.
    for (Range* range : {&m_forceNominal, &m_forceDate, &m_forceString}) range->setUpper(n - 1);
    for (long i = 0; i < n; ++i) {
        // A column in several ranges takes the first that matches: nominal, then date, then
        // string.
        if (m_forceNominal.isInRange(i)) {
            m_attributeTypes[static_cast<std::size_t>(i)] = NOMINAL;
            // The empty list shows that no labels were supplied, which headerAvailableImmediately
            // reports.
            m_nominalVals[i] = {};
        } else if (m_forceDate.isInRange(i)) {
            m_attributeTypes[static_cast<std::size_t>(i)] = DATE;
        } else if (m_forceString.isInRange(i)) {
            m_attributeTypes[static_cast<std::size_t>(i)] = STRING;
        }
    }
}

std::vector<long> CSVToZoridHeaderMapTask::specTargets(std::string_view part, long n) const {
    std::vector<long> targets;
    const std::string trimmed(trimBlanks(part));
    // The part is read as positions only if every piece between commas is a valid range, as in
    // "1,2,4-6". One other piece makes the whole part a list of names, and an empty part is never
    // a range.
    bool isRange = !trimmed.empty();
    Range check;
    check.setUpper(n - 1);
    for (const auto& piece : splitAt(trimmed, ','))
        if (!check.isValidRange(trimBlanks(piece))) isRange = false;
    if (isRange) {
        Range range(trimmed);
        range.setUpper(n - 1);
        for (long i = 0; i < n; ++i)
            if (range.isInRange(i)) targets.push_back(i);
        return targets;
    }
    // Every column with a matching name is taken, so one name can give several positions.
    for (const auto& piece : splitAt(part, ','))
        for (long i = 0; i < n; ++i)
            if (m_attributeNames[static_cast<std::size_t>(i)] == piece) targets.push_back(i);
    return targets;
}

void CSVToZoridHeaderMapTask::processNominalSpecs(long n) {
    // A kept column may hold a null default from before, and would then never see the one set
    // below.
    forgetColumns();
    for (const auto& spec : m_nominalLabelSpecs) {
        const auto parts = splitAt(spec, ':');
        // A specification without exactly one colon is passed over here; unusableSpecs gives the
        // reason.
        if (parts.size() != 2) continue;
        std::vector<std::string> labels = splitAt(parts[1], ',');
        // The header lists the labels in sorted order, not as written: "red,green,blue" becomes
        // blue, green, red. Labels found later in the rows follow after them.
        std::sort(labels.begin(), labels.end());
        for (long i : specTargets(parts[0], n)) {
            // Overrides a date or string range, and a later specification for the same column
            // replaces these labels.
            m_attributeTypes[static_cast<std::size_t>(i)] = NOMINAL;
            m_nominalVals[i] = labels;
        }
    }
    // Runs after the labels so that columns just made nominal count as such. A default for a
    // column of another kind is ignored.
    for (const auto& spec : m_nominalDefaultLabelSpecs) {
        const auto parts = splitAt(spec, ':');
        if (parts.size() != 2) continue;
        for (long i : specTargets(parts[0], n))
            if (m_attributeTypes[static_cast<std::size_t>(i)] == NOMINAL) m_nominalDefaultVals[i] = parts[1];
    }
}

std::vector<std::string> CSVToZoridHeaderMapTask::unusableSpecs(std::string_view file) const {
    // Names are matched against those of the task, so they must be set before the call.
    const long n = static_cast<long>(m_attributeNames.size());
    std::vector<std::string> reasons;
    // Tells two reasons apart, a wrong form and a target that matches no column, and asks about
    // the target only when the form is right.
    const auto check = [&](const char* option, const std::vector<std::string>& specs) {
        for (const auto& spec : specs) {
            const auto parts = splitAt(spec, ':');
            if (parts.size() != 2)
                reasons.push_back(fmt::sprintf(bigdatamsg::kSpecNotTwoParts, option, spec));
            else if (specTargets(parts[0], n).empty())
                reasons.push_back(fmt::sprintf(bigdatamsg::kSpecNamesNoColumn, option, spec, std::string(file)));
        }
    };
    check("-L", m_nominalLabelSpecs);
    check("-default-label", m_nominalDefaultLabelSpecs);
    return reasons;
}

const std::vector<std::string>* CSVToZoridHeaderMapTask::nominalLabels(long column) const {
    // The pointer leads to the list the task itself uses, which can grow with the next row.
    const auto it = m_nominalVals.find(column);
    return it == m_nominalVals.end() ? nullptr : &it->second;
}

// ---- headers --------------------------------------------------------------------------------------

// Built from a copy of the kinds: a column still undetermined is numeric in this header only, so a later
// text value can still make it nominal.
std::shared_ptr<InstancesDataset> CSVToZoridHeaderMapTask::getHeader() {
    AttributeList attributes;
    for (std::size_t c = 0; c < m_attributeTypes.size(); ++c) {
        const std::string& name = m_attributeNames[c];
        const long i = static_cast<long>(c);
        switch (m_attributeTypes[c]) {
            case STRING: attributes.push_back(AttributeProperties::string(name)); break;
            case DATE: attributes.push_back(AttributeProperties::date(name, m_dateFormat)); break;
            case NOMINAL: {
                // A copy, so the default and the placeholder added below appear in this header but
                // not among the labels of the task.
                std::vector<std::string> labels = m_nominalVals[i];
                if (const auto fallback = m_nominalDefaultVals.find(i);
                    fallback != m_nominalDefaultVals.end() &&
                    std::find(labels.begin(), labels.end(), fallback->second) == labels.end())
                    labels.push_back(fallback->second);  // once, even when it is among the labels
                // Gives a nominal column without any value one label all the same.
                if (labels.empty()) labels.push_back("*unknown*");
                attributes.push_back(AttributeProperties::nominal(name, std::move(labels)));
                break;
            }
            default: attributes.push_back(AttributeProperties::numeric(name)); break;
        }
    }
    // Summary attributes follow all the plain ones in the same column order, so three columns give
    // six attributes. There are none when no statistics were gathered.
    if (m_computeSummaryStats && !m_summaryStats.empty() && !m_attributeTypes.empty())
        for (const auto& name : m_attributeNames) {
            const auto it = m_summaryStats.find(name);
            if (it == m_summaryStats.end()) {
                // A column without statistics gets an empty numeric summary, so that each column
                // still has one.
                attributes.push_back(NumericStats(name, m_quantileCompression).makeAttribute());
                continue;
            }
            attributes.push_back(std::visit([](const auto& stats) { return stats.makeAttribute(); }, it->second));
        }
    return InstancesDataset::create("ZoridDataset", std::move(attributes));
}

HeaderAndQuantileDataHolder CSVToZoridHeaderMapTask::getHeaderAndQuantileEstimators() {
    if (!m_computeSummaryStats) {
        platform::alert("Mapping Error", "No summary stats computed!", {"Ok"});
        // Both switches, for statistics and for quartiles, must have been on while rows were read;
        // otherwise an alert is raised and the call throws.
        throw ParseError();
    }
    if (!m_estimateQuantiles) {
        platform::alert("Mapping Error", "No quantile information computed!", {"Ok"});
        throw ParseError();
    }
    std::map<std::string, std::shared_ptr<TDigest>> estimators;
    for (std::size_t c = 0; c < m_attributeTypes.size(); ++c) {
        const int kind = m_attributeTypes[c];
        // Date columns and those still undetermined keep numeric statistics too, so they may hold
        // a digest.
        if (kind != NUMERIC && kind != DATE && kind != UNDETERMINED) continue;
        const auto it = m_summaryStats.find(m_attributeNames[c]);
        if (it == m_summaryStats.end()) continue;
        // The digest is shared with the task and not copied, so further rows would change the one
        // in the holder. A column without a digest gets no entry.
        if (const auto* numeric = std::get_if<NumericStats>(&it->second); numeric && numeric->getQuantileEstimator())
            estimators[m_attributeNames[c]] = numeric->getQuantileEstimator();
    }
    return HeaderAndQuantileDataHolder(getHeader(), std::move(estimators));
}

}  // namespace norvatek

// ---- whole tasks and rows of a given header -------------------------------------------------------

namespace norvatek {

// The tasks are only borrowed. The result is the first of them, which is changed to hold the
// whole; a single task comes back as it was, and an empty list gives null after an alert.
CSVToZoridHeaderMapTask* CSVToZoridHeaderMapTask::combine(const std::vector<CSVToZoridHeaderMapTask*>& tasks) {
    if (tasks.empty()) {
        platform::alert("Stats Error", "MapTask combine: no tasks to combine!", {"Ok"});
        return nullptr;
    }
    CSVToZoridHeaderMapTask* first = tasks.front();
    if (tasks.size() == 1) return first;
    std::vector<std::shared_ptr<InstancesDataset>> headers;
    CSVToZoridHeaderReduceTask::ColumnMoments moments;
    for (auto* task : tasks) {
        headers.push_back(task->getHeader());
        // An entry is added for every task, even if it stays empty, so that moments and headers
        // match by position.
        auto& own = moments.emplace_back();
        for (const auto& [name, stats] : task->m_summaryStats)
            if (const auto* numeric = std::get_if<NumericStats>(&stats); numeric && numeric->moments())
                own.emplace(name, *numeric->moments());
    }
    const auto merged = CSVToZoridHeaderReduceTask().aggregate(headers, moments);
    std::map<std::string, std::shared_ptr<TDigest>> estimators;
    if (merged && first->m_estimateQuantiles) {
        // Only the plain columns have digests to merge, so their summary attributes are taken off
        // first.
        const auto plain = CSVToZoridHeaderReduceTask::stripSummaryAtts(merged);
        for (long i = 0; i < plain->numAttributes(); ++i) {
            const std::string& name = plain->attributeIndex(i)->name();
            // These point at digests still owned by the tasks, the first one included. The merge
            // must therefore be done before fromHeader clears the statistics of the first task.
            std::vector<const TDigest*> digests;
            for (auto* task : tasks) {
                const auto it = task->m_summaryStats.find(name);
                if (it == task->m_summaryStats.end()) continue;
                if (const auto* numeric = std::get_if<NumericStats>(&it->second); numeric && numeric->getQuantileEstimator())
                    digests.push_back(numeric->getQuantileEstimator().get());
            }
            // With no digest in any task the column simply has no entry. Otherwise the merged one
            // takes the compression of the first digest found.
            if (digests.empty()) continue;
            if (auto digest = TDigest::merge(digests.front()->compression(), digests))
                estimators[name] = std::make_shared<TDigest>(std::move(*digest));
        }
    }
    if (merged) {
        // Replaces the kinds, labels and statistics of the first task by the merged ones.
        first->fromHeader(*merged, estimators);
        // The combined task goes on with the moments of all its parts, not those its labels print.
        std::map<std::string, NumericStats::Moments> combined;
        // Each name starts from moments with a count of 0, and the tasks are added one after the
        // other.
        for (const auto& own : moments)
            for (const auto& [name, part] : own)
                combined[name] = NumericStats::Moments::combine(combined[name], part);
        // Moments are taken over only where their count equals the merged count. If one part had
        // 10 values but no moments, the combined count would be 10 short and the decoded moments
        // stay.
        for (auto& [name, stats] : first->m_summaryStats)
            if (auto* numeric = std::get_if<NumericStats>(&stats))
                if (const auto it = combined.find(name);
                    it != combined.end() && it->second.count == numeric->getStats()[summary::COUNT])
                    numeric->setMoments(it->second);
    } else {
        // After a failed merge the first task is still returned, but without kinds and statistics,
        // so its next row would set up the columns again.
        first->m_attributeTypes.clear();
        first->m_summaryStats.clear();
        first->forgetColumns();
    }
    return first;
}

void CSVToZoridHeaderMapTask::fromHeader(const InstancesDataset& header,
                                         const std::map<std::string, std::shared_ptr<TDigest>>& estimators) {
    // The shared pointer has a deleter that does nothing, because the header belongs to the
    // caller. It must not be kept beyond this call.
    const auto plain = CSVToZoridHeaderReduceTask::stripSummaryAtts(
        std::shared_ptr<InstancesDataset>(const_cast<InstancesDataset*>(&header), [](InstancesDataset*) {}));
    // Comes before the maps are cleared, since the kept columns point into them.
    forgetColumns();
    m_attributeTypes.clear();
    m_nominalVals.clear();
    m_summaryStats.clear();
    for (long i = 0; i < plain->numAttributes(); ++i) {
        const auto& a = plain->attributeIndex(i);
        int kind = NUMERIC;
        if (a->isNominal()) {
            kind = NOMINAL;
            std::vector<std::string> labels;
            // A label that occurs twice is taken once, at its first place.
            for (long k = 0; k < a->numValues(); ++k)
                if (std::find(labels.begin(), labels.end(), a->value(k)) == labels.end()) labels.push_back(a->value(k));
            m_nominalVals[i] = labels;
        } else if (a->isString()) {
            kind = STRING;
        } else if (a->isDate()) {
            kind = DATE;
        } else if (a->isRelationValued()) {
            // Such a column gets no kind of its own, and its statistics are skipped further down.
            kind = UNDETERMINED;
        }
        m_attributeTypes.push_back(kind);
        if (std::find(m_attributeNames.begin(), m_attributeNames.end(), a->name()) == m_attributeNames.end())
            m_attributeNames.push_back(a->name());
        // The summary is looked up in the full header, as the plain one no longer has it. A column
        // without one goes on without statistics until its next value.
        const auto s = header.attributeName(summary::summaryName(a->name()));
        if (!s || a->isRelationValued()) continue;
        if (kind == NOMINAL) {
            if (auto decoded = NominalStats::attributeToStats(*s)) {
                decoded->setName(a->name());
                m_summaryStats.emplace(a->name(), std::move(*decoded));
            }
        } else if (kind == STRING) {
            if (auto decoded = StringStats::attributeToStats(*s)) m_summaryStats.emplace(a->name(), std::move(*decoded));
        } else if (auto decoded = NumericStats::attributeToStats(*s)) {
            // The merged digest arrives beside the header and is attached here, so later rows can
            // add to it.
            if (const auto digest = estimators.find(a->name()); digest != estimators.end())
                decoded->setQuantileEstimator(digest->second);
            m_summaryStats.emplace(a->name(), std::move(*decoded));
        }
    }
}

bool CSVToZoridHeaderMapTask::headerAvailableImmediately(long n, const std::optional<std::vector<std::string>>& names,
                                                         std::string* problems) {
    // The names given must be as many as n, because the positions up to n are looked up among them
    // below.
    if (names) {
        m_attributeNames = *names;
    } else {
        for (long i = 1; i <= n; ++i) m_attributeNames.push_back(fmt::sprintf("att %ld", i));
    }
    // With no rows to judge by, a column that nothing forces is numeric, never undetermined.
    processRanges(n, NUMERIC);
    processNominalSpecs(n);
    bool available = true;
    for (long i = 0; i < n; ++i) {
        // Only a nominal column without labels stands in the way. The loop goes on after the
        // first, so the text names all of them.
        if (m_attributeTypes[static_cast<std::size_t>(i)] != NOMINAL) continue;
        const auto labels = m_nominalVals.find(i);
        if (labels != m_nominalVals.end() && !labels->second.empty()) continue;
        available = false;
        if (problems)
            *problems += fmt::sprintf("Attribute number %ld (%s) is specified as type nominal, but no acceptable values "
                                      "have been supplied for this attribute!\n",
                                      i + 1, m_attributeNames[static_cast<std::size_t>(i)]);
    }
    return available;
}

std::shared_ptr<InstancesDataset> CSVToZoridHeaderMapTask::getHeader(long n,
                                                                     const std::optional<std::vector<std::string>>& names) {
    std::string problems;
    // Lets the header through only if every nominal column has labels; otherwise the collected
    // reasons go into one alert and the call throws.
    if (!headerAvailableImmediately(n, names, &problems)) {
        platform::alert("Stats Error", problems, {"Ok"});
        throw ParseError();
    }
    return getHeader();
}

void CSVToZoridHeaderMapTask::initParserOnly(const std::optional<std::vector<std::string>>& names) {
    // Without names nothing is set. With them the kinds, labels and defaults are ready before any
    // row, as getDefaultValue and makeInstance need for defaults.
    if (!names) return;
    m_attributeNames = *names;
    processRanges(static_cast<long>(names->size()), UNDETERMINED);
    processNominalSpecs(static_cast<long>(names->size()));
}

std::vector<std::optional<std::string>> CSVToZoridHeaderMapTask::parseRowOnly(std::string_view row) const {
    // Drops the marks for quoted fields, so a caller that needs them has to use parseRow.
    return parseRow(row).values;
}

std::optional<std::string> CSVToZoridHeaderMapTask::getDefaultValue(long column) const {
    const auto it = m_nominalDefaultVals.find(column);
    if (it == m_nominalDefaultVals.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> CSVToZoridHeaderMapTask::instanceHeaderToAttributeNameList(const InstancesDataset& header) {
    std::vector<std::string> names;
    for (long i = 0; i < header.numAttributes(); ++i) names.push_back(header.attributeIndex(i)->name());
    return names;
}

std::shared_ptr<Instance> CSVToZoridHeaderMapTask::makeInstance(const std::shared_ptr<InstancesDataset>& h,
                                                                bool setStringValues,
                                                                const std::vector<std::optional<std::string>>& r,
                                                                const std::vector<char>* enclosed) const {
    // Every value starts as missing. A row shorter than the header leaves the rest missing, and
    // fields beyond the header are ignored.
    std::vector<double> values(static_cast<std::size_t>(h->numAttributes()), kQuietNaN);
    for (long i = 0; i < h->numAttributes() && i < static_cast<long>(r.size()); ++i) {
        const auto& x = r[static_cast<std::size_t>(i)];
        // A quoted field counts as text, so a quoted "?" or empty text is a value for a string or
        // nominal column. Without the marks every field is treated as unquoted.
        const bool text = enclosed && static_cast<std::size_t>(i) < enclosed->size() && (*enclosed)[static_cast<std::size_t>(i)];
        if (!x || (!text && (*x == m_MissingValue || trimBlanks(*x).empty()))) continue;
        const auto& a = h->attributeIndex(i);
        double& value = values[static_cast<std::size_t>(i)];
        if (a->isString()) {
            // Either the attribute holds just the text of this row, at index 0, or the text joins
            // its values and the index is the one returned. Both change the header, and the first
            // suits rows used one at a time.
            if (setStringValues) {
                a->setStringValue(*x);
                value = 0;
            } else {
                value = static_cast<double>(a->addStringValue(*x));
            }
        } else if (a->isNominal()) {
            long index = a->indexOfValue(*x);
            // The default label is tried only when the text itself is not among the labels; if
            // neither is there, the row is refused with an alert and an exception.
            if (index < 0)
                if (const auto fallback = getDefaultValue(i)) index = a->indexOfValue(*fallback);
            if (index < 0) {
                platform::alert("Stats Error",
                                fmt::sprintf("Can't find nominal value %s in list of values for attribute  %s", *x, a->name()),
                                {"Ok"});
                throw ParseError();
            }
            value = static_cast<double>(index);
        } else if (a->isRelationValued()) {
            platform::alert("Stats Error",
                            fmt::sprintf("Unsupported attribute type: %s", AttributeProperties::typeToString(*a)), {"Ok"});
            throw ParseError();
        } else {
            // A text in a numeric column becomes missing here and is no error. In a date column a
            // plain number is taken as it stands, before the date format is tried.
            const auto number = fieldNumber(*x, i, a->name(), decimalMark());
            value = number.value_or(kQuietNaN);
            // A date column of a text file holds date texts: read them with the attribute's format
            // (unparseable: missing), as the header job did.
            if (!number && a->isDate()) {
                const std::string format = a->getDateFormat();
                // The formatter is kept between rows and made anew only when the pattern differs
                // from the last one used.
                if (!m_rowDateFormatter || m_rowDateFormatter->pattern() != format)
                    m_rowDateFormatter = std::make_unique<platform::DateFormatter>(format);
                value = m_rowDateFormatter->parse(trimBlanks(*x)).value_or(kQuietNaN);
            }
        }
    }
    auto row = Instance::make(1.0, std::move(values));
    // The row gets a plain pointer that does not keep the header alive, so the header must outlive
    // the row.
    row->setDataset(h.get());
    return row;
}

void CSVToZoridHeaderMapTask::serializeAllQuantileEstimators() {
    // Only numeric columns are visited; nominal and string statistics are passed over.
    // deSerializeAllQuantileEstimators visits the same columns for the way back.
    for (auto& [name, stats] : m_summaryStats)
        if (auto* numeric = std::get_if<NumericStats>(&stats)) numeric->serializeCurrentQuantileEstimator();
}

void CSVToZoridHeaderMapTask::deSerializeAllQuantileEstimators() {
    for (auto& [name, stats] : m_summaryStats)
        if (auto* numeric = std::get_if<NumericStats>(&stats)) numeric->deSerializeCurrentQuantileEstimator();
}

}  // namespace norvatek
