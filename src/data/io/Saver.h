#pragma once
// Savers write a dataset to a destination, all at once (writeBatch) or header first and then row by row
// (writeIncremental). A file is written under a temporary name in the destination's folder and renamed
// over the destination only when it is complete, so a failed save leaves any earlier file unchanged and
// is reported.

#include "data/core/InstancesDataset.h"
#include "data/options/OptionHandler.h"
#include "platform/Files.h"
#include "platform/Object.h"

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

// The write mode, retrieval mode and dataset that every saver keeps.
class SaverState {
public:
    static constexpr long WRITE = 0, WAIT = 1, CANCEL = 2, STRUCTURE_READY = 3;
    static constexpr long NONE = 0, BATCH = 1, INCREMENTAL = 2;

    void setRetrieval(long mode) { m_retrieval = mode; }
    long getRetrieval() const { return m_retrieval; }
    void setWriteMode(long mode) { m_writeMode = mode; }
    long getWriteMode() const { return m_writeMode; }
    const std::shared_ptr<InstancesDataset>& getInstances() const { return m_instances; }
    void resetStructure() {
        m_instances.reset();
        m_writeMode = WAIT;
    }

protected:
    // Sets up the header of an incremental saving; answers the write mode left behind. A header that
    // comes while another is in use alerts (with this title and these buttons) and cancels.
    long setStructureWith(std::shared_ptr<InstancesDataset> header, const char* title,
                          const std::vector<std::string>& buttons);

    std::shared_ptr<InstancesDataset> m_instances;
    long m_retrieval = NONE;
    long m_writeMode = WAIT;
};

// A stand-alone saver base that keeps the bookkeeping and refuses every file operation.
class Saver : public platform::Object, public SaverState {
public:
    std::string className() const override { return "Saver"; }
    void resetOptions() { resetStructure(); }
    void setInstances(std::shared_ptr<InstancesDataset> dataset);
    long setStructure(std::shared_ptr<InstancesDataset> header);
    void cancel();
    void writeBatch() {}
    void writeIncremental(const Instance* row);
    std::optional<std::string> getFileExtension() const { return std::nullopt; }
    void setDestination(const std::optional<std::string>& location);
    void setFile(const std::optional<std::string>& location);
    void setFilePrefix(const std::optional<std::string>& prefix);
    void setDir(const std::optional<std::string>& dir);
    std::optional<std::string> filePrefix() const;
    std::optional<std::string> retrieveDir() const;
    void setDirAndPrefix(const std::string& name, const std::string& add);
};

// The interface of anything tied to files; the base answers nothing.
class FileSourceConverter : public platform::Object, public OptionHandler {
public:
    std::string className() const override { return "FileSourceConverter"; }
    virtual std::optional<std::string> getFileExtension() const { return std::nullopt; }
    virtual std::vector<std::string> getFileExtensions() const { return {}; }
    virtual std::optional<std::string> getFileDescription() const { return std::nullopt; }
    virtual void setFile(const std::optional<std::string>& /*location*/) {}
    virtual std::optional<std::string> retrieveFile() const { return std::nullopt; }
};

// The base of the file savers.
// Why a file cannot hold the header's texts, as the savers say it when they refuse one (a NUL character; and
// unless `textsHoldLineEnds`, as in the native format, the line ends U+0085, U+2028 and U+2029): for a
// writer of a header that is no saver. Nothing when it can.
std::optional<std::string> unwritableHeaderReason(const InstancesDataset& header, bool textsHoldLineEnds);

class AbstractFileSaver : public FileSourceConverter, public SaverState {
public:
    AbstractFileSaver();
    ~AbstractFileSaver() override;
    std::string className() const override { return "AbstractFileSaver"; }

    // Drops the dataset, the destination (an unfinished file is discarded), prefix and folder.
    virtual void resetOptions();
    void setInstances(std::shared_ptr<InstancesDataset> dataset);
    long setStructure(std::shared_ptr<InstancesDataset> header);
    // In CANCEL: discards the unfinished file ("File Closed") and resets the options.
    void cancel();
    virtual void writeBatch() {}
    virtual void writeIncremental(const Instance* /*row*/) {}
    // Whether a text of the file may hold the line ends U+0085, U+2028 and U+2029 (its reader reads them back
    // inside a value); a saver whose reader ends a line at each refuses such a text.
    virtual bool textsHoldLineEnds() const { return true; }

