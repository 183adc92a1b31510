#pragma once
// Maps the chunks of a job phase over the processes of an MPI run with MapReduce-MPI: each process maps
// its share of the chunks (every P-th one) on the job's `-threads` (by default the cores of its machine
// shared out among the processes running there), the partials are gathered by chunk number and every
// process receives all of them, so each can reduce the phase itself and go on to the next one; those of the
// last phase go to the first process alone, which reduces them and writes the result files. The alerts
// raised while a chunk was mapped travel with its partial; the first process shows them, in chunk order,
// and writes the result files.
// A process no launcher started runs alone, without MPI: it is the first and only process and maps every
// chunk itself, its partials taking the same road as under mpirun (minus the messages between processes).

#include "bigdata/ChunkedJob.h"
#include "bigdata/job/ProcessGroup.h"

namespace norvatek {

class MapReduceExecutor : public JobExecutor {
public:
    // Gives BLAS the cores of this process (those of its machine over the processes running there).
    // No group: a lone process, MPI not started.
    explicit MapReduceExecutor(ProcessGroup* group);
    bool mapPhase(ChunkedJob& job, int phase, std::vector<Bytes>& partials) override;
    bool writesResults() const override { return m_rank == 0; }
    // Under a launcher, each process indexes the lines that begin in its stretch of the input.
    const IndexShares* indexShares() const override { return m_group ? &m_shares : nullptr; }
    // Its share of the machine; the last phase, which the first process reduces alone while the others
    // are done, the whole machine.
    long reduceCores(bool lastPhase) const override;
    int rank() const { return m_rank; }
    int processes() const { return m_processes; }
    // The cores of this process's machine over the processes of the run on it (at least 1).
    long cores() const { return m_cores; }
    // Set by the signal handler: the chunks not yet mapped are skipped and the job ends without result.
    static void requestStop();

private:
    ProcessGroup* m_group;
    int m_rank = 0;
    int m_processes = 1;
    long m_machineCores = 1;
    long m_cores = 1;
    IndexShares m_shares;
};

}  // namespace norvatek
