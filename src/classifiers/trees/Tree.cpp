// Growing of a tree node: stopping rules, split search by information gain (nominal class) or by the
// reduction of the weighted squared error (numeric class), and the division of the row lists.

#include "classifiers/trees/Tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "data/core/ContingencyTables.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/StatusLine.h"

namespace norvatek {

namespace {

constexpr double kMaxFloat = 3.4028234663852886e38;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A branches x classes table of weights, row-major.
struct Table {
    long rows = 0;
    long cols = 0;
    std::vector<double> cells;
    Table(long r, long c) : rows(r), cols(c), cells(static_cast<std::size_t>(r * c), 0.0) {}
    double& at(long r, long c) { return cells[static_cast<std::size_t>(r * cols + c)]; }
    double at(long r, long c) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
    double rowSum(long r) const {
        return std::accumulate(cells.begin() + r * cols, cells.begin() + (r + 1) * cols, 0.0);
    }
};

// Entropy in bits of the class totals of the table.
double priorVal(const Table& t) {
    double n = 0.0, columns = 0.0;
    for (long c = 0; c < t.cols; ++c) {
        double total = 0.0;
        for (long r = 0; r < t.rows; ++r) total += t.at(r, c);
        columns += ContingencyTables::lnFunc(total);
        n += total;
    }
    if (Utilities::eq(n, 0.0)) return 0.0;
    return (ContingencyTables::lnFunc(n) - columns) / (n * Utilities::kLn2);
}

// Information gain of the branching: prior minus the entropy of the classes given the branch.
double gain(const Table& t, double prior) {
    double n = 0.0, cells = 0.0, rows = 0.0;
    for (long r = 0; r < t.rows; ++r) {
        double total = 0.0;
        for (long c = 0; c < t.cols; ++c) {
            total += t.at(r, c);
            cells += ContingencyTables::lnFunc(t.at(r, c));
        }
        rows += ContingencyTables::lnFunc(total);
        n += total;
    }
    if (Utilities::eq(n, 0.0)) return prior;
    return prior + (cells - rows) / (n * Utilities::kLn2);
}

// Branch proportions: the branch weights normalised, or equal shares when there is no weight.
std::vector<double> proportions(std::vector<double> weights) {
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    for (double& w : weights) w = sum > 0.0 ? w / sum : 1.0 / static_cast<double>(weights.size());
    return weights;
}

// The first list position whose value of the attribute is missing.
std::size_t firstMissing(const std::vector<long>& list, const std::vector<double>& values) {
    std::size_t k = 0;
    while (k < list.size() && !std::isnan(values[static_cast<std::size_t>(list[k])])) ++k;
    return k;
}

// Midpoint between two neighbouring distinct values, or the upper one when the midpoint rounds down to
// the lower.
double midpoint(double x, double last) {
    const double mid = (x + last) / 2.0;
    return mid <= last ? x : mid;
}

// Whether a split's merit is more than nothing: a gain of information above 1e-8 bits, or a reduction of the
// squared error above 1e-8 of the node's own (an absolute 1e-8 left data scaled by 1e-10 without a split).
bool meritCounts(double merit, bool nominalClass, double priorVariance) {
    return nominalClass ? Utilities::gr(merit, 0.0) : merit > Utilities::kTolerance * priorVariance;
}

// Result of the split search for one attribute.
struct Candidate {
    double split = kNaN;
    double merit = 0.0;
    std::vector<double> props;
    std::vector<std::vector<double>> dists;  // per branch: class weights, or the branch mean
    std::vector<double> subsetWeights;
};

Candidate nominalClassSplit(const TreeGrowData& data, long a, const std::vector<long>& list,
                            const std::vector<double>& weights) {
    const auto& values = data.values[static_cast<std::size_t>(a)];
    const long C = data.numClasses;
    const std::size_t known = firstMissing(list, values);
    const auto classOf = [&](long row) { return static_cast<long>(data.classValues[static_cast<std::size_t>(row)]); };
    Candidate out;
    Table table(data.nominal[a] ? data.numValues[a] : 2, C);
    if (data.nominal[a]) {
        for (std::size_t k = 0; k < known; ++k)
            table.at(static_cast<long>(values[list[k]]), classOf(list[k])) += weights[k];
    } else if (known > 0) {
        // Every row starts above the split; each distinct value boundary is a candidate.
        Table current(2, C);
        for (std::size_t k = 0; k < known; ++k) current.at(1, classOf(list[k])) += weights[k];
        const double prior = priorVal(current);
        for (long c = 0; c < C; ++c) table.at(1, c) = current.at(1, c);
        double last = values[list[0]], best = -kMaxFloat;
        for (std::size_t k = 0; k < known; ++k) {
            const double x = values[list[k]];
            if (x > last) {
                const double g = gain(current, prior);
                if (Tree::exceeds(g, best)) {
                    best = g;
                    out.split = midpoint(x, last);
                    table.cells = current.cells;
                }
            }
            last = x;
            current.at(0, classOf(list[k])) += weights[k];
            current.at(1, classOf(list[k])) -= weights[k];
        }
    }
    std::vector<double> sums(static_cast<std::size_t>(table.rows));
    for (long r = 0; r < table.rows; ++r) sums[r] = table.rowSum(r);
    out.props = proportions(sums);
    // Rows with a missing value go to every branch in proportion.
    for (std::size_t k = known; k < list.size(); ++k)
        for (long r = 0; r < table.rows; ++r) table.at(r, classOf(list[k])) += out.props[r] * weights[k];
    out.subsetWeights.assign(static_cast<std::size_t>(table.rows), 0.0);
    out.dists.assign(static_cast<std::size_t>(table.rows), std::vector<double>(static_cast<std::size_t>(C)));
    for (long r = 0; r < table.rows; ++r) {
        out.subsetWeights[r] = table.rowSum(r);
        for (long c = 0; c < C; ++c) out.dists[r][c] = table.at(r, c);
    }
    out.merit = gain(table, priorVal(table));
    return out;
}

// Sums of w d, w d^2 and w per branch, d = y - origin with the origin a class value of the node: the
// variances, shift-free, keep their digits for class values far from 0 (1e8 + a unit spread), where the
// squares of y itself would leave them to rounding.
struct Moments {
    std::vector<double> s, ss, w;
    double origin = 0.0;
    explicit Moments(std::size_t k, double origin = 0.0) : s(k, 0.0), ss(k, 0.0), w(k, 0.0), origin(origin) {}
    void add(std::size_t b, double y, double weight) {
        const double d = y - origin;
        s[b] += weight * d;
        ss[b] += weight * d * d;
        w[b] += weight;
    }
    void remove(std::size_t b, double y, double weight) {
        const double d = y - origin;
        s[b] -= weight * d;
        ss[b] -= weight * d * d;
        w[b] -= weight;
    }
    double mean(std::size_t b) const { return origin + s[b] / w[b]; }
    double variance() const {
        double v = 0.0;
        for (std::size_t b = 0; b < w.size(); ++b)
            if (w[b] > 0.0) v += Tree::singleVariance(s[b], ss[b], w[b]);
        return v;
    }
};

Candidate numericClassSplit(const TreeGrowData& data, long a, const std::vector<long>& list,
                            const std::vector<double>& weights) {
    const auto& values = data.values[static_cast<std::size_t>(a)];
    const std::size_t known = firstMissing(list, values);
    const auto y = [&](long row) { return data.classValues[static_cast<std::size_t>(row)]; };
    Candidate out;
    const std::size_t branches = data.nominal[a] ? static_cast<std::size_t>(data.numValues[a]) : 2;
    const double origin = list.empty() ? 0.0 : y(list[0]);
    Moments best(branches, origin), totals(1, origin);
    if (data.nominal[a]) {
        for (std::size_t k = 0; k < known; ++k) {
            best.add(static_cast<std::size_t>(values[list[k]]), y(list[k]), weights[k]);
            totals.add(0, y(list[k]), weights[k]);
        }
    } else if (known > 0) {
        Moments current(2, origin);
        for (std::size_t k = 0; k < known; ++k) current.add(1, y(list[k]), weights[k]);
        totals.add(0, 0.0, 0.0);
        totals.s[0] = current.s[1], totals.ss[0] = current.ss[1], totals.w[0] = current.w[1];
        best = current;
        // Any variance is below the start, however large the class values: a start at the largest single-
        // precision number left class values beyond 1e19 (squares beyond it) without a split.
        double last = values[list[0]], bestVariance = kInfinity;
        for (std::size_t k = 0; k < known; ++k) {
            const double x = values[list[k]];
            if (x > last) {
                const double v = current.variance();
                if (Tree::exceeds(bestVariance, v)) {
                    bestVariance = v;
                    out.split = midpoint(x, last);
                    best = current;
                }
            }
            last = x;
            const double w = weights[k], yv = y(list[k]);
            current.add(0, yv, w);
            current.remove(1, yv, w);
        }
    }
    out.props = proportions(best.w);
    for (std::size_t k = known; k < list.size(); ++k) {
        const double yv = y(list[k]), w = weights[k];
        for (std::size_t b = 0; b < branches; ++b) best.add(b, yv, out.props[b] * w);
        totals.add(0, yv, w);
    }
    const double totalMean = totals.mean(0);
    out.subsetWeights = best.w;
    for (std::size_t b = 0; b < branches; ++b)
        out.dists.push_back({best.w[b] > 0.0 ? best.mean(b) : totalMean});
    out.merit = Tree::singleVariance(totals.s[0], totals.ss[0], totals.w[0]) - best.variance();
    return out;
}

// The node's rows divided among the branches of split attribute a.
std::vector<TreeRows> splitData(const TreeGrowData& data, const TreeRows& rows, long a, double splitPoint,
                                const std::vector<double>& props) {
    const std::size_t branches = props.size(), attributes = rows.indices.size();
    const auto& split = data.values[static_cast<std::size_t>(a)];
    // Every attribute's list holds the same rows, so one list gives the size of each branch's lists.
    std::vector<std::size_t> sizes(branches, 0);
    for (long row : rows.indices[data.classIndex == 0 ? 1 : 0]) {
        const double v = split[static_cast<std::size_t>(row)];
        if (!std::isnan(v)) {
            ++sizes[data.nominal[a] ? static_cast<std::size_t>(v) : (v < splitPoint ? 0 : 1)];
            continue;
        }
        for (std::size_t b = 0; b < branches; ++b) sizes[b] += props[b] > 0.0 ? 1 : 0;
    }
    std::vector<TreeRows> subsets(branches);
    for (std::size_t b = 0; b < branches; ++b) {
        subsets[b].indices.resize(attributes);
        subsets[b].weights.resize(attributes);
        for (std::size_t i = 0; i < attributes; ++i) {
            if (static_cast<long>(i) == data.classIndex) continue;
            subsets[b].indices[i].reserve(sizes[b]);
            subsets[b].weights[i].reserve(sizes[b]);
        }
    }
    for (std::size_t i = 0; i < attributes; ++i) {
        if (static_cast<long>(i) == data.classIndex) continue;
        const auto& list = rows.indices[i];
        const auto& weights = rows.weights[i];
        for (std::size_t k = 0; k < list.size(); ++k) {
            const double v = split[static_cast<std::size_t>(list[k])];
            if (std::isnan(v)) {
                for (std::size_t b = 0; b < branches; ++b)
                    if (props[b] > 0.0) {
                        subsets[b].indices[i].push_back(list[k]);
                        subsets[b].weights[i].push_back(props[b] * weights[k]);
                    }
                continue;
            }
            const std::size_t b = data.nominal[a] ? static_cast<std::size_t>(v) : (v < splitPoint ? 0 : 1);
            subsets[b].indices[i].push_back(list[k]);
            subsets[b].weights[i].push_back(weights[k]);
        }
    }
    return subsets;
}

}  // namespace

bool Tree::exceeds(double a, double b) {
    constexpr double kTie = 1e-10;
    return a > b && (std::isinf(b) || a - b > kTie * std::fabs(b));
}

double Tree::singleVariance(double s, double sS, double weight) {
    return sS - s * s / weight;
}

bool Tree::nominalClass() const {
    return m_Info->classAttribute()->isNominal();
}

void Tree::buildTree(TreeRows rows, const TreeGrowData& data, double totalWeight, std::vector<double> classProbs,
                     std::shared_ptr<InstancesDataset> header, std::shared_ptr<const TreeSettings> settings,
                     double minNum, double minVariance, long depth, long maxDepth) {
    if (platform::pollStopRequest()) throw platform::StopRequestedError();
    m_Info = std::move(header);
    m_Settings = std::move(settings);
    const std::size_t statSize = data.nominalClass ? static_cast<std::size_t>(data.numClasses) : 2;
    m_HoldOutDist.assign(statSize, 0.0);
    const std::size_t h = data.classIndex == 0 ? 1 : 0;
    if (rows.indices[h].empty()) {
        // A branch that no row reached: a leaf without class distribution.
        m_Distribution.assign(statSize, 0.0);
        return;
    }
    double priorVariance = 0.0;
    if (!data.nominalClass) {
        Moments m(1, data.classValues[rows.indices[h][0]]);
        for (std::size_t k = 0; k < rows.indices[h].size(); ++k)
            m.add(0, data.classValues[rows.indices[h][k]], rows.weights[h][k]);
        priorVariance = singleVariance(m.s[0], m.ss[0], m.w[0]);
    }
    m_ClassProbs = classProbs;

    const double classSum = std::accumulate(classProbs.begin(), classProbs.end(), 0.0);
    const bool leaf = totalWeight < 2.0 * minNum ||
                      (data.nominalClass && Utilities::eq(classProbs[Utilities::maxIndex(classProbs)], classSum)) ||
                      (!data.nominalClass && priorVariance / totalWeight < minVariance) ||
                      (maxDepth >= 0 && depth >= maxDepth);
    if (!leaf) {
        const long attributes = static_cast<long>(rows.indices.size());
        std::vector<Candidate> candidates(static_cast<std::size_t>(attributes));
        std::vector<double> merits(static_cast<std::size_t>(attributes), 0.0);
        for (long i = 0; i < attributes; ++i) {
            if (i == data.classIndex || !data.usable[static_cast<std::size_t>(i)]) continue;
            candidates[i] = data.nominalClass ? nominalClassSplit(data, i, rows.indices[i], rows.weights[i])
                                              : numericClassSplit(data, i, rows.indices[i], rows.weights[i]);
            merits[i] = candidates[i].merit;
        }
        // The largest merit, the first of equal ones.
        m_Attribute = 0;
        for (long i = 1; i < attributes; ++i)
            if (Tree::exceeds(merits[static_cast<std::size_t>(i)], merits[static_cast<std::size_t>(m_Attribute)])) m_Attribute = i;
        const Candidate& chosen = candidates[static_cast<std::size_t>(m_Attribute)];
        long heavy = 0;
        for (std::size_t b = 0; b < chosen.subsetWeights.size() && heavy < 2; ++b)
            if (chosen.subsetWeights[b] >= minNum) ++heavy;
        if (heavy < 2 || !meritCounts(merits[m_Attribute], data.nominalClass, priorVariance)) {
            m_Attribute = -1;
        } else {
            m_SplitPoint = chosen.split;
            m_Prop = chosen.props;
            std::vector<TreeRows> subsets = splitData(data, rows, m_Attribute, m_SplitPoint, m_Prop);
            rows = TreeRows{};
            const auto dists = chosen.dists;
            const auto subsetWeights = chosen.subsetWeights;
            candidates.clear();
            for (std::size_t b = 0; b < subsets.size(); ++b) {
                auto child = std::make_unique<Tree>();
                child->buildTree(std::move(subsets[b]), data, subsetWeights[b], dists[b], m_Info, m_Settings,
                                 minNum, minVariance, depth + 1, maxDepth);
                m_Successors.push_back(std::move(child));
            }
        }
    }
    finishStatistics(priorVariance, totalWeight);
}

void Tree::finishStatistics(double priorVariance, double totalWeight) {
    if (!nominalClass()) {
        m_Distribution = {priorVariance, totalWeight};
        return;
    }
    // The class weights of a split are summed by adding and taking away the pieces of rows with a missing
    // value; where no weight is left the sum can end a rounding below 0 (-1e-16), which as a probability made
    // another one exceed 1. No class weighs less than nothing.
    for (double& weight : *m_ClassProbs) weight = std::max(weight, 0.0);
    m_Distribution = *m_ClassProbs;
    doSmoothing();
    const double sum = std::accumulate(m_ClassProbs->begin(), m_ClassProbs->end(), 0.0);
    // Rows of weight 0 only: no distribution to normalise; predictions come from the parent.
    if (sum > 0.0)
        Utilities::normalize(*m_ClassProbs, sum);
    else
        m_ClassProbs.reset();
}

void Tree::doSmoothing() {
    if (!m_ClassProbs || m_ClassProbs->empty()) return;
    double c = m_Settings ? m_Settings->initialCount : 0.0;
    if (m_Settings && m_Settings->spreadInitialCount) c /= static_cast<double>(m_ClassProbs->size());
    for (double& p : *m_ClassProbs) p += c;
}

long Tree::numNodes() const {
    long n = 1;
    for (const auto& child : m_Successors) n += child->numNodes();
    return n;
}

std::unique_ptr<Tree> Tree::clone() const {
    auto copy = std::make_unique<Tree>();
    copy->m_Info = m_Info;
    copy->m_Attribute = m_Attribute;
    copy->m_SplitPoint = m_SplitPoint;
    for (const auto& child : m_Successors) copy->m_Successors.push_back(child->clone());
    copy->m_Prop = m_Prop;
    copy->m_ClassProbs = m_ClassProbs;
    copy->m_Distribution = m_Distribution;
    copy->m_HoldOutDist = m_HoldOutDist;
    copy->m_HoldOutError = m_HoldOutError;
    copy->m_Settings = m_Settings;
    return copy;
}

}  // namespace norvatek
