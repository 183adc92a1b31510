#include "bigdata/ChunkedJob.h"

#include "bigdata/BigDataClasses.h"
#include "bigdata/Messages.h"
#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "data/io/Saver.h"
#include "data/options/OptionValues.h"
#include "numerics/BlasThreads.h"
#include "platform/Alert.h"
#include "platform/AlertCapture.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/ThreadGenerator.h"

#include <fmt/printf.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace norvatek {
namespace {

// The most rows a chunk may hold (each chunk is read whole into memory) and the most cores one process uses.
constexpr long kMaxChunkRows = 100000000;
constexpr long kMaxThreads = 1024;

// Why a result cannot be written to `path`, checked before the run so that a run never ends unable to
// write what it made: a folder, a socket, a missing folder, or a folder that takes no new file (the result
// goes beside its target under a temporary name first). A device or a named pipe is written as it stands.
std::optional<std::string> outputProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) return std::string(bigdatamsg::kOutputIsFolder);
    if (fs::is_socket(status)) return std::string(bigdatamsg::kOutputIsSocket);
    if (platform::writesInPlace(path)) return std::nullopt;
    const std::string target = platform::atomicTarget(path);
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, error))
        return fmt::sprintf(bigdatamsg::kOutputFolderMissing, folder.string());
    int fd = -1;
    std::string trial;
    if (auto failure = platform::createTemporaryBeside(target, ".check", 0600, fd, trial)) return failure;
    ::close(fd);
    fs::remove(trial, error);
    return std::nullopt;
}

// The file a path comes to once its links (its own and its folders') are followed: where a result written
// to it goes, or what an input at it is.
std::filesystem::path finalFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path resolved(platform::atomicTarget(path));
    const fs::path canonical = fs::weakly_canonical(resolved, error);
    return error ? resolved.lexically_normal() : canonical;
}

// Whether two paths name one file, as written or through links (a hard link among them).
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(a, b, error) && !error) return true;
    return finalFile(a) == finalFile(b);
}

// Whether a result written to `output` would be among the files that reading the folder takes: a CSV file
// in it, or the file a CSV link in it leads to.
bool amongFilesOf(const std::string& folder, const std::string& output) {
    namespace fs = std::filesystem;
    const fs::path result = finalFile(output);
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(folder, error);
    if (!error && result.parent_path() == canonical && ChunkedCSVSource::readsAsData(result)) return true;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (ChunkedCSVSource::readsAsData(entry.path()) && finalFile(entry.path().string()) == result) return true;
    return false;
}

// Writes the bytes to the new file a staging made at `path` (never through a link); the reason when that
// fails.
std::optional<std::string> writeStagedFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::string(std::strerror(errno));
    int error = 0;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 && !error) error = errno;
    if (error) return std::string(std::strerror(error));
    return std::nullopt;
}

}  // namespace

// ---- Mapping chunks --------------------------------------------------------------------------------

MappedChunks mapChunks(ChunkedJob& job, int phase, std::span<const long> chunks, long threads, long cores,
                       const std::function<bool()>& stop, const std::function<bool(long)>& progress) {
    const std::size_t n = chunks.size();
    MappedChunks out;
    out.partials.assign(n, {});
    out.mapped.assign(n, 0);
    out.failures.assign(n, {});
    out.alerts.assign(n, {});
    std::atomic<bool> stopped{false};
    std::atomic<long> done{0};
    const auto caller = std::this_thread::get_id();
    const auto mapOne = [&](std::size_t k) {
        if (stopped || stop()) {
            stopped = true;
            return;
        }
        platform::random::ThreadGenerator draws(job.chunkSeed(phase, chunks[k]));
        platform::AlertCapture capture;
        {
            // The job's progress line speaks for its chunks: what the learners of each would say there (that it
            // stopped, once per chunk) is not said.
            const platform::StatusLineMuted muted;
            try {
                out.partials[k] = job.mapChunk(phase, job.source().chunk(chunks[k]));
                out.mapped[k] = 1;
            } catch (const platform::StopRequestedError&) {
                // A stop heard inside the chunk's work: the chunk is left unmapped, as one not begun.
                stopped = true;
            } catch (const std::exception& error) {
                out.failures[k] = error.what();
                stopped = true;
            }
        }
        out.alerts[k] = capture.take();
        const long finished = ++done;
        // Only the thread that started the work talks to the status line and lets the interface breathe.
        if (progress && std::this_thread::get_id() == caller && progress(finished)) stopped = true;
    };
    if (threads <= 1 || n <= 1) {
        for (std::size_t k = 0; k < n; ++k) mapOne(k);
    } else {
        numerics::BlasThreadsScope blas(threads, cores);
        // The threads asked for run even where the process may use fewer cores (a machine of one core, a
        // job pinned to one): the scheduler otherwise keeps no more workers than the cores it sees, and the
        // arena's other places stay empty.
        tbb::global_control workers(tbb::global_control::max_allowed_parallelism,
                                    std::max(static_cast<std::size_t>(threads),
                                             tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism)));
        tbb::task_arena arena(static_cast<int>(threads));
        // The scheduler hands each piece of the loop to a worker, and tells this thread that every piece is
        // done, inside its own library, whose synchronisation a thread checker does not see (the library is
        // not built with it): to the checker, what this thread wrote before the loop (the source's index, the
        // vectors above) and what the pieces wrote (the partials, the alerts) would be unordered. The same
        // order is stated here in operations it sees: this thread's writes are released to every piece
        // before it starts, and every piece's writes to this thread after the loop. (They only repeat what
        // the scheduler already guarantees.)
        std::atomic<long> handOff{0};
        handOff.store(0, std::memory_order_release);
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1), [&](const tbb::blocked_range<std::size_t>& range) {
                handOff.load(std::memory_order_acquire);
                for (std::size_t k = range.begin(); k < range.end(); ++k) mapOne(k);
                handOff.fetch_add(1, std::memory_order_release);
            });
        });
        handOff.load(std::memory_order_acquire);
    }
    out.stopped = stopped;
    return out;
}

