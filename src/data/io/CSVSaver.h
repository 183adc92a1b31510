#pragma once
// Writes a dataset as comma-separated text: a line of attribute names, then one line per row, all at once
// (batch) or the header with the first row and then one row per call (incremental, a null row finishing
// the file). Names and values that the CSV loader would otherwise read differently are enclosed in double
// quotes with their special characters escaped; texts that look like numbers are quoted as well, so
// that every file written here reads back to the same values. Files are UTF-8.

#include "data/io/Saver.h"

#include <string>

namespace norvatek {

class CSVSaver : public AbstractFileSaver {
public:
    CSVSaver() { FILE_EXTENSION = ".csv"; }
    std::string className() const override { return "CSVSaver"; }
    static std::string globalInfo() { return "Writes to a destination that is in csv format"; }
    std::optional<std::string> getFileDescription() const override {
        return "CSV file: comma separated files";
    }
    void resetOptions() override {
        AbstractFileSaver::resetOptions();
        FILE_EXTENSION = ".csv";
    }

    // Alerts and writes nothing without a dataset, in incremental retrieval, or without an output file.
    void writeBatch() override;
    // The caller sets INCREMENTAL retrieval and the structure first; nullptr finishes the file.
    void writeIncremental(const Instance* row) override;

    // The names joined by ",".
    static std::string headerLine(const InstancesDataset& header);
    // A name or label as a field that the loader reads back as that text.
    static std::string textField(std::string_view text);
    // The row's values joined by ",", then ",{,w}" when its weight w is not 1; the row is read against
    // `header`.
    static std::string instanceToString(const Instance& row, const InstancesDataset& header);
};

}  // namespace norvatek
