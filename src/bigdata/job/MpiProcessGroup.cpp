// The module norvatek-job loads when a launcher started it: the processes of the run over MPI, the chunk
// messages exchanged with MapReduce-MPI.

#include "bigdata/job/ProcessGroup.h"

#include <keyvalue.h>
#include <mapreduce.h>
#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace norvatek {
namespace {

// Waits until every process has come here, asleep between looks: a process waiting inside MPI polls
// without pause, taking a core from the processes of the same machine that are still at work.
void waitForEveryProcess() {
    MPI_Request request;
    MPI_Ibarrier(MPI_COMM_WORLD, &request);
    for (int done = 0;;) {
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done) return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void mapTask(int share, MAPREDUCE_NS::KeyValue* kv, void* pointer) {
    const auto& mapShare = *static_cast<const ProcessGroup::MapShare*>(pointer);
    mapShare(share, [kv](std::int64_t key, std::vector<std::uint8_t> value) {
        kv->add(reinterpret_cast<char*>(&key), static_cast<int>(sizeof key), reinterpret_cast<char*>(value.data()),
                static_cast<int>(value.size()));
    });
    // Every process maps one share, so each comes here once; the exchange starts when all have mapped.
    waitForEveryProcess();
}

void collect(char* key, int keyBytes, char* value, int valueBytes, void* pointer) {
    auto& byChunk = *static_cast<std::map<std::int64_t, std::vector<std::uint8_t>>*>(pointer);
    std::int64_t chunk = 0;
    std::memcpy(&chunk, key, std::min<std::size_t>(sizeof chunk, static_cast<std::size_t>(keyBytes)));
    byChunk[chunk].assign(reinterpret_cast<std::uint8_t*>(value), reinterpret_cast<std::uint8_t*>(value) + valueBytes);
}

class MpiProcessGroup : public ProcessGroup {
public:
    MpiProcessGroup() {
        MPI_Comm_rank(MPI_COMM_WORLD, &m_rank);
        MPI_Comm_size(MPI_COMM_WORLD, &m_processes);
        MPI_Comm sameMachine;
        MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, m_rank, MPI_INFO_NULL, &sameMachine);
        MPI_Comm_size(sameMachine, &m_onThisMachine);
        MPI_Comm_free(&sameMachine);
    }
    // The first process ends after it has reduced the last phase and written the results; the others
    // wait for it asleep.
    ~MpiProcessGroup() override {
        waitForEveryProcess();
        MPI_Finalize();
    }

    int rank() const override { return m_rank; }
    int processes() const override { return m_processes; }
    int processesOnThisMachine() const override { return m_onThisMachine; }

    void exchange(const MapShare& mapShare, bool toFirstOnly,
                  std::map<std::int64_t, std::vector<std::uint8_t>>& byChunk) override {
        MAPREDUCE_NS::MapReduce mr(MPI_COMM_WORLD);
        mr.verbosity = 0;
        mr.timer = 0;
        // Pages large enough for the partial of one chunk (a model, a matrix, the scores of its rows).
        mr.memsize = 256;
        // One map task per process: task p goes to process p, which maps its share on its threads.
        mr.mapstyle = 0;
        mr.map(m_processes, &mapTask, const_cast<MapShare*>(&mapShare));
        mr.gather(1);
        if (!toFirstOnly) mr.broadcast(0);
        mr.scan(&collect, &byChunk);
    }

    std::vector<std::vector<std::uint8_t>> shareAll(std::vector<std::uint8_t> mine) override {
        // Those done first wait asleep for those still reading.
        waitForEveryProcess();
        std::vector<std::uint64_t> sizes(static_cast<std::size_t>(m_processes));
        const std::uint64_t size = mine.size();
        MPI_Allgather(&size, 1, MPI_UINT64_T, sizes.data(), 1, MPI_UINT64_T, MPI_COMM_WORLD);
        std::vector<std::vector<std::uint8_t>> all(static_cast<std::size_t>(m_processes));
        for (int p = 0; p < m_processes; ++p) {
            auto& bytes = all[static_cast<std::size_t>(p)];
            if (p == m_rank)
                bytes = std::move(mine);
            else
                bytes.resize(sizes[static_cast<std::size_t>(p)]);
            // In pieces that a message's count of bytes (an int) can hold.
            constexpr std::uint64_t kPiece = std::uint64_t{1} << 30;
            for (std::uint64_t at = 0; at < bytes.size(); at += kPiece)
                MPI_Bcast(bytes.data() + at, static_cast<int>(std::min<std::uint64_t>(kPiece, bytes.size() - at)),
                          MPI_BYTE, p, MPI_COMM_WORLD);
        }
        return all;
    }

    [[noreturn]] void abortRun() override {
        MPI_Abort(MPI_COMM_WORLD, 1);
        std::abort();
    }

private:
    int m_rank = 0;
    int m_processes = 1;
    int m_onThisMachine = 1;
};

// Whether a settings file names the transport layers a run may take (a list of them, not one that only
// excludes some): such a choice is the user's and is kept.
bool settingsChooseTransportLayer(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 3, "pml") != 0) continue;
        const auto equals = line.find_first_not_of(" \t", start + 3);
        if (equals == std::string::npos || line[equals] != '=') continue;
        const auto value = line.find_first_not_of(" \t", equals + 1);
        // A list of layers, or an exclusion of this one.
        if (value != std::string::npos && (line[value] != '^' || line.find("ob1", value) != std::string::npos))
            return true;
    }
    return false;
}

// When every process of the run is on this machine, the messages travel through shared memory, and the
// transport layer that drives it by itself is the one to take. Left to choose, MPI first starts the
// layers meant for fabrics between machines, probing for their devices, which took a fifth of a second
// of every process's start here. A choice the user made (in the environment, as mpirun's options are
// passed, or in a settings file) is kept, and a run across machines is left to choose as before.
void takeSharedMemoryTransportOnOneMachine() {
    const char* processes = std::getenv("OMPI_COMM_WORLD_SIZE");
    const char* onThisMachine = std::getenv("OMPI_COMM_WORLD_LOCAL_SIZE");
    if (!processes || !onThisMachine || std::strcmp(processes, onThisMachine) != 0) return;
    if (std::getenv("OMPI_MCA_pml") != nullptr) return;
    const char* home = std::getenv("HOME");
    if (home && settingsChooseTransportLayer(std::string(home) + "/.openmpi/mca-params.conf")) return;
    if (settingsChooseTransportLayer("/etc/openmpi/openmpi-mca-params.conf")) return;
    ::setenv("OMPI_MCA_pml", "ob1", 0);
}

}  // namespace
}  // namespace norvatek

extern "C" __attribute__((visibility("default"))) void norvatekStartProcessGroup(
    int* argc, char*** argv, std::unique_ptr<norvatek::ProcessGroup>& group) {
    // Only the main thread of a process talks to MPI; the threads that map chunks do not.
    int threadSupport = 0;
    norvatek::takeSharedMemoryTransportOnOneMachine();
    if (MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &threadSupport) == MPI_SUCCESS)
        group = std::make_unique<norvatek::MpiProcessGroup>();
}