long JobExecutor::reduceCores(bool /*lastPhase*/) const {
    return static_cast<long>(tbb::this_task_arena::max_concurrency());
}

// ---- LocalExecutor -------------------------------------------------------------------------------

bool LocalExecutor::mapPhase(ChunkedJob& job, int phase, std::vector<Bytes>& partials) {
    const long n = job.source().numChunks();
    std::vector<long> chunks(static_cast<std::size_t>(n));
    std::iota(chunks.begin(), chunks.end(), 0L);
    const long cores = static_cast<long>(tbb::this_task_arena::max_concurrency());
    auto mapped = mapChunks(
        job, phase, chunks, m_threads > 0 ? m_threads : cores, cores,
        [&job] { return job.stopRequested() || platform::stopRequested(); },
        [&](long finished) {
            platform::setMessage(fmt::sprintf(bigdatamsg::kJobProgress, job.title(), phase + 1, job.numPhases(),
                                              finished, n));
            return platform::pollStopRequest();
        });
    partials = std::move(mapped.partials);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        platform::AlertCapture::replay(mapped.alerts[i]);
        if (!mapped.failures[i].empty()) {
            platform::alert(bigdatamsg::kJobError,
                            fmt::sprintf(bigdatamsg::kChunkFailed, static_cast<long>(i) + 1, job.title(), mapped.failures[i]),
                            {"Ok"});
            return false;
        }
    }
    return !mapped.stopped;
}

// ---- ChunkedJob ----------------------------------------------------------------------------------

std::vector<Option> ChunkedJob::listOptions() const {
    std::vector<Option> options{
        Option("\tThe CSV file, or a folder of CSV files, to read.", "i", 1, "-i <file or folder>"),
        Option("\tThe result file to write.", "o", 1, "-o <file>"),
        Option("\tRows per chunk (default 10000).", "chunk-rows", 1, "-chunk-rows <number>"),
        Option("\tSeed of the random draws (default 1).", "seed", 1, "-seed <integer>"),
        Option("\tCores to use in this process (default: all).", "threads", 1, "-threads <number>")};
    for (auto& option : ownOptions()) {
        const bool listed = std::any_of(options.begin(), options.end(),
                                        [&](const Option& known) { return known.name() == option.name(); });
        if (!listed) options.push_back(std::move(option));
    }
    return options;
}

void ChunkedJob::refuseOnAlert(const std::function<void()>& check) {
    std::vector<platform::AlertRequest> raised;
    std::exception_ptr refusal;
    {
        platform::AlertCapture capture;
        try {
            check();
        } catch (const OptionValueError&) {
            refusal = std::current_exception();
        }
        raised = capture.take();
    }
    // An element two readers look at (a malformed -seed) is said once.
    std::vector<platform::AlertRequest> distinct;
    for (auto& request : raised)
        if (std::find(distinct.begin(), distinct.end(), request) == distinct.end()) distinct.push_back(std::move(request));
    platform::AlertCapture::replay(distinct);
    if (refusal) std::rethrow_exception(refusal);
    if (!distinct.empty()) throw OptionValueError(distinct.front().title, distinct.front().informativeText);
}

