#include "numerics/BlasThreads.h"

#include <dlfcn.h>

#include <algorithm>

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

}  // namespace norvatek::numerics
