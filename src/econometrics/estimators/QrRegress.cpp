// Least squares by QR: data matrices of the estimated observations, decomposition with a rank check,
// dropping of redundant regressors, residuals, statistics and the classical covariance.

#include <cmath>

#include <fmt/format.h>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/AliasedColumns.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_qrregress.h"
#include "matrix/Matrix.h"
#include "platform/Log.h"

namespace norvatek {

using namespace estimator_pieces;

namespace {
// Whether observation t is out of a weighted fit: a zero weight leaves it out (the least-squares run counts
// only positive weights in nobs), so that the rows of the fit are nobs; a 0/1 weight as the Part has it, and
// any other weight alike.
bool zero_weight(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, std::int64_t t) {
    // The test of nwt comes first, so an unweighted model (nwt 0) is answered without reading a
    // weight.
    return model.nwt && dset.value(model.nwt, t) == 0.0;
}

// The length of each column of Q about its mean (removing its centre times the constant's column z, the
// shift `origin` already taken off) and its own length (putting the shift back): the scales of the test of
// aliased columns.
void column_scales(const Matrix& Q, std::span<const double> z, const estimator_pieces::ColumnOrigins& origins,
                   std::vector<double>& spread, std::vector<double>& length) {
    const long k = Q.getColumnDimension();
    spread.assign(at(k), 0.0);
    length.assign(at(k), 0.0);
    const double* q = Q.elements().data();
    for (long t = 0; t < Q.getRowDimension(); ++t, q += k)
        for (long j = 0; j < k; ++j) {
            // q holds the shifted and transformed value, so the length about the centre needs only
            // the rest of the way, centre less origin, while the raw length gets the whole origin
            // back. With z = 1, a value of 2020, an origin of 2000 and a centre of 2010, q is 20,
            // `about` is 10 and `raw` is 2020.
            const double about = q[j] - (origins.centre[at(j)] - origins.origin[at(j)]) * z[at(t)];
            const double raw = q[j] + origins.origin[at(j)] * z[at(t)];
            spread[at(j)] += about * about;
            length[at(j)] += raw * raw;
        }
    for (long j = 0; j < k; ++j) {
        spread[at(j)] = std::sqrt(spread[at(j)]);
        length[at(j)] = std::sqrt(length[at(j)]);
    }
}
}  // namespace

VozazovStat_DIZO_qrregress::VozazovStat_DIZO_qrregress(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)), m_context(context) {
    use_context_settings(*utils);
}

// Writes one dense row for each observation that is neither masked nor of zero weight, so Q must
// have exactly that many rows (nobs). Position 0 of the list is the dependent variable and
// regressor j sits at j + 1, which is why `shift` is indexed by j and the list by j + 1. The
// dependent variable itself is not shifted. With a rho, each row reads the observation before it,
// except the first one under LSQ_P.
void VozazovStat_DIZO_qrregress::get_model_data(const VozazovStat_DIZO_model& model,
                                                const VozazovStat_DIZO_dataset& dset, Matrix& Q, Matrix* y,
                                                std::span<const double> shift, std::vector<double>* z) const {
    const std::int64_t k = static_cast<std::int64_t>(model.list.size()) - 1;
    const double rho = model.rho;
    const bool pwe = (model.opt & LSQ_P) != 0;
    // The first observation has no predecessor to difference with, so it is scaled by sqrt(1 -
    // rho^2) to the variance of the others, the Prais-Winsten treatment: rho = 0.6 gives 0.8. This
    // needs |rho| < 1.
    const double pw1 = pwe ? std::sqrt(1.0 - rho * rho) : 0.0;
    // The transformation of the values of series v shifted by `by` (a linear one: the shifted column is the
    // column less `by` times the transformed constant).
    auto value = [&](std::int64_t v, std::int64_t t, double by) {
        const double x = dset.value(v, t) - by;
        if (model.nwt) return x * std::sqrt(dset.value(model.nwt, t));
        // The shift is taken off the lagged value too; otherwise the result would not be the
        // transformed column less a multiple of the transformed constant. With values 5 and 3
        // before it, rho = 0.5 and a shift of 2: 3 - 0.5 * 1 = 2.5, which is 3.5 - 2 * (1 - 0.5).
        if (rho != 0) return t == model.t1 && pwe ? x * pw1 : x - rho * (dset.value(v, t - 1) - by);
        return x;
    };
    // The vector is the caller's and is used again when a fit is repeated after dropping
    // regressors; without the clear the second run would append to the first one's rows.
    if (z) z->clear();
    long row = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (masked(model, t) || zero_weight(model, dset, t)) continue;
        for (std::int64_t j = 0; j < k; ++j)
            Q.set(row, static_cast<long>(j),
                  value(model.list[at(j + 1)], t, shift.empty() ? 0.0 : shift[at(j)]));
        if (y) y->set(row, 0, value(model.list[0], t, 0.0));
        // Series 0 is the constant, sent through the same transformation as the data: the root of
        // the weight, 1 - rho, or plain 1. column_scales and the undoing of the shift need it row
        // for row with Q.
        if (z) z->push_back(value(0, t, 0.0));
        ++row;
    }
}

