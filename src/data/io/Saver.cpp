#include "data/io/Saver.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "data/io/Loader.h"
#include "data/io/ZoridLoader.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

// Whether rows of the dataset hold texts of their own: strings, or relational values (which may hold them).
bool hasTexts(const InstancesDataset& dataset) {
    for (long i = 0; i < dataset.numAttributes(); ++i) {
        const long type = dataset.attributeIndex(i)->type();
        if (type == AttributeProperties::STRING || type == AttributeProperties::RELATIONAL) return true;
    }
    return false;
}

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
    m_destinationRefused = false;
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
    m_destinationRefused = false;
    if (!location) return;
    const auto path = localPathOf(*location);
    if (path)
        setDestination(*path);
    else
        m_destinationRefused = true;  // the alert has named the location
}

void AbstractFileSaver::setDestination(const std::string& path) {
    resetWriter();
    m_destination.reset();
    m_destinationRefused = false;
    if (platform::writesInPlace(path)) {
        openInPlace(path);
        return;
    }
    std::error_code ec;
    if (fs::exists(path, ec)) platform::alert(datamsg::kOutputFile, datamsg::kFileWillBeOverridden);
    // The new text goes to a temporary file beside the destination; the destination itself is only
    // replaced once that file is complete. A link is written through: the file it leads to is replaced.
    // The temporary file is this save's own, made anew: another save of the same name writes into a file
    // of its own, and a link or a file left at a temporary name is never followed or emptied.
    m_target = platform::atomicTarget(path);
    m_tempPath.clear();
    m_flushError = 0;
    auto writer = std::make_unique<platform::OutputFile>();
    if (const auto failure = writer->createBeside(m_target, ".part", m_tempPath)) {
        // The path asked for and the system's reason (a folder that is read-only, full or missing).
        platform::alert(datamsg::kOutputFile, platform::stringWithFormat(datamsg::kErrorCreatingFileAt, path, *failure));
        m_tempPath.clear();
        m_destinationRefused = true;
        return;
    }
    // A private file's new text is private from the start (the mode is set again when it is put in place).
    if (const auto previous = fs::status(m_target, ec); fs::is_regular_file(previous))
        fs::permissions(m_tempPath, previous.permissions() & fs::perms::all, ec);
    m_writer = std::move(writer);
    m_destination = path;
}

void AbstractFileSaver::openInPlace(const std::string& path) {
    // A device, a pipe or a socket is written as it stands: a file renamed over it would take its place.
    // The rows go straight into it, so there is no earlier file to keep and nothing to put in place.
    m_target = path;
    m_tempPath.clear();
    m_flushError = 0;
    auto writer = std::make_unique<platform::OutputFile>();
    if (const auto failure = writer->open(path)) {
        platform::alert(datamsg::kOutputFile, platform::stringWithFormat(datamsg::kErrorCreatingFileAt, path, *failure));
        m_destinationRefused = true;
        return;
    }
    m_writer = std::move(writer);
    m_destination = path;
}

void AbstractFileSaver::resetWriter() {
    if (!m_writer) return;
    m_writer->close();
    m_writer.reset();
    std::error_code ec;
    if (!m_tempPath.empty()) fs::remove(m_tempPath, ec);
}

