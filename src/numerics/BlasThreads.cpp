#include "numerics/BlasThreads.h"

#include <cblas.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/Memory.h"

// The thread controls of OpenBLAS, bound when the program starts and null where no library has them: the
// system's BLAS may be another library (the reference BLAS has no threads), and a program that loads its
// BLAS on first use defines controls of its own.
extern "C" {
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads() __attribute__((weak));
}

namespace norvatek::numerics {
namespace {

struct Controls {
    void (*set)(int) = nullptr;
    int (*get)() = nullptr;
    Controls() {
        if (openblas_set_num_threads && openblas_get_num_threads)
            set = openblas_set_num_threads, get = openblas_get_num_threads;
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
        // Then a panel's step of a blocked factorization of order 1000: the solve of a unit lower triangle of
        // order 64 for 1024 columns and the update of 256 rows by those 64 x 1024. On one thread the solve
        // packs its columns into room the product above does not reach, on eight the update does: the first
        // LU of order 1000 took a hundred faults of 4 KB there. The same room serves again.
        constexpr long kPanel = 64;
        constexpr long kColumns = 1024;
        constexpr long kUpdated = 256;
        double* const triangle = a;
        double* const left = a + kPanel * kPanel;
        std::fill(triangle, triangle + kPanel * kPanel, 0.0);
        for (long i = 0; i < kPanel; ++i) triangle[i * kPanel + i] = 1.0;
        std::fill(b, b + kPanel * kColumns, 0.5);
        cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, kPanel, kColumns, 1.0, triangle,
                    kPanel, b, kPanel);
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, kUpdated, kColumns, kPanel, -1.0, left, kUpdated, b,
                    kPanel, 1.0, c, kUpdated);
        ::munmap(map, mapped);
    });
}

}  // namespace norvatek::numerics
