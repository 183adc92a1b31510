// Covariance matrices, coefficients, intervals and parameter names of the model record.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "numerics/NumericsError.h"
#include "platform/Index.h"

namespace norvatek {
namespace {


// X'X of a T x k matrix.
Matrix crossProduct(const Matrix& X) {
    // Only the upper triangle is accumulated, one row of X at a time. For rows (1, 2) and (3, 0)
    // the sums are out(0,0) = 1 + 9 = 10, out(0,1) = 2 and out(1,1) = 4. A matrix without rows
    // gives a zero k x k result.
    const long T = X.getRowDimension();
    const long k = X.getColumnDimension();
    Matrix out(k, k, 0.0);
    for (long t = 0; t < T; ++t) {
        for (long i = 0; i < k; ++i) {
            const double xi = X.get(t, i);
            if (xi == 0.0) continue;
            for (long j = i; j < k; ++j) out.set(i, j, out.get(i, j) + xi * X.get(t, j));
        }
    }
    // The lower half is copied from the finished upper half. It has to be filled because sandwich
    // reads B at every position.
    for (long i = 0; i < k; ++i)
        for (long j = 0; j < i; ++j) out.set(i, j, out.get(j, i));
    return out;
}

// A B A' for square A and B of order k.
Matrix sandwich(const Matrix& A, const Matrix& B) {
    // The order comes from A alone and B is not checked here, so the caller has to make sure both
    // are k x k; roziv_model_add_QML_vcv does so before it calls.
    const long k = A.getRowDimension();
    Matrix AB(k, k, 0.0);
    for (long i = 0; i < k; ++i)
        for (long l = 0; l < k; ++l) {
            const double a = A.get(i, l);
            if (a == 0.0) continue;
            for (long j = 0; j < k; ++j) AB.set(i, j, AB.get(i, j) + a * B.get(l, j));
        }
    Matrix out(k, k, 0.0);
    for (long i = 0; i < k; ++i)
        for (long j = 0; j < k; ++j) {
            double sum = 0.0;
            // Reading A as (j, l) instead of (l, j) supplies the transpose without building it, so
            // A need not be symmetric.
            for (long l = 0; l < k; ++l) sum += AB.get(i, l) * A.get(j, l);
            out.set(i, j, sum);
        }
    return out;
}

bool usedObservation(const VozazovStat_DIZO_model& model, std::int64_t t) {
    // The mask is indexed by the dataset observation number, not by the offset from t1. Without a
    // mask, or past its end, an observation counts as used; otherwise a '1' excludes it.
    return !model.missmask || t >= static_cast<std::int64_t>(model.missmask->size()) || (*model.missmask)[at(t)] != '1';
}

}  // namespace

bool use_zscore(std::int64_t ci) {
    // Estimators listed here get normal p-values and critical values; the default branch leads to
    // Student's t with the model's degrees of freedom. coeff_pval and the interval code both ask
    // here, so the two stay consistent for a given ci.
    switch (ci) {
    case CI_ARELLANO_BOND: case CI_ARMA: case CI_BIPROBIT: case CI_DYNAMIC_PANEL: case CI_DURATION:
    case CI_GARCH: case CI_GMM: case CI_HECKIT: case CI_INTREG:
    case CI_LOGIT: case CI_MLE: case CI_NEGBIN: case CI_POISSON: case CI_PROBIT: case CI_TOBIT: case CI_IV:
        return true;
    default:
        return false;
    }
}

VozazovStat_DIZO_modelling::VozazovStat_DIZO_modelling(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)), m_context(context) {}

VozazovStat_DIZO_modelling::MakeVcv& VozazovStat_DIZO_modelling::makevcv() {
    // The function-local static makes this one hook shared by all modelling objects. It is
    // returned by reference so that it can be assigned, and roziv_model_get_vcv tests it before
    // calling.
    static MakeVcv hook;
    return hook;
}

// ---- Covariance kind ----------------------------------------------------------------------------------------

int VozazovStat_DIZO_modelling::roziv_model_set_full_vcv_info(VozazovStat_DIZO_model& model, std::int64_t vmaj,
                                                              std::int64_t vmin, std::int64_t order,
                                                              std::int64_t flags, double bw) {
    // The record lives under a fixed key, so a later call replaces the earlier one instead of
    // adding a second.
    return roziv_model_set_data(model, "vcv_info", VCVInfo_{vmaj, vmin, order, flags, bw}, ITEM_TYPE_STRUCT);
}