void ChunkedJob::refuseUnknownOptions(const std::vector<std::string>& options) const {
    const auto known = listOptions();
    const auto refuse = [](const std::string& text) {
        platform::alert(bigdatamsg::kIllegalOption, text, {"Ok"});
        throw OptionValueError(bigdatamsg::kIllegalOption, text);
    };
    const auto repeatable = repeatableOptions();
    std::map<std::string, std::string> given;
    for (const auto& element : options) {
        if (element.empty()) continue;
        if (element == "--" && takesNestedOptions()) return;
        const std::size_t blank = element.find(' ');
        const std::string head = element.substr(0, blank);
        const auto option =
            std::find_if(known.begin(), known.end(), [&](const Option& o) { return "-" + o.name() == head; });
        if (option == known.end()) refuse(fmt::sprintf(bigdatamsg::kUnknownOption, title(), head));
        // Reading the first of two and dropping the other would run a job the user did not ask for.
        if (std::find(repeatable.begin(), repeatable.end(), option->name()) == repeatable.end()) {
            const auto [earlier, fresh] = given.emplace(head, element);
            if (!fresh) refuse(fmt::sprintf(bigdatamsg::kRepeatedOption, head, earlier->second, element));
        }
        if (option->numArguments() == 0 && blank != std::string::npos)
            refuse(fmt::sprintf(bigdatamsg::kFlagWithValue, head, element.substr(blank + 1)));
        // Refused here, as the readers would say it, before any reader has set what it read.
        if (option->numArguments() > 0 && blank == std::string::npos) {
            const std::string text = platform::stringWithFormat(datamsg::kNoValueGiven, option->name());
            platform::alert(datamsg::kMalformedOption, text, {"Cancel", "Ok"});
            throw OptionValueError(datamsg::kMalformedOption, text);
        }
    }
}

void ChunkedJob::setOptions(std::vector<std::string>& options) {
    // A job's options may name learners and filters, which the job looks up when it reads them.
    registerBigDataClasses();
    // Every value is read before any is set, the job's own last (it checks them before it sets them).
    std::vector<std::string> read = options;
    std::optional<std::string> input, output;
    std::optional<long> rows, seed, threads;
    refuseOnAlert([&] {
        refuseUnknownOptions(read);
        input = Utilities::getOption("i", read);
        output = Utilities::getOption("o", read);
        rows = getIntegerOption("chunk-rows", read, 1, kMaxChunkRows);
        seed = getIntegerOption("seed", read, kAnyInteger.first, kAnyInteger.second);
        threads = getIntegerOption("threads", read, 0, kMaxThreads);
        checkTaskOptions(read);
        readJobOptions(read);
    });
    options = std::move(read);
    if (input) m_input = *input;
    if (output) m_output = *output;
    if (rows) m_chunkRows = *rows;
    if (seed) m_seed = *seed;
    if (threads) m_threads = *threads;
    m_taskOptions.clear();
    for (const auto& option : options)
        if (!option.empty()) m_taskOptions.push_back(option);
}

std::vector<std::string> ChunkedJob::getOptions() const {
    std::vector<std::string> out{"-i " + m_input, "-o " + m_output, fmt::sprintf("-chunk-rows %ld", m_chunkRows),
                                 fmt::sprintf("-seed %ld", static_cast<long>(m_seed))};
    if (m_threads > 0) out.push_back(fmt::sprintf("-threads %ld", m_threads));
    for (auto& option : jobOptions()) out.push_back(std::move(option));
    out.insert(out.end(), m_taskOptions.begin(), m_taskOptions.end());
    return out;
}

std::uint64_t ChunkedJob::chunkSeed(int phase, long chunk) const {
    using platform::random::mixBits;
    return mixBits(mixBits(static_cast<std::uint64_t>(m_seed)) ^ (static_cast<std::uint64_t>(phase) << 40) ^
                   static_cast<std::uint64_t>(chunk));
}

std::optional<std::string> ChunkedJob::prepare(const IndexShares* shares) {
    if (m_input.empty()) return std::string(bigdatamsg::kNoInput);
    m_source.setNameReader(nameReader());
    return m_source.open(m_input, m_chunkRows, shares);
}

bool ChunkedJob::checkOutputs() const {
    const auto outputs = outputPaths();
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (sameFile(outputs[i].second, outputs[j].second)) {
                platform::alert(bigdatamsg::kJobError,
                                fmt::sprintf(bigdatamsg::kOutputNamedTwice, outputs[i].first,
                                             outputs[j].first, outputs[j].second),
                                {"Ok"});
                return false;
            }
    // A result never replaces what the run reads: the run would read its own result next time, or nothing.
    namespace fs = std::filesystem;
    for (const auto& [inputOption, input] : inputPaths()) {
        if (input.empty()) continue;
        std::error_code error;
        const bool folder = fs::is_directory(input, error);
        for (const auto& [option, path] : outputs) {
            if (!folder && sameFile(input, path)) {
                platform::alert(bigdatamsg::kJobError,
                                fmt::sprintf(bigdatamsg::kResultOverInput, inputOption, option, path), {"Ok"});
                return false;
            }
            if (folder && amongFilesOf(input, path)) {
                platform::alert(bigdatamsg::kJobError,
                                fmt::sprintf(bigdatamsg::kResultAmongInputs, option, path, inputOption, input),
                                {"Ok"});
                return false;
            }
        }
    }
    for (const auto& [option, path] : outputs)
        if (const auto problem = outputProblem(path)) {
            platform::alert(bigdatamsg::kJobError, fmt::sprintf(bigdatamsg::kCannotWrite, path, *problem),
                            {"Ok"});
            return false;
        }
    return true;
}

