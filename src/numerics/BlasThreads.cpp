#include "numerics/BlasThreads.h"

#include <cblas.h>
#include <dlfcn.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/Memory.h"

namespace norvatek::numerics {
namespace {

// The thread controls of OpenBLAS, looked up at run time: the system's BLAS may be another library
// (the reference BLAS has no threads), chosen when the program starts.
struct Controls {
    void (*set)(int) = nullptr;
    int (*get)() = nullptr;
    Controls() {
        set = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
        get = reinterpret_cast<int (*)()>(::dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
        if (!set || !get) set = nullptr, get = nullptr;
    }
};

const Controls& controls() {
    static const Controls found;
    return found;
}

}  // namespace

int blasThreads() { return controls().get ? controls().get() : 1; }

void setBlasThreads(int threads) {
    if (controls().set) controls().set(std::max(1, threads));
}

BlasThreadsScope::BlasThreadsScope(long threadsOfOurs, long cores) : m_previous(blasThreads()) {
    setBlasThreads(static_cast<int>(std::max(1L, cores / std::max(1L, threadsOfOurs))));
}

BlasThreadsScope::~BlasThreadsScope() { setBlasThreads(m_previous); }

void startBlas() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A 512 x 256 by 256 x 512 product: each of eight threads packs a share of both factors, as the
        // trailing updates of a blocked factorization of order 1000 do. The three blocks lie in whole huge
        // pages of their own, so that writing them costs a few faults, and the room goes back to the
        // system at once.
        constexpr long kRows = 512;
        constexpr long kInner = 256;
        constexpr std::size_t kHugePage = std::size_t{2} << 20;
        constexpr std::size_t kBytes = (2 * kRows * kInner + kRows * kRows) * sizeof(double);
        constexpr std::size_t kRoom = (kBytes + kHugePage - 1) / kHugePage * kHugePage;
        const std::size_t mapped = kRoom + kHugePage;
        void* const map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) return;
        const auto aligned = (reinterpret_cast<std::uintptr_t>(map) + kHugePage - 1) & ~(kHugePage - 1);
        auto* const a = reinterpret_cast<double*>(aligned);
        platform::adviseHugePages(a, kRoom);
        double* const b = a + kRows * kInner;
        double* const c = b + kRows * kInner;
        std::fill(a, b, 1.0);
        std::fill(b, c, 0.5);
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, kRows, kRows, kInner, 1.0, a, kRows, b, kInner, 0.0,
                    c, kRows);
        ::munmap(map, mapped);
    });
}

}  // namespace norvatek::numerics
