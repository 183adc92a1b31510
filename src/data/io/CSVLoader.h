#pragma once
// The loader of delimited text files (".csv"): fields separated by ",", ";" or tab, the first non-blank
// line naming the variables. The kind of every column is decided from all of its values: numeric when
// every present value is a number, otherwise nominal with the distinct values as labels in order of
// first appearance; the "-N", "-S" and "-D" ranges force nominal, string and date columns.
//
// Field rules: a field ends at the next separator; an empty field is a missing value, as is a field that
// equals the missing-value text ("-M"); blanks around a field are trimmed. A field enclosed in one of the
// enclosure characters ("-E", double and single quote by default) keeps its separators, blanks and line
// breaks, reads a doubled enclosure as one and decodes the backslash escapes the savers write; what it
// holds is read as an unenclosed field's text is ("21.0" is the number 21), except that it is never the
// missing-value text, and "" is missing in a column of numbers and the empty text in a column of labels.
// "Inf", "inf" and "Infinity" (signed or not) are infinite numbers. A column forced nominal or string keeps
// every text as written. A file none of whose lines holds a separator but which holds runs of blanks is split
// on those runs. A row written with a weight (",{,0.5}") keeps its weight.
//
// The separators are ",", ";" and tab unless "-F" names others; numbers are written with "." unless
// "-decimal" gives ",". A byte-order mark before the first line is skipped. A file that these defaults split
// into records of different lengths but ";" alone splits whole is read that way, with "," as its decimal
// mark when its numbers are so written (what a spreadsheet writes where the decimal mark is the comma).
//
// The whole file is read at once (the kinds need every value); the rows are then handed out as one
// dataset or one by one. Every failure shows its alert and raises ParseError.

#include "data/Messages.h"
#include "data/io/Loader.h"
#include "data/options/Range.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {
namespace platform {
class MappedFile;
}

class FieldScanner;
struct FieldSyntax;
struct ScannedField;

class CSVLoader : public AbstractFileLoader {
public:
    CSVLoader() { FILE_EXTENSION = ".csv"; }
    std::string className() const override { return "CSVLoader"; }
    std::string getFileExtension() const override { return ".csv"; }
    std::vector<std::string> getFileExtensions() const override { return {getFileExtension()}; }
    static std::string getFileDescription() { return "CSV data files"; }
    static std::string globalInfo() {
        return "Reads a source that is in comma separated or tab separated format. Assumes that the first "
               "row in the file determines the number of and names of the attributes.";
    }

    // "-N <range>", "-S <range>", "-D <range>", "-format <date format>", "-M <str>", "-E <enclosure>",
    // "-F <separators>", "-decimal <mark>".
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    void setNominalAttributes(std::string_view rangeList) { m_NominalAttributes.setRanges(rangeList); }
    std::string getNominalAttributes() const { return m_NominalAttributes.getRanges(); }
    void setStringAttributes(std::string_view rangeList) { m_StringAttributes.setRanges(rangeList); }
    std::string getStringAttributes() const { return m_StringAttributes.getRanges(); }
    void setDateAttributes(std::string_view rangeList) { m_dateAttributes.setRanges(rangeList); }
    std::string getDateAttributes() const { return m_dateAttributes.getRanges(); }
    void setDateFormat(std::string pattern) { m_dateFormat = std::move(pattern); }
    const std::string& getDateFormat() const { return m_dateFormat; }
    void setMissingValue(std::string text) { m_MissingValue = std::move(text); }
    const std::string& getMissingValue() const { return m_MissingValue; }
    void setEnclosureCharacters(std::string enclosures) { m_Enclosures = std::move(enclosures); }
    const std::string& getEnclosureCharacters() const { return m_Enclosures; }
    // The field separators as typed ("," ";" "|" "\t", one or several); empty for the defaults. False
    // (after an alert naming the text) when the text holds a character that cannot separate fields.
    bool setFieldSeparators(std::string typed);
    const std::string& getFieldSeparators() const { return m_fieldSeparators; }
    // "." or ","; false (after an alert) for anything else.
    bool setDecimalMark(std::string_view mark);
    char getDecimalMark() const { return m_decimalMark; }

