#pragma once
// The map task of the header job: reads the rows of one chunk as CSV text, works out a kind for every
// column (numeric, nominal, string or date) from its values and the options that force kinds or fix the
// labels of nominal columns, keeps running statistics per column, and builds a dataset header ("ZoridDataset")
// whose data attributes are followed by one summary attribute per column. With quartile estimation on it
// also hands out the t-digest of every numeric column.

#include "bigdata/BigStats.h"
#include "data/io/FieldScanner.h"
#include "data/options/OptionHandler.h"
#include "data/options/Range.h"
#include "platform/DateFormat.h"
#include "platform/Errors.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;

// A t-digest as it travels from a map task to the reduce: its verbose bytes and the seed of its generator.
struct EncodedTDigest {
    std::vector<std::uint8_t> bytes;
    std::int64_t gen = 0;
};

// Raised when a holder's estimator cannot be rebuilt from its bytes.
class QuantileEstimatorError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

// A field the CSV loader refuses its file for (a number beyond the range of a double): the row cannot be
// read as the loader would read it, and the job that reads it fails, naming the line.
class UnreadableFieldError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

// A header with summary attributes and the t-digest of each numeric attribute, by name. The digests are
// held as objects (a map task's own) or as the bytes they travelled in, rebuilt when fetched.
class HeaderAndQuantileDataHolder {
public:
    HeaderAndQuantileDataHolder() = default;
    HeaderAndQuantileDataHolder(std::shared_ptr<InstancesDataset> header,
                                std::map<std::string, std::shared_ptr<TDigest>> estimators);
    HeaderAndQuantileDataHolder(std::shared_ptr<InstancesDataset> header, std::map<std::string, EncodedTDigest> encoded);
    const std::shared_ptr<InstancesDataset>& getHeader() const { return m_header; }
    // Nothing after an alert when there are no estimators or none for the name; throws
    // QuantileEstimatorError when the estimator's bytes do not make a t-digest.
    std::shared_ptr<TDigest> getQuantileEstimator(const std::string& attributeName) const;
    const std::optional<std::map<std::string, std::shared_ptr<TDigest>>>& estimators() const {
        return m_encodedQuantileEstimators;
    }

private:
    std::shared_ptr<InstancesDataset> m_header;
    std::optional<std::map<std::string, std::shared_ptr<TDigest>>> m_encodedQuantileEstimators;
    std::map<std::string, EncodedTDigest> m_travelledEstimators;
};

class CSVToZoridHeaderMapTask : public OptionHandler {
public:
    enum Kind : int { UNDETERMINED = 0, NUMERIC = 1, NOMINAL = 2, STRING = 3, DATE = 4 };
    using Stats = std::variant<NumericStats, NominalStats, StringStats>;

    CSVToZoridHeaderMapTask();

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    void setNominalAttributes(std::string_view range) { m_forceNominal.setRanges(range); }
    std::string getNominalAttributes() const { return m_forceNominal.getRanges(); }
    void setStringAttributes(std::string_view range) { m_forceString.setRanges(range); }
    std::string getStringAttributes() const { return m_forceString.getRanges(); }
    void setDateAttributes(std::string_view range) { m_forceDate.setRanges(range); }
    std::string getDateAttributes() const { return m_forceDate.getRanges(); }
    void setDateFormat(std::string format) { m_dateFormat = std::move(format); }
    const std::string& getDateFormat() const { return m_dateFormat; }
    void setMissingValue(std::string value) { m_MissingValue = std::move(value); }
    const std::string& getMissingValue() const { return m_MissingValue; }
    // A comma-separated list of characters that enclose a field as double quotes do (the double quote
    // always does).
    void setEnclosureCharacters(std::string enclosures) {
        m_Enclosures = std::move(enclosures);
        m_scanner.reset();
    }
    const std::string& getEnclosureCharacters() const { return m_Enclosures; }
    // One character after escapes are resolved ("\t" is a tab); otherwise "," after an alert. Without one
    // (no -F), rows are split as the CSV loader splits them: at ",", ";" and tabs, or as the job chose for its
    // input (setChosenSyntax).
    void setFieldSeparator(std::string_view separator);
    // The separator given, empty when none was.
    std::string getFieldSeparator() const;
    bool separatorGiven() const { return m_FieldSeparator.has_value(); }
    // How the rows of the job's input are split, chosen from its text as the CSV loader chooses (see
    // ChunkedCSVSource): the separators, or runs of blanks, and the decimal mark of the numbers.
    void setChosenSyntax(const FieldSyntax& syntax, bool blankSplit);
    void setTreatZerosAsMissing(bool on) { m_treatZeroAsMissing = on; }
    bool getTreatZerosAsMissing() const { return m_treatZeroAsMissing; }
    void setComputeQuartilesAsPartOfSummaryStats(bool on) { m_estimateQuantiles = on; }
    bool getComputeQuartilesAsPartOfSummaryStats() const { return m_estimateQuantiles; }
    void setCompressionLevelForQuartileEstimation(double compression) { m_quantileCompression = compression; }
    double getCompressionLevelForQuartileEstimation() const { return m_quantileCompression; }
    void setComputeSummaryStats(bool on) { m_computeSummaryStats = on; }
    bool getComputeSummaryStats() const { return m_computeSummaryStats; }
    void setNominalLabelSpecs(std::vector<std::string> specs) { m_nominalLabelSpecs = std::move(specs); }
    const std::vector<std::string>& getNominalLabelSpecs() const { return m_nominalLabelSpecs; }
    void setNominalDefaultLabelSpecs(std::vector<std::string> specs) { m_nominalDefaultLabelSpecs = std::move(specs); }
    const std::vector<std::string>& getNominalDefaultLabelSpecs() const { return m_nominalDefaultLabelSpecs; }
    // The help texts of the settings, one per option.
    static std::string compressionLevelForQuartileEstimationTipText();
    static std::string computeQuartilesAsPartOfSummaryStatsTipText();
    static std::string computeSummaryStatsTipText();
    static std::string missingValueTipText();
    static std::string stringAttributesTipText();
    static std::string nominalAttributesTipText();
    static std::string dateFormatTipText();
    static std::string dateAttributesTipText();
    static std::string enclosureCharactersTipText();
    static std::string fieldSeparatorTipText();
    static std::string nominalDefaultLabelSpecsTipText();
    static std::string nominalLabelSpecsTipText();
    // The seed from which the t-digests of this chunk's columns are seeded (column i: seed + i).
    void setSeed(std::int64_t seed) { m_seed = seed; }

