// The Frisch-Newton interior-point solver of the quantile-regression dual, its normal-equation solve and
// the reference-style rank-one update and positive-definite solve it uses.

#include "numerics/QuantileKernels.h"

#include "numerics/FitLib.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include <cblas.h>
#include <lapacke.h>
#include <fmt/printf.h>

#include "platform/InstructionSets.h"
#include "platform/Log.h"

namespace norvatek {

namespace {

bool upper_or_lower(const char* uplo) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(uplo ? uplo[0] : ' ')));
    return c == 'U' || c == 'L';
}
bool is_upper(const char* uplo) { return std::toupper(static_cast<unsigned char>(uplo[0])) == 'U'; }

// y = A x (A: p runs of n values) and x = A' y, and the sum of x_i y_i, defined after the lanes below.
double dot(std::int64_t n, const double* x, const double* y);
void times(std::int64_t n, std::int64_t p, const double* a, const double* x, double* y) {
    for (std::int64_t i = 0; i < p; ++i) y[i] = dot(n, a + i * n, x);
}
void times_transposed(std::int64_t n, std::int64_t p, const double* a, const double* y, double* x);

// Four lanes of doubles: on a processor with 256-bit vectors one register, else two. Each lane takes the
// very operations the scalar loop would, so the values are those of one observation at a time. (Lanes are
// moved in and out by memcpy, not passed or returned, which would change the calling convention between
// the processor's versions of a function.)
using IpLanes = double __attribute__((vector_size(32)));

// The step's update of the primal (x, s) and dual (z, w) variables and their reciprocals, four observations
// at a time: four divisions an observation, most of an iteration's time when taken one by one.
[[gnu::always_inline]] inline void stepAndInvertBody(std::int64_t n, double deltap, double deltad, double* x,
                                                     double* s, double* z, double* w, const double* dx,
                                                     const double* ds, const double* dz, const double* dw,
                                                     double* rx, double* rs, double* rz, double* rw) {
    std::int64_t i = 0;
    const IpLanes one = {1.0, 1.0, 1.0, 1.0};
    double* const updated[4] = {x, s, z, w};
    const double* const moves[4] = {dx, ds, dz, dw};
    double* const reciprocal[4] = {rx, rs, rz, rw};
    const double step[4] = {deltap, deltap, deltad, deltad};
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k) {
            IpLanes v, dv;
            std::memcpy(&v, updated[k] + i, sizeof v);
            std::memcpy(&dv, moves[k] + i, sizeof dv);
            v += step[k] * dv;
            const IpLanes r = one / v;
            std::memcpy(updated[k] + i, &v, sizeof v);
            std::memcpy(reciprocal[k] + i, &r, sizeof r);
        }
    for (; i < n; ++i)
        for (int k = 0; k < 4; ++k) {
            updated[k][i] += step[k] * moves[k][i];
            reciprocal[k][i] = 1 / updated[k][i];
        }
}
NORVATEK_AVX2_OR_PLAIN(void, stepAndInvert,
                       (std::int64_t n, double deltap, double deltad, double* x, double* s, double* z,
                        double* w, const double* dx, const double* ds, const double* dz, const double* dw,
                        double* rx, double* rs, double* rz, double* rw),
                       (n, deltap, deltad, x, s, z, w, dx, ds, dz, dw, rx, rs, rz, rw))

// The sum of x_i y_i in eight sums side by side (two vectors of lanes), added at the end: one running sum
// waits for every addition before it, and an iteration takes a dozen such sums over all n observations.
[[gnu::always_inline]] inline double dotBody(std::int64_t n, const double* x, const double* y) {
    IpLanes s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
    std::int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        IpLanes x0, x1, y0, y1;
        std::memcpy(&x0, x + i, sizeof x0);
        std::memcpy(&x1, x + i + 4, sizeof x1);
        std::memcpy(&y0, y + i, sizeof y0);
        std::memcpy(&y1, y + i + 4, sizeof y1);
        s0 += x0 * y0;
        s1 += x1 * y1;
    }
    const IpLanes t = s0 + s1;
    double sum = (t[0] + t[1]) + (t[2] + t[3]);
    for (; i < n; ++i) sum += x[i] * y[i];
    return sum;
}
NORVATEK_AVX2_OR_PLAIN(double, dot, (std::int64_t n, const double* x, const double* y), (n, x, y))

