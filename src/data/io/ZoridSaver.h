#pragma once
// Writes a dataset in the native format: the whole text at once (batch), or the header on the first
// incremental call and then one row per call, a null row finishing the file. Files get the extension
// ".Zorid".

#include "data/io/Saver.h"

namespace norvatek {

class ZoridSaver : public AbstractFileSaver {
public:
    ZoridSaver() { FILE_EXTENSION = ".Zorid"; }
    std::string className() const override { return "ZoridSaver"; }
    static std::string globalInfo() {
        return "Writes to a destination that is in Zorid (attribute relation file format) format. ";
    }
    std::optional<std::string> getFileDescription() const override { return "Zorid data files"; }
    void resetOptions() override {
        AbstractFileSaver::resetOptions();
        FILE_EXTENSION = ".Zorid";
    }
    long incrementalCounter() const { return m_incrementalCounter; }
    // The reader ends a line at U+0085, U+2028 and U+2029 wherever they stand, quoted or not.
    bool textsHoldLineEnds() const override { return false; }

    // Writes the dataset text (no line feed after the last row) and puts the file in place; alerts and
    // writes nothing without a dataset, in incremental retrieval, or without an output file.
    void writeBatch() override;
    // The caller sets INCREMENTAL retrieval first. The header is written with the first call; every row
    // ends with a line feed; nullptr finishes the file and puts it in place.
    void writeIncremental(const Instance* row) override;
};

}  // namespace norvatek
