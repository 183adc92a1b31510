/*
 * Scores attribute subsets by setting their correlation with the class against the correlation
 * among themselves. buildEvaluator must succeed first: it keeps a prepared copy of the rows and
 * marks the correlation cache as empty. evaluateSubset then draws its correlations through
 * cachedCorrelation, which on first use goes to correlate and from there to nom_nom or
 * symmUncertCorr. nom_nom also stores attribute weights as a side effect, so a correlation has to
 * be requested before the weights are read. One mutex guards both the matrix and the weights, and
 * postProcess reuses the same cache to extend the chosen subset.
 */
#include "attributeselection/CfsSubsetEval.h"

#include "attributeselection/EvaluatorSupport.h"
#include "attributeselection/OptionValues.h"
#include "data/core/ContingencyTables.h"
#include "data/core/Utilities.h"
#include "filters/DiscretizeSupervised.h"

#include <fmt/printf.h>

#include <cmath>

namespace norvatek {

// Drops the prepared rows along with the settings, so until the next build evaluateSubset returns
// 0 and postProcess returns its input unchanged.
void CfsSubsetEval::resetOptions() {
    m_trainInstances.reset();
    m_missingSeparate = false;
    m_locallyPredictive = true;
    m_c_Threshold = 0.0;
}

// Clears the old state before the checks, so a refused dataset cannot be scored with the rows of
// an earlier build. Takes no lock while it replaces the rows, weights and matrix, so it must
// finish before concurrent evaluateSubset calls begin.
void CfsSubsetEval::buildEvaluator(const InstancesDataset& given) {
    const InstancesDataset& data = rowsToEvaluate(given);
    m_trainInstances.reset();
    m_numAttribs = 0;
    if (!takesNominalClass(data) || !takesAttributeKinds(data)) return;
    auto copy = data.copy();
    // Runs before the rows are counted, so that m_numInstances, the divisor in nom_nom, matches
    // the rows its loops visit.
    copy->deleteWithMissingClass();
    m_classIndex = copy->classIndex();
    m_numAttribs = copy->numAttributes();
    m_numInstances = copy->numInstances();
    // True here means that every attribute enumerated is nominal: discretization is skipped and
    // correlate chooses nom_nom.
    m_isNumeric = true;
    for (const auto& attribute : copy->enumerateAttributes())
        if (!attribute->isNominal()) m_isNumeric = false;
    if (!m_isNumeric) {
        DiscretizeSupervised discretize;
        discretize.setUseBetterEncoding(true);
        discretize.setAttributeIndices("first-last");
        // The filter needs the input format after its options are set and before useFilter runs.
        // m_numAttribs and m_classIndex were taken earlier, so the code relies on the filter
        // keeping the attributes in place.
        discretize.setInputFormat(*copy);
        copy = Filter::useFilter(*copy, discretize);
        if (!copy) {
            m_numAttribs = 0;
            return;
        }
    }
    m_trainInstances = copy;
    const auto n = static_cast<std::size_t>(m_numAttribs);
    // A weight of 1 doubles as the mark for "not stored yet" that setWeightOnce tests. Only
    // nom_nom stores weights, so with discretized data they all stay 1.
    m_std_devs.assign(n, 1.0);
    m_corr_matrix = Matrix(m_numAttribs, m_numAttribs);
    for (long i = 0; i < m_numAttribs; ++i) {
        m_corr_matrix.set(i, i, 1.0);
        // Only the lower triangle and the diagonal are prepared, because cachedCorrelation puts
        // the larger position in the row. Real correlations are never negative, so the mark cannot
        // be mistaken for one.
        for (long j = 0; j < i; ++j) m_corr_matrix.set(i, j, kNotComputed);
    }
}

double CfsSubsetEval::weight(long a) {
    std::lock_guard lock(m_cacheLock);
    return m_std_devs[static_cast<std::size_t>(a)];
}

// The weight depends on the attribute's own column alone, not on its partner in the pair, so the
// first value stored is as good as later ones and repeats are ignored.
void CfsSubsetEval::setWeightOnce(long a, double value) {
    std::lock_guard lock(m_cacheLock);
    auto& entry = m_std_devs[static_cast<std::size_t>(a)];
    if (entry == 1.0) entry = value;
}

double CfsSubsetEval::cachedCorrelation(long a, long b) {
    // Correlation is symmetric, so the pairs (2, 5) and (5, 2) share the cell at row 5, column 2.
    const long row = std::max(a, b), col = std::min(a, b);
    {
        std::lock_guard lock(m_cacheLock);
        const double cell = m_corr_matrix.get(row, col);
        if (cell != kNotComputed) return cell;
    }
    // Computed outside the lock: two threads may compute the same cell, with the same result.
    const double value = correlate(a, b);
    // The cell is written after correlate has returned, and so after nom_nom has stored its
    // weights. A thread that finds the cell filled can therefore rely on the weights being there
    // too.
    std::lock_guard lock(m_cacheLock);
    m_corr_matrix.set(row, col, value);
    return value;
}

// The merit is the weighted sum of class correlations divided by the square root of the subset's
// summed variance and covariance terms. With weights of 1, class correlations 0.6 and 0.4 and a
// mutual correlation of 0.5, num is 1.0, den is 1 + 1 + 2 * 0.5 = 3 and the merit is about 0.577.
// Positions beyond the end of the vector count as unmarked.
double CfsSubsetEval::evaluateSubset(const std::vector<bool>& subset) {
    if (!m_trainInstances) return 0.0;
    const auto marked = [&](long i) {
        return i < static_cast<long>(subset.size()) && subset[static_cast<std::size_t>(i)];
    };
    double num = 0, den = 0;
    for (long i = 0; i < m_numAttribs; ++i) {
        if (i == m_classIndex || !marked(i)) continue;
        const double r = cachedCorrelation(i, m_classIndex);
        // The weight is read after the correlation above, since computing that correlation may be
        // what stores it. This loop also settles the weights that the next loop reads before it
        // asks for any pair.
        num += weight(i) * r;
    }
    for (long j = 0; j < m_numAttribs; ++j) {
        if (j == m_classIndex || !marked(j)) continue;
        const double wj = weight(j);
        den += wj * wj;
        for (long k = 0; k < j; ++k) {
            if (!marked(k)) continue;
            const double r = cachedCorrelation(j, k);
            // Each unordered pair is visited once, with k below j, hence the factor 2.
            den += 2.0 * weight(j) * weight(k) * r;
        }
    }
    den = std::fabs(den);
    // An empty subset ends here, which avoids dividing 0 by 0.
    if (den == 0.0) return 0.0;
    return std::fabs(num / std::sqrt(den));
}

double CfsSubsetEval::correlate(long a, long b) {
    return m_isNumeric ? nom_nom(a, b) : symmUncertCorr(a, b);
}

double CfsSubsetEval::symmUncertCorr(long a, long b) {
    // The extra last row and column collect the missing values.
    const auto ni = static_cast<std::size_t>(m_trainInstances->attributeIndex(a)->numValues()) + 1;
    const auto nj = static_cast<std::size_t>(m_trainInstances->attributeIndex(b)->numValues()) + 1;
    ContingencyTables::Table counts(ni, std::vector<double>(nj, 0.0));
    // Every row counts once, whatever its weight.
    for (const auto& row : m_trainInstances->enumerateInstances()) {
        const double x = row->valueIndex(a), y = row->valueIndex(b);
        counts[std::isnan(x) ? ni - 1 : static_cast<std::size_t>(x)]
              [std::isnan(y) ? nj - 1 : static_cast<std::size_t>(y)] += 1.0;
    }
    // Spreads the missing counts over the other cells before the measure is taken; with the
    // separate setting they stay in the last row and column and act as a value of their own.
    if (!m_missingSeparate) spreadMissingCounts(counts);
    const double su = ContingencyTables::symmetricalUncertainty(counts);
    // A zero against the class means no predictive worth. Between two other attributes it is
    // turned into 1, which enlarges the denominator in evaluateSubset and so lowers the merit.
    if (Utilities::eq(su, 0.0)) return (a == m_classIndex || b == m_classIndex) ? 0.0 : 1.0;
    return su;
}

// Treats each value as a 0/1 indicator column and averages the absolute correlations of all
// indicator pairs, each weighted by the share of rows holding both values. Two identical
// attributes with two evenly split values fill two cells of share 0.5 with correlation 1, giving
// 1.
double CfsSubsetEval::nom_nom(long a, long b) {
    const double n = static_cast<double>(m_numInstances);
    const long ms = m_missingSeparate ? 1 : 0;
    const auto nx = static_cast<std::size_t>(m_trainInstances->attributeIndex(a)->numValues() + ms);
    const auto ny = static_cast<std::size_t>(m_trainInstances->attributeIndex(b)->numValues() + ms);
    const auto modeA = static_cast<std::size_t>(m_trainInstances->meanOrModeIndex(a));
    const auto modeB = static_cast<std::size_t>(m_trainInstances->meanOrModeIndex(b));
    const auto indexOf = [&](const Instance& row, long attribute, std::size_t count, std::size_t mode) {
        const double v = row.valueIndex(attribute);
        // A missing value takes the extra last index when it counts separately, otherwise the
        // attribute's most frequent value.
        if (std::isnan(v)) return ms ? count - 1 : mode;
        return static_cast<std::size_t>(v);
    };
    std::vector<std::vector<double>> counts(nx, std::vector<double>(ny, 0.0)), cov = counts;
    std::vector<double> pa(nx, 0.0), pb(ny, 0.0), va(nx, 0.0), vb(ny, 0.0);
    std::vector<std::pair<std::size_t, std::size_t>> cells;
    cells.reserve(m_trainInstances->enumerateInstances().size());
    for (const auto& row : m_trainInstances->enumerateInstances()) {
        const auto x = indexOf(*row, a, nx, modeA), y = indexOf(*row, b, ny, modeB);
        cells.emplace_back(x, y);
        counts[x][y] += 1;
        pa[x] += 1;
        pb[y] += 1;
    }
    std::vector<double> dy(ny);
    // Needs a second pass, because the deviations use the final frequencies pa / n and pb / n as
    // means. The indexes saved in cells spare reading the rows again.
    for (const auto& [rx, ry] : cells) {
        for (std::size_t y = 0; y < ny; ++y) {
            dy[y] = (ry == y ? 1.0 : 0.0) - pb[y] / n;
            vb[y] += dy[y] * dy[y];
        }
        for (std::size_t x = 0; x < nx; ++x) {
            const double dx = (rx == x ? 1.0 : 0.0) - pa[x] / n;
            va[x] += dx * dx;
            for (std::size_t y = 0; y < ny; ++y) cov[x][y] += dx * dy[y];
        }
    }
    const bool withClass = a == m_classIndex || b == m_classIndex;
    double r = 0;
    for (std::size_t x = 0; x < nx; ++x)
        for (std::size_t y = 0; y < ny; ++y) {
            // The product is 0 when a value occurs in no row or in every row, and the correlation
            // is then undefined. Such a cell adds nothing against the class, but its full share of
            // rows between two other attributes.
            if (va[x] * vb[y] > 0)
                r += counts[x][y] / n * std::fabs(cov[x][y] / std::sqrt(va[x] * vb[y]));
            else if (!withClass)
                r += counts[x][y] / n;
        }
    double sa = 0, sb = 0;
    // Averages the indicator variances by value frequency; the weight is the root of that. Two
    // values at half the rows each have variance 0.25, so the average is 0.25 and the weight 0.5.
    // A constant attribute gives 0 and keeps the initial weight of 1.
    for (std::size_t x = 0; x < nx; ++x) sa += pa[x] / n * (va[x] / n);
    for (std::size_t y = 0; y < ny; ++y) sb += pb[y] / n * (vb[y] / n);
    if (sa != 0) setWeightOnce(a, std::sqrt(sa));
    if (sb != 0) setWeightOnce(b, std::sqrt(sb));
    // Independent attributes give a sum of rounding errors, not an exact 0.
    if (Utilities::eq(r, 0.0)) return withClass ? 0.0 : 1.0;
    return r;
}

// Tries the remaining attributes from the strongest class correlation downwards, adding those not
// redundant with the subset. The subset must hold at least m_numAttribs entries. The working copy
// also marks rejected candidates, so each is tried once and the loop ends.
void CfsSubsetEval::addLocallyPredictive(std::vector<bool>& subset) {
    std::vector<bool> working = subset;
    for (;;) {
        double best = -1.0;
        long candidate = -1;
        for (long i = 0; i < m_numAttribs; ++i) {
            if (working[static_cast<std::size_t>(i)] || i == m_classIndex) continue;
            const double r = cachedCorrelation(i, m_classIndex);
            if (r > best) {
                best = r;
                candidate = i;
            }
        }
        if (best == -1.0) return;
        working[static_cast<std::size_t>(candidate)] = true;
        bool redundant = false;
        // Compares with the subset as grown so far, not with rejected candidates. For a candidate
        // at 0.5 with the class, a member correlating 0.6 with it rejects it, while one at exactly
        // 0.5 does not.
        for (long j = 0; j < m_numAttribs && !redundant; ++j)
            if (subset[static_cast<std::size_t>(j)] && cachedCorrelation(j, candidate) > best - m_c_Threshold)
                redundant = true;
        if (!redundant) subset[static_cast<std::size_t>(candidate)] = true;
    }
}

// Positions must lie between 0 and m_numAttribs - 1, as they index the vector unchecked.
std::vector<long> CfsSubsetEval::postProcess(std::vector<long> attributeSet) {
    if (!m_locallyPredictive || !m_trainInstances) return attributeSet;
    std::vector<bool> subset(static_cast<std::size_t>(m_numAttribs), false);
    for (long a : attributeSet) subset[static_cast<std::size_t>(a)] = true;
    addLocallyPredictive(subset);
    return attributeList(subset);
}

std::string CfsSubsetEval::toString() const {
    if (!m_trainInstances) return "CFS subset evaluator has not been built yet\n";
    std::string text = "\tCFS Subset Evaluator\n";
    if (m_missingSeparate) text += "\tTreating missing values as a separate value\n";
    if (m_locallyPredictive) text += "\tIncluding locally predictive attributes\n";
    return text;
}

std::string CfsSubsetEval::globalInfo() const {
    return "CfsSubsetEval :\n\nEvaluates the worth of a subset of attributes by considering the individual "
           "predictive ability of each feature along with the degree of redundancy between them.\n\n Subsets "
           "of "
           "features that are highly correlated with the class while having low intercorrelation are "
           "preferred.\n\n";
}

std::string CfsSubsetEval::missingSeparateTipText() const {
    return "Treat missing as a separate value. Otherwise, counts for missing values are distributed across "
           "other "
           "values in proportion to their frequency.";
}

std::string CfsSubsetEval::locallyPredictiveTipText() const {
    return "Identify locally predictive attributes. Iteratively adds attributes with the highest correlation "
           "with "
           "the class as long as there is not already an attribute in the subset that has a higher "
           "correlation "
           "with the attribute in question";
}

std::string CfsSubsetEval::preComputeCorrelationMatrixTipText() const {
    return "Precompute the full correlation matrix at the outset, rather than compute correlations lazily "
           "(as "
           "needed) during the search. Use this in conjuction with parallel processing in order to speed up "
           "a "
           "backward search.";
}

std::vector<Option> CfsSubsetEval::listOptions() const {
    return {
        Option("\tTreat missing values as a separate value.", "M", 0, "-M"),
        Option("\tDon't include locally predictive attributes.", "L", 0, "-L"),
        Option(fmt::sprintf("\t%d", m_preComputeCorrelationMatrix ? 1 : 0), "Z", 0, "-Z"),
        Option(fmt::sprintf("\t%s  (default 1)\n", poolSizeTipText()), "P", 1, "-P <int>"),
        Option(fmt::sprintf("\t%s  (default 1)\n", numThreadsTipText()), "E", 1, "-E <int>"),
        Option("\tOutput debugging info.", "D", 0, "-D"),
    };
}

void CfsSubsetEval::setOptions(std::vector<std::string>& options) {
    // Every value is read before anything is set (the defaults too): a refused value leaves the evaluator as it was.
    const bool missingSeparate = Utilities::getFlag("M", options);
    const bool locallyPredictive = !Utilities::getFlag("L", options);
    const bool preCompute = Utilities::getFlag("Z", options);
    const auto p = Utilities::getOption("P", options);
    // An absent or empty value falls back to 1 without going through the parser.
    const long poolSize = p && !p->empty() ? asopt::toLong("P", *p, 1, 1024) : 1;
    const auto e = Utilities::getOption("E", options);
    const long threads = e && !e->empty() ? asopt::toLong("E", *e, 1, 1024) : 1;
    const bool debug = Utilities::getFlag("D", options);

    // Has to come before the setters, or it would overwrite the values for -M and -L. It also
    // discards the build, so buildEvaluator must run again after the options change.
    resetOptions();
    setMissingSeparate(missingSeparate);
    setLocallyPredictive(locallyPredictive);
    setPreComputeCorrelationMatrix(preCompute);
    setPoolSize(poolSize);
    setNumThreads(threads);
    setDebug(debug);
}

std::vector<std::string> CfsSubsetEval::getOptions() const {
    std::vector<std::string> options;
    if (m_missingSeparate) options.emplace_back("-M");
    // The option names the exclusion, so it is written when the setting is off, mirroring the
    // negation in setOptions.
    if (!m_locallyPredictive) options.emplace_back("-L");
    if (m_preComputeCorrelationMatrix) options.emplace_back("-Z");
    options.push_back(fmt::sprintf("-P %ld", m_poolSize));
    options.push_back(fmt::sprintf("-E %ld", m_numThreads));
    if (m_debug) options.emplace_back("-D");
    return options;
}

}  // namespace norvatek