int VozazovStat_DIZO_modelling::roziv_model_set_vcv_info(VozazovStat_DIZO_model& model, std::int64_t vmaj,
                                                         std::int64_t vmin) {
    // The whole record is rewritten, so an order, flags or bandwidth stored earlier is reset to
    // zero.
    return roziv_model_set_full_vcv_info(model, vmaj, vmin, 0, 0, 0.0);
}

namespace {
const VCVInfo_* vcvInfo(const VozazovStat_DIZO_model& model) {
    const auto* item = roziv_model_get_item(&model, "vcv_info");
    // The alternative held is tested rather than the type tag, because ITEM_TYPE_STRUCT is also
    // used for the coefficient separator and does not identify a VCVInfo_.
    return item && std::holds_alternative<VCVInfo_>(item->value) ? &std::get<VCVInfo_>(item->value) : nullptr;
}
}  // namespace

std::int64_t roziv_model_get_vcv_type(const VozazovStat_DIZO_model& model) {
    const auto* info = vcvInfo(model);
    return info ? info->vmaj : 0;
}

std::int64_t roziv_model_get_cluster_var(const VozazovStat_DIZO_model& model) {
    const auto* info = vcvInfo(model);
    // vmin holds a series index only under kind 6, which is how roziv_model_add_QML_vcv stores it.
    // Zero can mean "no cluster variable" because model_make_clustered_GG rejects indices below 1.
    return info && info->vmaj == 6 ? info->vmin : 0;
}

// ---- Packed covariance --------------------------------------------------------------------------------------

int roziv_model_new_vcv(VozazovStat_DIZO_model& model, std::int64_t* nelem) {
    const std::int64_t k = model.ncoeff;
    // One triangle including the diagonal is stored, so k = 3 needs 3 * 4 / 2 = 6 elements.
    const std::int64_t n = k * (k + 1) / 2;
    model.vcv.assign(at(std::max<std::int64_t>(n, 0)), 0.0);
    if (nelem) *nelem = n;
    return 0;
}

double vcv_get_se(double x, int restricted) {
    // In a restricted model a variance that should be zero can come out as tiny rounding noise of
    // either sign. This test must precede the negative check: -3e-18 gives 0 when restricted, but
    // NA otherwise.
    if (restricted && std::fabs(x) < 1.0e-17) return 0.0;
    if (na(x) || x < 0.0) return NA;
    return std::sqrt(x);
}

EngineError roziv_model_write_vcv(VozazovStat_DIZO_model& model, const Matrix* V) {
    // A null or empty matrix counts as success and leaves the model's covariance and standard
    // errors as they were.
    if (!V || V->getRowDimension() == 0 || V->getColumnDimension() == 0) return E_OK;
    if (V->getRowDimension() != V->getColumnDimension()) return E_NONCONFORMABLE;
    const std::int64_t n = V->getRowDimension();
    // The standard errors must already exist: a vector that is too short is lengthened below, but
    // an empty one is an error. Entries beyond n keep their old values.
    if (model.sderr.empty()) return E_ALLOC;
    if (static_cast<std::int64_t>(model.sderr.size()) < n) model.sderr.resize(at(n), NA);
    model.vcv.assign(at(n * (n + 1) / 2), 0.0);
    const int restricted = roziv_model_get_int(&model, "restricted") != 0;
    std::size_t pos = 0;
    // The upper triangle is packed row by row; for n = 3 the order is (0,0), (0,1), (0,2), (1,1),
    // (1,2), (2,2). Elements below the diagonal are not read, so V has to be symmetric for nothing
    // to be lost. The standard errors come from the diagonal in the same pass.
    for (std::int64_t j = 0; j < n; ++j) {
        for (std::int64_t c = j; c < n; ++c) {
            model.vcv[pos++] = V->get(j, c);
            if (c == j) model.sderr[at(j)] = vcv_get_se(V->get(j, j), restricted);
        }
    }
    return E_OK;
}

double roziv_model_get_vcv_element(const VozazovStat_DIZO_model& model, std::int64_t i, std::int64_t j,
                                   std::int64_t np) {
    if (model.vcv.empty()) return NA;
    // np is the order the matrix was packed with, not the size of a wanted sub-block. A position
    // outside the stored vector gives NA rather than an error.
    const auto pos = ijton(i, j, np);
    return pos >= 0 && pos < static_cast<std::int64_t>(model.vcv.size()) ? model.vcv[at(pos)] : NA;
}