// x = A' y: each x_j adds a_ij y_i over i in order, four observations j at a time.
[[gnu::always_inline]] inline void times_transposedBody(std::int64_t n, std::int64_t p, const double* a,
                                                        const double* y, double* x) {
    std::int64_t j = 0;
    for (; j + 4 <= n; j += 4) {
        IpLanes sum = {0, 0, 0, 0};
        for (std::int64_t i = 0; i < p; ++i) {
            IpLanes column;
            std::memcpy(&column, a + i * n + j, sizeof column);
            sum += column * y[i];
        }
        std::memcpy(x + j, &sum, sizeof sum);
    }
    for (; j < n; ++j) {
        double sum = 0;
        for (std::int64_t i = 0; i < p; ++i) sum += a[i * n + j] * y[i];
        x[j] = sum;
    }
}
NORVATEK_AVX2_OR_PLAIN(void, times_transposed,
                       (std::int64_t n, std::int64_t p, const double* a, const double* y, double* x),
                       (n, p, a, y, x))

// The largest of the rates in `falls` and `fall` (no number in a lane passed by, as std::max passes it).
double largest(const IpLanes& falls, double fall) {
    for (int k = 0; k < 4; ++k) fall = std::max(fall, falls[k]);
    return fall;
}

// The rates at which four observations' x and s (into `fp`) and z and w (into `fd`) fall, -dv / v, each
// taken where it is the larger (no number passed by).
[[gnu::always_inline]] inline void laneFalls(const IpLanes& dx, const IpLanes& ds, const IpLanes& dz,
                                             const IpLanes& dw, const IpLanes& rx, const IpLanes& rs,
                                             const IpLanes& rz, const IpLanes& rw, IpLanes& fp, IpLanes& fd) {
    IpLanes t = -dx * rx;
    fp = fp < t ? t : fp;
    t = -ds * rs;
    fp = fp < t ? t : fp;
    t = -dz * rz;
    fd = fd < t ? t : fd;
    t = -dw * rw;
    fd = fd < t ? t : fd;
}

// The same for one observation.
void falls(double dx, double ds, double dz, double dw, double rx, double rs, double rz, double rw, double& fallP,
           double& fallD) {
    fallP = std::max(fallP, -dx * rx);
    fallP = std::max(fallP, -ds * rs);
    fallD = std::max(fallD, -dz * rz);
    fallD = std::max(fallD, -dw * rw);
}

