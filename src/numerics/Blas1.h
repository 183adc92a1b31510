#pragma once
// Level-1 BLAS with the 64-bit sizes of the column-major routines (LINPACK family), unit increments.
// A size below 1 does nothing (and reads nothing), as the reference routines do.

#include <cblas.h>

#include <cstdint>

namespace norvatek::blas {

using Int = std::int64_t;

inline double ddot(Int n, const double* x, const double* y) {
    return n > 0 ? cblas_ddot(static_cast<int>(n), x, 1, y, 1) : 0.0;
}
inline void daxpy(Int n, double a, const double* x, double* y) {
    if (n > 0) cblas_daxpy(static_cast<int>(n), a, x, 1, y, 1);
}
inline void dscal(Int n, double a, double* x) {
    if (n > 0) cblas_dscal(static_cast<int>(n), a, x, 1);
}
inline double dnrm2(Int n, const double* x) {
    return n > 0 ? cblas_dnrm2(static_cast<int>(n), x, 1) : 0.0;
}
inline double dasum(Int n, const double* x) {
    return n > 0 ? cblas_dasum(static_cast<int>(n), x, 1) : 0.0;
}
inline void dswap(Int n, double* x, double* y) {
    if (n > 0 && x != y) cblas_dswap(static_cast<int>(n), x, 1, y, 1);
}
inline void dcopy(Int n, const double* x, double* y) {
    if (n > 0 && x != y) cblas_dcopy(static_cast<int>(n), x, 1, y, 1);
}

}  // namespace norvatek::blas
