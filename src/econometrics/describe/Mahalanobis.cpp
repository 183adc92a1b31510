// Mahalanobis distances of the sample's observations from the centroid of a list of series, printed one
// per line and optionally saved as a new series.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/Messages.h"
#include "econometrics/core/PrnSink.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"
#include "matrix/Messages.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// A covariance matrix that is singular up to rounding (collinear series) would be "inverted" into
// meaningless distances: refuse it when a Cholesky pivot is not clearly positive.
bool positive_definite(const Matrix& S) {
    const long k = S.getRowDimension();
    // L is the lower Cholesky factor, stored row by row in a flat array and filled column by
    // column; entries above the diagonal stay 0.
    std::vector<double> L(static_cast<std::size_t>(k * k), 0.0);
    for (long j = 0; j < k; ++j) {
        double d = S.get(j, j);
        for (long l = 0; l < j; ++l) d -= L[static_cast<std::size_t>(j * k + l)] * L[static_cast<std::size_t>(j * k + l)];
        // The pivot is compared with its own diagonal entry, so the test does not depend on scale.
        // For two series with correlation r the second pivot is 1 - r * r: 0.75 for r = 0.5, but
        // about 0 for r = 1, which is refused. Written as a negation, the test refuses a NaN as
        // well.
        if (!(d > 1e-12 * std::fabs(S.get(j, j)))) return false;
        const double root = std::sqrt(d);
        L[static_cast<std::size_t>(j * k + j)] = root;
        for (long i = j + 1; i < k; ++i) {
            double s = S.get(i, j);
            for (long l = 0; l < j; ++l) s -= L[static_cast<std::size_t>(i * k + l)] * L[static_cast<std::size_t>(j * k + l)];
            L[static_cast<std::size_t>(i * k + j)] = s / root;
        }
    }
    return true;
}
}  // namespace

// The array spans n observations and is indexed by t itself, not from the sample start. Filling it
// with NA means that observations outside the sample, or with a missing value, need no further
// handling.
std::unique_ptr<MahalDist> VozazovStat_DIZO_describe::mahal_dist_new(const RozivList& list, std::int64_t n) {
    auto md = std::make_unique<MahalDist>();
    md->list = list;
    md->n = n;
    md->d.assign(at(n), NA);
    return md;
}

std::shared_ptr<Matrix> VozazovStat_DIZO_describe::covariance_matrix_from_varlist(const RozivList& list,
                                                                                  const VozazovStat_DIZO_dataset& dset,
                                                                                  std::vector<double>* means,
                                                                                  std::int64_t* err) const {
    // The means use each series' own values, while a covariance uses the observations where both
    // series are present. Entries can therefore rest on different counts if the sample has gaps.
    const auto k = static_cast<long>(list.size());
    auto S = std::make_shared<Matrix>(k, k);
    std::vector<double> mean(at(k));
    for (long i = 0; i < k; ++i) {
        mean[at(i)] = dizo_mean(dset.t1, dset.t2, dset.series(list[at(i)]));
        if (na(mean[at(i)])) {
            if (err) *err = E_DATA;
            return nullptr;
        }
    }
    for (long i = 0; i < k; ++i) {
        const auto x = dset.series(list[at(i)]);
        // Only the upper triangle is computed; each entry is then mirrored below the diagonal.
        for (long j = i; j < k; ++j) {
            const auto y = dset.series(list[at(j)]);
            double s = 0;
            std::int64_t m = 0;
            for (std::int64_t t = dset.t1; t <= dset.t2; ++t)
                if (!na(x[at(t)]) && !na(y[at(t)])) {
                    s += (x[at(t)] - mean[at(i)]) * (y[at(t)] - mean[at(j)]);
                    ++m;
                }
            // The divisor is m - 1, so fewer than two shared observations give no covariance.
            if (m < 2) {
                if (err) *err = E_DATA;
                return nullptr;
            }
            S->set(i, j, s / static_cast<double>(m - 1));
            S->set(j, i, S->get(i, j));
        }
    }
    // The means are handed over on success only; a failed call leaves the caller's vector as it
    // was.
    if (means) *means = std::move(mean);
    return S;
}

