// Statistics of one attribute, ordering of the rows, sampling, cross-validation folds and the text
// summaries of a dataset.

#include "data/core/InstancesDataset.h"
#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include "platform/Index.h"

namespace norvatek {
namespace {

using Rows = std::vector<std::shared_ptr<Instance>>;

void operationError(const std::string& text) {
    platform::alert(datamsg::kErrorInTheData, text);
}

// True (after the alert) when the position names no attribute / when l or r names no row.
bool attributeOutside(long a, long numAttributes) {
    if (a >= 0 && a < numAttributes) return false;
    operationError(datamsg::kIndexOutOfRange);
    return true;
}

bool rowsOutside(long l, long r, long numRows) {
    if (l >= 0 && r >= 0 && l < numRows && r < numRows) return false;
    operationError(datamsg::kIndexOutOfRange);
    return true;
}

// Moves the rows missing at a behind the others (in no particular order); answers the number of rows
// with a present value, which then stand at positions 0 .. count - 1.
long missingToEnd(Rows& rows, long a) {
    long i = 0, j = static_cast<long>(rows.size()) - 1;
    while (i <= j) {
        if (rows[at(j)]->isMissing(a)) {
            --j;
        } else {
            if (rows[at(i)]->isMissing(a)) {
                std::swap(rows[at(i)], rows[at(j)]);
                --j;
            }
            ++i;
        }
    }
    return j + 1;
}

// Rows left..right seen through their values at a, so that the index-based partitioning of Utilities
// can order them; apply() then puts the rows in the order the index has reached. Positions in the index
// count from left.
class RowRange {
public:
    RowRange(Rows& rows, long a, long left, long right) : m_rows(rows), m_left(left) {
        for (long i = left; i <= right; ++i) values.push_back(rows[at(i)]->valueIndex(a));
        index.resize(values.size());
        std::iota(index.begin(), index.end(), 0L);
    }
    long last() const { return static_cast<long>(index.size()) - 1; }
    void apply() {
        Rows moved;
        moved.reserve(index.size());
        for (const long i : index) moved.push_back(m_rows[at(m_left + i)]);
        std::move(moved.begin(), moved.end(), m_rows.begin() + m_left);
    }