// The predictor's directions from dx = A' dy (ds holding z - w): ds, dx, dz, dw, with the largest rates at
// which x or s (`fallP`) and z or w (`fallD`) fall, four observations at a time.
[[gnu::always_inline]] inline void predictorDirectionsBody(std::int64_t n, const double* d, const double* z,
                                                           const double* w, const double* rx,
                                                           const double* rs, const double* rz,
                                                           const double* rw, double* dx, double* ds,
                                                           double* dz, double* dw, double& fallP,
                                                           double& fallD) {
    const IpLanes one = {1.0, 1.0, 1.0, 1.0};
    IpLanes fp = {0, 0, 0, 0}, fd = {0, 0, 0, 0};
    std::int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        IpLanes vd, vz, vw, vrx, vrs, vrz, vrw, vdx, vds;
        std::memcpy(&vd, d + i, sizeof vd);
        std::memcpy(&vz, z + i, sizeof vz);
        std::memcpy(&vw, w + i, sizeof vw);
        std::memcpy(&vrx, rx + i, sizeof vrx);
        std::memcpy(&vrs, rs + i, sizeof vrs);
        std::memcpy(&vrz, rz + i, sizeof vrz);
        std::memcpy(&vrw, rw + i, sizeof vrw);
        std::memcpy(&vdx, dx + i, sizeof vdx);
        std::memcpy(&vds, ds + i, sizeof vds);
        vds = vdx - vds;
        vdx = vd * vds;
        vds = -vdx;
        const IpLanes vdz = -vz * (vdx * vrx + one), vdw = -vw * (vds * vrs + one);
        std::memcpy(dx + i, &vdx, sizeof vdx);
        std::memcpy(ds + i, &vds, sizeof vds);
        std::memcpy(dz + i, &vdz, sizeof vdz);
        std::memcpy(dw + i, &vdw, sizeof vdw);
        laneFalls(vdx, vds, vdz, vdw, vrx, vrs, vrz, vrw, fp, fd);
    }
    fallP = largest(fp, fallP);
    fallD = largest(fd, fallD);
    for (; i < n; ++i) {
        ds[i] = dx[i] - ds[i];
        dx[i] = d[i] * ds[i];
        ds[i] = -dx[i];
        dz[i] = -z[i] * (dx[i] * rx[i] + 1);
        dw[i] = -w[i] * (ds[i] * rs[i] + 1);
        falls(dx[i], ds[i], dz[i], dw[i], rx[i], rs[i], rz[i], rw[i], fallP, fallD);
    }
}
NORVATEK_AVX2_OR_PLAIN(void, predictorDirections,
                       (std::int64_t n, const double* d, const double* z, const double* w, const double* rx,
                        const double* rs, const double* rz, const double* rw, double* dx, double* ds,
                        double* dz, double* dw, double& fallP, double& fallD),
                       (n, d, z, w, rx, rs, rz, rw, dx, ds, dz, dw, fallP, fallD))

// The corrector's directions from u = A' dy and the predictor's, likewise.
[[gnu::always_inline]] inline void correctorDirectionsBody(
    std::int64_t n, double mu, const double* d, const double* u, const double* dr, const double* z,
    const double* w, const double* rx, const double* rs, const double* rz, const double* rw, double* dx,
    double* ds, double* dz, double* dw, double& fallP, double& fallD) {
    IpLanes fp = {0, 0, 0, 0}, fd = {0, 0, 0, 0};
    std::int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        IpLanes vd, vu, vdr, vz, vw, vrx, vrs, vrz, vrw, vdx, vds, vdz, vdw;
        std::memcpy(&vd, d + i, sizeof vd);
        std::memcpy(&vu, u + i, sizeof vu);
        std::memcpy(&vdr, dr + i, sizeof vdr);
        std::memcpy(&vz, z + i, sizeof vz);
        std::memcpy(&vw, w + i, sizeof vw);
        std::memcpy(&vrx, rx + i, sizeof vrx);
        std::memcpy(&vrs, rs + i, sizeof vrs);
        std::memcpy(&vrz, rz + i, sizeof vrz);
        std::memcpy(&vrw, rw + i, sizeof vrw);
        std::memcpy(&vdx, dx + i, sizeof vdx);
        std::memcpy(&vds, ds + i, sizeof vds);
        std::memcpy(&vdz, dz + i, sizeof vdz);
        std::memcpy(&vdw, dw + i, sizeof vdw);
        const IpLanes dxdz = vdx * vdz, dsdw = vds * vdw;
        vdx = vd * (vu - vz + vw) - vdr;
        vds = -vdx;
        vdz = -vz + (mu - vz * vdx - dxdz) * vrx;
        vdw = -vw + (mu - vw * vds - dsdw) * vrs;
        std::memcpy(dx + i, &vdx, sizeof vdx);
        std::memcpy(ds + i, &vds, sizeof vds);
        std::memcpy(dz + i, &vdz, sizeof vdz);
        std::memcpy(dw + i, &vdw, sizeof vdw);
        laneFalls(vdx, vds, vdz, vdw, vrx, vrs, vrz, vrw, fp, fd);
    }
    fallP = largest(fp, fallP);
    fallD = largest(fd, fallD);
    for (; i < n; ++i) {
        const double dxdz = dx[i] * dz[i], dsdw = ds[i] * dw[i];
        dx[i] = d[i] * (u[i] - z[i] + w[i]) - dr[i];
        ds[i] = -dx[i];
        dz[i] = -z[i] + (mu - z[i] * dx[i] - dxdz) * rx[i];
        dw[i] = -w[i] + (mu - w[i] * ds[i] - dsdw) * rs[i];
        falls(dx[i], ds[i], dz[i], dw[i], rx[i], rs[i], rz[i], rw[i], fallP, fallD);
    }
}
NORVATEK_AVX2_OR_PLAIN(void, correctorDirections,
                       (std::int64_t n, double mu, const double* d, const double* u, const double* dr,
                        const double* z, const double* w, const double* rx, const double* rs,
                        const double* rz, const double* rw, double* dx, double* ds, double* dz, double* dw,
                        double& fallP, double& fallD),
                       (n, mu, d, u, dr, z, w, rx, rs, rz, rw, dx, ds, dz, dw, fallP, fallD))