// Returns the index of the new series, or 0 if it could not be added; the caller reads 0 as not
// saved.
std::int64_t VozazovStat_DIZO_describe::mdist_saver(VozazovStat_DIZO_dataset& dset) {
    if (dataset_add_series(dset, 1)) return 0;
    const std::int64_t v = dset.v - 1;
    auto x = dset.series(v);
    // Observations that get no distance must read as missing, so the series starts out as NA
    // throughout.
    std::fill(x.begin(), x.end(), NA);
    series_set_name(dset, v, utils->make_varname_unique("mdist", v, dset));
    series_set_label(dset, v, "Mahalanobis distances");
    return v;
}

EngineError VozazovStat_DIZO_describe::real_mahalanobis_distance(const RozivList& list,
                                                                 VozazovStat_DIZO_dataset& dset,
                                                                 std::int32_t opt, MahalDist* md) {
    if (const auto err = check_series_list(list, dset)) return err;
    const std::int64_t save1 = dset.t1, save2 = dset.t2;
    // list_adjust_sample below changes the dataset's own sample limits. This guard puts the old
    // ones back on every return path, so it has to be set up before that call.
    struct Restore {
        VozazovStat_DIZO_dataset& d;
        std::int64_t t1, t2;
        ~Restore() {
            d.t1 = t1;
            d.t2 = t2;
        }
    } restore{dset, save1, save2};
    list_adjust_sample(list, dset.t1, dset.t2, dset);
    // One observation has no variance, so the sample must keep at least two.
    if (dset.t2 - dset.t1 + 1 < 2) return E_DATA;
    std::int64_t err = 0;
    std::vector<double> means;
    auto S = covariance_matrix_from_varlist(list, dset, &means, &err);
    if (!S) return EngineError::fromStored(err);
    PrnSink sink(nullptr, *outputResults);
    if (opt & 0x200000) Matrix::matrix_print_to_prn(S, "Covariance matrix", &sink);
    // The distance does not depend on the units of the series: it is computed from the correlation matrix
    // R = D^-1 S D^-1 (D the standard deviations) and the standardised deviations D^-1 (x - mean), which
    // are of the size of 1 whatever the units, so that the quadratic form's negligible entries (below 1e-20)
    // are negligible indeed. Before, series in units near 1e-25 gave every distance 0. A variance that no
    // double holds (its series near 1e-160 or 1e160) is refused with the series named.
    const auto k = static_cast<long>(list.size());
    std::vector<double> sd(at(k));
    for (long i = 0; i < k; ++i) {
        const double v = S->get(i, i);
        // Refuses variances that are infinite, NaN, or so small that a double holds them with
        // reduced precision. An exact 0 passes on to the next check, which separates constant
        // series from lost squares.
        if (v != 0.0 && !(v >= std::numeric_limits<double>::min() && std::isfinite(v))) {
            *outputResults += fmt::sprintf(econmsg::kVarianceBeyondRange, dset.name(list[at(i)]), v);
            return E_DATA;
        }
        // A variance of 0 from values that differ: their squares fell below the range (values near 1e-170),
        // which the inversion below would refuse as a singular matrix without naming the scale.
        if (v == 0.0) {
            const auto x = dset.series(list[at(i)]);
            double largest = 0.0;
            for (std::int64_t t = dset.t1; t <= dset.t2; ++t)
                if (!na(x[at(t)])) largest = std::max(largest, std::fabs(x[at(t)] - means[at(i)]));
            if (largest > 0.0) {
                *outputResults +=
                    fmt::sprintf(econmsg::kDeviationsBeyondRange, dset.name(list[at(i)]), largest);
                return E_DATA;
            }
        }
        // A constant series reaches this point with variance 0. Dividing by 1 instead avoids a
        // NaN, and its zero diagonal in R makes positive_definite refuse the matrix below.
        sd[at(i)] = v > 0.0 ? std::sqrt(v) : 1.0;
    }
    auto R = std::make_shared<Matrix>(k, k);
    for (long i = 0; i < k; ++i)
        for (long j = 0; j < k; ++j) R->set(i, j, S->get(i, j) / sd[at(i)] / sd[at(j)]);
    Matrix ops;
    // The pivot test comes first so that a nearly singular matrix is never inverted. After success
    // R holds the inverse, which the printing and the quadratic form below rely on.
    const long inv = positive_definite(*R) ? ops.invert_symmetric_matrix(R) : static_cast<long>(matrixerr::kNotPositiveDefinite);
    if (inv) {
        *outputResults += "error inverting covariance matrix\n";
        return EngineError::fromStored(inv);
    }
    if (opt & 0x200000) {
        // Scaling the inverse of R by the deviations again gives the inverse of the covariance
        // matrix in the original units: an entry of 0.8 with deviations 2 and 4 prints as 0.1. S
        // is overwritten, as its covariances are no longer needed.
        for (long i = 0; i < k; ++i)
            for (long j = 0; j < k; ++j) S->set(i, j, R->get(i, j) / sd[at(i)] / sd[at(j)]);
        Matrix::matrix_print_to_prn(S, "Inverse Covariance matrix", &sink);
    }
    // The series is added only after the inversion has succeeded, so a refused matrix leaves no
    // empty series in the dataset.
    const std::int64_t saved = (opt & 0x40000) ? mdist_saver(dset) : 0;
    *outputResults += fmt::sprintf("%s\n", "Mahalanobis distances from the centroid");
    *outputResults += fmt::sprintf("%s\n", "using the variables:");
    for (auto v : list) *outputResults += " " + dset.name(v) + "\n";
    *outputResults += "\n";
    auto dev = std::make_shared<Matrix>(k, 1);
    long qerr = 0;
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        bool complete = true;
        // Stops at the first missing value. dev may then mix old and new entries, but the
        // observation is printed as NA before dev is used.
        for (long i = 0; i < k && complete; ++i) {
            const double x = dset.value(list[at(i)], t);
            complete = !na(x);
            if (complete) dev->set(i, 0, (x - means[at(i)]) / sd[at(i)]);
        }
        if (!complete) {
            *outputResults += "NA\n";
            continue;
        }
        qerr = 0;
        const double d2 = ops.scalar_qform(dev, R, &qerr);
        if (qerr) {
            *outputResults += "NA\n";
            continue;
        }
        // The quadratic form is the squared distance. With two series correlated at 0.5 and an
        // observation one deviation above both means, d2 = 4/3 and the distance prints as
        // 1.154701.
        const double D = std::sqrt(d2);
        *outputResults += fmt::sprintf("%9.6f\n", D);
        // A distance goes to the saved series or to md, not to both: md is filled only if no
        // series was added.
        if (saved)
            dset.series(saved)[at(t)] = D;
        else if (md)
            md->d[at(t)] = D;
    }
    if (saved) *outputResults += "\nDistances saved as '" + dset.name(saved) + "'\n";
    *outputResults += "\n";
    return EngineError::fromStored(qerr);
}

EngineError VozazovStat_DIZO_describe::mahalanobis_distance(const RozivList& list,
                                                            VozazovStat_DIZO_dataset& dset,
                                                            std::int32_t opt) {
    // Without a MahalDist the distances are printed and, if the option asks for it, saved in the
    // dataset.
    return real_mahalanobis_distance(list, dset, opt, nullptr);
}

std::unique_ptr<MahalDist> VozazovStat_DIZO_describe::get_mahal_distances(const RozivList& list,
                                                                          VozazovStat_DIZO_dataset& dset,
                                                                          std::int32_t opt, std::int64_t* err) {
    // Sized by the whole dataset rather than the sample, because the distances are stored under
    // their observation index. On an error the object is discarded, so the caller receives no
    // partial result.
    auto md = mahal_dist_new(list, dset.n);
    if (const auto code = real_mahalanobis_distance(list, dset, opt, md.get())) {
        if (err) *err = code.code();
        return nullptr;
    }
    return md;
}

}  // namespace norvatek