    std::vector<double> values;
    std::vector<long> index;

private:
    Rows& m_rows;
    long m_left;
};

long partitionRows(Rows& rows, long a, long l, long r) {
    RowRange range(rows, a, l, r);
    const long m = Utilities::partition(range.values, range.index, 0, range.last());
    range.apply();
    return l + m;
}

void quickSortRows(Rows& rows, long a, long left, long right) {
    if (left >= right) return;
    RowRange range(rows, a, left, right);
    Utilities::quickSort(range.values, range.index, 0, range.last());
    range.apply();
}

// Quickselect with k counted from 1; the rows stay in the order the partitions leave them.
long selectRow(Rows& rows, long a, long left, long right, long k) {
    RowRange range(rows, a, left, right);
    long l = 0, r = range.last();
    while (l < r) {
        const long m = std::clamp(Utilities::partition(range.values, range.index, l, r), l, r - 1);
        if (m - l + 1 >= k) {
            r = m;
        } else {
            k -= m - l + 1;
            l = m + 1;
        }
    }
    range.apply();
    return left + l;
}

// 100 x / total rounded half away from zero, with six decimals; "nan" when there is no total.
std::string percentText(std::int64_t x, std::int64_t total) {
    double p = std::round(100.0 * static_cast<double>(x) / static_cast<double>(total));
    if (std::isnan(p)) p = std::numeric_limits<double>::quiet_NaN();  // no sign on the text
    return platform::stringWithFormat("%lf", p);
}

std::string countText(std::int64_t x) {
    return platform::stringWithFormat("%ld", static_cast<long>(x));
}

std::string left(const std::string& text, long width) {
    return Utilities::padLeft(text, width);
}

std::string right(const std::string& text, long width) {
    return Utilities::padRight(text, width);
}

}  // namespace

// ---- Statistics of one attribute ---------------------------------------------------------------------

std::vector<double> InstancesDataset::attributeToDoubleArray(long a) const {
    if (attributeOutside(a, numAttributes())) return {};
    std::vector<double> values;
    values.reserve(m_Instances.size());
    for (const auto& row : m_Instances) values.push_back(row->valueIndex(a));
    return values;
}

double InstancesDataset::sumOfWeights() const {
    double sum = 0;
    for (const auto& row : m_Instances) sum += row->weight();
    return sum;
}

double InstancesDataset::meanOrModeIndex(long a) const {
    if (attributeOutside(a, numAttributes())) return 0;
    const auto& attribute = *(*m_Attributes)[at(a)];
    if (attribute.isNumeric()) {
        double sum = 0, weights = 0;
        for (const auto& row : m_Instances) {
            if (row->isMissing(a)) continue;
            weights += row->weight();
            sum += row->weight() * row->valueIndex(a);
        }
        return weights > 0 ? sum / weights : 0;
    }
    if (attribute.isNominal()) {
        std::vector<double> counts(at(attribute.numValues()), 0.0);
        for (const auto& row : m_Instances) {
            if (row->isMissing(a)) continue;
            const double label = row->valueIndex(a);
            if (label >= 0 && label < static_cast<double>(counts.size()))
                counts[static_cast<std::size_t>(label)] += row->weight();
        }
        return static_cast<double>(Utilities::maxIndex(counts));
    }
    return 0;
}

long InstancesDataset::numDistinctValuesIndex(long a) const {
    if (attributeOutside(a, numAttributes())) return 0;
    const auto& attribute = *(*m_Attributes)[at(a)];
    if (!attribute.isNumeric()) return attribute.numValues();
    // The present values in exact order: a sort that keeps values within 1e-8 of each other in row order
    // counted every value of data scaled by 1e-10 as one.
    std::vector<double> values = attributeToDoubleArray(a);
    std::erase_if(values, [](double v) { return Instance::isMissingValue(v); });
    std::sort(values.begin(), values.end());
    return static_cast<long>(std::unique(values.begin(), values.end()) - values.begin());
}

double InstancesDataset::varianceIndex(long a) const {
    if (attributeOutside(a, numAttributes())) return 0;
    const auto& attribute = *(*m_Attributes)[at(a)];
    if (!attribute.isNumeric() && !attribute.isNominal()) {
        operationError(platform::stringWithFormat(datamsg::kVarianceNotNumeric, attribute.name()));
        return 0;
    }
    // Two passes: the mean first, then the squared deviations from it, so that large values with a
    // small spread keep their precision.
    double weights = 0, sum = 0;
    for (const auto& row : m_Instances) {
        if (row->isMissing(a)) continue;
        weights += row->weight();
        sum += row->weight() * row->valueIndex(a);
    }
    if (weights <= 1) return 0;
    const double mean = sum / weights;
    double squares = 0;
    for (const auto& row : m_Instances) {
        if (row->isMissing(a)) continue;
        const double d = row->valueIndex(a) - mean;
        squares += row->weight() * d * d;
    }
    const double result = squares / (weights - 1);
    return result < 0 ? 0 : result;
}

double InstancesDataset::stdDevIndex(long a) const {
    if (attributeOutside(a, numAttributes())) return 0;
    const auto& attribute = *(*m_Attributes)[at(a)];
    if (!attribute.isNumeric() && !attribute.isNominal()) {
        operationError(platform::stringWithFormat(datamsg::kVarianceNotNumeric, attribute.name()));
        return 0;
    }
    double largest = 0;
    for (const auto& row : m_Instances)
        if (!row->isMissing(a)) largest = std::max(largest, std::fabs(row->valueIndex(a)));
    // The values divided by a power of two change by no rounding; neither do the sums nor the square root.
    const double unit = largest > 0 && std::isfinite(largest) ? std::ldexp(1.0, std::ilogb(largest)) : 1.0;
    double weights = 0, sum = 0;
    for (const auto& row : m_Instances) {
        if (row->isMissing(a)) continue;
        weights += row->weight();
        sum += row->weight() * (row->valueIndex(a) / unit);
    }
    if (weights <= 1) return 0;
    const double mean = sum / weights;
    double squares = 0;
    for (const auto& row : m_Instances) {
        if (row->isMissing(a)) continue;
        const double d = row->valueIndex(a) / unit - mean;
        squares += row->weight() * d * d;
    }
    const double result = squares / (weights - 1);
    return result < 0 ? 0 : std::sqrt(result) * unit;
}

double InstancesDataset::kthSmallestValueIndex(long a, long k) {
    if (attributeOutside(a, numAttributes())) return 0;
    if (!(*m_Attributes)[at(a)]->isNumeric()) {
        operationError(datamsg::kKthSmallestNotNumeric);
        return 0;
    }
    const long present = missingToEnd(m_Instances, a);
    if (k < 1 || k > present) {
        operationError(datamsg::kKthSmallestTooLarge);
        return 0;
    }
    return m_Instances[at(selectRow(m_Instances, a, 0, present - 1, k))]->valueIndex(a);
}

AttributeStats InstancesDataset::attributeStats(long a) const {
    AttributeStats stats;
    if (attributeOutside(a, numAttributes())) return stats;
    const auto& attribute = *(*m_Attributes)[at(a)];
    if (attribute.isNominal()) stats.setNominalCounts(NominalCounts{});
    if (attribute.isNumeric()) stats.setNumericStats(Stats{});
    const long n = numInstances();
    stats.setTotalCount(n);

    // Runs of equal values in ascending order; the first call, for the missing starting value with
    // count 0, adds one distinct value too many, taken back at the end.
    const std::vector<double> values = attributeToDoubleArray(a);
    const std::vector<long> order = Utilities::sort(values);
    double prev = Instance::missingValue();
    std::int64_t count = 0;
    for (long j = 0; j < n; ++j) {
        const double v = values[at(order[at(j)])];
        if (Instance::isMissingValue(v)) {
            stats.setMissingCount(n - j);
            break;
        }
        if (v == prev) {
            ++count;
        } else {
            stats.addDistinct(prev, count);
            prev = v;
            count = 1;
        }
    }
    stats.addDistinct(prev, count);
    stats.setDistinctCount(stats.distinctCount() - 1);
    return stats;
}

// ---- Ordering of the rows ----------------------------------------------------------------------------

void InstancesDataset::swap(long i, long second) {
    if (rowsOutside(i, second, numInstances())) return;
    std::swap(m_Instances[at(i)], m_Instances[at(second)]);
}

long InstancesDataset::partition(long a, long l, long r) {
    if (attributeOutside(a, numAttributes()) || rowsOutside(l, r, numInstances())) return -1;
    if (l > r) return r;
    return partitionRows(m_Instances, a, l, r);
}

void InstancesDataset::quickSort(long a, long left, long right) {
    if (left >= right) return;
    if (attributeOutside(a, numAttributes()) || rowsOutside(left, right, numInstances())) return;
    quickSortRows(m_Instances, a, left, right);
}

long InstancesDataset::select(long a, long left, long right, long k) {
    if (attributeOutside(a, numAttributes()) || rowsOutside(left, right, numInstances()) || left > right)
        return -1;
    return selectRow(m_Instances, a, left, right, k);
}

void InstancesDataset::sort(long a) {
    if (attributeOutside(a, numAttributes())) return;
    const long present = missingToEnd(m_Instances, a);
    quickSortRows(m_Instances, a, 0, present - 1);
}

void InstancesDataset::sortAttributes(const std::vector<std::string>& names) {
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const auto attribute = attributeName(*name);
        sort(attribute ? attribute->index() : 0);
    }
}