    // Reads one row; the names are used with the first row only (nothing: "att 1", "att 2", ...).
    // Throws ParseError after the alerts that say so. The row is split into fields as the CSV loader splits
    // a line (blanks around a field trimmed, a field in double quotes or in an enclosure character keeping
    // its separators and blanks); a field is a number as the loader reads one, enclosed or not (a decimal
    // number, or an infinity as programs write it: "Inf", "-inf", "Infinity"; "nan" or "1,2" are texts), and
    // an enclosed field is never the missing-value text ("" is missing among numbers, a text among labels);
    // a number beyond the range of a double throws UnreadableFieldError, which names the column.
    void processRow(std::string_view row, const std::optional<std::vector<std::string>>& attNames);
    void processRowValues(const std::vector<std::optional<std::string>>& values,
                          const std::vector<std::string>& attNames);

    std::shared_ptr<InstancesDataset> getHeader();
    HeaderAndQuantileDataHolder getHeaderAndQuantileEstimators();

    // Merges the tasks of one job into the first one (which is returned); null after an alert.
    static CSVToZoridHeaderMapTask* combine(const std::vector<CSVToZoridHeaderMapTask*>& tasks);
    // Replaces the columns and statistics by those a header with summary attributes describes.
    void fromHeader(const InstancesDataset& header, const std::map<std::string, std::shared_ptr<TDigest>>& estimators);
    // Whether a header can be built from the options alone; problem lines are appended to `problems`.
    bool headerAvailableImmediately(long n, const std::optional<std::vector<std::string>>& attNames,
                                    std::string* problems);
    // The header from the options alone; throws ParseError after an alert when it cannot be built.
    std::shared_ptr<InstancesDataset> getHeader(long n, const std::optional<std::vector<std::string>>& attNames);
    // A row reader: the names and, with names, the column kinds from the options.
    void initParserOnly(const std::optional<std::vector<std::string>>& attNames);
    // The fields of a row as processRow splits it; throws ParseError when a double quote is not closed.
    std::vector<std::optional<std::string>> parseRowOnly(std::string_view row) const;
    // The same, with whether each field was enclosed.
    struct ParsedRow {
        std::vector<std::optional<std::string>> values;
        std::vector<char> enclosed;
    };
    ParsedRow parseRow(std::string_view row) const;
    // How rows are split: the separator, the double quote and the enclosure characters. A file is cut
    // into rows with it too, so that a quoted field holding a line break stays in its row.
    FieldSyntax rowSyntax() const;
    // Whether the fields of a row are parted by runs of blanks (a file without separators, as the loader
    // reads one).
    bool rowsSplitOnBlanks() const { return m_chosen && m_chosen->blankSplit; }
    // A row of `header` from field texts; throws ParseError after an alert for an unknown nominal value.
    // An enclosed field (`enclosed`, when given) is never the missing value.
    std::shared_ptr<Instance> makeInstance(const std::shared_ptr<InstancesDataset>& header, bool setStringValues,
                                           const std::vector<std::optional<std::string>>& parsed,
                                           const std::vector<char>* enclosed = nullptr) const;
    std::optional<std::string> getDefaultValue(long column) const;
    static std::vector<std::string> instanceHeaderToAttributeNameList(const InstancesDataset& header);
    void serializeAllQuantileEstimators();
    void deSerializeAllQuantileEstimators();