bool AbstractFileSaver::commitFile() {
    m_committed = false;
    if (!m_writer || !m_destination) return false;
    m_writer->flush();
    const bool written = m_writer->good() && m_flushError == 0;
    m_writer->close();
    const bool closed = !m_writer->fail();
    // The system's reason for a failed write, flush or close, which the alert gives.
    const int writeError = m_writer->error() != 0 ? m_writer->error() : m_flushError;
    m_flushError = 0;
    m_writer.reset();
    // A full disk shows in the stream, or at the latest when the bytes are flushed to the disk in
    // putInPlace; either way the temporary file goes and the destination stays as it was.
    std::optional<std::string> failure;
    bool inPlace = false;
    if (m_tempPath.empty()) {
        // Written as it stands: a full device shows in the stream, as it would in a file.
    } else if (written && closed) {
        failure = platform::putInPlace(m_tempPath, m_target, &inPlace);
    } else {
        std::error_code ec;
        fs::remove(m_tempPath, ec);
    }
    if (failure && inPlace) {
        // The earlier file is gone already: the user is told that the save may not last, not that nothing
        // changed.
        platform::alert(datamsg::kDataSaveError,
                        platform::stringWithFormat(datamsg::kWrittenNotFlushed, *m_destination, *failure));
        return false;
    }
    if (!written || !closed || failure) {
        const std::string reason = failure ? *failure : writeError != 0 ? std::strerror(writeError) : "";
        platform::alert(datamsg::kDataSaveError,
                        reason.empty() ? platform::stringWithFormat(datamsg::kWriteFailed, *m_destination)
                                       : platform::stringWithFormat(datamsg::kWriteFailedBecause, *m_destination,
                                                                    reason));
        m_dateWatches.clear();
        return false;
    }
    m_committed = true;
    // The file is kept, but the user is told which dates it does not hold.
    std::string notHeld;
    for (const auto& watch : m_dateWatches) {
        if (watch.row == 0) continue;
        const auto& attribute = *watch.attribute;
        std::string readBack = datamsg::kDateNotRead;
        if (watch.readBack)
            readBack = platform::stringWithFormat(
                *watch.readBack > watch.date ? datamsg::kDateReadLater : datamsg::kDateReadEarlier,
                fmt::format("{}", std::abs(*watch.readBack - watch.date)));
        if (!notHeld.empty()) notHeld += "; ";
        notHeld += platform::stringWithFormat(datamsg::kDateNotHeld, attribute.getDateFormat(), watch.name,
                                              watch.row, attribute.m_DateFormat()->format(watch.date), readBack);
    }
    m_dateWatches.clear();
    if (!notHeld.empty())
        platform::alert(datamsg::kOutputFile,
                        platform::stringWithFormat(datamsg::kDatesNotHeld, *m_destination, notHeld));
    return true;
}

namespace {

// Adds a watch for each date variable of the header, and of the headers of its relational variables.
void watchDatesOf(const InstancesDataset& header, std::vector<long>& columns, const std::string& within,
                  const std::function<void(const std::shared_ptr<AttributeProperties>&, const std::vector<long>&,
                                           std::string)>& watch) {
    for (long i = 0; i < header.numAttributes(); ++i) {
        const auto& attribute = header.attributeIndex(i);
        columns.push_back(i);
        if (attribute->isDate() && attribute->m_DateFormat()) {
            watch(attribute, columns, attribute->name() + within);
        } else if (attribute->type() == AttributeProperties::RELATIONAL && attribute->relation()) {
            watchDatesOf(*attribute->relation(), columns,
                         platform::stringWithFormat(datamsg::kInRelationalVariable, attribute->name()) + within,
                         watch);
        }
        columns.pop_back();
    }
}

// Visits the dates of the row under the columns from `depth` on (inside its relational values past the
// first), until `visit` answers false.
bool visitDates(const Instance& row, const std::vector<long>& columns, std::size_t depth,
                const std::function<bool(double)>& visit) {
    const long column = columns[depth];
    if (depth + 1 == columns.size()) {
        const double date = row.valueIndex(column);
        return std::isnan(date) || visit(date);
    }
    const auto nested = row.relationalValueIndex(column);
    if (!nested) return true;
    for (const auto& inner : nested->enumerateInstances())
        if (inner && !visitDates(*inner, columns, depth + 1, visit)) return false;
    return true;
}

}  // namespace

void AbstractFileSaver::watchDates(const InstancesDataset& header) {
    m_dateWatches.clear();
    std::vector<long> columns;
    watchDatesOf(header, columns, "",
                 [this](const std::shared_ptr<AttributeProperties>& attribute, const std::vector<long>& path,
                        std::string name) {
                     m_dateWatches.push_back({.attribute = attribute, .columns = path, .name = std::move(name), .row = 0,
                                             .date = 0, .readBack = {}});
                 });
}

void AbstractFileSaver::checkDates(const Instance& row, long rowNumber) {
    for (auto& watch : m_dateWatches) {
        if (watch.row != 0) continue;
        visitDates(row, watch.columns, 0, [&](double date) {
            const auto readBack = watch.attribute->m_DateFormat()->readBack(date);
            if (readBack && *readBack == date) return true;
            watch.row = rowNumber;
            watch.date = date;
            watch.readBack = readBack;
            return false;
        });
    }
}