// Expects fill_model_data to have run just before on the same columns, since it reads m_origins
// and m_constantColumn. On success Q holds the orthonormal factor and R the inverse of the
// triangular factor of the unshifted regressors. On E_COLLINEAR R is not yet inverted and
// m_aliased names the columns for drop_redundant_vars.
EngineError VozazovStat_DIZO_qrregress::QR_decomp_plus(const std::shared_ptr<Matrix>& Q,
                                                       const std::shared_ptr<Matrix>& R, long* rank,
                                                       int* warn) const {
    if (warn) *warn = 0;
    std::vector<double> spread, length;
    // The scales must be measured here, because the decomposition below overwrites Q.
    column_scales(*Q, m_constantColumn, m_origins, spread, length);
    if (const long err = Q->matrix_QR_decomp(Q, R); err != 0) return EngineError::fromStored(err);
    long err = 0;
    double rcd = 0;
    R->check_QR_rank(R, &err, &rcd);
    if (err != 0) return EngineError::fromStored(err);
    // The rank counts the regressors that are not aliased, each tested against those kept before it.
    const long k = R->getRowDimension();
    m_aliased = estimator_pieces::aliased_columns(R->elements(), k, spread, length);
    if (rank) *rank = k - static_cast<long>(m_aliased.size());
    if (!m_aliased.empty()) return E_COLLINEAR;
    // The factor of the columns as they were: the decomposition took them about their means.
    std::vector<double> S(R->elements().begin(), R->elements().end());
    // This has to come before the inversion: the caller multiplies the inverse by Q'y to get
    // coefficients, and those must belong to the regressors as given. Q can stay as it is, since
    // taking multiples of the constant's column off other columns does not change the space they
    // span.
    m_origins.unshift_factor(S, k);
    for (long i = 0; i < k; ++i)
        for (long j = i; j < k; ++j) R->set(i, j, S[at(i * k + j)]);
    R->invert_triangular_matrix(R, 'U');
    // rcd was taken from the factor of the shifted columns, before the shift was undone, so this
    // flag speaks of the regressors about their origins.
    if (warn && rcd < 1e-7) *warn = 1;
    return E_OK;
}