    // Of each column whose kind its values decide: whether it holds a number, and the first text among its
    // values that is none, with the line set for the row it was read in (1 when none was set).
    struct TextAmongNumbers {
        bool free = false;
        bool number = false;
        std::string text;
        long line = 0;  // 0: no text
    };
    const std::vector<TextAmongNumbers>& textsAmongNumbers() const { return m_textsAmongNumbers; }
    // What other programs write for a missing value ("NA"), which is a text here unless it is the missing
    // value given; of each column, the line of the first row that holds it as a value, 0 when none does.
    static constexpr const char* kMissingMark = "NA";
    const std::vector<long>& missingMarkLines() const { return m_missingMarkLines; }
    // The line of the file the next rows come from, for textsAmongNumbers and missingMarkLines.
    void setLine(long line) { m_line = line; }

    const std::vector<int>& attributeTypes() const { return m_attributeTypes; }
    const std::vector<std::string>& attributeNames() const { return m_attributeNames; }
    const std::map<std::string, Stats>& summaryStats() const { return m_summaryStats; }
    std::int64_t parsingErrors() const { return m_parsingErrors; }
    // Rows left out because their number of fields is not the header's.
    std::int64_t rowsOfOtherLength() const { return m_rowsOfOtherLength; }
    // Why each label or default-label specification cannot be applied to the columns read so far (not
    // "columns:labels", or naming none of them), one text per such specification; `file` names the columns'
    // file. The task itself passes over such a specification.
    std::vector<std::string> unusableSpecs(std::string_view file) const;
    // The labels of a nominal column (by 0-based index), or nothing.
    const std::vector<std::string>* nominalLabels(long column) const;

private:
    // What a row's column keeps between rows: its statistics and, for a nominal column, its labels and
    // the label that stands in for others; null until first needed.
    struct Column {
        Stats* stats = nullptr;
        std::vector<std::string>* labels = nullptr;
        const std::string* fallback = nullptr;
    };

    // The fields of the row as `scanner` reads it; false when a double quote is not closed.
    static bool splitFields(FieldScanner& scanner, std::string_view row, std::vector<ScannedField>& fields);
    void processFields(const std::vector<ScannedField>& values, const std::vector<std::string>& names);
    void processRanges(long n, int defaultType);
    void processNominalSpecs(long n);
    std::vector<long> specTargets(std::string_view part, long n) const;
    void updateStats(std::size_t column, const std::string& name, double value, std::optional<std::string_view> label,
                     int kind);
    // Drops what the columns keep, after the statistics or labels were replaced.
    void forgetColumns();
    void noteText(TextAmongNumbers* column, std::string_view text) const;

    std::vector<int> m_attributeTypes;
    Range m_forceString, m_forceNominal, m_forceDate;
    std::vector<std::string> m_attributeNames;
    std::string m_dateFormat = "yyyy-MM-dd'T'HH:mm:ss";
    std::unique_ptr<platform::DateFormatter> m_formatter;
    // The reader of date texts when rows are made for a given header.
    mutable std::unique_ptr<platform::DateFormatter> m_rowDateFormatter;
    std::vector<std::string> m_nominalLabelSpecs, m_nominalDefaultLabelSpecs;
    std::map<long, std::vector<std::string>> m_nominalVals;
    std::map<long, std::string> m_nominalDefaultVals;
    std::string m_MissingValue = "?";
    std::string m_Enclosures = "'";
    std::optional<char> m_FieldSeparator;
    struct ChosenSyntax {
        FieldSyntax syntax;
        bool blankSplit = false;
    };
    std::optional<ChosenSyntax> m_chosen;
    char decimalMark() const { return m_chosen ? m_chosen->syntax.decimalMark : '.'; }
    bool m_computeSummaryStats = true;
    std::map<std::string, Stats> m_summaryStats;
    bool m_treatZeroAsMissing = false;
    bool m_estimateQuantiles = false;
    double m_quantileCompression = 50.0;
    std::int64_t m_parsingErrors = 0;
    std::int64_t m_rowsOfOtherLength = 0;
    std::int64_t m_seed = 0;
    std::vector<Column> m_columns;
    const std::vector<std::string>* m_columnNames = nullptr;
    // The reader of the rows (made with the syntax in force when the first row is read) and the fields of
    // the row being read.
    std::optional<FieldScanner> m_scanner;
    std::vector<ScannedField> m_fields;
    std::vector<std::string_view> m_numberFields;
    std::vector<TextAmongNumbers> m_textsAmongNumbers;
    std::vector<long> m_missingMarkLines;
    long m_line = 0;
};

}  // namespace norvatek