// ada = A diag(d) A' (the upper triangle, column-major): each element takes a_r (d_j a_c) for every
// observation j, as the reference rank-one update adds it, in four partial sums (the observations of each
// remainder mod 4, one lane each) added at the end, so that no element's sum waits on every addition.
[[gnu::always_inline]] inline void normalMatrixBody(std::int64_t n, std::int64_t p, const double* a,
                                                    const double* d, double* ada) {
    // Element k's four partial sums at parts[4 k .. 4 k + 3].
    std::vector<double> parts(static_cast<std::size_t>(4 * p * p), 0.0);
    std::int64_t j = 0;
    for (; j + 4 <= n; j += 4) {
        IpLanes dj;
        std::memcpy(&dj, d + j, sizeof dj);
        for (std::int64_t c = 0; c < p; ++c) {
            IpLanes ac;
            std::memcpy(&ac, a + j + c * n, sizeof ac);
            const IpLanes t = dj * ac;
            for (std::int64_t r = 0; r <= c; ++r) {
                IpLanes ar, sum;
                double* const at = parts.data() + 4 * (r + c * p);
                std::memcpy(&ar, a + j + r * n, sizeof ar);
                std::memcpy(&sum, at, sizeof sum);
                sum += ar * t;
                std::memcpy(at, &sum, sizeof sum);
            }
        }
    }
    for (; j < n; ++j)
        for (std::int64_t c = 0; c < p; ++c) {
            const double t = d[j] * a[j + c * n];
            for (std::int64_t r = 0; r <= c; ++r) parts[static_cast<std::size_t>(4 * (r + c * p))] += a[j + r * n] * t;
        }
    for (std::int64_t k = 0; k < p * p; ++k) {
        const double* const v = parts.data() + 4 * k;
        ada[k] = (v[0] + v[1]) + (v[2] + v[3]);
    }
}
NORVATEK_AVX2_OR_PLAIN(void, normalMatrix,
                       (std::int64_t n, std::int64_t p, const double* a, const double* d, double* ada),
                       (n, p, a, d, ada))