std::vector<double> copy_vcv_subset(const VozazovStat_DIZO_model& model) {
    // The first list entry has no coefficient of its own here, so a list of 4 entries yields n = 3
    // and 6 packed elements.
    const std::int64_t n = static_cast<std::int64_t>(model.list.size()) - 1;
    std::vector<double> out;
    if (n <= 0) return out;
    out.reserve(at(n * (n + 1) / 2));
    // Positions are computed with the full ncoeff while the loops run over the leading n x n
    // block. Using n as the order would pick the wrong elements from the larger packed matrix.
    for (std::int64_t i = 0; i < n; ++i)
        for (std::int64_t j = i; j < n; ++j) out.push_back(model.vcv[at(ijton(i, j, model.ncoeff))]);
    return out;
}

std::unique_ptr<VMatrix> VozazovStat_DIZO_modelling::roziv_model_get_vcv(VozazovStat_DIZO_model& model,
                                                                         const VozazovStat_DIZO_dataset* dset) {
    std::int64_t k = model.ncoeff;
    // A panel model can carry more coefficients than its list has regressors. With 5 coefficients
    // and a list of 4 entries, k drops to 3 and the extra rows and columns are left out.
    const bool subset = model.ci == CI_PANEL && k >= static_cast<std::int64_t>(model.list.size());
    if (subset) k = static_cast<std::int64_t>(model.list.size()) - 1;
    if (model.vcv.empty()) {
        // A missing covariance is computed on demand through the shared hook. No hook, a nonzero
        // return or a still empty vector all end in a null result.
        if (!makevcv() || makevcv()(model, model.sigma) || model.vcv.empty()) return nullptr;
    }
    auto vm = vmatrix_new();
    vm->ci = model.ci;
    vm->dim = k;
    vm->t1 = model.t1;
    vm->t2 = model.t2;
    for (std::int64_t i = 0; i < k; ++i) vm->names.push_back(roziv_model_get_param_name(&model, dset, i));
    // The packed vector has to match vm->dim, which was already reduced to k in the subset case.
    vm->vec = subset ? copy_vcv_subset(model) : model.vcv;
    return vm;
}

// ---- Hessian, outer-product and sandwich covariances ---------------------------------------------------------------

EngineError VozazovStat_DIZO_modelling::roziv_model_add_hessian_vcv(VozazovStat_DIZO_model& model,
                                                                    const Matrix& H) {
    // H is stored unchanged as the covariance, so the caller passes the matrix already inverted.
    // The kind is recorded only after a successful write, so a rejected matrix does not relabel
    // the old covariance.
    const auto err = roziv_model_write_vcv(model, &H);
    if (!err) roziv_model_set_vcv_info(model, 3, 1);
    return err;
}

EngineError VozazovStat_DIZO_modelling::roziv_model_add_OPG_vcv(VozazovStat_DIZO_model& model,
                                                                const Matrix& G) {
    Matrix GG = crossProduct(G);
    const long k = GG.getRowDimension();
    try {
        // A failed factorization arrives as an exception and is turned into an error code. Nothing
        // has been written to the model at this point, so its earlier covariance survives.
        GG.zoridStat().cholesky_Solve(GG.A(), nullptr, k, nullptr);
    } catch (const NumericsError&) {
        return E_NOT_POSITIVE_DEFINITE;
    }
    const auto err = roziv_model_write_vcv(model, &GG);
    if (!err) roziv_model_set_vcv_info(model, 3, 3);
    return err;
}

std::vector<double> VozazovStat_DIZO_modelling::make_cluster_vals(const VozazovStat_DIZO_model& model,
                                                                  std::int64_t cvar,
                                                                  const VozazovStat_DIZO_dataset& dset,
                                                                  std::int64_t* err) {
    std::vector<double> values;
    const auto x = dset.series(cvar);
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (!usedObservation(model, t)) continue;
        // A missing cluster value in a used observation is an error instead of being skipped,
        // since that observation's scores would belong to no cluster.
        if (na(x[at(t)])) {
            *err = E_MISSING;
            return {};
        }
        values.push_back(x[at(t)]);
    }
    // Sorting comes first because std::unique removes only adjacent duplicates: 2, 1, 2 becomes 1,
    // 2, 2 and then 1, 2.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // At least two clusters are required; roziv_model_add_QML_vcv later divides by the cluster
    // count minus one.
    if (values.size() < 2) {
        *err = E_DATA;
        return {};
    }
    return values;
}