bool ChunkedJob::writeResults(const std::vector<ResultFile>& files) const {
    // A write that a stop ended (a pipe that waited for its reader) is said as a stopped run, by runWith.
    const auto refuse = [this](const std::string& path, const std::string& why) {
        if (!stopAsked())
            platform::alert(bigdatamsg::kJobError, fmt::sprintf(bigdatamsg::kCannotWrite, path, why), {"Ok"});
        return false;
    };
    // A header the native reader could not read back is not written at all.
    for (const auto& file : files)
        if (file.nativeHeader)
            if (const auto why = unwritableHeaderReason(*file.nativeHeader, false))
                return refuse(file.path, *why);
    platform::StagedFiles staged;
    std::vector<const ResultFile*> asTheyStand;
    for (const auto& file : files) {
        if (platform::writesInPlace(file.path)) {
            asTheyStand.push_back(&file);
            continue;
        }
        std::string unstaged;
        const std::string temporary = staged.stage(file.path, &unstaged);
        if (temporary.empty()) return refuse(file.path, unstaged);
        if (const auto why = writeStagedFile(temporary, file.bytes)) return refuse(file.path, *why);
    }
    // A device or a pipe gets its bytes once every other file is ready; the files are put in place after.
    for (const ResultFile* file : asTheyStand)
        if (const auto why = platform::writeTextFileAtomically(file->path, file->bytes))
            return refuse(file->path, *why);
    if (const auto why = staged.putInPlace()) {
        std::string paths;
        for (const auto& file : files) paths += (paths.empty() ? "" : ", ") + file.path;
        return refuse(paths, *why);
    }
    return true;
}

bool ChunkedJob::runJob() {
    platform::StopScope scope;
    // The chunks raise the same alert each: it is shown once.
    platform::UserActionScope action;
    LocalExecutor executor(m_threads);
    return runWith(executor);
}

bool ChunkedJob::runWith(JobExecutor& executor) {
    registerBigDataClasses();
    m_stopRunningJob = false;
    setJobStatus(RUNNING);
    const auto finish = [this](bool ok) {
        setJobStatus(0);
        return ok;
    };
    // Refused by every process of a run, not only by the one that would write the file: the others would
    // go on to share out the input and wait for it forever.
    if (m_output.empty()) {
        platform::alert(bigdatamsg::kJobError, bigdatamsg::kNoOutput, {"Ok"});
        return finish(false);
    }
    if (!checkOutputs()) return finish(false);
    if (const auto problem = prepare(executor.indexShares())) {
        platform::alert(bigdatamsg::kJobError, *problem, {"Ok"});
        return finish(false);
    }
    if (!checkColumns()) return finish(false);
    // A stop asked for while the chunks are combined or the results made is said as one asked for while
    // they are mapped, and nothing is written.
    const auto stopped = [this, &finish] {
        platform::clearMessage(fmt::sprintf(bigdatamsg::kJobStopped, title()));
        logMessage(fmt::sprintf(bigdatamsg::kJobStopped, title()));
        return finish(false);
    };
    for (int phase = 0; phase < numPhases(); ++phase) {
        std::vector<Bytes> partials;
        if (!executor.mapPhase(*this, phase, partials)) {
            if (stopAsked()) return stopped();
            return finish(false);
        }
        const bool last = phase + 1 == numPhases();
        if (last && !executor.writesResults()) break;
        m_reduceCores = std::max(1L, m_threads > 0 ? m_threads : executor.reduceCores(last));
        platform::setMessage(fmt::sprintf(bigdatamsg::kJobCombining, title(), phase + 1, numPhases()));
        const bool reduced = reducePhase(phase, partials);
        if (stopAsked()) return stopped();
        if (!reduced) return finish(false);
    }
    if (executor.writesResults()) {
        const auto files = results();
        if (stopAsked()) return stopped();
        if (!writeResults(files)) return stopAsked() ? stopped() : finish(false);
    }
    const std::string report = runReport();
    if (!report.empty()) logMessage(report);
    platform::clearMessage(fmt::sprintf(bigdatamsg::kJobFinished, title()) +
                           (report.empty() ? "" : " " + report));
    return finish(true);
}

}  // namespace norvatek