// d = 1 / (z / x + w / s) (with the reciprocals), ds = z - w and dz = d ds, four observations at a time.
[[gnu::always_inline]] inline void stepScalingBody(std::int64_t n, const double* z, const double* w,
                                                   const double* rx, const double* rs, double* d, double* ds,
                                                   double* dz) {
    std::int64_t i = 0;
    const IpLanes one = {1.0, 1.0, 1.0, 1.0};
    for (; i + 4 <= n; i += 4) {
        IpLanes vz, vw, vrx, vrs;
        std::memcpy(&vz, z + i, sizeof vz);
        std::memcpy(&vw, w + i, sizeof vw);
        std::memcpy(&vrx, rx + i, sizeof vrx);
        std::memcpy(&vrs, rs + i, sizeof vrs);
        const IpLanes vd = one / (vz * vrx + vw * vrs), vds = vz - vw, vdz = vd * vds;
        std::memcpy(d + i, &vd, sizeof vd);
        std::memcpy(ds + i, &vds, sizeof vds);
        std::memcpy(dz + i, &vdz, sizeof vdz);
    }
    for (; i < n; ++i) {
        d[i] = 1 / (z[i] * rx[i] + w[i] * rs[i]);
        ds[i] = z[i] - w[i];
        dz[i] = d[i] * ds[i];
    }
}
NORVATEK_AVX2_OR_PLAIN(void, stepScaling,
                       (std::int64_t n, const double* z, const double* w, const double* rx, const double* rs,
                        double* d, double* ds, double* dz),
                       (n, z, w, rx, rs, d, ds, dz))

}  // namespace

void XERBLA(const char* routine, std::int64_t parameter) {
    platform::logError("{}", fmt::sprintf("\nXERBLA - Fatal error!\n  On entry to routine %s\n  input parameter number "
                                          "%ld had an illegal value.\n",
                                          routine, static_cast<long>(parameter)));
}

double DMACH(int job) {
    double eps = 1;
    while (1 + eps / 2 > 1) eps /= 2;
    if (job == 1) return eps;
    double s = 1, last = 1;
    while (s != 0) {
        last = s;
        s /= 16;
    }
    const double tiny = 100 * last / eps;
    if (job == 2) return tiny;
    if (job == 3) return 1 / tiny;
    platform::logError("{}", fmt::sprintf("\nDMACH - Fatal error!\n  Illegal input value of JOB = %d\n", job));
    return 0;
}

void DSYR(const char* uplo, std::int64_t n, double alpha, const double* x, std::int64_t incx, double* a,
          std::int64_t lda) {
    std::int64_t bad = 0;
    if (!upper_or_lower(uplo))
        bad = 1;
    else if (n < 0)
        bad = 2;
    else if (incx == 0)
        bad = 5;
    else if (lda < std::max<std::int64_t>(1, n))
        bad = 7;
    if (bad) {
        XERBLA("DSYR  ", bad);
        return;
    }
    if (n == 0 || alpha == 0) return;
    cblas_dsyr(CblasColMajor, is_upper(uplo) ? CblasUpper : CblasLower, static_cast<int>(n), alpha, x,
               static_cast<int>(incx), a, static_cast<int>(lda));
}

void DPOSV(const char* uplo, std::int64_t n, std::int64_t nrhs, double* a, std::int64_t lda, double* b,
           std::int64_t ldb, std::int64_t* info) {
    *info = 0;
    if (!upper_or_lower(uplo))
        *info = -1;
    else if (n < 0)
        *info = -2;
    else if (nrhs < 0)
        *info = -3;
    else if (lda < std::max<std::int64_t>(1, n))
        *info = -5;
    else if (ldb < std::max<std::int64_t>(1, n))
        *info = -7;
    if (*info) {
        XERBLA("DPOSV ", -*info);
        return;
    }
    if (n == 0) return;
    *info = LAPACKE_dposv(LAPACK_COL_MAJOR, is_upper(uplo) ? 'U' : 'L', static_cast<lapack_int>(n),
                          static_cast<lapack_int>(nrhs), a, static_cast<lapack_int>(lda), b,
                          static_cast<lapack_int>(ldb));
}