    std::optional<std::string> getFileExtension() const override { return FILE_EXTENSION; }
    void setFileExtension(std::string extension) { FILE_EXTENSION = std::move(extension); }
    std::vector<std::string> getFileExtensions() const override { return {FILE_EXTENSION}; }
    // The destination path, when one is set and its file could be opened.
    std::optional<std::string> retrieveFile() const override { return m_destination; }
    // Opens the destination for writing (under a temporary name until the save completes).
    void setFile(const std::optional<std::string>& location) override;
    void setDestination(const std::string& path);
    // The open stream of the file being written, or nullptr.
    std::ostream* getWriter() const { return m_writer.get(); }
    // Closes the stream; an unfinished file is discarded.
    void resetWriter();
    // True when the last file this saver finished was put in place of its destination.
    bool lastFileCommitted() const { return m_committed; }
    void setFilePrefix(std::string prefix) { m_prefix = std::move(prefix); }
    const std::string& filePrefix() const { return m_prefix; }
    void setDir(std::string dir) { m_dir = std::move(dir); }
    const std::string& retrieveDir() const { return m_dir; }
    // <dir>/<name><add><ext>, or <dir>/<prefix>_<name><add><ext>; the folder defaults to the user's caches
    // folder ($XDG_CACHE_HOME, else ~/.cache).
    void setDirAndPrefix(const std::string& name, const std::string& add);

    // "-i <the input file>" (a native-format file to save) and "-o <the output file>".
    std::vector<Option> listOptions() const override;
    // Reads "-o" and "-i" from a copy of the array (the caller's array is not changed).
    void setOptions(std::vector<std::string>& options) override;
    // "-o <path>" when a destination is set.
    std::vector<std::string> getOptions() const override;
    static std::string makeOptionStr(const AbstractFileSaver& saver);
    // "-h" answers with a help alert; otherwise setOptions and writeBatch.
    static void runFileSaver(AbstractFileSaver& saver, std::vector<std::string>& options);

protected:
    // Closes the stream and puts the finished file in place of the destination; false after the alert.
    bool commitFile();
    // The checks before a batch write (a dataset, not incremental, an output file), alerting with `title`;
    // true when the rows may be written to getWriter().
    bool beginBatch(const char* title);
    // Puts the batch file in place and leaves the saver in CANCEL.
    void finishBatch();
    // The steps of incremental saving shared by the file savers: the mode checks, the header before the
    // first row, one row per call, and a null row finishing the file. Refused steps alert with
    // `refusedTitle`, a missing output file with `outputTitle`.
    // Writes the dataset's rows to getWriter(): the text `appendRow` appends for each, followed by a line
    // feed (all but the last row's when `lastLineFeed` is false). Stretches of rows are formatted side by
    // side on the cores when every attribute is numeric, nominal or a text, and written in order; writing
    // stops at the first write that fails, which commitFile then reports.
    using RowText = std::function<void(const Instance&, std::string&)>;
    void writeRows(const InstancesDataset& dataset, bool lastLineFeed, const RowText& appendRow);
    using HeaderWriter = std::function<void(std::ostream&, const InstancesDataset&)>;
    using RowWriter = std::function<void(std::ostream&, const Instance&, InstancesDataset&)>;
    void writeIncrementalSteps(const Instance* row, const char* refusedTitle, const char* outputTitle,
                               const HeaderWriter& writeHeader, const RowWriter& writeRow);
    long m_incrementalCounter = 0;
    bool m_committed = false;
    std::string FILE_EXTENSION = ".zorid";

private:
    // Opens a destination that is a device, a pipe or a socket to be written as it stands.
    void openInPlace(const std::string& path);
    // Watches the date variables of the rows about to be written, those inside relational values too
    // (forgetting what an earlier file found).
    void watchDates(const InstancesDataset& header);
    // Notes, for each watched variable not yet noted, a date of this row (counted from 1) that its format
    // cannot hold.
    void checkDates(const Instance& row, long rowNumber);
    // Refuses (with an alert titled `title`) a dataset or row whose texts hold a character the file cannot
    // hold: a NUL character, which no data file can hold (the loaders refuse such a file as binary data), and
    // unless textsHoldLineEnds, the line ends U+0085, U+2028 and U+2029. True when it may be written.
    bool refuseUnwritable(const char* title, const InstancesDataset& header) const;
    bool refuseUnwritable(const char* title, const Instance& row, const InstancesDataset& header,
                          long rowNumber) const;

    // A date variable of the file being written, and the first row whose date its format cannot hold.
    struct DateWatch {
        std::shared_ptr<AttributeProperties> attribute;
        // The column of the row, then for a variable inside relational values its column in each nested
        // dataset on the way down.
        std::vector<long> columns;
        std::string name;  // as the message names it
        long row = 0;  // 0 while every date read back as itself
        double date = 0;
        std::optional<double> readBack;
    };
    std::vector<DateWatch> m_dateWatches;
    long m_rowsWritten = 0;  // of an incremental saving

    std::optional<std::string> m_destination;
    // Whether the destination last set could not be opened, which its alert has said.
    bool m_destinationRefused = false;
    std::string m_target;  // the file the destination names, its links followed
    std::string m_tempPath;  // empty while a device or a pipe is written as it stands
    std::unique_ptr<platform::OutputFile> m_writer;
    int m_flushError = 0;  // the error number of a flush of the file being written that failed, or 0
    std::string m_prefix;
    std::string m_dir;
};

}  // namespace norvatek
