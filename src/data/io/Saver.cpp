#include "data/io/Saver.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "data/io/Loader.h"
#include "data/io/ZoridLoader.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/ParallelFor.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

void ioAlert(const char* text) {
    platform::alert(datamsg::kInputOutputError, text, {"Ok"});
}

std::string userCachesFolder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache";
    return fs::temp_directory_path().string();
}

}  // namespace

// ---- Shared bookkeeping -----------------------------------------------------------------------------

long SaverState::setStructureWith(std::shared_ptr<InstancesDataset> header, const char* title,
                                  const std::vector<std::string>& buttons) {
    if (header && m_writeMode == WAIT) {
        m_instances = std::move(header);
        m_writeMode = STRUCTURE_READY;
        return m_writeMode;
    }
    if (header && m_writeMode == STRUCTURE_READY && m_instances && m_instances->equalHeaders(*header))
        return m_writeMode;
    m_instances.reset();
    if (m_writeMode != WAIT) platform::alert(title, datamsg::kStructureDuringSaving, buttons);
    m_writeMode = CANCEL;
    return m_writeMode;
}

// ---- Saver ------------------------------------------------------------------------------------------

void Saver::setInstances(std::shared_ptr<InstancesDataset> dataset) {
    if (m_retrieval == INCREMENTAL) {
        if (setStructure(std::move(dataset)) == CANCEL) cancel();
        return;
    }
    m_instances = std::move(dataset);
}

long Saver::setStructure(std::shared_ptr<InstancesDataset> header) {
    return setStructureWith(std::move(header), datamsg::kInputOutputError, {"Ok"});
}

void Saver::cancel() {
    if (m_writeMode == CANCEL) resetOptions();
}

void Saver::writeIncremental(const Instance* /*row*/) {
    ioAlert(datamsg::kNoIncrementalSaving);
}

void Saver::setDestination(const std::optional<std::string>& location) {
    if (!location) ioAlert(datamsg::kWritingNotSupported);
}

void Saver::setFile(const std::optional<std::string>& location) {
    if (!location) ioAlert(datamsg::kSavingNotSupported);
}

void Saver::setFilePrefix(const std::optional<std::string>& prefix) {
    if (!prefix) ioAlert(datamsg::kSavingNotSupported);
}

void Saver::setDir(const std::optional<std::string>& dir) {
    if (!dir) ioAlert(datamsg::kSavingNotSupported);
}

std::optional<std::string> Saver::filePrefix() const {
    ioAlert(datamsg::kSavingNotSupported);
    return std::nullopt;
}

std::optional<std::string> Saver::retrieveDir() const {
    ioAlert(datamsg::kSavingNotSupported);
    return std::nullopt;
}

void Saver::setDirAndPrefix(const std::string& /*name*/, const std::string& /*add*/) {
    ioAlert(datamsg::kSavingNotSupported);
}

// ---- AbstractFileSaver --------------------------------------------------------------------------------

AbstractFileSaver::AbstractFileSaver() = default;

AbstractFileSaver::~AbstractFileSaver() {
    resetWriter();
}

void AbstractFileSaver::resetOptions() {
    resetStructure();
    resetWriter();
    m_destination.reset();
    m_prefix.clear();
    m_dir.clear();
    m_incrementalCounter = 0;
}

void AbstractFileSaver::setInstances(std::shared_ptr<InstancesDataset> dataset) {
    if (m_retrieval == INCREMENTAL) {
        if (setStructure(std::move(dataset)) == CANCEL) cancel();
        return;
    }
    m_instances = std::move(dataset);
}

long AbstractFileSaver::setStructure(std::shared_ptr<InstancesDataset> header) {
    return setStructureWith(std::move(header), datamsg::kSavingFileError, {"Ok"});
}

void AbstractFileSaver::cancel() {
    if (getWriteMode() != CANCEL) return;
    if (m_writer) {
        resetWriter();
        platform::alert(datamsg::kOutputFile, datamsg::kFileClosed);
    }
    resetOptions();
}

void AbstractFileSaver::setFile(const std::optional<std::string>& location) {
    resetWriter();
    m_destination.reset();
    if (!location) return;
    const auto path = localPathOf(*location);
    if (path) setDestination(*path);
}

void AbstractFileSaver::setDestination(const std::string& path) {
    resetWriter();
    m_destination.reset();
    std::error_code ec;
    if (fs::exists(path, ec)) platform::alert(datamsg::kOutputFile, datamsg::kFileWillBeOverridden);
    // The new text goes to a temporary file beside the destination; the destination itself is only
    // replaced once that file is complete. A link is written through: the file it leads to is replaced.
    m_target = platform::atomicTarget(path);
    m_tempPath = m_target + ".part";
    auto writer = std::make_unique<std::ofstream>(m_tempPath, std::ios::binary | std::ios::trunc);
    if (!*writer) {
        platform::alert(datamsg::kOutputFile, datamsg::kErrorCreatingFile);
        m_tempPath.clear();
        return;
    }
    // A private file's new text is private from the start (the mode is set again when it is put in place).
    // (Only a file this saver made: a left-over link is never followed to change another file's mode.)
    if (const auto previous = fs::status(m_target, ec);
        fs::is_regular_file(previous) && fs::is_regular_file(fs::symlink_status(m_tempPath, ec)))
        fs::permissions(m_tempPath, previous.permissions() & fs::perms::all, ec);
    m_writer = std::move(writer);
    m_destination = path;
}