int FitLib::stepy(std::int64_t n, std::int64_t p, const double* a, const double* d, double* b, double* ada,
                  std::int64_t* info) {
    // A library call per observation (a symmetric rank-one update) cost more than the work: for a few
    // regressors the update is a handful of products, and the call took a lock and room of the library's
    // every time (half the time of a median fit of 2,000 rows).
    auto form = [&] { normalMatrix(n, p, a, d, ada); };
    form();
    std::vector<double> rhs(b, b + p);
    DPOSV("U", p, 1, ada, p, b, p, info);
    if (*info == 0) return 0;
    platform::logWarning("{}", fmt::sprintf("stepy: dposv gave info = %ld\n", static_cast<long>(*info)));
    // The failed factorisation destroyed ada: form it again and solve by LU.
    form();
    for (std::int64_t i = 0; i < p; ++i)
        for (std::int64_t j = 0; j < i; ++j) ada[j * p + i] = ada[i * p + j];
    std::vector<double> full(ada, ada + p * p);
    std::vector<lapack_int> piv(static_cast<std::size_t>(p));
    std::copy(rhs.begin(), rhs.end(), b);
    const lapack_int err = LAPACKE_dgesv(LAPACK_COL_MAJOR, static_cast<lapack_int>(p), 1, full.data(),
                                         static_cast<lapack_int>(p), piv.data(), b, static_cast<lapack_int>(p));
    if (err != 0) {
        appendFormat("stepy: LU_solve: err = %ld\n", static_cast<long>(err));
        return static_cast<int>(err);
    }
    return 0;
}