void VozazovStat_DIZO_qrregress::drop_redundant_vars(VozazovStat_DIZO_model& model,
                                                     const VozazovStat_DIZO_dataset& dset, std::int32_t) {
    auto dropped = std::make_shared<RozivList>();
    // Positions of the aliased columns, from the last, so that each earlier position still holds.
    for (auto p = m_aliased.rbegin(); p != m_aliased.rend(); ++p) {
        // m_aliased counts regressors from 0, and the list has the dependent variable in front,
        // hence the 1. Inserting at the front undoes the backward walk: with the list 5 0 7 8 9
        // and aliased positions 1 and 3, series 9 goes first, then 7, and the dropped list reads 7
        // 9.
        const auto pos = *p + 1;
        const auto v = model.list[at(pos)];
        dropped->insert(dropped->begin(), v);
        dizo_list_delete_at_pos(model.list, pos);
    }
    // A diagnostic for the log: the printed model lists what was omitted, and an estimator that runs
    // least squares at every iteration would otherwise repeat the line in its report.
    for (const auto v : *dropped) platform::logInfo("drop redundant variable {} ({})", v, dset.name(v));
    // The degrees of freedom follow from the new ncoeff, so it is reduced first. With 50
    // observations, 5 coefficients of which 2 are dropped and a constant, ncoeff is 3, dfd 47 and
    // dfn 2.
    model.ncoeff -= static_cast<std::int64_t>(dropped->size());
    model.dfd = model.nobs - model.ncoeff;
    model.dfn = model.ncoeff - model.ifc;
    roziv_model_set_list_as_data(model, "droplist", dropped);
}

void VozazovStat_DIZO_qrregress::fill_model_data(const VozazovStat_DIZO_model& model,
                                                 const VozazovStat_DIZO_dataset& dset, Matrix& Q, Matrix& y) {
    // Origins belong to positions in the model's list, so they are computed afresh on each fill;
    // after a regressor has been dropped the earlier ones would be applied to the wrong columns.
    m_origins = estimator_pieces::regressor_origins(model, dset);
    get_model_data(model, dset, Q, &y, m_origins.origin, &m_constantColumn);
}

// Takes a model whose list, sample range, nobs, weights and rho are already set and fills in the
// estimates. The order matters: decomposition, coefficients, residuals, sigma, covariance, then
// the statistics, each of which reads what the earlier steps stored.
EngineError VozazovStat_DIZO_qrregress::roziv_qr_regress(VozazovStat_DIZO_model& model,
                                                         VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    auto k = static_cast<long>(model.list.size()) - 1;
    const auto T = static_cast<long>(model.nobs);
    auto Q = std::make_shared<Matrix>(T, k, 0.0);
    auto R = std::make_shared<Matrix>(k, k, 0.0);
    auto y = std::make_shared<Matrix>(T, 1, 0.0);
    fill_model_data(model, dset, *Q, *y);
    long rank = 0;
    int warn = 0;
    EngineError err = QR_decomp_plus(Q, R, &rank, &warn);
    // With this bit of opt set, collinear regressors are returned as an error. Otherwise they are
    // dropped and the fit is repeated once on matrices of the smaller size; a second failure is
    // returned, not retried.
    if (err == E_COLLINEAR && !(opt & 0x1000000)) {
        drop_redundant_vars(model, dset, opt);
        k = static_cast<long>(model.list.size()) - 1;
        Q = std::make_shared<Matrix>(T, k, 0.0);
        R = std::make_shared<Matrix>(k, k, 0.0);
        fill_model_data(model, dset, *Q, *y);
        err = QR_decomp_plus(Q, R, nullptr, &warn);
        if (!err) {
            VozazovStat_DIZO_estimate est(m_context);
            est.outputResults = outputResults;
            est.maybe_shift_ldepvar(model, dset);
        }
    }
    if (err) {
        model.errcode = err.code();
        return err;
    }
    // g = Q'y, b = R^-1 g, fit = Q g.
    std::vector<double> g(at(k), 0.0), b(at(k), 0.0), fit(at(T), 0.0);
    for (long t = 0; t < T; ++t)
        for (long i = 0; i < k; ++i) g[at(i)] += Q->get(t, i) * y->get(t, 0);
    // R holds an inverse that is upper triangular, so the sum for row i starts at column i.
    for (long i = 0; i < k; ++i)
        for (long j = i; j < k; ++j) b[at(i)] += R->get(i, j) * g[at(j)];
    for (long t = 0; t < T; ++t)
        for (long i = 0; i < k; ++i) fit[at(t)] += Q->get(t, i) * g[at(i)];
    model.coeff = b;
    model.sderr.assign(at(k), 0.0);
    model.uhat.assign(at(dset.n), NA);
    model.yhat.assign(at(dset.n), NA);
    get_resids_and_SSR(model, dset, fit, dset.n);
    // LSQ_N divides by the number of observations in place of the degrees of freedom. With ess =
    // 80, T = 20 and k = 4, sigma is sqrt(80 / 16) = 2.236, or sqrt(80 / 20) = 2 under LSQ_N. A
    // fit with no degrees of freedom left gets a sigma of 0.
    const long d = (model.opt & LSQ_N) ? T : T - k;
    model.sigma = T - k <= 0 ? 0.0 : std::sqrt(model.ess / static_cast<double>(d));
    // V = R^-1 R^-T = (X'X)^-1.
    Matrix V(k, k, 0.0);
    for (long i = 0; i < k; ++i)
        for (long j = i; j < k; ++j) {
            double s = 0;
            // Both rows are zero to the left of their diagonals and j is at least i, so the
            // products start at m = j.
            for (long m = j; m < k; ++m) s += R->get(i, m) * R->get(j, m);
            V.set(i, j, s);
            V.set(j, i, s);
        }
    if (opt & LSQ_R) {
        model.opt |= LSQ_R;
        if (opt & LSQ_C)
            err = qr_make_cluster_vcv(model, 84, dset, V, opt);
        else if (opt & LSQ_T)
            err = qr_make_hac(model, dset, V);
        else
            err = qr_make_hccme(model, dset, *Q, *R);
    } else {
        err = qr_make_regular_vcv(model, V, opt);
    }
    if (!err) {
        qr_compute_stats(model, dset, T, opt);
        if (warn) roziv_model_set_int(model, "near-singular", 1);
        // The exact p-value of the Durbin-Watson statistic on request; its failure leaves the fit alone.
        if ((opt & LSQ_I) && !model.missmask) qr_dw_stats(model, dset);
    }
    model.errcode = err.code();
    return err;
}