    static std::string nominalAttributesTipText();
    static std::string stringAttributesTipText();
    static std::string dateAttributesTipText();
    static std::string dateFormatTipText() { return "The format to use for parsing date values."; }
    // How the user gives a text that is to be read as missing, with "%@" for the text: the load names it when
    // a column of numbers holds texts ("NA"). By default the -M option; a window names its own field.
    void setMissingValueAdvice(std::string advice) { m_missingValueAdvice = std::move(advice); }
    static std::string missingValueTipText() { return "The placeholder for missing values, default is '?'."; }
    static std::string enclosureCharactersTipText();
    static std::string fieldSeparatorsTipText();
    static std::string decimalMarkTipText();

    // Drops what was read; the file is read again when next asked.
    void setSource(const std::optional<std::string>& location) override;
    // Streams are not read.
    void setSourceStream(const std::optional<std::string>& /*location*/) override {}
    void reset() override;
    void setStructure(std::shared_ptr<InstancesDataset> header) { m_structure = std::move(header); }
    // The size in bytes of the stretches of lines parsed side by side on the cores; 0 (the default) fits
    // it to the file and the cores, and a file no longer than one stretch is parsed on one thread. The
    // dataset and alerts do not depend on it.
    void setChunkBytes(std::size_t bytes) { m_chunkBytes = bytes; }

    // The header with the decided kinds (the file is read to decide them), or nothing after an alert when
    // the file is missing, unreadable or empty.
    std::shared_ptr<InstancesDataset> getStructure() override;
    // Every row; the dataset is named after the file ("/data/Sales.CSV" gives "Sales").
    std::shared_ptr<InstancesDataset> getDataSet() override;
    // The rows one by one (the file is read whole first), then nothing. Not mixed with getDataSet until
    // the source is set again or the loader reset.
    std::shared_ptr<Instance> getNextInstance() override;
    using AbstractFileLoader::getNextInstance;  // the header-taking form stays visible

private:
    void requireSource(const char* title, const char* text) const;
    // Refuses the file with a reason that names its line, and the file.
    [[noreturn]] void refuseAtLine(const std::string& why) const;
    // The reason, which names a line, followed by the file it is a line of.
    std::string ofTheFile(const std::string& why) const;
    // Reads the file and decides its kinds; nothing (after an alert) when it cannot be read or has no
    // header line.
    std::shared_ptr<InstancesDataset> readFile();
    // The dataset of the text `body` read with `syntax`; nothing, with the reason in `wrongCount`, when a
    // record has the wrong number of fields (every other refusal shows its alert and throws).
    std::shared_ptr<InstancesDataset> readText(std::string_view body, const FieldSyntax& syntax,
                                               std::optional<platform::MappedFile>& bytes,
                                               std::optional<std::string>& wrongCount);
    // The rows after the header `fields`, the first of them starting at `first`; `text` holds the bytes
    // `body` views: each stretch's pages are handed back once it is read, and the whole once every record
    // is read.
    std::shared_ptr<InstancesDataset> readRecords(FieldScanner& reader, std::vector<ScannedField>& fields,
                                                  std::string_view body, const FieldSyntax& syntax,
                                                  std::size_t first,
                                                  std::optional<platform::MappedFile>& text,
                                                  std::optional<std::string>& wrongCount);
    std::shared_ptr<InstancesDataset> readPending();
    void dropRead();

    Range m_NominalAttributes;
    Range m_StringAttributes;
    Range m_dateAttributes;
    std::string m_dateFormat;
    std::string m_MissingValue = "?";
    std::string m_missingValueAdvice = datamsg::kCsvMissingValueAdvice;
    std::string m_Enclosures = "\",'";
    std::string m_fieldSeparators;  // as typed; empty: the defaults
    char m_decimalMark = '.';
    std::size_t m_chunkBytes = 0;

    // The dataset read but not yet handed out, and the one whose rows go out one by one.
    std::shared_ptr<InstancesDataset> m_pending;
    std::shared_ptr<InstancesDataset> m_incrementalHeader;
    std::vector<std::shared_ptr<Instance>> m_incrementalRows;
    std::size_t m_nextRow = 0;
};

}  // namespace norvatek
