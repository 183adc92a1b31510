// Tests that two series have equal means (Student t, pooled or separate variances) or equal variances (F).

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "numerics/PValueCalculator.h"

namespace norvatek {

namespace {
struct TwoSamples {
    std::vector<double> a, b;
    double meanA = NA, sA = NA, meanB = NA, sB = NA;
};

std::vector<double> present(std::span<const double> x, std::int64_t t1, std::int64_t t2) {
    std::vector<double> out;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(x[static_cast<std::size_t>(t)])) out.push_back(x[static_cast<std::size_t>(t)]);
    return out;
}

// 0, or the code with the message already written.
EngineError two_samples(const VozazovStat_DIZO_describe& d, const RozivList& list,
                        const VozazovStat_DIZO_dataset& dset, TwoSamples* s) {
    if (list.size() < 2) return E_ARGS;
    if (const auto err = check_series_list({list[0], list[1]}, dset)) return err;
    s->a = present(dset.series(list[0]), dset.t1, dset.t2);
    s->b = present(dset.series(list[1]), dset.t1, dset.t2);
    if (s->a.empty() || s->b.empty()) {
        *d.outputResults += "Sample range has no valid observations.";
        return E_FAILED;
    }
    if (s->a.size() == 1 || s->b.size() == 1) {
        *d.outputResults += "Sample range has only one observation.";
        return E_FAILED;
    }
    const auto last = [](const std::vector<double>& v) { return static_cast<std::int64_t>(v.size()) - 1; };
    d.dizo_moments(0, last(s->a), s->a, &s->meanA, &s->sA, nullptr, nullptr, 1);
    d.dizo_moments(0, last(s->b), s->b, &s->meanB, &s->sB, nullptr, nullptr, 1);
    return E_OK;
}

void counts(std::string& out, const VozazovStat_DIZO_dataset& dset, const RozivList& list, const TwoSamples& s) {
    out += "   " + dset.name(list[0]) + ": " + fmt::sprintf("Number of observations = %ld\n", s.a.size());
    out += "   " + dset.name(list[1]) + ": " + fmt::sprintf("Number of observations = %ld\n", s.b.size());
}

// Two samples without spread leave both statistics undefined (0/0, or a difference over a standard error of
// 0): they print as NA with this reason.
constexpr const char* kBothConstant = "NA (both samples are constant)";

// The p-value line and, above 0.1, the line that says so; NA for a test without a statistic.
void pvalue_lines(std::string& out, double p) {
    if (na(p)) {
        out += "   p-value (two-tailed) = NA\n\n";
        return;
    }
    out += fmt::sprintf("   p-value (two-tailed) = %g\n\n", p);
    if (p > 0.1) out += "   The difference is not statistically significant.\n\n";
}
}  // namespace

EngineError VozazovStat_DIZO_describe::means_test(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                  std::int32_t opt) {
    TwoSamples s;
    if (const auto code = two_samples(*this, list, dset, &s)) return code;
    const double nA = static_cast<double>(s.a.size()), nB = static_cast<double>(s.b.size());
    const double diff = s.meanA - s.meanB;
    const std::int64_t df = static_cast<std::int64_t>(s.a.size() + s.b.size()) - 2;
    const bool separate = opt & 0x4000;
    // The standard deviations in units of the larger one: their squares near 1e+-155 left the range of
    // doubles (t of 0, or two varying samples taken as constant).
    const double unit = std::max(s.sA, s.sB) > 0 ? std::max(s.sA, s.sB) : 1.0;
    const double a = s.sA / unit, b = s.sB / unit;
    double se;
    if (separate) {
        se = unit * std::sqrt(a * a / nA + b * b / nB);
    } else {
        const double s2 = ((nA - 1) * a * a + (nB - 1) * b * b) / static_cast<double>(df);
        se = unit * std::sqrt(s2 / nA + s2 / nB);
    }
    const bool undefined = se == 0.0;
    const double t = undefined ? NA : diff / se;
    PValueCalculator pvc;
    const double p = undefined ? NA : pvc.student_pvalue_2(static_cast<double>(df), t);
    std::string& out = *outputResults;
    out += fmt::sprintf("\nEquality of means test assuming %s variances)\n\n", separate ? "unequal" : "equal");
    counts(out, dset, list, s);
    out += fmt::sprintf("   Difference between sample means = %g - %g = %g\n", s.meanA, s.meanB, diff);
    out += "   Null hypothesis: The two population means are the same.\n";
    out += fmt::sprintf("   Estimated standard error = %g\n", se);
    if (undefined)
        out += fmt::sprintf("   Test statistic: t(%ld) = %s\n", df, kBothConstant);
    else
        out += fmt::sprintf("   Test statistic: t(%ld) = %g\n", df, t);
    pvalue_lines(out, p);
    // No earlier test's result stands for a test without one.
    utils->record_test_result(t, p, "difference of means");
    return undefined ? E_FAILED : E_OK;
}

EngineError VozazovStat_DIZO_describe::vars_test(const RozivList& list,
                                                 const VozazovStat_DIZO_dataset& dset) {
    TwoSamples s;
    if (const auto code = two_samples(*this, list, dset, &s)) return code;
    // The variances in units of the larger standard deviation, whose squares near 1e+-155 left the range
    // of doubles (a ratio of NaN, or of 0 / 0 for two varying samples).
    const double unit = std::max(s.sA, s.sB) > 0 ? std::max(s.sA, s.sB) : 1.0;
    const double vA = (s.sA / unit) * (s.sA / unit), vB = (s.sB / unit) * (s.sB / unit);
    const auto nA = static_cast<long>(s.a.size()), nB = static_cast<long>(s.b.size());
    double F;
    long dfn, dfd;
    if (vA > vB) {
        F = vA / vB;
        dfn = nA - 1;
        dfd = nB - 1;
    } else {
        F = vB / vA;
        dfn = nB - 1;
        dfd = nA - 1;
    }
    // The larger variance is on top, so the two-sided p-value is twice the right tail. One constant sample
    // puts an infinite ratio on top, whose tail is 0; two leave the ratio 0/0.
    const bool undefined = vA == 0.0 && vB == 0.0;
    PValueCalculator pvc;
    const double tail = std::isinf(F) ? 0.0 : pvc.snedecor_cdf_comp(dfn, dfd, F);
    const double p = undefined || na(tail) ? NA : std::min(1.0, 2.0 * tail);
    if (undefined) F = NA;
    const std::string ratio = undefined ? std::string(kBothConstant) : fmt::sprintf("%g", F);
    std::string& out = *outputResults;
    out += "\nEquality of variances test\n\n";
    counts(out, dset, list, s);
    out += "   Ratio of sample variances = " + ratio + "\n";
    out += fmt::sprintf("   %s: %s\n", "Null hypothesis", "The two population variances are equal");
    out += fmt::sprintf("   %s: F(%ld,%ld) = %s\n", "Test statistic", dfn, dfd, undefined ? "NA" : ratio);
    pvalue_lines(out, p);
    utils->record_test_result(F, p, "difference of variances");
    return undefined ? E_FAILED : E_OK;
}

}  // namespace norvatek