// `fit` has one value per row of the regressor matrix, while uhat and yhat have one per
// observation of the data set. The index i bridges them and advances only on rows kept, so the
// skips here must match those of get_model_data. Fitted values and residuals are stored in
// transformed units when the model has weights or a rho.
void VozazovStat_DIZO_qrregress::get_resids_and_SSR(VozazovStat_DIZO_model& model,
                                                    const VozazovStat_DIZO_dataset& dset,
                                                    std::span<const double> fit, std::int64_t fulln) const {
    const auto y = dset.series(model.list[0]);
    const bool pwe = (model.opt & LSQ_P) != 0;
    const double rho = model.rho, pw1 = pwe ? std::sqrt(1.0 - rho * rho) : 0.0;
    double ess = 0, yy = 0;
    std::size_t i = 0;
    for (std::int64_t t = 0; t < fulln; ++t) {
        model.uhat[at(t)] = model.yhat[at(t)] = NA;
        // Masked rows are not in the fit: the residuals stay in line with the rows of the regressors.
        if (t < model.t1 || t > model.t2 || masked(model, t)) continue;
        double yt = y[at(t)];
        if (rho != 0) {
            yt = t == model.t1 && pwe ? pw1 * y[at(t)] : y[at(t)] - rho * y[at(t - 1)];
        } else if (model.nwt) {
            if (zero_weight(model, dset, t)) continue;
            yt *= std::sqrt(dset.value(model.nwt, t));
        }
        model.yhat[at(t)] = fit[i];
        model.uhat[at(t)] = yt - fit[i];
        ess += model.uhat[at(t)] * model.uhat[at(t)];
        yy += yt * yt;
        ++i;
    }
    // Rounding left of an exact fit, measured against the dependent variable's own sum of squares.
    model.ess = std::fabs(ess) < 1e-22 * yy ? 0.0 : ess;
}

