// The BLAS and LAPACK functions of norvatek-job, loaded on first use. Most runs of the program (a header
// job above all) never call them, yet loading the libraries at start took about half of a short run's time
// on a busy machine: relocating them and the Fortran run-time, and the BLAS library starting a thread per
// core as it loads. The program is linked without them (it defines each function it calls here); the first
// call opens the libraries the build found, by their run-time names and in the order the link gave them, so
// that every function comes from the library it came from when linked.
//
// The thread count asked for before the library is loaded is kept and applied as it loads, before its first
// call. A library that cannot be loaded fails the call with the library's name and the loader's reason.

#include <cblas.h>
#include <dlfcn.h>
#include <lapacke.h>

#include <fmt/printf.h>

#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "BlasLibraries.h"
#include "bigdata/Messages.h"

namespace {

// Guarded by threadsMutex: the count asked for (0 when none was) and, once the library is loaded, its
// own setting (null when it has none).
std::mutex threadsMutex;
int threadsAsked = 0;
bool loaded = false;
void (*setThreads)(int) = nullptr;

class Libraries {
public:
    Libraries() {
        for (const char* name : norvatek::kBlasLibraries) {
            // Global, as when linked: LAPACKE's calls into LAPACK bind to the BLAS library opened before it.
            void* handle = ::dlopen(name, RTLD_NOW | RTLD_GLOBAL);
            if (!handle) throw std::runtime_error(fmt::sprintf(norvatek::bigdatamsg::kNoLinearAlgebra, name, ::dlerror()));
            m_handles.push_back(handle);
        }
        m_get = reinterpret_cast<int (*)()>(find("openblas_get_num_threads"));
        const std::lock_guard lock(threadsMutex);
        setThreads = reinterpret_cast<void (*)(int)>(find("openblas_set_num_threads"));
        if (setThreads && threadsAsked > 0) setThreads(threadsAsked);
        loaded = true;
    }

    // The first library that defines `name`, as the loader binds a linked program's call.
    void* find(const char* name) const {
        for (void* handle : m_handles)
            if (void* found = ::dlsym(handle, name)) return found;
        return nullptr;
    }

    int threads() const { return m_get ? m_get() : 1; }

private:
    std::vector<void*> m_handles;
    int (*m_get)() = nullptr;
};

// Loaded once, by the first caller; a failed load is tried again by the next.
const Libraries& libraries() {
    static const Libraries opened;
    return opened;
}

template <typename Function>
Function* resolve(const char* name) {
    void* found = libraries().find(name);
    if (!found) throw std::runtime_error(fmt::sprintf(norvatek::bigdatamsg::kNoLinearAlgebraFunction, name));
    return reinterpret_cast<Function*>(found);
}

// The result and parameter types of a declared function, so that each definition below takes them from its
// library's header.
template <typename>
struct Signature;
template <typename R, typename... A>
struct Signature<R(A...)> {
    using Result = R;
    template <std::size_t I>
    using Parameter = std::tuple_element_t<I, std::tuple<A...>>;
    static constexpr std::size_t kArity = sizeof...(A);
};

}  // namespace

#define NORVATEK_P(f, i) Signature<decltype(f)>::Parameter<i> a##i
#define NORVATEK_P1(f) NORVATEK_P(f, 0)
#define NORVATEK_P2(f) NORVATEK_P1(f), NORVATEK_P(f, 1)
#define NORVATEK_P3(f) NORVATEK_P2(f), NORVATEK_P(f, 2)
#define NORVATEK_P4(f) NORVATEK_P3(f), NORVATEK_P(f, 3)
#define NORVATEK_P5(f) NORVATEK_P4(f), NORVATEK_P(f, 4)
#define NORVATEK_P6(f) NORVATEK_P5(f), NORVATEK_P(f, 5)
#define NORVATEK_P7(f) NORVATEK_P6(f), NORVATEK_P(f, 6)
#define NORVATEK_P8(f) NORVATEK_P7(f), NORVATEK_P(f, 7)
#define NORVATEK_P9(f) NORVATEK_P8(f), NORVATEK_P(f, 8)
#define NORVATEK_P10(f) NORVATEK_P9(f), NORVATEK_P(f, 9)
#define NORVATEK_P11(f) NORVATEK_P10(f), NORVATEK_P(f, 10)
#define NORVATEK_P12(f) NORVATEK_P11(f), NORVATEK_P(f, 11)
#define NORVATEK_P13(f) NORVATEK_P12(f), NORVATEK_P(f, 12)
#define NORVATEK_P14(f) NORVATEK_P13(f), NORVATEK_P(f, 13)
#define NORVATEK_A1 a0
#define NORVATEK_A2 NORVATEK_A1, a1
#define NORVATEK_A3 NORVATEK_A2, a2
#define NORVATEK_A4 NORVATEK_A3, a3
#define NORVATEK_A5 NORVATEK_A4, a4
#define NORVATEK_A6 NORVATEK_A5, a5
#define NORVATEK_A7 NORVATEK_A6, a6
#define NORVATEK_A8 NORVATEK_A7, a7
#define NORVATEK_A9 NORVATEK_A8, a8
#define NORVATEK_A10 NORVATEK_A9, a9
#define NORVATEK_A11 NORVATEK_A10, a10
#define NORVATEK_A12 NORVATEK_A11, a11
#define NORVATEK_A13 NORVATEK_A12, a12
#define NORVATEK_A14 NORVATEK_A13, a13