// The Frisch-Newton iteration (vectors as in rqfnb's split of the work arrays).
int FitLib::lpfnb(std::int64_t n, std::int64_t p, const double* a, const double* c, const double* b, double* d,
                  double* u, double beta, double eps, double* x, double* s, double* y, double* z, double* w,
                  double* dx, double* ds, double* dy, double* dz, double* dw, double* dr, double* rhs, double* ada,
                  std::int64_t* nit, std::int64_t* info) {
    constexpr std::int64_t maxit = 50;
    constexpr double big = 1.0e20;
    nit[0] = 0;
    nit[1] = 0;
    nit[2] = n;
    times(n, p, a, c, y);
    std::fill(d, d + n, 1.0);
    if (const int err = stepy(n, p, a, d, y, ada, info)) return err;
    times_transposed(n, p, a, y, s);
    for (std::int64_t i = 0; i < n; ++i) {
        s[i] = c[i] - s[i];
        if (std::fabs(s[i]) < eps) {
            z[i] = std::max(s[i], 0.0) + eps;
            w[i] = std::max(-s[i], 0.0) + eps;
        } else {
            z[i] = std::max(s[i], 0.0);
            w[i] = std::max(-s[i], 0.0);
        }
        s[i] = u[i] - x[i];
    }
    // The reciprocals of x, s, z and w, taken once an iteration where they change: the iteration divides by
    // each of them several times, and a division costs as much as a dozen other operations (on 200,000
    // rows the divisions were most of a fit). Products by them stand for the quotients; the steps are the
    // same to rounding, and what the caller reports is the vertex the point leads to, not the point.
    thread_local std::vector<double> reciprocals;
    reciprocals.resize(static_cast<std::size_t>(4 * n));
    double* const rx = reciprocals.data();
    double* const rs = rx + n;
    double* const rz = rs + n;
    double* const rw = rz + n;
    for (std::int64_t i = 0; i < n; ++i) {
        rx[i] = 1 / x[i];
        rs[i] = 1 / s[i];
        rz[i] = 1 / z[i];
        rw[i] = 1 / w[i];
    }
    double gap = dot(n, z, x) + dot(n, w, s);
    // The longest steps that keep x, s (primal) and z, w (dual) non-negative: each the reciprocal of the
    // largest rate -dv/v at which a variable v falls (none falling: `big`).
    constexpr double smallest = 1 / big;
    auto steps = [&](double fallP, double fallD, double& deltap, double& deltad) {
        deltap = fallP > smallest ? std::min(beta / fallP, 1.0) : 1.0;
        deltad = fallD > smallest ? std::min(beta / fallD, 1.0) : 1.0;
    };
    // A variable at 0 (z or w of an observation off the fit) has no reciprocal: its rate is no number and is
    // passed by, as the variable itself was when it could not fall.
    std::vector<double> Adz(static_cast<std::size_t>(p)), Ax(static_cast<std::size_t>(p));
    while (gap > eps && nit[0] < maxit) {
        ++nit[0];
        stepScaling(n, z, w, rx, rs, d, ds, dz);
        times(n, p, a, x, Ax.data());
        times(n, p, a, dz, Adz.data());
        for (std::int64_t k = 0; k < p; ++k) {
            dy[k] = b[k] - Ax[static_cast<std::size_t>(k)] + Adz[static_cast<std::size_t>(k)];
            rhs[k] = dy[k];
        }
        if (const int err = stepy(n, p, a, d, dy, ada, info)) return err;
        times_transposed(n, p, a, dy, dx);
        double fallP = 0, fallD = 0;
        predictorDirections(n, d, z, w, rx, rs, rz, rw, dx, ds, dz, dw, fallP, fallD);
        double deltap, deltad;
        steps(fallP, fallD, deltap, deltad);
        if (std::min(deltap, deltad) < 1) {
            ++nit[1];
            double mu = dot(n, x, z) + dot(n, s, w);
            const double g = mu + deltap * dot(n, dx, z) + deltad * dot(n, dz, x) +
                             deltap * deltad * dot(n, dz, dx) + deltap * dot(n, ds, w) + deltad * dot(n, dw, s) +
                             deltap * deltad * dot(n, ds, dw);
            mu = mu * std::pow(g / mu, 3) / (2.0 * static_cast<double>(n));
            for (std::int64_t i = 0; i < n; ++i)
                dr[i] = d[i] * (mu * (rs[i] - rx[i]) + dx[i] * dz[i] * rx[i] - ds[i] * dw[i] * rs[i]);
            std::swap_ranges(rhs, rhs + p, dy);
            times(n, p, a, dr, Adz.data());
            for (std::int64_t k = 0; k < p; ++k) dy[k] += Adz[static_cast<std::size_t>(k)];
            const lapack_int status = LAPACKE_dpotrs(LAPACK_COL_MAJOR, 'U', static_cast<lapack_int>(p), 1, ada,
                                                     static_cast<lapack_int>(p), dy, static_cast<lapack_int>(p));
            if (status != 0) appendFormat("lpfnb: dpotrs_ gave info = %ld\n", static_cast<long>(status));
            times_transposed(n, p, a, dy, u);
            fallP = fallD = 0;
            correctorDirections(n, mu, d, u, dr, z, w, rx, rs, rz, rw, dx, ds, dz, dw, fallP, fallD);
            steps(fallP, fallD, deltap, deltad);
        }
        stepAndInvert(n, deltap, deltad, x, s, z, w, dx, ds, dz, dw, rx, rs, rz, rw);
        gap = dot(n, z, x) + dot(n, w, s);
        for (std::int64_t k = 0; k < p; ++k) y[k] += deltad * dy[k];
    }
    for (std::int64_t i = 0; i < n; ++i) z[i] -= w[i];
    std::swap_ranges(z, z + n, x);
    // Stopping at the iteration limit with the gap still open is not an optimum.
    return gap > eps ? RQFN_NO_CONVERGENCE : 0;
}

int FitLib::rqfnb(std::int64_t n, std::int64_t p, const double* a, const double* y, const double* rhs, double* d,
                  double* u, double beta, double eps, double* wn, double* wp, std::int64_t* nit, std::int64_t* info) {
    double* x = wn;
    double* s = wn + n;
    double* z = wn + 2 * n;
    double* w = wn + 3 * n;
    double* dx = wn + 4 * n;
    double* ds = wn + 5 * n;
    double* dz = wn + 6 * n;
    double* dw = wn + 7 * n;
    double* dr = wn + 8 * n;
    double* yv = wp;
    double* dy = wp + p;
    double* work = wp + 2 * p;
    double* ada = wp + 3 * p;
    return lpfnb(n, p, a, y, rhs, d, u, beta, eps, x, s, yv, z, w, dx, ds, dy, dz, dw, dr, work, ada, nit, info);
}

}  // namespace norvatek
