#pragma once
// The threads of the BLAS library. An optimized BLAS runs each large call on threads of its own; when
// our own parallel work (the chunks of a job, one per core) calls BLAS from every thread, both together
// would ask for cores times as many threads as there are cores. The BLAS threads are therefore set to the
// cores left per thread of ours while such work runs.

namespace norvatek::numerics {

// The threads the BLAS library may use, or 1 when it runs every call on the calling thread.
int blasThreads();
// Sets the BLAS library's threads (at least 1); nothing with a BLAS that has no threads of its own.
void setBlasThreads(int threads);

// While alive, BLAS uses at most `cores` / `threadsOfOurs` threads (at least 1); the previous setting
// comes back at its end.
class BlasThreadsScope {
public:
    BlasThreadsScope(long threadsOfOurs, long cores);
    ~BlasThreadsScope();
    BlasThreadsScope(const BlasThreadsScope&) = delete;
    BlasThreadsScope& operator=(const BlasThreadsScope&) = delete;

private:
    int m_previous;
};

// Has the BLAS library start its threads and write each thread's working room once, by one product of
// order 512 and one panel's step of a blocked factorization of order 1000 (a triangular solve and an
// update) in room mapped for them alone (the allocator's thresholds stay as they are). A process's first
// large product otherwise pays for both, and the first LU of order 1000 in a process took about twice as
// long as the ones after it (more where the host of a virtual machine takes back the memory its guest
// frees, as each page then costs the host's fault when first written). The application calls it once as
// it starts, before any work; calls after the first do nothing.
void startBlas();

}  // namespace norvatek::numerics