// Expects the residuals to be filled in, as it reads ess and uses the NA pattern of yhat to pick
// the sample. `ifc` is the caller's copy: it may turn to 1 when the regressors amount to a
// constant, without a change to the model. For y = 1, 2, 3 the result is 2 with a constant and 14
// without; in the second case the centred R-squared is stored beside it.
double VozazovStat_DIZO_qrregress::qr_get_tss(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                              std::int64_t* ifc, bool* yconst) const {
    if (*ifc == 0) {
        VozazovStat_DIZO_estimate est(m_context);
        est.outputResults = outputResults;
        *ifc = est.check_for_effective_const(model, dset) ? 1 : 0;
    }
    *yconst = true;
    const auto y = dset.series(model.list[0]);
    std::vector<double> values;
    if (model.rho != 0) {
        const bool pwe = (model.opt & LSQ_P) != 0;
        const double rho = model.rho, pw1 = pwe ? std::sqrt(1.0 - rho * rho) : 0.0;
        for (std::int64_t t = model.t1; t <= model.t2; ++t)
            values.push_back(t == model.t1 && pwe ? pw1 * y[at(t)] : y[at(t)] - rho * y[at(t - 1)]);
    } else {
        for (std::int64_t t = model.t1; t <= model.t2; ++t)
            if (!na(model.yhat[at(t)])) values.push_back(y[at(t)]);
    }
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(model.nobs);
    const double y0 = model.rho != 0 ? (values.empty() ? 0.0 : values[0]) : y[at(model.t1)];
    double centred = 0, raw = 0;
    for (double v : values) {
        if (v != y0) *yconst = false;
        centred += (v - mean) * (v - mean);
        raw += v * v;
    }
    if (*ifc) return centred;
    if (centred > 0) roziv_model_set_double(model, "centered-R2", 1.0 - model.ess / centred);
    return raw;
}

void VozazovStat_DIZO_qrregress::qr_compute_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                                  std::int64_t n, std::int32_t opt) const {
    std::int64_t ifc = model.ifc;
    bool yconst = false;
    model.tss = qr_get_tss(model, dset, &ifc, &yconst);
    model.chisq = NA;
    if (model.dfd < 1) {
        model.rsq = 1.0;
    } else if (yconst) {
        const double y0 = dset.value(model.list[0], model.t1);
        if (y0 > 0) {
            // A dependent variable that does not vary has a centred sum of squares of 0, so the
            // fit is measured against the sum of squares about zero, and the model is marked as
            // such.
            model.rsq = 1.0 - model.ess / (static_cast<double>(model.nobs) * y0 * y0);
            roziv_model_set_int(model, "uncentered", 1);
        }
    } else {
        model.rsq = 1.0 - model.ess / model.tss;
        // With n = 20, dfd = 16, ess = 40 and tss = 100, R-squared is 0.6 and the adjusted one 1 -
        // 19 * 40 / (16 * 100) = 0.525.
        model.adjrsq = 1.0 - static_cast<double>(n - 1) * model.ess / (static_cast<double>(model.dfd) * model.tss);
    }
    if ((model.ncoeff == 1 && model.ifc) || model.dfd < 1 || model.dfn < 1) {
        model.fstt = NA;
    } else if (opt & LSQ_R) {
        VozazovStat_DIZO_describe describe(m_context);
        model.fstt = describe.wald_omit_F(nullptr, model);
    } else {
        // An R-squared of exactly 1 would divide by an ess of 0 or next to it, so F is left NA.
        // With the numbers tss = 100, ess = 40, dfd = 16 and dfn = 3 it is 60 * 16 / (40 * 3) = 8.
        model.fstt = model.rsq == 1.0 ? NA
                                      : (model.tss - model.ess) * static_cast<double>(model.dfd) /
                                            (model.ess * static_cast<double>(model.dfn));
    }
}