namespace {

// The first character of the text that no file of the saver can hold, named as the messages name it, or
// nothing: a NUL character (the loaders refuse such a file as binary data), and where the format's texts
// cannot hold a line end, the line ends its reader takes beside the line feed and carriage return, which it
// escapes (U+0085, U+2028, U+2029): its reader ends a line at each, quoted or not.
const char* unwritableIn(std::string_view text, bool lineEnds) {
    if (text.find('\0') != std::string_view::npos) return "NUL";
    if (lineEnds) return nullptr;
    for (std::size_t i = text.find_first_of("\xC2\xE2"); i != std::string_view::npos;
         i = text.find_first_of("\xC2\xE2", i + 1)) {
        const std::string_view at = text.substr(i);
        if (at.starts_with("\xC2\x85")) return "U+0085";
        if (at.starts_with("\xE2\x80\xA8")) return "U+2028";
        if (at.starts_with("\xE2\x80\xA9")) return "U+2029";
    }
    return nullptr;
}

// Where a text that no file of the saver can hold is, in words, and its character.
struct Unwritable {
    std::string where;
    const char* character;
};

// Where the header's texts (its name, its variables' names, labels and date formats, those of its relational
// variables) hold a character the file cannot hold, in words; nothing when none does.
std::optional<Unwritable> unwritableInHeader(const InstancesDataset& header, const std::string& within,
                                             bool lineEnds) {
    if (within.empty())
        if (const char* c = unwritableIn(header.relationName(), lineEnds))
            return Unwritable{datamsg::kNulInDatasetName, c};
    for (long i = 0; i < header.numAttributes(); ++i) {
        const auto& attribute = *header.attributeIndex(i);
        if (const char* c = unwritableIn(attribute.name(), lineEnds))
            return Unwritable{platform::stringWithFormat(datamsg::kNulInVariableName, i + 1, within), c};
        if (attribute.isDate())
            if (const char* c = unwritableIn(attribute.getDateFormat(), lineEnds))
                return Unwritable{platform::stringWithFormat(datamsg::kNulInDateFormat, attribute.name(), within), c};
        if (attribute.isNominal())
            if (const auto* labels = attribute.enumerateValues())
                for (const auto& label : *labels)
                    if (const char* c = unwritableIn(label, lineEnds))
                        return Unwritable{platform::stringWithFormat(datamsg::kNulInLabel, attribute.name(), within),
                                          c};
        if (attribute.type() == AttributeProperties::RELATIONAL && attribute.relation())
            if (auto found = unwritableInHeader(
                    *attribute.relation(),
                    platform::stringWithFormat(datamsg::kInRelationalVariable, attribute.name()) + within, lineEnds))
                return found;
    }
    return std::nullopt;
}

// Where the texts the row writes (its strings, the strings of the rows of its relational values) hold a
// character the file cannot hold, in words; nothing when none does. The texts are those of the header's
// variables.
std::optional<Unwritable> unwritableInRow(const Instance& row, const InstancesDataset& header, long rowNumber,
                                          const std::string& within, bool lineEnds) {
    for (long i = 0; i < header.numAttributes() && i < row.numAttributes(); ++i) {
        const auto& attribute = *header.attributeIndex(i);
        const double value = row.valueIndex(i);
        if (std::isnan(value)) continue;
        if (attribute.isString()) {
            const auto* texts = attribute.enumerateValues();
            const auto index = static_cast<long>(value);
            if (texts && index >= 0 && index < static_cast<long>(texts->size()))
                if (const char* c = unwritableIn((*texts)[static_cast<std::size_t>(index)], lineEnds))
                    return Unwritable{
                        platform::stringWithFormat(datamsg::kNulInText, attribute.name(), rowNumber, within), c};
        } else if (attribute.type() == AttributeProperties::RELATIONAL) {
            const auto nested = row.relationalValueIndex(i);
            if (!nested) continue;
            const std::string inside =
                platform::stringWithFormat(datamsg::kInRelationalValue, attribute.name(), rowNumber) + within;
            const auto& rows = nested->enumerateInstances();
            for (std::size_t r = 0; r < rows.size(); ++r)
                if (rows[r])
                    if (auto found = unwritableInRow(*rows[r], *nested, static_cast<long>(r) + 1, inside, lineEnds))
                        return found;
        }
    }
    return std::nullopt;
}

std::string unwritableReason(const Unwritable& found) {
    if (std::string_view(found.character) == "NUL")
        return platform::stringWithFormat(datamsg::kNulNotSaved, found.where);
    return platform::stringWithFormat(datamsg::kLineEndNotSaved, found.where, found.character);
}

void alertUnwritable(const char* title, const Unwritable& found) {
    platform::alert(title, unwritableReason(found));
}

}  // namespace

std::optional<std::string> unwritableHeaderReason(const InstancesDataset& header, bool textsHoldLineEnds) {
    if (const auto found = unwritableInHeader(header, "", textsHoldLineEnds)) return unwritableReason(*found);
    return std::nullopt;
}

bool AbstractFileSaver::refuseUnwritable(const char* title, const InstancesDataset& header) const {
    const auto found = unwritableInHeader(header, "", textsHoldLineEnds());
    if (found) alertUnwritable(title, *found);
    return !found;
}

