#include "bigdata/job/MapReduceExecutor.h"

#include "bigdata/Messages.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/ThreadGenerator.h"
#include "platform/StatusLine.h"

#include <fmt/printf.h>
#include <keyvalue.h>
#include <mapreduce.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <string>

namespace norvatek {
namespace {

volatile std::sig_atomic_t g_stop = 0;

enum : std::uint8_t { kMapped = 0, kStopped = 1, kFailed = 2 };

struct PhaseContext {
    ChunkedJob* job = nullptr;
    int phase = 0;
};

// One chunk: the partial, preceded by one byte that says whether it was mapped, skipped or failed.
void mapChunk(int chunk, MAPREDUCE_NS::KeyValue* kv, void* pointer) {
    auto& context = *static_cast<PhaseContext*>(pointer);
    std::vector<std::uint8_t> value{kMapped};
    if (g_stop || context.job->stopRequested()) {
        value[0] = kStopped;
    } else {
        try {
            platform::random::ThreadGenerator draws(context.job->chunkSeed(context.phase, chunk));
            const auto partial = context.job->mapChunk(context.phase, context.job->source().chunk(chunk));
            value.insert(value.end(), partial.begin(), partial.end());
        } catch (const std::exception& error) {
            value = {kFailed};
            const std::string text = error.what();
            value.insert(value.end(), text.begin(), text.end());
        }
    }
    std::int64_t key = chunk;
    kv->add(reinterpret_cast<char*>(&key), static_cast<int>(sizeof key), reinterpret_cast<char*>(value.data()),
            static_cast<int>(value.size()));
}

void collect(char* key, int keyBytes, char* value, int valueBytes, void* pointer) {
    auto& partials = *static_cast<std::map<std::int64_t, std::vector<std::uint8_t>>*>(pointer);
    std::int64_t chunk = 0;
    std::memcpy(&chunk, key, std::min<std::size_t>(sizeof chunk, static_cast<std::size_t>(keyBytes)));
    partials[chunk].assign(reinterpret_cast<std::uint8_t*>(value), reinterpret_cast<std::uint8_t*>(value) + valueBytes);
}

}  // namespace

MapReduceExecutor::MapReduceExecutor(MPI_Comm communicator) : m_communicator(communicator) {
    MPI_Comm_rank(communicator, &m_rank);
    MPI_Comm_size(communicator, &m_processes);
}

void MapReduceExecutor::requestStop() { g_stop = 1; }

bool MapReduceExecutor::mapPhase(ChunkedJob& job, int phase, std::vector<Bytes>& partials) {
    const long n = job.source().numChunks();
    PhaseContext context{&job, phase};
    std::map<std::int64_t, std::vector<std::uint8_t>> byChunk;
    {
        MAPREDUCE_NS::MapReduce mr(m_communicator);
        mr.verbosity = 0;
        mr.timer = 0;
        // Pages large enough for the partial of one chunk (a model, a matrix, the scores of its rows).
        mr.memsize = 256;
        mr.map(static_cast<int>(n), &mapChunk, &context);
        mr.gather(1);
        mr.broadcast(0);
        mr.scan(&collect, &byChunk);
    }
    partials.assign(static_cast<std::size_t>(n), {});
    bool stopped = false;
    for (long i = 0; i < n; ++i) {
        auto& value = byChunk[i];
        if (value.empty() || value[0] == kStopped) {
            stopped = true;
            continue;
        }
        if (value[0] == kFailed) {
            if (m_rank == 0)
                platform::alert(bigdatamsg::kJobError,
                                fmt::sprintf(bigdatamsg::kChunkFailed, i + 1, job.title(),
                                             std::string(value.begin() + 1, value.end())),
                                {"Ok"});
            return false;
        }
        partials[static_cast<std::size_t>(i)].assign(value.begin() + 1, value.end());
    }
    if (m_rank == 0 && !stopped)
        platform::setMessage(fmt::sprintf(bigdatamsg::kJobProgress, job.title(), phase + 1, job.numPhases(), n, n));
    if (stopped) job.stopJob();
    return !stopped;
}

}  // namespace norvatek
