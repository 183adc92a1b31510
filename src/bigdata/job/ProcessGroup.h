#pragma once
// The processes of a run that a launcher (mpirun) started, as norvatek-job sees them. The message passing
// (MPI and MapReduce-MPI) lives in a module of its own, norvatek-job-mpi.so next to the program, which the
// program loads only when a launcher started it: a process that runs alone loads none of those libraries,
// whose loading and relocation took a good part of a short run's start.
//
// The module is built with the program from the same sources and compiler, so the two share these C++
// types; nothing else of the program is linked into the module.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace norvatek {

class ProcessGroup {
public:
    // Hands one chunk's number and message to the exchange.
    using Emit = std::function<void(std::int64_t chunk, std::vector<std::uint8_t> message)>;
    // Maps this process's share of the chunks (given the process's rank), emitting each chunk's message.
    using MapShare = std::function<void(int rank, const Emit& emit)>;

    // Ends the message passing of this process.
    virtual ~ProcessGroup() = default;
    virtual int rank() const = 0;
    virtual int processes() const = 0;
    // The processes of the run on this process's machine, this one included.
    virtual int processesOnThisMachine() const = 0;
    // Every process maps its share with `mapShare`; the messages of all chunks, by chunk number, reach
    // every process (`toFirstOnly`: the first alone; the others receive none).
    virtual void exchange(const MapShare& mapShare, bool toFirstOnly,
                          std::map<std::int64_t, std::vector<std::uint8_t>>& byChunk) = 0;
    // Hands this process's bytes to every process; returns what each handed, by rank. Every process calls
    // it at the same point of the run.
    virtual std::vector<std::vector<std::uint8_t>> shareAll(std::vector<std::uint8_t> mine) = 0;
    // Ends every process of the run with a failing status.
    [[noreturn]] virtual void abortRun() = 0;
};

// The module's one entry point, looked up by this name: starts the message passing (each process's main
// thread alone talks to the others) and sets `group`, which stays empty when it cannot be started.
using StartProcessGroup = void (*)(int* argc, char*** argv, std::unique_ptr<ProcessGroup>& group);
inline constexpr const char* kStartProcessGroup = "norvatekStartProcessGroup";
inline constexpr const char* kProcessGroupModule = "norvatek-job-mpi.so";

}  // namespace norvatek
