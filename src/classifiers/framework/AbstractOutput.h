#pragma once
// Writers of per-row predictions: for each row a trained learner is run with the class value hidden and
// one line is written with the row number, the actual and the predicted class, an error mark and either
// the probability of the prediction or the whole class distribution, optionally followed by chosen
// attribute values. Lines go to a text buffer the caller supplies and, when an output file is set, also to
// that file (written whole when the footer is printed). `PlainText` is the plain-text table.

#include "data/options/OptionHandler.h"
#include "data/options/Range.h"
#include "platform/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class AbstractClassifier;
class DataSourcesConverters;
class Instance;
class InstancesDataset;

class AbstractOutput : public platform::Object, public OptionHandler {
public:
    AbstractOutput() = default;
    std::string className() const override { return "AbstractOutput"; }

    // ---- Options: -p, -distribution, -decimals, -file, -suppress --------------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // An empty copy of the dataset's header.
    void setHeader(const InstancesDataset& header);
    const std::shared_ptr<InstancesDataset>& getHeader() const { return m_Header; }
    // The caller's text, which the regular output is appended to (not owned).
    void setBuffer(std::string* buffer) { m_Buffer = buffer; }
    std::string* getBuffer() const { return m_Buffer; }
    // A range text; empty means none.
    void setAttributes(std::string_view range);
    std::string getAttributes() const;
    void setOutputDistribution(bool value) { m_OutputDistribution = value; }
    bool getOutputDistribution() const { return m_OutputDistribution; }
    // A negative count is stored as 0.
    void setNumDecimals(long value) { m_NumDecimals = value < 0 ? 0 : value; }
    long getNumDecimals() const { return m_NumDecimals; }
    static long getDefaultNumDecimals() { return 3; }
    // An empty path means none.
    void setOutputFile(std::string path);
    const std::optional<std::string>& getOutputFile() const { return m_OutputFile; }
    void setSuppressOutput(bool value) { m_SuppressOutput = value; }
    bool getSuppressOutput() const { return m_SuppressOutput; }
    static std::string attributesTipText() { return "The indices of the attributes to print in addition."; }
    static std::string outputDistributionTipText() {
        return "Whether to ouput the class distribution as well (only nominal class attributes).";
    }
    static std::string numDecimalsTipText() {
        return "The number of digits to output after the decimal point.";
    }
    static std::string outputFileTipText() {
        return "The file to write the generated output to (disabled if path is a directory).";
    }
    static std::string suppressOutputTipText() {
        return "Whether to suppress the regular output when storing the output in a file.";
    }
    virtual std::optional<std::string> globalInfo() const { return std::nullopt; }
    virtual std::optional<std::string> getDisplay() const { return std::nullopt; }

    // "Buffer is null!", "No dataset structure provided!" or nothing (the range is then bounded by the
    // header).
    std::optional<std::string> checkBasic();
    std::optional<std::string> checkHeader() { return checkBasic(); }
    // False only while an output file is in use and the regular output is suppressed.
    bool generatesOutput() const { return !(outputFileInUse() && m_SuppressOutput); }
    void append(std::string_view text);

    void printHeader();
    void printClassification(AbstractClassifier& classifier, const Instance& row, long index);
    // Also writes the collected file text, whole or not at all.
    void printFooter();
    void printClassificationsInstances(AbstractClassifier& classifier, const InstancesDataset& data);
    void printClassificationsDataSource(AbstractClassifier& classifier, DataSourcesConverters& source);
    void printInstances(AbstractClassifier& classifier, const InstancesDataset& data);
    void printDataSource(AbstractClassifier& classifier, DataSourcesConverters& source);
    // Hides the copy's class value; answers the row.
    const Instance& preProcessInstance(const Instance& row, Instance& missing,
                                       AbstractClassifier& classifier);

    // A writer from an option text: its class name followed by its options; nothing when no writer
    // class has the name.
    static std::shared_ptr<AbstractOutput> fromCommandline(std::string_view optionText);

protected:
    virtual void doPrintHeader() {}
    virtual void doPrintClassification(AbstractClassifier& /*classifier*/, const Instance& /*row*/,
                                       long /*index*/) {}
    virtual void doPrintFooter() {}
    bool outputFileInUse() const;

    std::shared_ptr<InstancesDataset> m_Header;
    std::string* m_Buffer = nullptr;
    std::string m_FileBuffer;
    bool m_OutputDistribution = false;
    std::optional<Range> m_Attributes;
    long m_NumDecimals = 3;
    std::optional<std::string> m_OutputFile;
    bool m_SuppressOutput = false;
};

class PlainText : public AbstractOutput {
public:
    std::string className() const override { return "PlainText"; }
    std::optional<std::string> globalInfo() const override {
        return "Outputs the predictions in plain text.";
    }
    std::optional<std::string> getDisplay() const override { return "Plain text"; }
    // The chosen attribute values of the row, "(v1,v2)", or nothing.
    std::string attributeValuesString(const Instance& row);

protected:
    void doPrintHeader() override;
    void doPrintClassification(AbstractClassifier& classifier, const Instance& row, long index) override;
};

}  // namespace norvatek