EngineError VozazovStat_DIZO_modelling::model_make_clustered_GG(VozazovStat_DIZO_model& model,
                                                                std::int64_t ci, const Matrix& G, Matrix& GG,
                                                                const VozazovStat_DIZO_dataset& dset,
                                                                std::int64_t* pcvar, std::int64_t* pnc) {
    const VozazovStat_DIZO_options options(m_context);
    const auto name = options.get_optval_string(ci, OPT_C);
    if (!name) return E_SYNTAX;
    const auto cvar = current_series_index(&dset, *name);
    // Index 0 is refused along with out-of-range indices, which keeps 0 free as the "none" answer
    // of roziv_model_get_cluster_var.
    if (cvar < 1 || cvar >= dset.v) return E_UNKNOWN_VARIABLE;
    std::int64_t err = 0;
    const auto values = make_cluster_vals(model, cvar, dset, &err);
    if (err) return EngineError::fromStored(err);

    // The score sums of every cluster in one pass over the used observations.
    const long k = G.getColumnDimension();
    // Each distinct cluster value maps to its slot in sums. Exact comparison of doubles works
    // because the keys were copied from the same series, and index.at finds its key because
    // make_cluster_vals walked the same range with the same mask.
    std::map<double, std::size_t> index;
    for (std::size_t c = 0; c < values.size(); ++c) index.emplace(values[c], c);
    std::vector<std::vector<double>> sums(values.size(), std::vector<double>(at(k), 0.0));
    const auto x = dset.series(cvar);
    long s = 0;
    // t walks the dataset while s walks the rows of G, and s advances only on used observations.
    // With t1 = 0 and mask "010", t = 0 reads row 0 and t = 2 reads row 1.
    for (std::int64_t t = model.t1; t <= model.t2 && s < G.getRowDimension(); ++t) {
        if (!usedObservation(model, t)) continue;
        auto& e = sums[index.at(x[at(t)])];
        for (long j = 0; j < k; ++j) e[at(j)] += G.get(s, j);
        ++s;
    }
    // Outer products of the cluster sums are added to GG, so it must arrive as a zeroed k x k
    // matrix. With one column, scores 1 and 2 in one cluster and -1 in another give 9 + 1 = 10,
    // where crossProduct would give 1 + 4 + 1 = 6.
    for (const auto& e : sums)
        for (long i = 0; i < k; ++i)
            for (long j = 0; j < k; ++j) GG.set(i, j, GG.get(i, j) + e[at(i)] * e[at(j)]);
    *pcvar = cvar;
    *pnc = static_cast<std::int64_t>(values.size());
    return E_OK;
}

EngineError VozazovStat_DIZO_modelling::roziv_model_add_QML_vcv(VozazovStat_DIZO_model& model,
                                                                std::int64_t ci, const Matrix& H,
                                                                const Matrix& G,
                                                                const VozazovStat_DIZO_dataset& dset,
                                                                std::int32_t opt) {
    const long k = H.getRowDimension();
    if (H.getColumnDimension() != k || G.getColumnDimension() != k) return E_NONCONFORMABLE;
    std::int64_t cvar = 0;
    std::int64_t clusters = 0;
    Matrix GG(k, k, 0.0);
    if (opt & OPT_C) {
        if (const auto err = model_make_clustered_GG(model, ci, G, GG, dset, &cvar, &clusters)) return err;
    } else {
        GG = crossProduct(G);
    }
    Matrix V = sandwich(H, GG);
    // Small-sample factor for the number of clusters: 10 clusters scale V by 10/9. The divisor
    // cannot be zero, as make_cluster_vals fails below two clusters.
    if (opt & OPT_C) V.timesEquals(static_cast<double>(clusters) / static_cast<double>(clusters - 1));
    // Returning here keeps the cluster count, covariance kind and option bits in step with the
    // covariance that is actually stored.
    if (const auto err = roziv_model_write_vcv(model, &V)) return err;
    if (opt & OPT_C) {
        roziv_model_set_int(model, "n_clusters", clusters);
        roziv_model_set_vcv_info(model, 6, cvar);
        model.opt |= OPT_C;
    } else {
        roziv_model_set_vcv_info(model, 3, 4);
    }
    // Both variants count as robust, so a clustered model ends with OPT_C and OPT_R set together.
    model.opt |= OPT_R;
    return E_OK;
}

