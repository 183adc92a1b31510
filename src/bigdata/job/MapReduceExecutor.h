#pragma once
// Maps the chunks of a job phase over the processes of an MPI run with MapReduce-MPI: each process maps
// the chunks the library hands it, the partials are gathered by chunk number and every process receives
// all of them, so each can reduce the phase itself and go on to the next one. One process writes the
// result files.

#include "bigdata/ChunkedJob.h"

#include <mpi.h>

namespace norvatek {

class MapReduceExecutor : public JobExecutor {
public:
    explicit MapReduceExecutor(MPI_Comm communicator);
    bool mapPhase(ChunkedJob& job, int phase, std::vector<Bytes>& partials) override;
    bool writesResults() const override { return m_rank == 0; }
    int rank() const { return m_rank; }
    int processes() const { return m_processes; }
    // Set by the signal handler: the chunks not yet mapped are skipped and the job ends without result.
    static void requestStop();

private:
    MPI_Comm m_communicator;
    int m_rank = 0;
    int m_processes = 1;
};

}  // namespace norvatek