// ---- Sampling and folds ------------------------------------------------------------------------------

void InstancesDataset::randomize() {
    // Fisher-Yates: row j changes place with one of rows 0..j, so every order is equally likely.
    for (long j = numInstances() - 1; j > 0; --j) {
        const auto k = static_cast<long>(platform::random::nextBounded(at(j + 1)));
        std::swap(m_Instances[at(j)], m_Instances[at(k)]);
    }
}

std::shared_ptr<InstancesDataset> InstancesDataset::resample() const {
    const long n = numInstances();
    auto sample = createFrom(*this, n);
    while (sample->numInstances() < n)
        sample->add(*m_Instances[at(static_cast<long>(platform::random::nextBounded(at(n))))]);
    return sample;
}

std::shared_ptr<InstancesDataset> InstancesDataset::resampleWithWeights() const {
    std::vector<double> weights;
    weights.reserve(m_Instances.size());
    for (const auto& row : m_Instances) weights.push_back(row->weight());
    return resampleWithWeights(weights);
}

std::shared_ptr<InstancesDataset> InstancesDataset::resampleWithWeights(
    std::span<const double> weights) const {
    const long n = numInstances();
    if (static_cast<long>(weights.size()) != n) {
        operationError(datamsg::kWeightsLengthMismatch);
        return nullptr;
    }
    auto sample = createFrom(*this, n);
    if (n == 0) return sample;
    // Every weight is checked before drawing: a bad weight behind the rows that happen to fill the
    // sample would otherwise pass unnoticed.
    double sumOfWeights = 0;
    for (const double w : weights) {
        if (!(w >= 0) || std::isinf(w)) {
            operationError(datamsg::kWeightsNotPositive);
            return nullptr;
        }
        sumOfWeights += w;
    }
    if (!(sumOfWeights > 0) || std::isinf(sumOfWeights)) {
        operationError(datamsg::kWeightsSumNotUsable);
        return nullptr;
    }

    // n rising points spread over (0, sumOfWeights], the last exactly at the end; each is taken by the
    // row whose share of the weight line it falls into.
    std::vector<double> probabilities(at(n));
    double running = 0;
    for (auto& p : probabilities) {
        // Adding 1 keeps every step above 0, so the points strictly rise and the sum is never 0.
        running += static_cast<double>(platform::random::nextBounded(std::uint64_t{1} << 31)) + 1;
        p = running;
    }
    Utilities::normalize(probabilities, running / sumOfWeights);
    // The running weight below reaches sumOfWeights exactly (same additions in the same order), so no
    // point may lie above it, whatever the rounding of the division.
    for (auto& p : probabilities) p = std::min(p, sumOfWeights);
    probabilities.back() = sumOfWeights;

    long k = 0;
    double s = 0;
    for (long l = 0; k < n && l < n; ++l) {
        s += weights[at(l)];
        while (k < n && probabilities[at(k)] <= s) {
            sample->add(*m_Instances[at(l)]);
            sample->m_Instances.back()->setWeight(1);
            ++k;
        }
    }
    return sample;
}