bool AbstractFileSaver::refuseUnwritable(const char* title, const Instance& row, const InstancesDataset& header,
                                         long rowNumber) const {
    const auto found = unwritableInRow(row, header, rowNumber, "", textsHoldLineEnds());
    if (found) alertUnwritable(title, *found);
    return !found;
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
        // Nothing is shown in place of the file: the user is told plainly that nothing was saved, unless the
        // destination's refusal has said so already (one failure, one alert).
        if (!m_destinationRefused) platform::alert(title, datamsg::kNoOutputFile);
        setWriteMode(WAIT);
        return false;
    }
    // A text the loaders would refuse (a NUL character) refuses the save before anything is written.
    const InstancesDataset& dataset = *getInstances();
    bool writable = refuseUnwritable(title, dataset);
    if (writable && hasTexts(dataset)) {
        const auto& rows = dataset.enumerateInstances();
        for (std::size_t r = 0; writable && r < rows.size(); ++r)
            if (rows[r]) writable = refuseUnwritable(title, *rows[r], dataset, static_cast<long>(r) + 1);
    }
    if (!writable) {
        setWriteMode(WAIT);
        resetWriter();
        setWriteMode(CANCEL);
    }
    return writable;
}

void AbstractFileSaver::finishBatch() {
    commitFile();
    setWriteMode(WAIT);
    resetWriter();
    setWriteMode(CANCEL);
}

namespace {

// The rows of a dataset turned into text a stretch (chunk) at a time on worker threads, and written in
// order by the calling thread as each stretch is done: formatting runs on every core while the file is
// written. Each worker takes the next stretch to format; a window of slots bounds the texts waiting to be
// written, and each slot's text is reused, so that only the window's worth of memory is ever taken.
// The threads hand stretches over through one atomic per slot and the count of stretches written, each
// waited on only by the threads that need it: a stretch formatted wakes the writer alone, and no handover
// takes a lock (one lock and one condition for everything had every handover wake every thread, and the
// writer queue behind them for the lock).
class RowTextPipeline {
public:
    using Format = std::function<void(std::size_t chunk, std::string& text)>;
    using Write = std::function<bool(std::string_view text)>;

    RowTextPipeline(std::size_t chunks, std::size_t workers, Format format)
        : m_chunks(chunks), m_format(std::move(format)), m_slots(std::min(chunks, workers + 2)),
          m_done(m_slots.size()) {
        for (auto& done : m_done) done.store(kNone, std::memory_order_relaxed);
        workers = std::min(workers, chunks);
        if (workers > 1)
            for (std::size_t w = 0; w < workers; ++w) m_workers.emplace_back([this] { work(); });
    }
    ~RowTextPipeline() { stop(); }

    // Hands every stretch's text to `write` in order, until a write answers false. Rethrows the first
    // exception a format threw.
    void writeAll(const Write& write) {
        for (std::size_t chunk = 0; chunk < m_chunks; ++chunk) {
            const std::size_t slot = chunk % m_slots.size();
            if (m_workers.empty()) {
                m_format(chunk, m_slots[slot]);
            } else {
                std::size_t done = m_done[slot].load(std::memory_order_acquire);
                while (done != chunk && done != kFailed) {
                    m_done[slot].wait(done, std::memory_order_acquire);
                    done = m_done[slot].load(std::memory_order_acquire);
                }
                if (done == kFailed) break;
            }
            const bool written = write(m_slots[slot]);
            if (!written) break;
            // (Unless a failed format has stopped the writing meanwhile.)
            std::size_t expected = chunk;
            m_written.compare_exchange_strong(expected, chunk + 1, std::memory_order_release);
            m_written.notify_all();
        }
        stop();
        if (m_error) std::rethrow_exception(m_error);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // In every slot once a format has failed or the writing stopped.
    static constexpr std::size_t kFailed = kNone - 1;
    // The count of stretches written once the writing stopped: every slot is free, and nothing is formatted.
    static constexpr std::size_t kStopped = kNone / 2;

    void work() {
        while (true) {
            const std::size_t chunk = m_next.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= m_chunks) return;
            const std::size_t slot = chunk % m_slots.size();
            // The slot is free once the stretch it held before is written.
            std::size_t written = m_written.load(std::memory_order_acquire);
            while (written + m_slots.size() <= chunk) {
                m_written.wait(written, std::memory_order_acquire);
                written = m_written.load(std::memory_order_acquire);
            }
            if (written >= kStopped) return;
            try {
                m_format(chunk, m_slots[slot]);
            } catch (...) {
                {
                    std::lock_guard lock(m_errorLock);
                    if (!m_error) m_error = std::current_exception();
                }
                fail();
                return;
            }
            m_done[slot].store(chunk, std::memory_order_release);
            m_done[slot].notify_one();
        }
    }

