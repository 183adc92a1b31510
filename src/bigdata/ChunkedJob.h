#pragma once
// The base of the concrete big-data jobs: a job reads a CSV file or a folder of them in chunks of a
// fixed number of rows and runs in phases; in each phase every chunk is mapped to a partial result
// (bytes) and the partials are reduced in chunk order. Every chunk draws its random numbers from a seed
// made of the job's seed, the phase and the chunk's number, so a job gives the same bytes whether its
// chunks are mapped on one thread, on all cores of this machine (`runJob`, oneTBB) or by the processes of
// `norvatek-job` on several machines.
//
// Options shared by every job: -i <file or folder>, -o <result file>, -chunk-rows <n>, -seed <n>,
// -threads <n>; each job adds its own.

#include "bigdata/ChunkedCSVSource.h"
#include "bigdata/DistributedJob.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace norvatek {

class ChunkedJob;
class InstancesDataset;

// Maps the chunks of one phase; the in-process executor uses oneTBB, `norvatek-job` its MPI processes.
class JobExecutor {
public:
    using Bytes = std::vector<std::uint8_t>;
    virtual ~JobExecutor() = default;
    // Fills one partial per chunk, in chunk order; false when the job was stopped or a chunk failed (after
    // its message). In the last phase a process that writes no result files may get no partials: it has
    // nothing left to reduce.
    virtual bool mapPhase(ChunkedJob& job, int phase, std::vector<Bytes>& partials) = 0;
    // Whether this process writes the result files (one process of a run across machines does); only it
    // reduces the last phase.
    virtual bool writesResults() const { return true; }
    // How this process shares the indexing of the input with the others of its run; none: it reads it all.
    virtual const IndexShares* indexShares() const { return nullptr; }
    // The cores this process's reduce of a phase may use when the job names no `-threads`: by default
    // every core of the machine.
    virtual long reduceCores(bool lastPhase) const;
};

// On this machine: the chunks run on up to `threads` cores (all when 0; 1: in order on the calling
// thread). Alerts raised while a chunk is mapped are shown afterwards on the calling thread, in chunk order.
class LocalExecutor : public JobExecutor {
public:
    explicit LocalExecutor(long threads) : m_threads(threads) {}
    bool mapPhase(ChunkedJob& job, int phase, std::vector<Bytes>& partials) override;

private:
    long m_threads;
};

class ChunkedJob : public DistributedJob, public OptionHandler {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct ResultFile {
        std::string path;
        std::string bytes;
        // The header the file holds in the native format, whose texts are checked as its saver checks them
        // before anything is written (null for a file of another kind).
        std::shared_ptr<const InstancesDataset> nativeHeader;
    };

    // The shared options, then those of the job and of its tasks (`ownOptions`); an option a task shares
    // with the job (its seed) is listed once, as the job's.
    std::vector<Option> listOptions() const override;
    // The shared options, then the job's own (readJobOptions); what is left stays in the list for the
    // job's tasks. The options are read whole, before any data: an option the job does not list, a listed
    // one without its value (or a flag with one), a value refused, or any other alert raised while the job
    // and its tasks read them refuses them all (OptionValueError, after the alerts), the job unchanged.
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Runs the job in this process on `-threads` cores (all when not given); true when its result files
    // were written.
    bool runJob() override;
    // Runs the job's phases with the executor and writes the result files; false after a message. The
    // options that name columns are checked against the first file's columns before any chunk is mapped.
    bool runWith(JobExecutor& executor);

    // ---- What an executor drives --------------------------------------------------------------------
    // Opens the input (this process's share of its indexing with `shares`); an error text when it cannot
    // be read.
    std::optional<std::string> prepare(const IndexShares* shares = nullptr);
    const ChunkedCSVSource& source() const { return m_source; }
    virtual int numPhases() const = 0;
    // The partial result of one chunk; may run on any thread or process.
    virtual Bytes mapChunk(int phase, const DataChunk& chunk) = 0;
    // Reduces the partials of a phase (in chunk order); false after an alert.
    virtual bool reducePhase(int phase, const std::vector<Bytes>& partials) = 0;
    virtual std::vector<ResultFile> results() const = 0;
    // The result files the options name, each with its option ("-o"), as they are checked before the run:
    // each must be a file of its own that can be written (a new or regular file in a folder that takes a
    // new file, or a device or pipe, which is written as it stands).
    virtual std::vector<std::pair<std::string, std::string>> outputPaths() const {
        return {{"-o", m_output}};
    }
    // The files the run reads, each with its option ("-i", a file or a folder of CSV files): no result may
    // replace one of them, or (for a folder) be among the files that reading it takes, whether named alike
    // or through a link.
    virtual std::vector<std::pair<std::string, std::string>> inputPaths() const { return {{"-i", m_input}}; }
    // The seed of one chunk's random draws in one phase.
    std::uint64_t chunkSeed(int phase, long chunk) const;
    // A short name for status lines ("Header job").
    virtual std::string title() const = 0;
    // What the finished job adds to its closing status line and its log (rows it left out); empty by default.
    virtual std::string runReport() const { return {}; }
    // Whether the run is to stop: the job's own request, or the stop button (an interrupt of norvatek-job).
    // Long steps of a reduce and of making the results poll it.
    bool stopAsked() const { return stopRequested() || platform::stopRequested(); }