void InstancesDataset::stratStep(long numFolds) {
    if (numFolds < 1) {
        operationError(datamsg::kStratStepNeedsFolds);
        return;
    }
    // The rows are moved in place, along the cycles of the reordering, instead of into a second list: in a
    // fresh process such a list of 10^5 rows took memory never written before, a page fault every 4 KB.
    // Place p takes the row at source(p): with n = q k + r, the first r starts hold q + 1 rows, the others q.
    const long n = numInstances();
    const long q = n / numFolds, r = n % numFolds;
    const auto source = [&](long p) {
        const long longRuns = r * (q + 1);
        const long start = p < longRuns ? p / (q + 1) : r + (p - longRuns) / q;
        const long step = p < longRuns ? p % (q + 1) : (p - longRuns) % q;
        return start + step * numFolds;
    };
    std::vector<bool> placed(at(n), false);
    for (long first = 0; first < n; ++first) {
        if (placed[at(first)]) continue;
        auto held = std::move(m_Instances[at(first)]);
        long p = first;
        for (long from = source(p); from != first; p = from, from = source(p)) {
            m_Instances[at(p)] = std::move(m_Instances[at(from)]);
            placed[at(p)] = true;
        }
        m_Instances[at(p)] = std::move(held);
        placed[at(p)] = true;
    }
}

void InstancesDataset::stratify(long numFolds) {
    if (numFolds < 2) {
        operationError(datamsg::kFoldsGreaterThanOne);
        return;
    }
    if (m_ClassIndex < 0) {
        operationError(datamsg::kClassIndexNegative);
        return;
    }
    if (m_ClassIndex >= numAttributes() || !(*m_Attributes)[at(m_ClassIndex)]->isNominal()) return;
    const long n = numInstances();
    const long c = m_ClassIndex;
    // Rows of the class value of the row before `index` are pulled forward behind it, one value per round.
    long index = 1;
    while (index < n) {
        const auto first = m_Instances[at(index - 1)];
        for (long j = index; j < n; ++j) {
            const auto& row = m_Instances[at(j)];
            if (row->valueIndex(c) == first->valueIndex(c) || (row->isMissing(c) && first->isMissing(c))) {
                std::swap(m_Instances[at(index)], m_Instances[at(j)]);
                ++index;
            }
        }
        ++index;
    }
    stratStep(numFolds);
}

namespace {

struct Fold {
    long first = 0;
    long size = 0;
};

// The rows of fold numFold, or nothing after the alert.
std::optional<Fold> foldOf(long numFolds, long numFold, long n) {
    if (numFolds < 2) {
        operationError(datamsg::kFoldsAtLeastTwo);
        return std::nullopt;
    }
    if (numFolds > n) {
        operationError(datamsg::kMoreFoldsThanInstances);
        return std::nullopt;
    }
    if (numFold < 0 || numFold >= numFolds) {
        operationError(platform::stringWithFormat(datamsg::kFoldNumberOutOfRange, numFold + 1, numFolds));
        return std::nullopt;
    }
    Fold fold{.first = 0, .size = n / numFolds};
    long offset = n % numFolds;
    if (numFold < offset) {
        ++fold.size;
        offset = numFold;
    }
    fold.first = numFold * (n / numFolds) + offset;
    return fold;
}

}  // namespace