// ---- Coefficients and intervals ------------------------------------------------------------------------------------

EngineError roziv_model_write_coeffs(VozazovStat_DIZO_model& model, std::span<const double> b,
                                     std::int64_t k) {
    // ncoeff takes k even when b is shorter. With k = 5 and three values, coeff holds 3 entries
    // and ncoeff is 5, so readers must check the vector's size. Surplus values are dropped.
    model.coeff.assign(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(at(k), b.size())));
    model.ncoeff = k;
    return E_OK;
}

double coeff_pval(const ZoridStatDistributions& z, std::int64_t ci, double x, std::int64_t df) {
    if (na(x)) return NA;
    // df has no effect for estimators on the normal distribution.
    return use_zscore(ci) ? z.normal_pvalue_2(x) : z.student_pvalue_2(df, x);
}

double VozazovStat_DIZO_modelling::coeff_pval(std::int64_t ci, double x, std::int64_t df) const {
    // The qualification is needed: the unqualified name would find this member function, which
    // hides the free one.
    return norvatek::coeff_pval(utils->zoridStat(), ci, x, df);
}

std::unique_ptr<CoeffIntervals_> VozazovStat_DIZO_modelling::roziv_model_get_coeff_intervals(
    const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset* dset) const {
    auto cf = std::make_unique<CoeffIntervals_>();
    const auto& z = utils->zoridStat();
    cf->ncoeff = model.ncoeff;
    cf->df = model.dfd;
    cf->ifc = model.ifc;
    cf->alpha = 0.05;
    cf->asy = use_zscore(model.ci) ? 1 : 0;
    // Both critical values belong to the alpha of 0.05 set above, since 1 - 0.05 / 2 = 0.975.
    // Changing one without the other would break the rescaling in reset_coeff_intervals.
    cf->t = cf->asy ? z.normal_cdf_inverse(0.975) : z.tcrit95(model.dfd);
    for (std::int64_t i = 0; i < model.ncoeff; ++i) {
        const double se = i < static_cast<std::int64_t>(model.sderr.size()) ? model.sderr[at(i)] : NA;
        cf->coeff.push_back(i < static_cast<std::int64_t>(model.coeff.size()) ? model.coeff[at(i)] : NA);
        // maxerr is the half-width around the coefficient: t = 1.96 and se = 0.5 give 0.98. A
        // missing or non-positive standard error gives 0.
        cf->maxerr.push_back(!na(se) && se > 0 ? cf->t * se : 0.0);
        cf->names.push_back(roziv_model_get_param_name(&model, dset, i));
    }
    return cf;
}

EngineError VozazovStat_DIZO_modelling::reset_coeff_intervals(CoeffIntervals_& cf, double alpha) const {
    // Written as a negation so that a NaN alpha fails too.
    if (!(alpha > 0.0 && alpha < 1.0)) return E_DATA;
    const auto& z = utils->zoridStat();
    const double t = cf.asy ? z.normal_cdf_inverse(1.0 - alpha / 2.0) : z.student_cdf_inverse(cf.df, 1.0 - alpha / 2.0);
    // The half-widths are rescaled rather than rebuilt, since the standard errors are not kept in
    // cf. Going from t = 1.96 to 1.645 turns 0.98 into 0.8225. cf.t must keep its old value until
    // the loop is done.
    for (auto& e : cf.maxerr)
        if (e > 0) e *= t / cf.t;
    cf.t = t;
    cf.alpha = alpha;
    return E_OK;
}

// ---- Parameter names ------------------------------------------------------------------------------------------------

EngineError roziv_model_allocate_param_names(VozazovStat_DIZO_model& model, std::int64_t k) {
    // Existing names are discarded and replaced by k empty ones. The return value is the error
    // code already held by the model, not the outcome of this assignment.
    model.params.assign(at(std::max<std::int64_t>(k, 0)), std::string());
    return EngineError::fromStored(model.errcode);
}