    void setInput(std::string path) { m_input = std::move(path); }
    const std::string& getInput() const { return m_input; }
    void setOutput(std::string path) { m_output = std::move(path); }
    const std::string& getOutput() const { return m_output; }
    void setChunkRows(long rows) { m_chunkRows = rows; }
    void setSeed(std::int64_t seed) { m_seed = seed; }
    std::int64_t getSeed() const { return m_seed; }
    void setThreads(long threads) { m_threads = threads; }
    // The `-threads` asked for; 0 when not given.
    long threads() const { return m_threads; }
    // The cores the reduce of the running phase may use (the `-threads` asked for, else what the executor
    // grants).
    long reduceCores() const { return m_reduceCores; }

protected:
    // The options of the job and of its tasks, in the order they are read.
    virtual std::vector<Option> ownOptions() const = 0;
    // The job's own options; what it does not read stays for its tasks.
    virtual void readJobOptions(std::vector<std::string>& options) = 0;
    // Reads the tasks' options (a copy) as each chunk's tasks will, so that a value they refuse or alert
    // about refuses the job's options once, before any data is read.
    virtual void checkTaskOptions(std::vector<std::string> /*options*/) const {}
    // The options that may be given more than once (each adds to a list); any other given twice is refused.
    virtual std::vector<std::string> repeatableOptions() const { return {}; }
    // Whether what follows "--" is handed on to a class the options name (a learner), which reads it itself.
    virtual bool takesNestedOptions() const { return false; }
    // Checks the options that name columns against the columns of the opened input; false after the alert.
    virtual bool checkColumns() { return true; }
    // Runs `check`, which reads options or columns, holding back the alerts it raises until it has finished;
    // then shows them, and any of them (or an OptionValueError it throws) refuses what it read.
    static void refuseOnAlert(const std::function<void()>& check);
    virtual std::vector<std::string> jobOptions() const = 0;
    // The options left after the shared and the job's own were read (the tasks' options).
    const std::vector<std::string>& taskOptions() const { return m_taskOptions; }
    // How the header line of each file is split (the rows' separator and quoting).
    virtual const CSVToZoridHeaderMapTask* nameReader() const { return nullptr; }

private:
    // Refuses (after the alert) an element that names no option of the job, or names one with the wrong
    // number of values.
    void refuseUnknownOptions(const std::vector<std::string>& options) const;
    // Whether every result file can be written, none is named twice and none replaces an input; false after
    // the alert.
    bool checkOutputs() const;
    // Writes the result files whole or not at all: each to a temporary file beside it (staged as every
    // writer stages its file), put in place only once all are written; false after the alert (none when a
    // stop ended the writing).
    bool writeResults(const std::vector<ResultFile>& files) const;

    std::string m_input;
    std::string m_output;
    long m_chunkRows = 10000;
    std::int64_t m_seed = 1;
    long m_threads = 0;
    long m_reduceCores = 1;
    std::vector<std::string> m_taskOptions;
    ChunkedCSVSource m_source;
};

// What mapping a list of chunks of one phase gave, by position in the list.
struct MappedChunks {
    std::vector<std::vector<std::uint8_t>> partials;
    std::vector<char> mapped;                               // 0 for a chunk a stop or failure left unmapped
    std::vector<std::string> failures;                      // the error of a chunk that failed, else empty
    std::vector<std::vector<platform::AlertRequest>> alerts;  // raised while each chunk was mapped
    bool stopped = false;                                   // a stop request or a failure left chunks out
};

// Maps `chunks` of one phase on up to `threads` cores (1: in order on the calling thread), each chunk
// with random draws of its own. While several run, BLAS gets the cores left per thread (`cores` /
// `threads`), so that chunks and BLAS threads together do not ask for more than `cores`. `stop` is asked
// before each chunk starts; `progress` (may be empty) runs on the calling thread after each chunk it
// mapped itself, with the number finished, and returns true to stop.
MappedChunks mapChunks(ChunkedJob& job, int phase, std::span<const long> chunks, long threads, long cores,
                       const std::function<bool()>& stop, const std::function<bool(long)>& progress);

}  // namespace norvatek