// Defines `f`, of `n` parameters, as the library's `f`, looked up on its first call.
#define NORVATEK_ON_FIRST_USE(n, f)                                                   \
    extern "C" Signature<decltype(f)>::Result f(NORVATEK_P##n(f)) {                   \
        static_assert(Signature<decltype(f)>::kArity == n, #f " takes another count"); \
        static auto* const function = resolve<decltype(f)>(#f);                       \
        return function(NORVATEK_A##n);                                               \
    }

NORVATEK_ON_FIRST_USE(3, cblas_dasum)
NORVATEK_ON_FIRST_USE(6, cblas_daxpy)
NORVATEK_ON_FIRST_USE(5, cblas_dcopy)
NORVATEK_ON_FIRST_USE(5, cblas_ddot)
NORVATEK_ON_FIRST_USE(14, cblas_dgemm)
NORVATEK_ON_FIRST_USE(12, cblas_dgemv)
NORVATEK_ON_FIRST_USE(3, cblas_dnrm2)
NORVATEK_ON_FIRST_USE(7, cblas_drot)
NORVATEK_ON_FIRST_USE(4, cblas_drotg)
NORVATEK_ON_FIRST_USE(4, cblas_dscal)
NORVATEK_ON_FIRST_USE(5, cblas_dswap)
NORVATEK_ON_FIRST_USE(8, cblas_dsyr)
NORVATEK_ON_FIRST_USE(11, cblas_dsyrk)
NORVATEK_ON_FIRST_USE(12, cblas_dtrsm)
NORVATEK_ON_FIRST_USE(14, LAPACKE_dbdsdc_work)
NORVATEK_ON_FIRST_USE(9, LAPACKE_dgebrd)
NORVATEK_ON_FIRST_USE(11, LAPACKE_dgesdd)
NORVATEK_ON_FIRST_USE(8, LAPACKE_dgesv)
NORVATEK_ON_FIRST_USE(13, LAPACKE_dgesvd)
NORVATEK_ON_FIRST_USE(6, LAPACKE_dgetrf)
NORVATEK_ON_FIRST_USE(5, LAPACKE_dgetri)
NORVATEK_ON_FIRST_USE(9, LAPACKE_dgetrs)
NORVATEK_ON_FIRST_USE(11, LAPACKE_dgglse)
NORVATEK_ON_FIRST_USE(12, LAPACKE_dormbr)
NORVATEK_ON_FIRST_USE(11, LAPACKE_dormtr)
NORVATEK_ON_FIRST_USE(8, LAPACKE_dposv)
NORVATEK_ON_FIRST_USE(5, LAPACKE_dpotrf)
NORVATEK_ON_FIRST_USE(5, LAPACKE_dpotri)
NORVATEK_ON_FIRST_USE(8, LAPACKE_dpotrs)
NORVATEK_ON_FIRST_USE(11, LAPACKE_dstedc_work)
NORVATEK_ON_FIRST_USE(7, LAPACKE_dsyevd)
NORVATEK_ON_FIRST_USE(8, LAPACKE_dsytrd)
NORVATEK_ON_FIRST_USE(8, dgeqrf_)
NORVATEK_ON_FIRST_USE(9, dorgqr_)
NORVATEK_ON_FIRST_USE(12, dtpqrt_)

// The thread controls the program's BLAS threads go through (numerics/BlasThreads): a count set before the
// library is loaded waits for it, and asking for the count loads nothing once one was set.
extern "C" void openblas_set_num_threads(int threads) {
    const std::lock_guard lock(threadsMutex);
    threadsAsked = threads;
    if (setThreads) setThreads(threads);
}

extern "C" int openblas_get_num_threads() {
    {
        const std::lock_guard lock(threadsMutex);
        if (!loaded && threadsAsked > 0) return threadsAsked;
    }
    return libraries().threads();
}