EngineError roziv_model_set_param_name(VozazovStat_DIZO_model& model, std::int64_t i, const char* name) {
    // Names can only be set in slots that exist, so roziv_model_allocate_param_names or a full
    // name vector has to come first.
    if (i < 0 || i >= model.nparams() || !name) return E_DATA;
    const std::string_view text(name);
    // Up to 15 bytes are kept as they are; longer names are cut with a limit of 14 and marked with
    // "~".
    model.params[at(i)] = text.size() < 16 ? std::string(text) : utf8Truncate(text, 14) + "~";
    return E_OK;
}

void roziv_model_add_allocated_varnames(VozazovStat_DIZO_model& model, std::vector<std::string> names) {
    model.params = std::move(names);
}

std::string make_cname(std::string_view orig) {
    // The part after the last underscore is read as a lag: "e_2" becomes "ut^2(-2)". A name
    // without an underscore is returned unchanged, and one with no digit after it gives an empty
    // string.
    const auto underscore = orig.rfind('_');
    if (underscore == std::string_view::npos) return std::string(orig);
    if (underscore + 1 < orig.size() && std::isdigit(static_cast<unsigned char>(orig[underscore + 1])))
        return fmt::format("ut^2(-{})", leadingInteger(orig.substr(underscore + 1)));
    return {};
}

std::string plain_ar_coeff_name(const VozazovStat_DIZO_model& model, std::int64_t i) {
    // arlist[0] is the number of terms and the lags follow. With arlist {2, 1, 4} and ncoeff = 3,
    // i = 3 gives "u_1", i = 4 gives "u_4" and i = 5 gives "unknown".
    const std::int64_t term = i - model.ncoeff;
    if (!model.arinfo || model.arinfo->arlist.empty() || term < 0 || term >= model.arinfo->arlist[0] ||
        at(term + 1) >= model.arinfo->arlist.size())
        return "unknown";
    return fmt::format("u_{}", model.arinfo->arlist[at(term + 1)]);
}

std::string roziv_model_get_param_name(const VozazovStat_DIZO_model* model, const VozazovStat_DIZO_dataset* dset,
                                       std::int64_t i) {
    if (!model) return {};
    const auto listName = [&]() -> std::string {
        if (!dset || i + 1 >= static_cast<std::int64_t>(model->list.size())) return {};
        return dset->name(model->list[at(i + 1)]);
    };
    const bool hasNames = i >= 0 && i < model->nparams();
    const auto stored = [&]() -> std::string { return hasNames ? model->params[at(i)] : "unknown"; };
    // The list decides which source is used: an index inside it goes to listName, which is empty
    // without a dataset, and stored names serve only indices past the list.
    const auto ordinary = [&]() -> std::string {
        return static_cast<std::int64_t>(model->list.size()) > i + 1 ? listName() : stored();
    };
    // Tested before the switch, so it overrides the naming rules of whatever estimator ci names.
    if (model->aux == 6) return make_cname(listName());
    switch (model->ci) {
    case CI_ARELLANO_BOND: case CI_ARMA: case CI_BIPROBIT: case CI_DYNAMIC_PANEL: case CI_GARCH: case CI_GMM:
    case CI_MLE: case CI_NLS:
        return stored();
    case CI_HECKIT: case CI_LOGIT: case CI_HIGH_PRECISION_OLS: case CI_PROBIT:
        return model->nparams() > 0 ? stored() : ordinary();
    case CI_PANEL:
        return (model->opt & 0x400000) ? listName() : stored();
    case CI_AR:
        return i >= model->ncoeff ? plain_ar_coeff_name(*model, i) : ordinary();
    case CI_ARCH:
        // Indices from ncoeff on are the variance terms, counted from zero: i = ncoeff gives
        // "alpha(0)".
        return i >= model->ncoeff ? fmt::format("alpha({})", i - model->ncoeff) : ordinary();
    default:
        return ordinary();
    }
}

std::int64_t roziv_model_get_param_number(const VozazovStat_DIZO_model* model, const VozazovStat_DIZO_dataset* dset,
                                          std::string_view name) {
    if (!model || model->coeff.empty()) return -1;
    // "0" is accepted as another spelling of "const". The first match wins, and names shortened by
    // roziv_model_set_param_name match only in their shortened form.
    const std::string_view wanted = name == "0" ? std::string_view("const") : name;
    for (std::int64_t i = 0; i < model->ncoeff; ++i)
        if (roziv_model_get_param_name(model, dset, i) == wanted) return i;
    return -1;
}

}  // namespace norvatek