    // Every waiting thread released: workers find the writing stopped, the writer a failed slot.
    void fail() {
        m_written.store(kStopped, std::memory_order_release);
        m_written.notify_all();
        for (auto& done : m_done) {
            done.store(kFailed, std::memory_order_release);
            done.notify_all();
        }
    }

    void stop() {
        if (m_workers.empty()) return;
        fail();
        for (auto& worker : m_workers) worker.join();
        m_workers.clear();
    }

    const std::size_t m_chunks;
    const Format m_format;
    std::vector<std::string> m_slots;
    std::vector<std::atomic<std::size_t>> m_done;  // the stretch whose text each slot holds, ready to be written
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_written{0};
    std::exception_ptr m_error;
    std::mutex m_errorLock;
    std::vector<std::thread> m_workers;
};

}  // namespace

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
    const std::size_t cores = sideBySide ? std::max(1U, std::thread::hardware_concurrency()) : 1;
    // Stretches of several hundred kilobytes, many per core so that the cores stay busy to the end: their
    // texts wait in memory of their own, which a fresh process takes from the system page by page.
    const std::size_t chunkRows = std::clamp<std::size_t>(rows.size() / (8 * cores), 256, 4096);
    const std::size_t chunks = (rows.size() + chunkRows - 1) / chunkRows;
    const auto columns = static_cast<std::size_t>(std::max(1L, dataset.numAttributes()));
    // A dataset with dates is formatted on this thread alone, so that its dates are checked as they go out.
    watchDates(dataset);
    RowTextPipeline pipeline(chunks, cores, [&](std::size_t chunk, std::string& text) {
        const std::size_t begin = chunk * chunkRows;
        const std::size_t end = std::min(rows.size(), begin + chunkRows);
        // Room for a stretch of numbers at once: a text that grows by doubling writes fresh memory twice.
        if (text.capacity() == 0) text.reserve((end - begin) * columns * 12);
        text.clear();
        for (std::size_t r = begin; r < end; ++r)
            if (rows[r]) {
                appendRow(*rows[r], text);
                text += '\n';
                if (!m_dateWatches.empty()) checkDates(*rows[r], static_cast<long>(r) + 1);
            }
    });
    bool lineFeedOwed = false;
    std::size_t unsynced = 0;
    std::size_t unflushed = 0;
    // A device or a pipe written as it stands has no file to flush to a disk.
    const bool toFile = !m_tempPath.empty();
    platform::BackgroundFlush flush(m_tempPath);
    pipeline.writeAll([&](std::string_view text) {
        if (text.empty()) return true;
        if (!lastLineFeed) {
            // The line feed after a row goes out only once another row follows.
            if (lineFeedOwed) out.put('\n');
            text.remove_suffix(1);
            lineFeedOwed = true;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // The disk starts on what is written while the rest is formatted (every 8 MB), and flushes its
        // own cache of it on the flushing thread (every 32 MB): the flush before the file is put in place
        // then waits for the last stretches only, 5-20 ms instead of 60-100 for 10^6 rows of 20 numbers.
        unsynced += text.size();
        unflushed += text.size();
        if (toFile && unsynced >= (std::size_t{8} << 20) && out.flush()) {
            platform::startWriteback(m_tempPath);
            unsynced = 0;
            if (unflushed >= (std::size_t{32} << 20)) {
                flush.request();
                unflushed = 0;
            }
        }
        // A failed write ends the saving, which commitFile then reports.
        return static_cast<bool>(out);
    });
    // A failed flush fails the save as a failed write does.
    m_flushError = flush.finish();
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
            if (!m_destinationRefused) platform::alert(outputTitle, datamsg::kNoOutputFile);
            return;
        }
        if (!refuseUnwritable(outputTitle, *header)) {
            resetOptions();  // nothing of the file is kept
            return;
        }
        writeHeader(*getWriter(), *header);
        watchDates(*header);
        m_rowsWritten = 0;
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
        if (!refuseUnwritable(outputTitle, *row, *header, m_rowsWritten + 1)) {
            // The file is not finished with a row left out: nothing of it is kept.
            resetOptions();
            return;
        }
        writeRow(*getWriter(), *row, *header);
        if (!m_dateWatches.empty()) checkDates(*row, ++m_rowsWritten);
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
