// The mixed-effects run: the design of random then fixed columns, the individuals from the grouping
// variables, and the fit through the statistics object, which writes the header and the report.

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/text/UnicodeText.h"
#include "mixed/AdditiveFit.h"
#include "mixed/EffectLists.h"
#include "mixed/Lme.h"
#include "mixed/Messages.h"
#include "platform/Alert.h"

namespace norvatek {

namespace {

bool refuseRepeated(std::string& status, const std::string& text) {
    status = "YES";
    platform::alert(mixedmsg::kSpecErrorTitle, text);
    return false;
}

// What no fit can answer is refused before it: no more rows than fixed effects, no more rows than random
// effects (each group's effects would take up its rows, leaving nothing to tell them from the residual),
// or a response that takes one value (its variance would be estimated as 0, the likelihood unbounded).
bool fitIsPossible(const Matrix& Y, long fixedEffects, long randomEffects, long groups, const std::string& response,
                   std::string& status) {
    const long n = Y.getRowDimension();
    if (n <= fixedEffects) return refuseRepeated(status, fmt::sprintf(mixedmsg::kMixedTooFewRows, n, fixedEffects));
    if (n <= randomEffects * groups)
        return refuseRepeated(status, fmt::sprintf(mixedmsg::kMixedRowsPerGroup, n, randomEffects * groups, groups));
    std::optional<double> first;
    for (long i = 0; i < n; ++i) {
        const double y = Y.get(i, 0);
        if (std::isnan(y)) continue;
        if (!first) first = y;
        else if (y != *first) return true;
    }
    return refuseRepeated(status, fmt::sprintf(mixedmsg::kMixedConstantResponse, response));
}

// Every sum of squares of the fit must be a normal double: a column (the response among them) whose
// squares, summed over the rows, overflow, or whose largest square falls below the smallest normal
// double, would leave estimates with standard errors of zero or infinity. Refused with the reason.
bool withinDoubleRange(const Matrix& M, const std::vector<std::string>& names, std::string& status) {
    const long n = M.getRowDimension();
    const double high = std::sqrt(std::numeric_limits<double>::max() / static_cast<double>(std::max(n, 1L)));
    const double low = std::sqrt(std::numeric_limits<double>::min());
    for (long j = 0; j < M.getColumnDimension(); ++j) {
        double largest = 0.0;
        for (long i = 0; i < n; ++i)
            if (!std::isnan(M.get(i, j))) largest = std::max(largest, std::abs(M.get(i, j)));
        if (largest == 0.0 || (largest <= high && largest >= low)) continue;
        const std::string name =
            static_cast<std::size_t>(j) < names.size() ? names[static_cast<std::size_t>(j)] : "";
        return refuseRepeated(status, fmt::sprintf(mixedmsg::kMixedBeyondRange, name, largest));
    }
    return true;
}

// The coefficient of a column, fixed or random, is in units of the response per those of the column: its
// variance (and a random effect's, its covariances) in their square. A ratio of the largest values of the
// two whose square leaves the range of doubles (a slope near 1e160 or 1e-160 from columns that are each
// within it) would leave variances of infinity or zero, standard errors to match and z values of 0, or
// end Newton-Raphson on a Hessian in those units. Refused with the ratio and the two variables; the same
// bounds as for a column.
bool coefficientsWithinDoubleRange(const Matrix& Y, const std::string& response, const Matrix& M,
                                   const std::vector<std::string>& names, std::string& status) {
    const long n = M.getRowDimension();
    const double high = std::sqrt(std::numeric_limits<double>::max() / static_cast<double>(std::max(n, 1L)));
    const double low = std::sqrt(std::numeric_limits<double>::min());
    const auto largestOf = [n](const Matrix& A, long j) {
        double largest = 0.0;
        for (long i = 0; i < n; ++i)
            if (!std::isnan(A.get(i, j))) largest = std::max(largest, std::abs(A.get(i, j)));
        return largest;
    };
    const double y = largestOf(Y, 0);
    if (y == 0.0) return true;
    for (long j = 0; j < M.getColumnDimension(); ++j) {
        const double x = largestOf(M, j);
        if (x == 0.0) continue;
        const double ratio = y / x;
        if (ratio <= high && ratio >= low) continue;
        const std::string name =
            static_cast<std::size_t>(j) < names.size() ? names[static_cast<std::size_t>(j)] : "";
        return refuseRepeated(status, fmt::sprintf(mixedmsg::kMixedCoefficientBeyondRange, name, response, name,
                                                   ratio, response, name));
    }
    return true;
}

// A design (the fixed or the random effects) without the columns exactly collinear with the columns before
// them (the constant first), as a least-squares fit that keeps the earlier of two aliased columns: the fit is
// then that of the model without them. Their names, in the order of the list, go to `omitted`.
Matrix withoutAliasedColumns(const Matrix& F, const std::vector<std::string>& names, std::vector<std::string>& omitted) {
    const long n = F.getRowDimension(), p = F.getColumnDimension();
    std::vector<double> x(static_cast<std::size_t>(n * p));
    for (long j = 0; j < p; ++j)
        for (long i = 0; i < n; ++i) x[static_cast<std::size_t>(i + j * n)] = F.get(i, j);
    std::vector<additive::Int> order(static_cast<std::size_t>(p));
    for (long j = 0; j < p; ++j) order[static_cast<std::size_t>(j)] = j + 1;
    std::vector<additive::Int> aliased = additive::aliased_columns(x.data(), n, order, nullptr);
    if (aliased.empty()) return F;
    std::sort(aliased.begin(), aliased.end());
    std::vector<long> kept;
    for (long j = 0; j < p; ++j) {
        if (std::binary_search(aliased.begin(), aliased.end(), j + 1))
            omitted.push_back(static_cast<std::size_t>(j) < names.size() ? names[static_cast<std::size_t>(j)] : std::string());
        else
            kept.push_back(j);
    }
    Matrix out(n, static_cast<long>(kept.size()));
    for (std::size_t k = 0; k < kept.size(); ++k)
        for (long i = 0; i < n; ++i) out.set(i, static_cast<long>(k), F.get(i, kept[k]));
    return out;
}

}  // namespace

void Lme::lme_Repeated(std::string& status) {
    namespace el = effectlists;
    if (!el::checkSpecification(m_spec, status)) return;
    LmeModelStructure& spec = *m_spec;
    if (!el::checkPrerequisites(m_transformed.get(), spec.fixed_Effects, spec.response, status)) return;
    if (spec.random_Effects && !spec.grouping_Effects) spec.grouping_Effects = makeTextList({el::kIntercept});

    // The run works on its own copy: subset rows and the row order must not pile up in the window's data.
    auto work = m_transformed->copy();
    InstancesDataset& data = *work;
    if (!el::appendSubsetRows(data, spec.subset, status)) return;
    // Nothing reaches the fitter that it cannot fit: rows to fit, and effects that are columns.
    if (!el::checkRows(data, spec.response, status)) return;
    const auto& grouping = spec.grouping_Effects;
    const bool groupedByIntercept =
        !grouping || (grouping->size() == 1 && upperCase(grouping->front()) == "INTERCEPT");
    const auto* groups = groupedByIntercept ? nullptr : grouping.get();
    if (!el::checkNames(data, {spec.fixed_Effects.get(), spec.random_Effects.get(), groups}, status)) return;
    if (!el::checkNumbers(data, {spec.fixed_Effects.get(), spec.random_Effects.get()}, status)) return;

    static const std::vector<std::string> none;
    std::vector<std::string> noFixed, noRandom;
    std::vector<std::string> candidates;
    for (const TextList* l : {&spec.fixed_Effects, &spec.random_Effects, &spec.grouping_Effects})
        if (*l) candidates.insert(candidates.end(), (*l)->begin(), (*l)->end());
    spec.m_Labels = makeTextList(el::admittedLabels(candidates));
    el::sortRows(data, spec.grouping_Effects ? *spec.grouping_Effects : none);

    const long n = data.numInstances();
    MixedModelCall call;
    call.Y = Matrix(n, 1);
    const long classIndex = data.classIndex();
    for (long i = 0; i < n; ++i)
        call.Y.set(i, 0, classIndex >= 0 ? data.instance(i)->valueIndex(classIndex) : Instance::MISSING_VALUE);

    std::vector<std::string>& fixed = spec.fixed_Effects ? *spec.fixed_Effects : noFixed;
    el::filterEffects(fixed, *spec.m_Labels);
    const Matrix X0 = el::valueColumns(data, fixed);
    std::vector<std::string>& random = spec.random_Effects ? *spec.random_Effects : noRandom;
    el::filterEffects(random, *spec.m_Labels);
    if (spec.grouping_Effects) el::filterEffects(*spec.grouping_Effects, *spec.m_Labels);
    const Matrix Z0 = el::valueColumns(data, random);

    Matrix W(n, 1);
    for (long i = 0; i < n; ++i) W.set(i, 0, data.instance(i)->weight());
    createIDAndVecCounts(data);
    if (!el::checkWeights(W, status)) return;

    const Matrix R = spec.random_Effects ? el::placeIntercept(random, Z0) : Matrix(n, 0);
    const Matrix allFixed = spec.fixed_Effects ? el::placeIntercept(fixed, X0) : Matrix(n, 0);
    if (!fitIsPossible(call.Y, allFixed.getColumnDimension(), R.getColumnDimension(),
                       static_cast<long>(m_Individuals.value_or(0.0)), spec.response, status))
        return;
    if (!withinDoubleRange(call.Y, {spec.response}, status) || !withinDoubleRange(allFixed, fixed, status) ||
        !withinDoubleRange(R, random, status) ||
        !coefficientsWithinDoubleRange(call.Y, spec.response, allFixed, fixed, status) ||
        !coefficientsWithinDoubleRange(call.Y, spec.response, R, random, status))
        return;
    const Matrix F = withoutAliasedColumns(allFixed, fixed, call.omitted);
    const Matrix Z = withoutAliasedColumns(R, random, call.omittedRandom);
    const long q = Z.getColumnDimension(), p = F.getColumnDimension();
    call.ZX = Matrix(n, q + p);
    for (long i = 0; i < n; ++i) {
        for (long j = 0; j < q; ++j) call.ZX.set(i, j, Z.get(i, j));
        for (long j = 0; j < p; ++j) call.ZX.set(i, q + j, F.get(i, j));
    }
    call.p = p;
    call.q = q;
    call.m = static_cast<std::int64_t>(m_Individuals.value_or(0.0));
    call.nvec = m_ObsByIndividuals;
    call.nobs = n;
    call.ncol = p + q * (q + 1) / 2;
    call.maxit = spec.lme_Control.integer("maxIter");
    call.nem = spec.lme_Control.integer("niterEM");
    call.varb = spec.m_Varb;
    // Starting variances given for the random effects as requested: those of the effects left out go.
    if (call.varb && !call.omittedRandom.empty() && call.varb->getRowDimension() == R.getColumnDimension() &&
        call.varb->getColumnDimension() == R.getColumnDimension()) {
        std::vector<long> kept;
        for (long j = 0; j < R.getColumnDimension(); ++j) {
            const std::string& name =
                static_cast<std::size_t>(j) < random.size() ? random[static_cast<std::size_t>(j)] : "";
            if (std::find(call.omittedRandom.begin(), call.omittedRandom.end(), name) ==
                call.omittedRandom.end())
                kept.push_back(j);
        }
        Matrix varb(static_cast<long>(kept.size()), static_cast<long>(kept.size()));
        for (std::size_t a = 0; a < kept.size(); ++a)
            for (std::size_t b = 0; b < kept.size(); ++b)
                varb.set(static_cast<long>(a), static_cast<long>(b), call.varb->get(kept[a], kept[b]));
        call.varb = varb;
    }
    call.sigsqr = spec.sigsqr.value_or(0.0);
    call.nr = spec.m_nr ? 1 : 0;
    call.betaj = spec.m_Betaj ? 1 : 0;
    call.bjob = spec.m_Bjob ? 1 : 0;
    call.sjob = spec.m_Sjob ? 1 : 0;
    call.rml = spec.method == "REML" ? 1 : 0;
    call.beta.assign(static_cast<std::size_t>(p), 0.0);
    call.bmat.assign(static_cast<std::size_t>(q * call.m), 0.0);
    call.hess.assign(static_cast<std::size_t>(call.ncol * call.ncol), 0.0);
    call.gmat.assign(static_cast<std::size_t>(p * p), 0.0);

    lmeStats->lmeModel = m_spec;
    *lmeStats->xRay = m_IndividualsID.value_or(std::vector<std::string>{});
    // A fit that stops with a code has written why into the output; the window is told through the status.
    if (fitMixed(*lmeStats, call) != 0) status = "YES";
}

}  // namespace norvatek