void AbstractFileSaver::resetWriter() {
    if (!m_writer) return;
    m_writer->close();
    m_writer.reset();
    std::error_code ec;
    fs::remove(m_tempPath, ec);
}

bool AbstractFileSaver::commitFile() {
    m_committed = false;
    if (!m_writer || !m_destination) return false;
    m_writer->flush();
    const bool written = m_writer->good();
    m_writer->close();
    const bool closed = !m_writer->fail();
    m_writer.reset();
    // A full disk shows in the stream, or at the latest when the bytes are flushed to the disk in
    // putInPlace; either way the temporary file goes and the destination stays as it was.
    std::optional<std::string> failure;
    if (written && closed) {
        failure = platform::putInPlace(m_tempPath, m_target);
    } else {
        std::error_code ec;
        fs::remove(m_tempPath, ec);
    }
    if (!written || !closed || failure) {
        platform::alert(datamsg::kDataSaveError,
                        platform::stringWithFormat(datamsg::kWriteFailed, *m_destination));
        return false;
    }
    m_committed = true;
    return true;
}

bool AbstractFileSaver::beginBatch(const char* title) {
    m_committed = false;
    if (!getInstances()) {
        platform::alert(title, datamsg::kNoInstancesToSave);
        return false;
    }
    if (getRetrieval() == INCREMENTAL) {
        platform::alert(title, datamsg::kCannotMixSaving);
        return false;
    }
    setRetrieval(BATCH);
    setWriteMode(WRITE);
    if (!getWriter() || !retrieveFile()) {
        // Nothing is shown in place of the file: the user is told plainly that nothing was saved.
        platform::alert(title, datamsg::kNoOutputFile);
        setWriteMode(WAIT);
        return false;
    }
    return true;
}

void AbstractFileSaver::finishBatch() {
    commitFile();
    setWriteMode(WAIT);
    resetWriter();
    setWriteMode(CANCEL);
}

void AbstractFileSaver::writeRows(const InstancesDataset& dataset, bool lastLineFeed,
                                  const RowText& appendRow) {
    std::ostream& out = *getWriter();
    const auto& rows = dataset.enumerateInstances();
    // Dates and relations are written through formatters that are not shared between threads.
    bool sideBySide = true;
    for (long i = 0; i < dataset.numAttributes(); ++i) {
        const long type = dataset.attributeIndex(i)->type();
        sideBySide =
            sideBySide && (type == AttributeProperties::NUMERIC || type == AttributeProperties::NOMINAL ||
                           type == AttributeProperties::STRING);
    }
    const long cores = sideBySide ? std::max(1L, static_cast<long>(std::thread::hardware_concurrency())) : 1;
    constexpr std::size_t kChunkRows = 4096;
    const std::size_t chunks = (rows.size() + kChunkRows - 1) / kChunkRows;
    // Two banks of a few chunks per core: while one bank is written out in order, the next is formatted,
    // and the texts waiting to be written stay small.
    const auto perBank = static_cast<std::size_t>(2 * cores);
    std::array<std::vector<std::string>, 2> banks{std::vector<std::string>(perBank),
                                                  std::vector<std::string>(perBank)};
    std::array<std::size_t, 2> filled{0, 0};
    bool lineFeedOwed = false;
    const auto writeBank = [&](std::size_t bank) {
        for (std::size_t k = 0; k < filled[bank] && out; ++k) {
            std::string_view text = banks[bank][k];
            if (text.empty()) continue;
            if (!lastLineFeed) {
                // The line feed after a row goes out only once another row follows.
                if (lineFeedOwed) out.put('\n');
                text.remove_suffix(1);
                lineFeedOwed = true;
            }
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        // The disk starts on the bank while the next is formatted: the flush before the file is put in
        // place then waits for the last bank only.
        if (out.flush()) platform::startWriteback(m_tempPath);
    };
    std::thread writer;
    struct Join {
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) thread.join();
        }
    } join{writer};
    std::size_t bank = 0;
    for (std::size_t first = 0; first < chunks; first += perBank, bank ^= 1) {
        const std::size_t count = std::min(perBank, chunks - first);
        std::vector<std::string>& texts = banks[bank];
        platform::parallelFor(0, static_cast<long>(count), count > 1 ? cores : 1, [&](long k) {
            std::string& text = texts[static_cast<std::size_t>(k)];
            text.clear();
            const std::size_t begin = (first + static_cast<std::size_t>(k)) * kChunkRows;
            const std::size_t end = std::min(rows.size(), begin + kChunkRows);
            for (std::size_t r = begin; r < end; ++r)
                if (rows[r]) {
                    appendRow(*rows[r], text);
                    text += '\n';
                }
        });
        if (writer.joinable()) writer.join();
        // The stream is only looked at once its writer is done; a failed write ends the saving.
        if (!out) return;
        filled[bank] = count;
        writer = std::thread(writeBank, bank);
    }
}