// The flag tells what v is: at 0 an unscaled matrix to be multiplied by sigma squared, at 2 an
// unscaled matrix stored as such and marked, with only the standard errors scaled. At other values
// v is taken as the finished covariance. Its dimension must be ncoeff; the packed result holds k
// (k + 1) / 2 values, 6 for three coefficients.
EngineError VozazovStat_DIZO_qrregress::qr_make_vcv(VozazovStat_DIZO_model& model, const Matrix& v,
                                                    int flag) const {
    const std::int64_t k = model.ncoeff;
    model.vcv.assign(at(k * (k + 1) / 2), 0.0);
    if (model.sderr.size() < at(k)) model.sderr.resize(at(k), 0.0);
    if (flag == 2) roziv_model_set_int(model, "vcv_xpx", 1);
    const double s2 = model.sigma * model.sigma;
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = 0; j <= i; ++j) {
            double x = v.get(static_cast<long>(i), static_cast<long>(j));
            if (flag == 0) x *= s2;
            model.vcv[at(ijton(i, j, k))] = x;
            if (i == j) {
                model.sderr[at(i)] = std::sqrt(x);
                if (flag == 2) model.sderr[at(i)] *= model.sigma;
            }
        }
    return E_OK;
}

EngineError VozazovStat_DIZO_qrregress::qr_make_regular_vcv(VozazovStat_DIZO_model& model, const Matrix& v,
                                                            std::int32_t opt) const {
    return qr_make_vcv(model, v, (opt & 0x800000) ? 2 : 0);
}

std::vector<double> VozazovStat_DIZO_qrregress::make_data_X(const VozazovStat_DIZO_model& model,
                                                            const VozazovStat_DIZO_dataset& dset) const {
    std::vector<double> X;
    X.reserve(at(model.nobs * model.ncoeff));
    regressor_row_blocks(model, dset, [&](std::span<const double> block, std::int64_t) {
        X.insert(X.end(), block.begin(), block.end());
    });
    return X;
}

// Hands the weighted regressors to `take` in blocks, each with the index of its first row: 2500
// rows arrive as 1024, 1024 and 452 rows starting at 0, 1024 and 2048. The same buffer is filled
// again for the next block, so `take` must copy what it wants to keep. Weights are applied here, a
// rho is not.
std::int64_t VozazovStat_DIZO_qrregress::regressor_row_blocks(
    const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
    const std::function<void(std::span<const double>, std::int64_t)>& take) const {
    constexpr std::int64_t kBlockRows = 1024;
    const std::int64_t k = model.ncoeff;
    std::vector<std::span<const double>> columns;
    for (std::int64_t j = 0; j < k; ++j) columns.push_back(dset.series(model.list[at(j + 1)]));
    std::vector<double> block(at(kBlockRows * k));
    std::int64_t filled = 0, rows = 0;
    auto hand = [&] {
        if (filled > 0) take(std::span<const double>(block.data(), at(filled * k)), rows - filled);
        filled = 0;
    };
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (masked(model, t) || zero_weight(model, dset, t)) continue;
        const double root = model.nwt ? std::sqrt(dset.value(model.nwt, t)) : 1.0;
        double* row = block.data() + filled * k;
        for (std::int64_t j = 0; j < k; ++j) row[j] = columns[at(j)][at(t)] * root;
        ++rows;
        if (++filled == kBlockRows) hand();
    }
    // The last block is usually not full and is handed over here; `hand` does nothing when no row
    // is waiting.
    hand();
    return rows;
}

std::vector<double> VozazovStat_DIZO_qrregress::estimated_residuals(const VozazovStat_DIZO_model& model,
                                                                    const VozazovStat_DIZO_dataset&) const {
    std::vector<double> u;
    u.reserve(at(model.nobs));
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (!na(model.uhat[at(t)])) u.push_back(model.uhat[at(t)]);
    return u;
}

}  // namespace norvatek