std::shared_ptr<InstancesDataset> InstancesDataset::testCV(long numFolds, long numFold) const {
    const auto fold = foldOf(numFolds, numFold, numInstances());
    if (!fold) return nullptr;
    auto test = createFrom(*this, fold->size);
    copyInstances(fold->first, *test, fold->size);
    return test;
}

std::shared_ptr<InstancesDataset> InstancesDataset::trainCV(long numFolds, long numFold) const {
    const long n = numInstances();
    const auto fold = foldOf(numFolds, numFold, n);
    if (!fold) return nullptr;
    auto train = createFrom(*this, n - fold->size);
    copyInstances(0, *train, fold->first);
    copyInstances(fold->first + fold->size, *train, n - fold->first - fold->size);
    return train;
}

std::shared_ptr<InstancesDataset> InstancesDataset::trainCVRand(long numFolds, long numFold) const {
    // The rows of the shuffled listing, copied in its order: the same rows after the same draws, and the
    // copies lie in memory in their order, so that whoever reads them in turn reads memory in turn.
    const auto listing = trainCVRandListing(numFolds, numFold);
    if (!listing) return nullptr;
    auto train = createFrom(*this, listing->numInstances());
    std::vector<const Instance*> sources;
    sources.reserve(listing->m_Instances.size());
    for (const auto& row : listing->m_Instances) sources.push_back(row.get());
    copyRows(sources, *train);
    return train;
}

std::shared_ptr<InstancesDataset> InstancesDataset::testCVListing(long numFolds, long numFold) const {
    const auto fold = foldOf(numFolds, numFold, numInstances());
    if (!fold) return nullptr;
    auto test = createFrom(*this, fold->size);
    test->m_Instances.reserve(at(fold->size));
    listRows(fold->first, fold->first + fold->size, *test);
    return test;
}

std::shared_ptr<InstancesDataset> InstancesDataset::trainCVRandListing(long numFolds, long numFold) const {
    const long n = numInstances();
    const auto fold = foldOf(numFolds, numFold, n);
    if (!fold) return nullptr;
    auto train = createFrom(*this, n - fold->size);
    train->m_Instances.reserve(at(n - fold->size));
    listRows(0, fold->first, *train);
    listRows(fold->first + fold->size, n, *train);
    train->randomize();
    return train;
}

// ---- Text summaries ----------------------------------------------------------------------------------

std::string InstancesDataset::toSummaryString() const {
    std::string out =
        platform::stringWithFormat("Relation Name:  %@\nNum Instances:  %ld\nNum Attributes:%ld\n\n",
                                   m_RelationName, numInstances(), numAttributes());
    out += left("", 5) + right("Name", 25) + left("Type", 5) + right("Nom", 5) + left("Int", 5) +
           right("Real", 5) + left("Missing", 12) + left("Unique", 12) + left("Dist", 6) + "\n";
    for (long i = 0; i < numAttributes(); ++i) {
        const auto& attribute = *(*m_Attributes)[at(i)];
        const AttributeStats s = attributeStats(i);
        auto percent = [&s](std::int64_t x) { return percentText(x, s.totalCount()); };
        const std::string zero = left("0", 3);
        const std::string ints = left(percent(s.intCount()), 3);
        const std::string reals = left(percent(s.realCount()), 3);

        out += left(countText(i + 1), 4) + " " + right(attribute.name(), 25) + " ";
        // Whole-number values show as labels for the kinds that store label positions and as integers
        // for the numeric kinds (and for a kind the system does not know).
        const long type = attribute.type();
        const bool labels = type == AttributeProperties::NOMINAL || type == AttributeProperties::STRING ||
                            type == AttributeProperties::RELATIONAL;
        const bool known = labels || attribute.isNumeric();
        const std::string code = known ? AttributeProperties::typeToStringShort(type) : "???";
        out += left(code, 4) + " ";
        out += (labels ? ints : zero) + "% " + (labels ? zero : ints) + "% " + reals + "% ";
        out += left(countText(s.missingCount()), 5) + " /" + left(percent(s.missingCount()), 3) + "% ";
        out += left(countText(s.uniqueCount()), 5) + " /" + left(percent(s.uniqueCount()), 5) + "% ";
        out += left(countText(s.distinctCount()), 5) + " " + "\n";
    }
    return out;
}

std::string InstancesDataset::instancesAndWeights() const {
    std::string out;
    for (std::size_t i = 0; i < m_Instances.size(); ++i) {
        if (i > 0) out += '\n';
        out += platform::stringWithFormat("%@  %lf", m_Instances[i]->toString(), m_Instances[i]->weight());
    }
    return out;
}

}  // namespace norvatek