void AbstractFileSaver::writeIncrementalSteps(const Instance* row, const char* refusedTitle,
                                              const char* outputTitle, const HeaderWriter& writeHeader,
                                              const RowWriter& writeRow) {
    if (getRetrieval() == BATCH || getRetrieval() == NONE) {
        platform::alert(refusedTitle, datamsg::kCannotMixSaving);
        return;
    }
    const auto header = getInstances();
    if (getWriteMode() == WAIT) {
        if (header) {
            setWriteMode(STRUCTURE_READY);
        } else {
            setWriteMode(CANCEL);
            if (row) {
                platform::alert(refusedTitle, datamsg::kStructureInAdvance);
                return;
            }
        }
    }
    if (getWriteMode() == CANCEL) {
        cancel();
        return;
    }
    const bool canWrite = getWriter() && retrieveFile();
    if (getWriteMode() == STRUCTURE_READY) {
        setWriteMode(WRITE);
        if (!canWrite) {
            platform::alert(outputTitle, datamsg::kNoOutputFile);
            return;
        }
        writeHeader(*getWriter(), *header);
    }
    if (getWriteMode() != WRITE) return;
    if (!header) {
        platform::alert(refusedTitle, datamsg::kNoInstancesInformation);
        return;
    }
    if (row) {
        if (!canWrite) {
            platform::alert(outputTitle, datamsg::kNoOutputFile);
            return;
        }
        writeRow(*getWriter(), *row, *header);
        m_incrementalCounter = m_incrementalCounter >= 100 ? 0 : m_incrementalCounter + 1;
        return;
    }
    if (canWrite) commitFile();
    m_incrementalCounter = 0;
    resetStructure();
    resetWriter();
}

void AbstractFileSaver::setDirAndPrefix(const std::string& name, const std::string& add) {
    if (m_dir.empty()) m_dir = userCachesFolder();
    const std::string path =
        m_prefix.empty()
            ? platform::stringWithFormat("%@/%@%@%@", m_dir, name, add, FILE_EXTENSION)
            : platform::stringWithFormat("%@/%@_%@%@%@", m_dir, m_prefix, name, add, FILE_EXTENSION);
    setFile(path);
}

std::vector<Option> AbstractFileSaver::listOptions() const {
    return {Option("\tThe input file", "i", 1, "-i <the input file>"),
            Option("\tThe output file", "o", 1, "-o <the output file>")};
}

void AbstractFileSaver::setOptions(std::vector<std::string>& options) {
    std::vector<std::string> copy = options;
    const std::string output = Utilities::getOption("o", copy).value_or("");
    const std::string input = Utilities::getOption("i", copy).value_or("");
    resetOptions();
    if (input.empty()) {
        platform::alert(datamsg::kInputFileError, datamsg::kNoDataToSave);
    } else {
        try {
            ZoridLoader loader;
            loader.setFile(input);
            setInstances(loader.getDataSet());
        } catch (const ParseError&) {
            // The loader has shown what went wrong; there is nothing to save.
        }
    }
    if (output.empty()) return;
    std::string name = output;
    if (!name.ends_with(FILE_EXTENSION)) {
        // The file always ends with the saver's extension: another extension is replaced.
        const std::size_t dot = name.rfind('.');
        const std::size_t slash = name.rfind('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
        name += FILE_EXTENSION;
    }
    setFile(name);
}

std::vector<std::string> AbstractFileSaver::getOptions() const {
    if (!m_destination) return {};
    return {"-o " + *m_destination};
}

std::string AbstractFileSaver::makeOptionStr(const AbstractFileSaver& saver) {
    std::string out = "\n" + saver.className() + " options:\n\n";
    for (const auto& option : saver.listOptions())
        out += option.synopsis() + "\n" + option.description() + "\n";
    return out;
}

void AbstractFileSaver::runFileSaver(AbstractFileSaver& saver, std::vector<std::string>& options) {
    std::vector<std::string> copy = options;
    if (Utilities::getFlag("h", copy)) {
        platform::alert(datamsg::kHelpRequested, datamsg::kUseHelpMenu);
        return;
    }
    saver.setOptions(options);
    saver.writeBatch();
}

}  // namespace norvatek
