// Library settings and the last-test store of the utility object.

#include <fmt/printf.h>

#include <cmath>
#include <limits>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/Messages.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"

namespace norvatek {

VozazovStat_DIZO_utils::VozazovStat_DIZO_utils(EngineContext& context) : m_context(context) {}

const ZoridStatDistributions& VozazovStat_DIZO_utils::zoridStat() const {
    // The distributions object is built on first use and then kept, so later calls return a
    // reference to the same instance.
    if (!m_zoridStat) m_zoridStat = std::make_shared<ZoridStatDistributions>();
    return *m_zoridStat;
}

// ---- Settings ------------------------------------------------------------------------------------------------

void VozazovStat_DIZO_utils::createParameters() {
    // The stack has to be emptied first: push_program_state fills a record with defaults only when
    // the stack is empty and would otherwise copy the current settings.
    if (state || !m_context.settingsStack.empty()) libset_cleanup();
    libset_init();
    state_vars_init(*state);
}

int VozazovStat_DIZO_utils::libset_init() { return push_program_state(); }

// Adds a settings level that starts as a copy of the current one, or with defaults if it is the
// first. state and the top of the stack then point to the same record, so a change made through
// state is a change to the stacked record.
int VozazovStat_DIZO_utils::push_program_state() {
    auto record = std::make_shared<set_vars>();
    if (m_context.settingsStack.empty())
        state_vars_init(*record);
    else
        state_vars_copy(*record);
    // The record is pushed before it is moved into state; the other way round, a null pointer
    // would go on the stack.
    m_context.settingsStack.push_back(record);
    state = std::move(record);
    return 0;
}

// Sets the defaults in place and releases both matrices. The values for bhhh_toler, nadarwat_trim
// and conv_huge are repeated as fallbacks in libset_get_double, so both places need changing
// together.
void VozazovStat_DIZO_utils::state_vars_init(set_vars& s) const {
    s.flags = 0x6106;
    s.seed = 0;
    s.conv_huge = 1.0e100;
    s.horizon = -1;
    s.bootrep = 1000;
    s.nls_toler = 1.0e-6;
    s.loop_maxiter = 1000;
    s.vecm_norm = 0;
    s.optim = 0;
    s.bfgs_maxiter = -1;
    s.bfgs_toler = 1.0e-6;
    s.bfgs_maxgrad = 5.0;
    s.bfgs_verbskip = 1;
    s.bhhh_maxiter = 500;
    s.bhhh_toler = 1.0e-6;
    s.lbfgs_mem = 8;
    s.garch_vcv = 0;
    s.garch_robust_vcv = 0;
    s.arma_vcv = 1;
    s.rq_maxiter = 1000;
    s.gmm_maxiter = 250;
    s.initvals.reset();
    s.matmask.reset();
    robust_opts_init(s.ropts);
    s.shelldir.clear();
    s.csv_na.clear();
    s.nadarwat_trim = 4.0;
}

// Reads from the current state, which therefore must exist and must not be the target.
void VozazovStat_DIZO_utils::state_vars_copy(set_vars& target) const {
    const set_vars& s = *state;
    target = s;
    // A copy is never marked as a saved loop state.
    target.flags = s.flags & ~std::int64_t{0x8000};
    // The plain assignment above leaves both records sharing the same matrices. These two lines
    // give the target its own copies, so that altering a matrix at one level does not show at the
    // other.
    target.initvals = s.initvals ? std::make_shared<Matrix>(*s.initvals) : nullptr;
    target.matmask = s.matmask ? std::make_shared<Matrix>(*s.matmask) : nullptr;
    robust_opts_copy(target.ropts);
}

void VozazovStat_DIZO_utils::robust_opts_init(robust_opts& r) {
    r.auto_lag = 0;
    r.user_lag = -1;
    r.hc_version = 0;
    r.hkern = 0;
    // NA marks the bandwidth as not set, and libset_get_double then answers 2.0.
    r.qsband = NA;
}

void VozazovStat_DIZO_utils::robust_opts_copy(robust_opts& target) const { target = state->ropts; }

// Only this record's hold on the matrices is released; a caller that still has the pointer from
// get_init_vals keeps its matrix alive.
void VozazovStat_DIZO_utils::free_state(set_vars& record) {
    record.initvals.reset();
    record.matmask.reset();
}

// Empties the stack without resetting state, which goes on holding its last record until the next
// push replaces it.
void VozazovStat_DIZO_utils::libset_cleanup() {
    for (auto& record : m_context.settingsStack) free_state(*record);
    m_context.settingsStack.clear();
}

// Creates the first settings record on demand. push_program_state returns only 0, so after this
// call state is set.
int VozazovStat_DIZO_utils::check_for_state() { return state ? 0 : libset_init(); }

// Hands out the stored matrix itself, not a copy, so changes made through the pointer reach the
// settings. The result is null when no initial values are set.
std::shared_ptr<Matrix> VozazovStat_DIZO_utils::get_init_vals() {
    check_for_state();
    return state->initvals;
}

std::int64_t VozazovStat_DIZO_utils::n_init_vals() {
    check_for_state();
    return state->initvals ? state->initvals->getRowDimension() : 0;
}

// Dereferences state without creating it, so a settings record must already exist.
void VozazovStat_DIZO_utils::free_init_vals() { state->initvals.reset(); }

// Looks the key up in the current record, which must already exist. An unknown key adds a message
// to outputResults and returns 0, a value that known keys can return too, so the number alone does
// not reveal a bad key.
std::int64_t VozazovStat_DIZO_utils::libset_get_int(std::string_view key) {
    const set_vars& s = *state;
    if (key == "horizon") return s.horizon;
    if (key == "bootrep") return s.bootrep;
    if (key == "loop_maxiter") return s.loop_maxiter;
    if (key == "vecm_norm") return s.vecm_norm;
    if (key == "optimizer") return s.optim;
    if (key == "bfgs_maxiter") return s.bfgs_maxiter;
    if (key == "bfgs_verbskip") return s.bfgs_verbskip;
    if (key == "bhhh_maxiter") return s.bhhh_maxiter;
    if (key == "lbfgs_mem") return s.lbfgs_mem;
    if (key == "garch_vcv") return s.garch_vcv;
    if (key == "garch_robust_vcv") return s.garch_robust_vcv;
    if (key == "arma_vcv") return s.arma_vcv;
    if (key == "rq_maxiter") return s.rq_maxiter;
    if (key == "gmm_maxiter") return s.gmm_maxiter;
    if (key == "hac_kernel") return s.ropts.hkern;
    if (key == "hc_version") return s.ropts.hc_version;
    if (key == "debug" || key == "blas_nmk_min") return 0;
    if (key == "csv_digits") return -1;
    *outputResults += fmt::sprintf(econmsg::kUnrecognizedInt, std::string(key));
    return 0;
}

// Returns the stored value as it is, even if it is NA, and gives NA for an unknown key without a
// message. libset_get_double is the variant that puts defaults in place of missing values.
double VozazovStat_DIZO_utils::libset_get_user_tolerance(std::string_view key) const {
    const set_vars& s = *state;
    if (key == "nls_toler") return s.nls_toler;
    if (key == "bhhh_toler") return s.bhhh_toler;
    if (key == "bfgs_toler") return s.bfgs_toler;
    if (key == "bfgs_maxgrad") return s.bfgs_maxgrad;
    return NA;
}

// Creates the settings if needed and replaces missing values with usable defaults, except for
// bfgs_maxgrad, which is returned as stored.
double VozazovStat_DIZO_utils::libset_get_double(std::string_view key) {
    if (check_for_state() != 0) return NA;
    const set_vars& s = *state;
    // A stored bandwidth counts only if it is present and positive; zero or a negative value also
    // falls back to 2.0.
    if (key == "qs_bandwidth") return !na(s.ropts.qsband) && s.ropts.qsband > 0 ? s.ropts.qsband : 2.0;
    if (key == "nls_toler") return na(s.nls_toler) ? get_default_nls_toler() : s.nls_toler;
    if (key == "bfgs_toler") return na(s.bfgs_toler) ? get_default_nls_toler() : s.bfgs_toler;
    if (key == "bhhh_toler") return na(s.bhhh_toler) ? 1.0e-6 : s.bhhh_toler;
    if (key == "bfgs_maxgrad") return s.bfgs_maxgrad;
    if (key == "nadarwat_trim") return na(s.nadarwat_trim) ? 4.0 : s.nadarwat_trim;
    if (key == "huge") return na(s.conv_huge) ? 1.0e100 : s.conv_huge;
    *outputResults += fmt::sprintf(econmsg::kUnrecognizedDouble, std::string(key));
    return 0.0;
}

// Machine epsilon to the power 0.75, about 1.8e-12, computed once on the first call.
double VozazovStat_DIZO_utils::get_default_nls_toler() {
    static const double toler = std::pow(std::numeric_limits<double>::epsilon(), 0.75);
    return toler;
}

// ---- Last test ------------------------------------------------------------------------------------------------

double VozazovStat_DIZO_utils::record_or_get_test_result(double test, double pval, double lnl, std::string* text,
                                                        int code) {
    // One routine both stores and reads: code 0 records, and 1, 2 and 3 return the statistic,
    // p-value and log-likelihood. The text argument changes direction with it, carrying the
    // description in for code 0 and a label out for the others. After recording "Chow", code 2
    // sets the text to "p-value for Chow test".
    auto& store = m_context.lastTest;
    if (code == 0) {
        last_test_type = LAST_TEST_SCALAR;
        store.test = test;
        store.pval = pval;
        store.lnl = lnl;
        store.descrip = text ? utf8Truncate(*text, 127) : std::string();
        return NA;
    }
    // Scalar results are readable only while the latest recorded test was a scalar one. Otherwise
    // the answer is NA and text is left unchanged.
    if (code < 1 || code > 3 || last_test_type != LAST_TEST_SCALAR) return NA;
    if (code == 1) {
        if (text) *text = fmt::sprintf("%s test", store.descrip);
        return store.test;
    }
    if (code == 2) {
        if (text) *text = fmt::sprintf("p-value for %s test", store.descrip);
        return store.pval;
    }
    if (text) *text = fmt::sprintf("log-likelihood for %s test", store.descrip);
    return store.lnl;
}

// The local copy is needed because the shared routine takes a mutable string pointer. The
// log-likelihood is stored as NA, so get_last_lnl gives NA after this kind of test.
void VozazovStat_DIZO_utils::record_test_result(double test, double pval, std::string_view blurb) {
    std::string text(blurb);
    record_or_get_test_result(test, pval, NA, &text, 0);
}

void VozazovStat_DIZO_utils::record_LR_test_result(double test, double pval, double lnl, std::string_view blurb) {
    std::string text(blurb);
    record_or_get_test_result(test, pval, lnl, &text, 0);
}

// The zeros are placeholders that the reading codes ignore.
double VozazovStat_DIZO_utils::get_last_test_statistic(std::string* text) {
    return record_or_get_test_result(0, 0, 0, text, 1);
}

double VozazovStat_DIZO_utils::get_last_pvalue(std::string* text) { return record_or_get_test_result(0, 0, 0, text, 2); }

double VozazovStat_DIZO_utils::get_last_lnl(std::string* text) { return record_or_get_test_result(0, 0, 0, text, 3); }

std::shared_ptr<Matrix> VozazovStat_DIZO_utils::record_or_get_test_matrix(std::shared_ptr<Matrix> stats,
                                                                         std::shared_ptr<Matrix> pvals, int code,
                                                                         std::int64_t* err) {
    auto& store = m_context.lastTest;
    switch (code) {
    case 0:
        // Switching the type also makes the scalar getters return NA, although the old scalar
        // values stay in the store.
        last_test_type = LAST_TEST_MATRIX;
        store.statistics = std::move(stats);
        store.pvalues = std::move(pvals);
        return nullptr;
    case 4:
        store.statistics.reset();
        store.pvalues.reset();
        // Setting the type to none disables the scalar getters too, so this code clears both kinds
        // of result from the caller's point of view.
        last_test_type = LAST_TEST_NONE;
        return nullptr;
    case 1:
    case 2:
    case 3: {
        const auto& source = code == 1 ? store.statistics : store.pvalues;
        if (!source) {
            // err is written only when the matrix is absent, so the caller must initialise it.
            if (err) *err = E_STAT_NOT_AVAILABLE;
            return nullptr;
        }
        // Returns a fresh copy, so the caller can change it without altering the stored result.
        return std::make_shared<Matrix>(*source);
    }
    default:
        return nullptr;
    }
}

void VozazovStat_DIZO_utils::record_matrix_test_result(std::shared_ptr<Matrix> stats, std::shared_ptr<Matrix> pvals) {
    record_or_get_test_matrix(std::move(stats), std::move(pvals), 0, nullptr);
}

std::shared_ptr<Matrix> VozazovStat_DIZO_utils::get_last_test_matrix(std::int64_t* err) {
    return record_or_get_test_matrix(nullptr, nullptr, 1, err);
}

std::shared_ptr<Matrix> VozazovStat_DIZO_utils::get_last_pvals_matrix(std::int64_t* err) {
    return record_or_get_test_matrix(nullptr, nullptr, 2, err);
}

void VozazovStat_DIZO_utils::dizo_tests_cleanup() { record_or_get_test_matrix(nullptr, nullptr, 4, nullptr); }

// Appends the list to outputResults as its size followed by its members: 1, 0, 3 without a message
// gives "list: 3 : 1 0 3 ". The message is passed as an argument to "%s", so percent signs in it
// are printed literally.
void VozazovStat_DIZO_utils::printlist(const RozivList* list, const char* msg) {
    std::string& out = *outputResults;
    out += msg ? fmt::sprintf("%s:\n", msg) : std::string("list: ");
    if (!list) {
        out += "list is nil";
    } else {
        out += fmt::sprintf("%ld : ", static_cast<long>(list->size()));
        for (auto member : *list) out += member == LISTSEP ? std::string("; ") : fmt::sprintf("%ld ", member);
    }
    out += "\n";
}

}  // namespace norvatek
