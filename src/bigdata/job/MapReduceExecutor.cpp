#include "bigdata/job/MapReduceExecutor.h"

#include "bigdata/JobPartials.h"
#include "bigdata/Messages.h"
#include "numerics/BlasThreads.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

#include <fmt/printf.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

namespace norvatek {
namespace {

volatile std::sig_atomic_t g_stop = 0;

enum : int { kMapped = 0, kStopped = 1, kFailed = 2 };

struct PhaseContext {
    ChunkedJob* job = nullptr;
    int phase = 0;
    int processes = 1;
    long threads = 1;
    long cores = 1;
};

// What one chunk sends: whether it was mapped, skipped or failed, the alerts raised while it was mapped
// (the first process shows them, in chunk order, so that a run says each thing once) and its partial or
// the reason it failed.
std::vector<std::uint8_t> chunkMessage(int state, const std::vector<platform::AlertRequest>& alerts,
                                       std::vector<std::uint8_t> partial, const std::string& failure) {
    jobpartials::Json raised = jobpartials::Json::array();
    for (const auto& alert : alerts) raised.push_back({alert.title, alert.informativeText, alert.buttons});
    return jobpartials::toBytes({{"state", state},
                                 {"alerts", std::move(raised)},
                                 {"failure", failure},
                                 {"partial", jobpartials::Json::binary(std::move(partial))}});
}

// The share of one process: chunks share, share + P, share + 2P, ... on its threads; `emit` receives
// each chunk's number and message.
template <typename Emit>
void mapShare(int share, PhaseContext& context, Emit&& emit) {
    std::vector<long> chunks;
    for (long i = share; i < context.job->source().numChunks(); i += context.processes) chunks.push_back(i);
    auto mapped = mapChunks(
        *context.job, context.phase, chunks, context.threads, context.cores,
        [&context] { return g_stop || context.job->stopRequested(); }, {});
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        const int state = !mapped.failures[k].empty() ? kFailed : mapped.mapped[k] ? kMapped : kStopped;
        emit(chunks[k], chunkMessage(state, mapped.alerts[k], std::move(mapped.partials[k]), mapped.failures[k]));
    }
}

// Open MPI binds each process of a run of one or two to a single core unless told otherwise, so all the
// threads of a process would share that core. A process bound to fewer cores than its share of the
// machine may run on every core instead; a binding that grants at least the share is kept.
void widenBinding(long share) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof mask, &mask) != 0 || CPU_COUNT(&mask) >= share) return;
    cpu_set_t every;
    CPU_ZERO(&every);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &every);
    ::sched_setaffinity(0, sizeof every, &every);
}

}  // namespace

MapReduceExecutor::MapReduceExecutor(ProcessGroup* group) : m_group(group) {
    int neighbours = 1;
    if (group) {
        m_rank = group->rank();
        m_processes = group->processes();
        neighbours = group->processesOnThisMachine();
        m_shares = {m_rank, m_processes, [group](std::vector<std::uint8_t> mine) { return group->shareAll(std::move(mine)); }};
    }
    m_machineCores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    m_cores = std::max(1L, m_machineCores / std::max(1, neighbours));
    // Before the first parallel work, whose thread pool takes the cores the process may use when made.
    widenBinding(m_cores);
    numerics::setBlasThreads(static_cast<int>(m_cores));
}

void MapReduceExecutor::requestStop() { g_stop = 1; }

long MapReduceExecutor::reduceCores(bool lastPhase) const {
    return lastPhase ? m_machineCores : m_cores;
}

bool MapReduceExecutor::mapPhase(ChunkedJob& job, int phase, std::vector<Bytes>& partials) {
    const long n = job.source().numChunks();
    PhaseContext context{&job, phase, m_processes, job.threads() > 0 ? job.threads() : m_cores, m_cores};
    // The partials of the last phase go to the first process alone, which reduces them and writes the
    // results; the others are done once their chunks are mapped.
    const bool toFirstOnly = phase + 1 == job.numPhases();
    std::map<std::int64_t, std::vector<std::uint8_t>> byChunk;
    if (!m_group) {
        mapShare(0, context, [&byChunk](std::int64_t chunk, std::vector<std::uint8_t> value) {
            byChunk[chunk] = std::move(value);
        });
    } else {
        m_group->exchange([&context](int share, const ProcessGroup::Emit& emit) { mapShare(share, context, emit); },
                          toFirstOnly, byChunk);
    }
    if (toFirstOnly && m_rank != 0) return true;
    partials.assign(static_cast<std::size_t>(n), {});
    bool stopped = false;
    for (long i = 0; i < n; ++i) {
        auto& value = byChunk[i];
        if (value.empty()) {
            stopped = true;
            continue;
        }
        auto message = jobpartials::fromBytes(value);
        value.clear();
        if (m_rank == 0)
            for (const auto& raised : message.at("alerts"))
                platform::alert(raised.at(0).get<std::string>(), raised.at(1).get<std::string>(),
                                raised.at(2).get<std::vector<std::string>>());
        const int state = message.at("state").get<int>();
        if (state == kStopped) {
            stopped = true;
            continue;
        }
        if (state == kFailed) {
            if (m_rank == 0)
                platform::alert(bigdatamsg::kJobError,
                                fmt::sprintf(bigdatamsg::kChunkFailed, i + 1, job.title(),
                                             message.at("failure").get<std::string>()),
                                {"Ok"});
            return false;
        }
        partials[static_cast<std::size_t>(i)] = std::move(message.at("partial").get_binary());
    }
    if (m_rank == 0 && !stopped)
        platform::setMessage(fmt::sprintf(bigdatamsg::kJobProgress, job.title(), phase + 1, job.numPhases(), n, n));
    if (stopped) job.stopJob();
    return !stopped;
}

}  // namespace norvatek
