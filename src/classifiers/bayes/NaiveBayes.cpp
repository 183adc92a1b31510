#include "classifiers/bayes/NaiveBayes.h"

#include "classifiers/bayes/Messages.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "filters/DiscretizeSupervised.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/InstructionSets.h"
#include "platform/Memory.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <algorithm>
#include <any>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <numeric>
#include <span>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace norvatek {

void EstimatorRow::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObjects(estimators, "Estimators");
}

void EstimatorRow::initWithCoder(platform::KeyedUnarchiver& coder) {
    estimators = coder.decodeObjects<Estimator>("Estimators");
}

NaiveBayes::NaiveBayes() = default;
NaiveBayes::~NaiveBayes() = default;

std::string NaiveBayes::globalInfo() const {
    return bayesmsg::kNaiveBayesInfo;
}

std::string NaiveBayesUpdateable::globalInfo() const {
    return bayesmsg::kNaiveBayesUpdateableInfo;
}

// ---- Training -------------------------------------------------------------------------------------------

namespace {

constexpr int kRadixBits = 11, kRadixPasses = 6;

// A training's lists of one entry per row, taken from one block of room.
template <class T>
using RowList = std::pmr::vector<T>;

// The room for those lists and the table of columns, taken at once. Room of a few hundred kilobytes or
// more is whole 2 MB pages on 2 MB boundaries inside the block, advised for huge pages: a training in fresh
// memory (the first in a process, and a fold of a cross-validation whenever the allocator maps its block
// anew or grows its heap) otherwise stopped at a page fault every 4 KB of a dozen lists, and on a virtual
// machine such a fault costs some 20 microseconds, as much as the training's own work on those pages.
// Lists that outgrow the room take more from the common heap.
//
// A block of up to kKeptBytes is kept by its thread when the training ends, and the thread's next
// training that fits in it takes it again: the allocator hands a block of tens of megabytes back to the
// system when it is freed, and the system clears every page of the next one when first written (on 10^5
// rows of 20 attributes a sixth of a training and prediction went to clearing pages, every training
// of a cross-validation again).
class TrainingRoom {
public:
    explicit TrainingRoom(std::size_t bytes) {
        constexpr std::size_t kHugePage = std::size_t{2} << 20;
        std::size_t size = bytes;
        if (bytes >= kHugePage / 8) {
            size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            Block& kept = keptBlock();
            if (kept.bytes && kept.size >= size) {
                m_block = std::move(kept);
            } else {
                // Room for the first 2 MB boundary too; what lies before it is never written.
                m_block.bytes = std::make_unique_for_overwrite<std::byte[]>(size + kHugePage);
                const auto address = reinterpret_cast<std::uintptr_t>(m_block.bytes.get());
                m_block.start = m_block.bytes.get() + ((kHugePage - address % kHugePage) % kHugePage);
                m_block.size = size;
                platform::adviseHugePages(m_block.start, size);
            }
        } else {
            m_block.bytes = std::make_unique_for_overwrite<std::byte[]>(size);
            m_block.start = m_block.bytes.get();
            m_block.size = size;
        }
        m_lists.emplace(m_block.start, m_block.size, std::pmr::new_delete_resource());
    }
    ~TrainingRoom() {
        m_lists.reset();
        Block& kept = keptBlock();
        if (m_block.bytes && m_block.size >= kKeptFrom && m_block.size <= kKeptBytes &&
            (!kept.bytes || m_block.size > kept.size))
            kept = std::move(m_block);
    }
    TrainingRoom(const TrainingRoom&) = delete;
    TrainingRoom& operator=(const TrainingRoom&) = delete;
    std::pmr::memory_resource* lists() { return &*m_lists; }

private:
    static constexpr std::size_t kKeptFrom = std::size_t{2} << 20, kKeptBytes = std::size_t{64} << 20;
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::byte* start = nullptr;  // the room, on a 2 MB boundary when large
        std::size_t size = 0;
    };
    static Block& keptBlock() {
        thread_local Block kept;
        return kept;
    }
    Block m_block;
    std::optional<std::pmr::monotonic_buffer_resource> m_lists;
};

// Least significant digit first radix passes over the keys' digits [first, last) of 11 bits (passes where
// every key shares the digit skipped); with `rows`, each key's row moves with it. Each pass takes the keys
// as four stretches side by side, each with counts and places of its own, the places of a stretch's keys
// in a bucket following those of the stretches before it: the order is that of one stretch of all the
// keys (the sort stays stable), while the upper digits (sign and exponent), which take a few values only,
// no longer make every key wait for the count the key before it moved.
void radixPasses(RowList<std::uint64_t>& keys, RowList<std::uint64_t>& scratch, RowList<std::uint32_t>* rows,
                 RowList<std::uint32_t>* rowScratch, int first, int last) {
    constexpr std::size_t kBuckets = std::size_t{1} << kRadixBits, kStretches = 4;
    const std::size_t n = keys.size();
    // The stretches' lengths differ by one at most: the first n % 4 are one longer.
    std::size_t bounds[kStretches + 1];
    for (std::size_t t = 0; t <= kStretches; ++t) bounds[t] = n / kStretches * t + std::min(t, n % kStretches);
    const std::size_t shortest = n / kStretches;
    // place[stretch * kBuckets + digit]: counts, then where the stretch's next key of that digit goes.
    std::vector<std::size_t> place(kStretches * kBuckets);
    for (int p = first; p < last; ++p) {
        const int shift = p * kRadixBits;
        auto each = [&](auto&& take) {
            for (std::size_t j = 0; j < shortest; ++j)
                for (std::size_t t = 0; t < kStretches; ++t) take(t, bounds[t] + j);
            for (std::size_t t = 0; t < kStretches; ++t)
                for (std::size_t i = bounds[t] + shortest; i < bounds[t + 1]; ++i) take(t, i);
        };
        std::fill(place.begin(), place.end(), 0);
        each([&](std::size_t t, std::size_t i) { ++place[t * kBuckets + ((keys[i] >> shift) & (kBuckets - 1))]; });
        const std::uint64_t digit = (keys.empty() ? 0 : (keys[0] >> shift)) & (kBuckets - 1);
        std::size_t sharing = 0;
        for (std::size_t t = 0; t < kStretches; ++t) sharing += place[t * kBuckets + digit];
        if (sharing == n) continue;
        std::size_t sum = 0;
        for (std::size_t b = 0; b < kBuckets; ++b)
            for (std::size_t t = 0; t < kStretches; ++t) {
                const std::size_t c = place[t * kBuckets + b];
                place[t * kBuckets + b] = sum;
                sum += c;
            }
        if (rows) {
            each([&](std::size_t t, std::size_t i) {
                const std::size_t to = place[t * kBuckets + ((keys[i] >> shift) & (kBuckets - 1))]++;
                scratch[to] = keys[i];
                (*rowScratch)[to] = (*rows)[i];
            });
            rows->swap(*rowScratch);
        } else {
            each([&](std::size_t t, std::size_t i) {
                scratch[place[t * kBuckets + ((keys[i] >> shift) & (kBuckets - 1))]++] = keys[i];
            });
        }
        keys.swap(scratch);
    }
}

// The places of two keys in a stable counting pass, taken from the bucket counters `at` (digits d0 and d1)
// and moved on: when both keys fall in one bucket, the second takes the place after the first without
// reading the counter the first just wrote, so that the keys of the few buckets of the upper digits (sign
// and exponent) do not each wait for the store of the key before them.
[[gnu::always_inline]] inline void placesOfPair(std::uint32_t* at, std::size_t d0, std::size_t d1, std::uint32_t& to0,
                                                std::uint32_t& to1) {
    to0 = at[d0];
    const std::uint32_t other = at[d1];
    to1 = d0 == d1 ? to0 + 1 : other;
    at[d0] = to0 + 1;
    at[d1] = to1 + 1;
}

// radixPasses over the upper three digits for fewer than 2^32 keys, the counts of all three taken in one
// read of the keys, each pass then moving the keys in one stretch, two at a time (the same stable order).
void upperRadixPasses(RowList<std::uint64_t>& keys, RowList<std::uint64_t>& scratch, RowList<std::uint32_t>* rows,
                      RowList<std::uint32_t>* rowScratch) {
    constexpr std::size_t kBuckets = std::size_t{1} << kRadixBits, kUpper = kRadixPasses / 2;
    constexpr int kFirstShift = kUpper * kRadixBits;
    const std::size_t n = keys.size();
    if (n == 0) return;
    std::array<std::uint32_t, kUpper * kBuckets> place{};
    for (const std::uint64_t key : keys)
        for (std::size_t p = 0; p < kUpper; ++p)
            ++place[p * kBuckets + ((key >> (kFirstShift + kRadixBits * p)) & (kBuckets - 1))];
    for (std::size_t p = 0; p < kUpper; ++p) {
        const int shift = kFirstShift + kRadixBits * static_cast<int>(p);
        std::uint32_t* const at = place.data() + p * kBuckets;
        // A digit every key shares moves nothing.
        if (at[(keys[0] >> shift) & (kBuckets - 1)] == n) continue;
        std::uint32_t sum = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) sum += std::exchange(at[b], sum);
        auto digit = [&](std::uint64_t key) { return static_cast<std::size_t>((key >> shift) & (kBuckets - 1)); };
        const std::size_t pairs = n / 2 * 2;
        std::uint32_t to0, to1;
        if (rows) {
            for (std::size_t i = 0; i < pairs; i += 2) {
                placesOfPair(at, digit(keys[i]), digit(keys[i + 1]), to0, to1);
                scratch[to0] = keys[i];
                scratch[to1] = keys[i + 1];
                (*rowScratch)[to0] = (*rows)[i];
                (*rowScratch)[to1] = (*rows)[i + 1];
            }
            if (pairs < n) {
                const std::uint32_t to = at[digit(keys[pairs])]++;
                scratch[to] = keys[pairs];
                (*rowScratch)[to] = (*rows)[pairs];
            }
            rows->swap(*rowScratch);
        } else {
            for (std::size_t i = 0; i < pairs; i += 2) {
                placesOfPair(at, digit(keys[i]), digit(keys[i + 1]), to0, to1);
                scratch[to0] = keys[i];
                scratch[to1] = keys[i + 1];
            }
            if (pairs < n) scratch[at[digit(keys[pairs])]++] = keys[pairs];
        }
        keys.swap(scratch);
    }
}

// Insertion sort of keys that are nearly in order (with their rows), giving up once it has moved more
// than `budget` keys; the keys are then still a permutation of what they were.
bool finishByInsertion(RowList<std::uint64_t>& keys, RowList<std::uint32_t>* rows, std::size_t budget) {
    std::size_t moves = 0;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const std::uint64_t u = keys[i];
        if (keys[i - 1] <= u) continue;
        const std::uint32_t row = rows ? (*rows)[i] : 0;
        std::size_t j = i;
        bool over = false;
        while (j > 0 && keys[j - 1] > u && !over) {
            keys[j] = keys[j - 1];
            if (rows) (*rows)[j] = (*rows)[j - 1];
            --j;
            over = ++moves > budget;
        }
        keys[j] = u;
        if (rows) (*rows)[j] = row;
        if (over) return false;
    }
    return true;
}

// The rows with a class value, in the data's order: their weights, their class values and their values in
// one column per attribute (column k at table + k * stride, its first `count` places used; a row too short
// is missing there). Each row is read once, a block of rows at a time, so that the reads of a block's rows
// wait for memory side by side (a fold's rows come in shuffled order, all over memory). The table is taken
// from `room`, which owns it. When asked for, each row's place in the data too.
struct ClassRows {
    explicit ClassRows(std::pmr::memory_resource* room) : weights(room), classes(room), places(room) {}
    RowList<double> weights, classes;
    RowList<std::size_t> places;
    double* table = nullptr;
    std::size_t stride = 0, count = 0;
    double* column(std::size_t k) const { return table + k * stride; }
};

ClassRows readClassRows(const InstancesDataset& data, std::size_t width, std::pmr::memory_resource* room,
                        bool withPlaces = false) {
    ClassRows read(room);
    const long classIndex = data.classIndex();
    if (classIndex < 0) return read;
    const auto& rows = data.enumerateInstances();
    read.stride = rows.size();
    read.table = static_cast<double*>(
        room->allocate(std::max<std::size_t>(read.stride * width, 1) * sizeof(double), alignof(double)));
    read.weights.reserve(rows.size());
    read.classes.reserve(rows.size());
    constexpr std::size_t kBlock = 128;
    const double* starts[kBlock];
    std::size_t sizes[kBlock];
    for (std::size_t r0 = 0; r0 < rows.size(); r0 += kBlock) {
        const std::size_t end = std::min(rows.size(), r0 + kBlock);
        std::size_t taken = 0;
        for (std::size_t r = r0; r < end; ++r) {
            const Instance* row = rows[r].get();
            if (!row) continue;
            const auto& values = row->toDoubleArray();
            // A row too short to hold the class is asked for it, as for any row.
            const double classValue = values.size() > static_cast<std::size_t>(classIndex)
                                          ? values[static_cast<std::size_t>(classIndex)]
                                          : row->valueIndex(classIndex);
            if (std::isnan(classValue)) continue;
            read.weights.push_back(row->weight());
            read.classes.push_back(classValue);
            if (withPlaces) read.places.push_back(r);
            starts[taken] = values.data();
            sizes[taken] = values.size();
            ++taken;
        }
        for (std::size_t k = 0; k < width; ++k) {
            double* out = read.column(k) + read.count;
            for (std::size_t b = 0; b < taken; ++b) out[b] = k < sizes[b] ? starts[b][k] : Instance::missingValue();
        }
        read.count += taken;
    }
    return read;
}

// Puts the first `n` places of each column in the sequence's order (place i takes place sequence[i])
// through a scratch column that stays in cache.
void putInSequence(const ClassRows& read, const RowList<std::size_t>& sequence, std::size_t width) {
    const std::size_t n = sequence.size();
    RowList<double> scratch(n, sequence.get_allocator());
    for (std::size_t k = 0; k < width; ++k) {
        double* column = read.column(k);
        for (std::size_t i = 0; i < n; ++i) scratch[i] = column[sequence[i]];
        std::copy_n(scratch.data(), n, column);
    }
}

// The rows of `order` (places in `read`) grouped by class: those of class 0 first, then those of class 1
// and so on, each class's rows in the order's order, and rows of no class in range last. Fills `sequence`
// with their places and `classStart` with where each class's stretch starts (slot numClasses: the rows of
// no class; the last entry: the count), and puts the columns of `read` in that sequence.
template <typename Order>
void groupByClass(const ClassRows& read, const Order& order, std::size_t numClasses, std::size_t width,
                  std::vector<std::size_t>& classStart, RowList<std::size_t>& sequence) {
    const auto slotOf = [&](auto r) {
        const double c = read.classes[static_cast<std::size_t>(r)];
        return c >= 0 && static_cast<std::size_t>(c) < numClasses ? static_cast<std::size_t>(c) : numClasses;
    };
    classStart.assign(numClasses + 2, 0);
    for (const auto r : order) ++classStart[slotOf(r) + 1];
    for (std::size_t c = 1; c < classStart.size(); ++c) classStart[c] += classStart[c - 1];
    sequence.resize(order.size());
    std::vector<std::size_t> next(classStart.begin(), classStart.end() - 1);
    for (const auto r : order) sequence[next[slotOf(r)]++] = static_cast<std::size_t>(r);
    putInSequence(read, sequence, width);
}

// Keys whose unsigned order is the order of the values: negative numbers reverse their order under the
// flip of every bit, positive ones come after them.
std::uint64_t sortKey(double value) {
    const std::uint64_t u = std::bit_cast<std::uint64_t>(value);
    return (u >> 63) != 0 ? ~u : u | (std::uint64_t{1} << 63);
}

double keyValue(std::uint64_t key) {
    return std::bit_cast<double>((key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key);
}

// Ascending keys, by a radix sort: the upper three digits (sign, exponent and the leading mantissa bits)
// are sorted first and an insertion sort finishes the few keys that share them, which with values spread
// over their range is half the work; keys too crowded for that get the lower digits' passes too. With
// `rows`, each key's row moves with it.
void sortKeys(RowList<std::uint64_t>& keys, RowList<std::uint64_t>& scratch,
              RowList<std::uint32_t>* rows = nullptr, RowList<std::uint32_t>* rowScratch = nullptr) {
    const std::size_t n = keys.size();
    scratch.resize(n);
    if (rows) rowScratch->resize(n);
    if (n < UINT32_MAX)
        upperRadixPasses(keys, scratch, rows, rowScratch);
    else
        radixPasses(keys, scratch, rows, rowScratch, kRadixPasses / 2, kRadixPasses);
    if (!finishByInsertion(keys, rows, 2 * n)) radixPasses(keys, scratch, rows, rowScratch, 0, kRadixPasses);
}

// Ascending order of values that hold no missing value, by a radix sort on their bit patterns (a few
// linear passes instead of a comparison sort); `keys` are left holding their sorted keys. With `rows`,
// each value's row moves with it.
void sortPresentValues(RowList<double>& values, RowList<std::uint64_t>& keys,
                       RowList<std::uint64_t>& scratch, RowList<std::uint32_t>* rows = nullptr,
                       RowList<std::uint32_t>* rowScratch = nullptr) {
    const std::size_t n = values.size();
    keys.resize(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = sortKey(values[i]);
    sortKeys(keys, scratch, rows, rowScratch);
    for (std::size_t i = 0; i < n; ++i) values[i] = keyValue(keys[i]);
}

// The mean gap between distinct values of ascending present values, given by their sorted keys (each read
// back to its value once): (largest - smallest) / (distinct values - 1), summed gap by gap.
double meanGap(const RowList<std::uint64_t>& keys) {
    double deltaSum = 0.0;
    long steps = 0;
    double previous = keys.empty() ? 0.0 : keyValue(keys[0]);
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const double value = keyValue(keys[i]);
        if (value != previous) {
            deltaSum += value - previous;
            ++steps;
        }
        previous = value;
    }
    return steps > 0 ? deltaSum / static_cast<double>(steps) : NaiveBayes::DEFAULT_NUM_PRECISION;
}

// The order in which a dataset sort by the attribute leaves the rows (missing values moved to the end
// by swaps, the present ones quick-sorted), as positions into `column`. When the present values are known
// to be distinct, `distinctSorted` holds their rows in ascending order: that is the only order a sort
// can leave, and the quick sort is skipped.
RowList<long> sortedOrder(std::span<const double> column, const RowList<std::uint32_t>* distinctSorted,
                          std::pmr::memory_resource* room) {
    const long n = static_cast<long>(column.size());
    RowList<long> order(static_cast<std::size_t>(n), room);
    std::iota(order.begin(), order.end(), 0L);
    long i = 0, j = n - 1;
    while (i <= j) {
        if (std::isnan(column[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])])) {
            --j;
        } else {
            if (std::isnan(column[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])])) {
                std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
                --j;
            }
            ++i;
        }
    }
    const long present = j + 1;
    if (distinctSorted && static_cast<long>(distinctSorted->size()) == present) {
        std::copy(distinctSorted->begin(), distinctSorted->end(), order.begin());
    } else if (present > 1) {
        std::vector<double> values(static_cast<std::size_t>(present));
        for (long r = 0; r < present; ++r)
            values[static_cast<std::size_t>(r)] = column[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])];
        std::vector<long> index(static_cast<std::size_t>(present));
        std::iota(index.begin(), index.end(), 0L);
        Utilities::quickSort(values, index, 0, present - 1);
        std::vector<long> moved(static_cast<std::size_t>(present));
        for (long r = 0; r < present; ++r)
            moved[static_cast<std::size_t>(r)] = order[static_cast<std::size_t>(index[static_cast<std::size_t>(r)])];
        std::copy(moved.begin(), moved.end(), order.begin());
    }
    return order;
}

// The precisions of the numeric attributes for every fold of a cross-validation at once: each fold's
// mean gap between the distinct values of its training rows (all rows with a class value but those it
// holds out), summed gap by gap over its values in ascending order exactly as meanGap sums them. The
// values of all the rows are sorted once, and one walk over them keeps a sum for every fold, which skips
// the fold's own values: a gap between equal values adds +0 to a sum that is never -0 and so changes
// nothing, and a fold's first value starts its walk as meanGap's first does. Beside each precision, the
// number of rows and of present values it comes from and the sum of those values' keys (modulo 2^64, in
// any order), by which a training checks that its values are the fold's.
//
// The rows read for that (every row with a class, in the folds' order) are kept too, with the order of a
// sort by the last numeric attribute when its values are all present and distinct: a fold's learning
// order is then that order without the fold's rows, whatever order its rows come in, and a training whose
// rows are the fold's takes its values from here instead of reading every row again.
struct FoldPrecisions {
    static constexpr long kMostFolds = 64;  // each value takes a step of every fold's walk
    std::size_t width = 0;
    std::vector<std::size_t> trainingRows;  // [fold]
    std::vector<std::size_t> present;       // [fold * width + attribute]
    std::vector<std::uint64_t> keySums;     // [fold * width + attribute]
    std::vector<double> precisions;         // [fold * width + attribute]; NaN: not worked out
    bool fits(long fold, std::size_t attribute, std::size_t rows, std::size_t values, std::uint64_t keySum) const {
        if (fold < 0 || static_cast<std::size_t>(fold) >= trainingRows.size() || attribute >= width) return false;
        const auto at = static_cast<std::size_t>(fold) * width + attribute;
        return trainingRows[static_cast<std::size_t>(fold)] == rows && present[at] == values &&
               keySums[at] == keySum && !std::isnan(precisions[at]);
    }
    double precision(long fold, std::size_t attribute) const {
        return precisions[static_cast<std::size_t>(fold) * width + attribute];
    }

    // `bytes`: room for the rows read.
    explicit FoldPrecisions(std::size_t bytes) : room(bytes), all(room.lists()) {}
    TrainingRoom room;
    ClassRows all;
    long classIndex = -1, lastNumeric = -1;
    // The rows of `all` in ascending order of the last numeric attribute; empty unless its values are all
    // present, finite and distinct.
    std::vector<std::uint32_t> lastOrder;
    // When lastOrder is known: the rows of `all` in the learning order of all of them, grouped by class
    // (class c's at [classStart[c], classStart[c + 1]), the rows of no class in range last), and the
    // columns of `all` put in that order. A fold learns from its class's stretches, its own rows left out.
    RowList<std::size_t> sequence{room.lists()};
    std::vector<std::size_t> classStart;
    // Fold f's rows in `all` are [firstRead[f], firstRead[f + 1]).
    std::vector<std::size_t> firstRead;
    // For fold f, the number of rows it trains on (class or not) and the sum of their addresses' mixes.
    std::vector<std::size_t> listed;
    std::vector<std::uint64_t> addressSums;

    // Whether `rows` (a training of the header this was made for) are fold `fold`'s training rows, in any
    // order, and the rows read here serve its training.
    bool holdsRowsOf(const InstancesDataset& rows, long fold, std::size_t numAttributes) const;
};

// A mix of a row's address: sums of such mixes tell apart sets of rows.
std::uint64_t addressMix(const void* address) {
    return platform::random::mixBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)));
}

bool FoldPrecisions::holdsRowsOf(const InstancesDataset& rows, long fold, std::size_t numAttributes) const {
    if (lastOrder.empty() || fold < 0 || static_cast<std::size_t>(fold) >= listed.size() ||
        numAttributes != width || rows.classIndex() != classIndex)
        return false;
    const auto& listing = rows.enumerateInstances();
    if (listing.size() != listed[static_cast<std::size_t>(fold)]) return false;
    std::uint64_t sum = 0;
    for (const auto& row : listing) sum += addressMix(row.get());
    return sum == addressSums[static_cast<std::size_t>(fold)];
}

constexpr std::size_t kFoldLanes = 8;

// The walks of folds first to first + 7 over the ascending keys: each fold steps over every value but
// its own rows', adding the gap from its previous value to its sum (a step between equal values adds +0
// to a sum that is never -0, and so leaves it as it is) and counting the steps to a different value.
// Folds past the last take steps nobody reads.
void walkFoldsOneByOne(const std::uint64_t* keys, const std::uint32_t* rows, const std::uint8_t* foldOf,
                       std::size_t n, std::size_t first, double* sums, std::int64_t* steps,
                       double* previous) {
    for (std::size_t i = 0; i < n; ++i) {
        const double value = keyValue(keys[i]);
        const std::size_t own = foldOf[rows[i]];
        for (std::size_t j = 0; j < kFoldLanes; ++j) {
            const bool step = first + j != own;
            sums[j] += step ? value - previous[j] : 0.0;
            steps[j] += step && value != previous[j] ? 1 : 0;
            previous[j] = step ? value : previous[j];
        }
    }
}

#if defined(__x86_64__)
// The same with the eight folds in the lanes of a vector, each taking the same operations.
__attribute__((target("avx512f"))) void walkFoldsSideBySide(const std::uint64_t* keys,
                                                            const std::uint32_t* rows,
                                                            const std::uint8_t* foldOf, std::size_t n,
                                                            std::size_t first, double* sums,
                                                            std::int64_t* steps, double* previous) {
    __m512d sum = _mm512_loadu_pd(sums), last = _mm512_loadu_pd(previous);
    __m512i count = _mm512_loadu_si512(steps);
    const __m512i fold = _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(first)),
                                          _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
    const __m512i one = _mm512_set1_epi64(1);
    for (std::size_t i = 0; i < n; ++i) {
        const __m512d value = _mm512_set1_pd(keyValue(keys[i]));
        const __mmask8 step = _mm512_cmpneq_epi64_mask(fold, _mm512_set1_epi64(foldOf[rows[i]]));
        sum = _mm512_mask_add_pd(sum, step, sum, _mm512_sub_pd(value, last));
        count =
            _mm512_mask_add_epi64(count, _mm512_mask_cmp_pd_mask(step, value, last, _CMP_NEQ_OQ), count, one);
        last = _mm512_mask_mov_pd(last, step, value);
    }
    _mm512_storeu_pd(sums, sum);
    _mm512_storeu_pd(previous, last);
    _mm512_storeu_si512(steps, count);
}
#endif

void walkFolds(const std::uint64_t* keys, const std::uint32_t* rows, const std::uint8_t* foldOf,
               std::size_t n, std::size_t first, double* sums, std::int64_t* steps, double* previous) {
#if defined(__x86_64__)
    static const bool sideBySide = platform::processorRuns(platform::InstructionSet::Avx512);
    if (sideBySide) return walkFoldsSideBySide(keys, rows, foldOf, n, first, sums, steps, previous);
#endif
    walkFoldsOneByOne(keys, rows, foldOf, n, first, sums, steps, previous);
}

std::shared_ptr<const FoldPrecisions> foldPrecisions(const CrossValidationFolds& folds,
                                                     const InstancesDataset& header) {
    const long numFolds = folds.numFolds();
    const auto& all = folds.rows().enumerateInstances();
    if (numFolds < 2 || numFolds > FoldPrecisions::kMostFolds || all.size() >= UINT32_MAX) return nullptr;
    const auto F = static_cast<std::size_t>(numFolds);
    std::vector<std::uint8_t> foldOfPlace(all.size(), 0);
    std::size_t cut = 0;
    for (long f = 0; f < numFolds; ++f) {
        const auto [first, size] = folds.heldOut(f);
        if (first != static_cast<long>(cut)) return nullptr;
        std::fill_n(foldOfPlace.begin() + first, size, static_cast<std::uint8_t>(f));
        cut += static_cast<std::size_t>(size);
    }
    if (cut != all.size()) return nullptr;

    const auto width = static_cast<std::size_t>(std::max<long>(header.numAttributes(), 0));
    auto result =
        std::make_shared<FoldPrecisions>(all.size() * (5 + width) * sizeof(double) + (std::size_t{1} << 16));
    result->width = width;
    result->present.assign(F * width, 0);
    result->keySums.assign(F * width, 0);
    result->precisions.assign(F * width, NAN);
    result->classIndex = header.classIndex();
    for (long k = 0; k < header.numAttributes(); ++k)
        if (header.attributeIndex(k)->isNumeric()) result->lastNumeric = k;
    result->all = readClassRows(folds.rows(), width, result->room.lists(), true);
    const ClassRows& read = result->all;
    const std::size_t n = read.count;
    std::vector<std::uint8_t> foldOf(n);
    std::vector<std::size_t> heldOut(F, 0);
    for (std::size_t r = 0; r < n; ++r) ++heldOut[foldOf[r] = foldOfPlace[read.places[r]]];
    result->trainingRows.resize(F);
    for (std::size_t f = 0; f < F; ++f) result->trainingRows[f] = n - heldOut[f];
    std::uint64_t addressSum = 0;
    for (const auto& row : all) addressSum += addressMix(row.get());
    result->firstRead.resize(F + 1, n);
    result->listed.resize(F);
    result->addressSums.resize(F);
    for (long f = 0; f < numFolds; ++f) {
        const auto [first, size] = folds.heldOut(f);
        std::uint64_t held = 0;
        for (long place = first; place < first + size; ++place)
            held += addressMix(all[static_cast<std::size_t>(place)].get());
        const auto fold = static_cast<std::size_t>(f);
        result->listed[fold] = all.size() - static_cast<std::size_t>(size);
        result->addressSums[fold] = addressSum - held;
        result->firstRead[fold] = static_cast<std::size_t>(
            std::lower_bound(read.places.begin(), read.places.end(), static_cast<std::size_t>(first)) -
            read.places.begin());
    }

    std::pmr::unsynchronized_pool_resource room;

    RowList<std::uint64_t> keys(&room), scratch(&room);
    RowList<std::uint32_t> rows(&room), rowScratch(&room);
    // Room for whole vectors of folds.
    const std::size_t lanes = (F + kFoldLanes - 1) / kFoldLanes * kFoldLanes;
    std::vector<double> sum(lanes), previous(lanes);
    std::vector<std::int64_t> steps(lanes);
    std::vector<std::size_t> values(F);
    std::vector<std::uint64_t> keySums(F);
    // An attribute with an infinite value has no precisions here, so a fold must read its rows itself.
    bool everyFinite = true;
    for (std::size_t k = 0; k < width; ++k) {
        if (!header.attributeIndex(static_cast<long>(k))->isNumeric()) continue;
        keys.clear();
        rows.clear();
        bool finite = true;
        for (std::size_t r = 0; r < n; ++r) {
            const double v = read.column(k)[r];
            if (std::isnan(v)) continue;
            finite = finite && std::isfinite(v);
            keys.push_back(sortKey(v));
            rows.push_back(static_cast<std::uint32_t>(r));
        }
        // Equal infinite values have no gap of +0.
        if (!finite) {
            everyFinite = false;
            continue;
        }
        sortKeys(keys, scratch, &rows, &rowScratch);
        if (static_cast<long>(k) == result->lastNumeric && keys.size() == n) {
            bool distinct = true;
            for (std::size_t i = 1; i < n && distinct; ++i)
                distinct = keyValue(keys[i]) != keyValue(keys[i - 1]);
            if (distinct) result->lastOrder.assign(rows.begin(), rows.end());
        }
        // Each fold's walk starts at its first value.
        std::fill(steps.begin(), steps.end(), 0);
        std::fill(values.begin(), values.end(), 0);
        std::fill(keySums.begin(), keySums.end(), 0);
        std::uint64_t keySum = 0;
        std::fill(sum.begin(), sum.end(), 0.0);
        for (std::size_t f = 0; f < F; ++f) {
            std::size_t i = 0;
            while (i < keys.size() && foldOf[rows[i]] == f) ++i;
            previous[f] = i < keys.size() ? keyValue(keys[i]) : 0.0;
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::size_t own = foldOf[rows[i]];
            ++values[own];
            keySums[own] += keys[i];
            keySum += keys[i];
        }
        for (std::size_t f = 0; f < F; f += kFoldLanes)
            walkFolds(keys.data(), rows.data(), foldOf.data(), keys.size(), f, sum.data() + f,
                      steps.data() + f, previous.data() + f);
        for (std::size_t f = 0; f < F; ++f) {
            result->present[f * width + k] = keys.size() - values[f];
            result->keySums[f * width + k] = keySum - keySums[f];
            result->precisions[f * width + k] =
                steps[f] > 0 ? sum[f] / static_cast<double>(steps[f]) : NaiveBayes::DEFAULT_NUM_PRECISION;
        }
    }
    if (!everyFinite) result->lastOrder.clear();
    if (!result->lastOrder.empty())
        groupByClass(read, result->lastOrder, static_cast<std::size_t>(std::max<long>(header.numClasses(), 0)), width,
                     result->classStart, result->sequence);
    return result;
}

}  // namespace

double NaiveBayes::numericPrecision(const InstancesDataset& rows, long attribute) {
    RowList<std::uint64_t> keys, scratch;
    keys.reserve(static_cast<std::size_t>(rows.numInstances()));
    for (const auto& row : rows.enumerateInstances())
        if (!row->isMissing(attribute)) keys.push_back(sortKey(row->valueIndex(attribute)));
    sortKeys(keys, scratch);
    return meanGap(keys);
}

std::optional<std::pair<std::string, std::string>> NaiveBayes::attributeWeightFault(const InstancesDataset& header) {
    for (long k = 0; k < header.numAttributes(); ++k) {
        const auto& attribute = header.attributeIndex(k);
        if (k == header.classIndex()) continue;
        if (!std::isfinite(attribute->weight())) return std::pair{attribute->name(), std::string("is not a finite number")};
        if (attribute->weight() < 0) return std::pair{attribute->name(), std::string("is below 0")};
    }
    return std::nullopt;
}

void NaiveBayes::beforeFold(const CrossValidationFolds& folds, long fold) {
    m_folds = &folds;
    m_fold = fold;
}

void NaiveBayes::buildClassifier(const InstancesDataset& given) {
    const CrossValidationFolds* const folds = std::exchange(m_folds, nullptr);
    dropModel();
    if (!takesClassOf(given, kNominalClass, bayesmsg::kNaiveBayesError)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // The rows are read where they stand (no copy of the data): only discretization needs rows of its own.
    std::shared_ptr<InstancesDataset> discretized;
    m_Disc.reset();
    if (m_UseDiscretization) {
        discretized = data.copy();
        discretized->deleteWithMissingClass();
        m_Disc = std::make_shared<DiscretizeSupervised>();
        m_Disc->setAttributeIndices("first-last");
        m_Disc->setInputFormat(*discretized);
        discretized = Filter::useFilter(*discretized, *m_Disc);
    }
    const InstancesDataset& source = discretized ? *discretized : data;
    // The header on a list of its own, so that later changes to the caller's header leave the model alone.
    m_Instances = InstancesDataset::createFrom(source, 0)->copy();
    // Without a class this gives the data's own alert, as dropping the rows of a missing class would.
    if (m_Instances->classIndex() < 0) m_Instances->deleteWithMissingClass();
    m_NumClasses = m_Instances->numClasses();
    m_cellsFound = false;
    if (const auto fault = attributeWeightFault(*m_Instances)) {
        refuseTraining(platform::stringWithFormat(bayesmsg::kAttributeWeightRefused, fault->first, fault->second));
        return;
    }

    const long numAttributes = m_Instances->numAttributes();
    const auto width = static_cast<std::size_t>(std::max<long>(numAttributes, 0));
    const auto numClasses = static_cast<std::size_t>(std::max<long>(m_NumClasses, 0));
    long lastNumeric = -1;
    for (long k = 0; k < numAttributes; ++k)
        if (m_Instances->attributeIndex(k)->isNumeric()) lastNumeric = k;

    // On a fold of a cross-validation, the precisions worked out for every fold at once (discretized rows
    // are not the rows the folds are cut from).
    std::shared_ptr<const FoldPrecisions> known;
    if (folds && !discretized) {
        if (!folds->kept().has_value()) folds->kept() = foldPrecisions(*folds, *m_Instances);
        if (const auto* kept = std::any_cast<std::shared_ptr<const FoldPrecisions>>(&folds->kept()))
            known = *kept;
    }
    // When the rows are the fold's and the rows read for every fold give its learning order, the fold
    // learns from those: row r below is then row r of all the rows read, and the fold's own rows are left
    // out of the order.
    const bool foldRowsKnown = known && known->holdsRowsOf(source, m_fold, width);

    // The rows with a class value, read where they stand, with their weights, classes and values.
    // Room for the lists below (a dozen of a double's size or less per row) and the table of columns.
    TrainingRoom trainingRoom(source.enumerateInstances().size() * (13 + width) * sizeof(double) + (std::size_t{1} << 16));
    std::pmr::memory_resource* const room = trainingRoom.lists();
    const ClassRows read = foldRowsKnown ? ClassRows(room) : readClassRows(source, width, room);
    const ClassRows& rowsRead = foldRowsKnown ? known->all : read;
    const double* const rowWeights = rowsRead.weights.data();
    const double* const classOf = rowsRead.classes.data();

    // The rows are learnt in the order a sort by the last numeric attribute leaves them, missing values
    // last. When that attribute's present values are distinct, its radix sort (for the precision) gives
    // that order already.
    std::vector<double> precisions(width, DEFAULT_NUM_PRECISION);
    RowList<long> order(room);
    RowList<std::uint64_t> keys(room), scratch(room);
    std::size_t n = read.count;
    // A fold's rows that it holds out, by their place in the rows read for every fold.
    std::size_t heldFirst = 0, heldEnd = 0;
    if (foldRowsKnown) {
        heldFirst = known->firstRead[static_cast<std::size_t>(m_fold)];
        heldEnd = known->firstRead[static_cast<std::size_t>(m_fold) + 1];
        n = known->all.count - (heldEnd - heldFirst);
        order.reserve(n);
        for (const std::uint32_t r : known->lastOrder)
            if (r < heldFirst || r >= heldEnd) order.push_back(r);
        for (long k = 0; k < numAttributes; ++k)
            if (m_Instances->attributeIndex(k)->isNumeric())
                precisions[static_cast<std::size_t>(k)] =
                    known->precision(m_fold, static_cast<std::size_t>(k));
    } else if (lastNumeric >= 0) {
        const std::span<const double> last(read.column(static_cast<std::size_t>(lastNumeric)), n);
        RowList<double> sorted(room);
        RowList<std::uint32_t> sortedRows(room), rowScratch(room);
        sorted.reserve(n);
        sortedRows.reserve(n);
        for (std::size_t r = 0; r < n; ++r)
            if (!std::isnan(last[r])) {
                sorted.push_back(last[r]);
                sortedRows.push_back(static_cast<std::uint32_t>(r));
            }
        const bool small = n <= UINT32_MAX;
        sortPresentValues(sorted, keys, scratch, small ? &sortedRows : nullptr, small ? &rowScratch : nullptr);
        const bool distinct = small && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
        order = sortedOrder(last, distinct ? &sortedRows : nullptr, room);
        precisions[static_cast<std::size_t>(lastNumeric)] = meanGap(keys);
    } else {
        order.resize(n);
        std::iota(order.begin(), order.end(), 0L);
    }

    // The rows in the columns grouped by class, each class's rows in the learning order: every estimator
    // then reads one stretch of a column.
    std::vector<std::size_t> classStart;
    RowList<std::size_t> sequence(room);
    RowList<double> weights(room);
    const double* table = read.table;
    std::size_t stride = read.stride, length = n;
    if (foldRowsKnown) {
        // Every row's weight in the learning order of all the rows, 0 for the rows held out, which the
        // normal estimators then pass by as they pass any row of weight 0.
        classStart = known->classStart;
        length = known->all.count;
        weights.resize(length);
        for (std::size_t i = 0; i < length; ++i) {
            const std::size_t r = known->sequence[i];
            weights[i] = r >= heldFirst && r < heldEnd ? 0.0 : rowWeights[r];
        }
        table = known->all.table;
        stride = known->all.stride;
    } else {
        groupByClass(read, order, numClasses, width, classStart, sequence);
        weights.resize(n);
        for (std::size_t i = 0; i < n; ++i) weights[i] = rowWeights[sequence[i]];
    }
    auto column = [&](long k) {
        return std::span<const double>(table + static_cast<std::size_t>(k) * stride, length);
    };
    auto heldOut = [&](std::size_t place) {
        if (!foldRowsKnown) return false;
        const std::size_t r = known->sequence[place];
        return r >= heldFirst && r < heldEnd;
    };

    // The precision of every other numeric attribute comes from its sorted present values, which do not
    // depend on the rows' order; only the gaps are needed, so the keys are sorted and read back one by one.
    for (long k = 0; k < numAttributes && !foldRowsKnown; ++k) {
        if (k == lastNumeric || !m_Instances->attributeIndex(k)->isNumeric()) continue;
        if (known) {
            std::size_t values = 0;
            std::uint64_t keySum = 0;
            for (const double v : column(k)) {
                values += std::isnan(v) ? 0 : 1;
                keySum += std::isnan(v) ? 0 : sortKey(v);
            }
            if (known->fits(m_fold, static_cast<std::size_t>(k), n, values, keySum)) {
                precisions[static_cast<std::size_t>(k)] = known->precision(m_fold, static_cast<std::size_t>(k));
                continue;
            }
        }
        // Every value's key written, the place moving on past present values only.
        keys.resize(n);
        std::size_t present = 0;
        for (const double v : column(k)) {
            keys[present] = sortKey(v);
            present += std::isnan(v) ? 0 : 1;
        }
        keys.resize(present);
        sortKeys(keys, scratch);
        precisions[static_cast<std::size_t>(k)] = meanGap(keys);
    }

    m_Distributions.assign(static_cast<std::size_t>(numAttributes), {});
    m_cellsFound = false;
    m_ClassDistribution = std::make_shared<DiscreteEstimator>(m_NumClasses, true);
    bool unknownKindAlerted = false;
    for (long k = 0; k < numAttributes; ++k) {
        const auto& attribute = *m_Instances->attributeIndex(k);
        auto& row = m_Distributions[static_cast<std::size_t>(k)];
        const double precision = precisions[static_cast<std::size_t>(k)];
        for (std::size_t c = 0; c < numClasses; ++c) {
            if (attribute.isNominal()) {
                row.push_back(std::make_shared<DiscreteEstimator>(attribute.numValues(), true));
            } else if (attribute.isNumeric() && m_UseKernelEstimator) {
                row.push_back(std::make_shared<KernelEstimator>(precision));
            } else if (attribute.isNumeric()) {
                row.push_back(std::make_shared<NormalEstimator>(precision));
            } else {
                // One alert for the training, however many classes share the placeholder.
                if (!unknownKindAlerted) platform::alert(bayesmsg::kEstimatorError, bayesmsg::kVariableTypeUnknown, {"OK"});
                unknownKindAlerted = true;
                row.push_back(std::make_shared<Estimator>());
            }
        }
    }

    // Each estimator takes its class's stretch of its column. Runs of attributes whose cells are normal
    // estimators are fed four side by side; the other estimators one value at a time.
    std::vector<NormalEstimator*> run;
    std::vector<const double*> runColumns;
    for (std::size_t c = 0; c < numClasses; ++c) {
        const std::size_t start = classStart[c], count = classStart[c + 1] - start;
        const std::span<const double> classWeights(weights.data() + start, count);
        for (long k = 0; k < numAttributes; ++k) {
            const auto& estimator = m_Distributions[static_cast<std::size_t>(k)][c];
            if (auto* normal = dynamic_cast<NormalEstimator*>(estimator.get())) {
                run.push_back(normal);
                runColumns.push_back(column(k).data() + start);
                continue;
            }
            // Placeholders of attributes of other kinds take nothing (and would alert at every value).
            if (auto* incremental = dynamic_cast<IncrementalEstimator*>(estimator.get())) {
                const auto x = column(k).subspan(start, count);
                for (std::size_t i = 0; i < count; ++i)
                    if (!std::isnan(x[i]) && !heldOut(start + i))
                        incremental->addValue(x[i], classWeights[i]);
            }
        }
        NormalEstimator::addWeightedColumns(run, runColumns, classWeights);
        run.clear();
        runColumns.clear();
    }
    for (const long r : order)
        m_ClassDistribution->addValue(classOf[static_cast<std::size_t>(r)], rowWeights[static_cast<std::size_t>(r)]);
    // A density without a finite spread gives every class the same probability of every value, and no
    // archive could hold it; a spread whose squares fall below the range of numbers is taken as none, so
    // every class gets the narrowest density there is.
    if (const auto name = overflowingAttribute())
        refuseTraining(platform::stringWithFormat(bayesmsg::kSpreadOverflows, *name));
    else if (const auto tiny = underflowingAttribute())
        refuseTraining(platform::stringWithFormat(bayesmsg::kSpreadUnderflows, *tiny));
}

std::optional<std::string> NaiveBayes::overflowingAttribute() const {
    for (std::size_t k = 0; k < m_Distributions.size(); ++k)
        for (const auto& estimator : m_Distributions[k])
            if (const auto* normal = dynamic_cast<const NormalEstimator*>(estimator.get());
                normal && !(std::isfinite(normal->getMean()) && std::isfinite(normal->getStdDev())))
                return m_Instances->attributeIndex(static_cast<long>(k))->name();
    return std::nullopt;
}

std::optional<std::string> NaiveBayes::underflowingAttribute() const {
    // The squared deviations of values on a grid this fine lose their digits to the smallest numbers.
    constexpr double kFinestGrid = 0x1p-485;  // about 1e-146: its square is the smallest number with all digits
    for (std::size_t k = 0; k < m_Distributions.size(); ++k)
        for (const auto& estimator : m_Distributions[k])
            if (const auto* normal = dynamic_cast<const NormalEstimator*>(estimator.get());
                normal && normal->getPrecision() < kFinestGrid)
                return m_Instances->attributeIndex(static_cast<long>(k))->name();
    return std::nullopt;
}

void NaiveBayes::dropModel() {
    m_Instances.reset();
    m_Distributions.clear();
    m_ClassDistribution.reset();
    m_NumClasses = 0;
    m_cellsFound = false;
}

void NaiveBayes::refuseTraining(const std::string& text) {
    dropModel();
    failTraining(bayesmsg::kNaiveBayesError, text, {"OK"});
}

void NaiveBayes::updateClassifier(const Instance& instance) {
    if (!m_Instances) return;
    // The header's attributes are the caller's: a weight changed since training leaves the row out.
    if (const auto fault = attributeWeightFault(*m_Instances)) {
        platform::alert(bayesmsg::kNaiveBayesError,
                        platform::stringWithFormat(bayesmsg::kAttributeWeightRefused, fault->first, fault->second),
                        {"OK"});
        return;
    }
    // A weight that no sum can take would make every later probability no number.
    if (!takesRowWeight(instance, bayesmsg::kNaiveBayesError)) return;
    addRow(instance);
}

void NaiveBayes::addRow(const Instance& instance) {
    const double classValue = instance.classValue();
    if (std::isnan(classValue) || !m_ClassDistribution) return;
    const auto c = static_cast<std::size_t>(classValue);
    for (std::size_t k = 0; k < m_Distributions.size(); ++k) {
        if (c >= m_Distributions[k].size() || instance.isMissing(static_cast<long>(k))) continue;
        auto& estimator = *m_Distributions[k][c];
        // Placeholders of attributes of other kinds take nothing (and would alert at every value).
        if (auto* incremental = dynamic_cast<IncrementalEstimator*>(&estimator))
            incremental->addValue(instance.valueIndex(static_cast<long>(k)), instance.weight());
    }
    m_ClassDistribution->addValue(classValue, instance.weight());
    // The means and deviations moved: prediction lays the table out again.
    m_cellsFound = false;
}

// ---- Prediction ---------------------------------------------------------------------------------------

namespace {

// A factor below 1e-75 (or NaN) counts as 1e-75: no single attribute rules a class out.
double usableFactor(double factor) {
    return std::isnan(factor) || factor < 1e-75 ? 1e-75 : factor;
}

// Scores whose largest fell below 1e-75 are taken up by 1e75 together, before they underflow.
void keepInRange(std::span<double> scores, double largest) {
    if (largest > 0.0 && largest < 1e-75)
        for (double& p : scores) p *= 1e75;
}

// The distribution of a row whose factors are all normal cells' or nominal attributes': each class's prior
// times the product of its factors, normalized. The product is taken as the exponential of the sum of the factors' logarithms,
// the largest class's sum counted as 0: the factors themselves, multiplied one by one, run below the
// smallest numbers a few dozen attributes in, and taking every score up by 1e75 only puts that off.
// `sums` holds each class's sum (each started at 0 and taken attribute by attribute) and is overwritten.
// False, writing nothing to `out`, when the scores sum to no usable number.
bool distributionOfSums(const double* priors, double* sums, std::size_t classes, double* out) {
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t c = 0; c < classes; ++c) largest = std::max(largest, sums[c]);
    double total = 0.0;
    for (std::size_t c = 0; c < classes; ++c) {
        sums[c] = priors[c] * std::exp(sums[c] - largest);
        total += sums[c];
    }
    if (!(total > 0.0) || std::isinf(total)) return false;
    for (std::size_t c = 0; c < classes; ++c) out[c] = sums[c] / total;
    return true;
}

// The sums of one row's logarithms, each times its cell's weight, `logFactors` holding its cells attribute
// by attribute with `classes` cells to an attribute.
void sumLogFactors(const double* logFactors, const double* weights, std::size_t cells, std::size_t classes,
                   double* sums) {
    for (std::size_t c = 0; c < classes; ++c) {
        double sum = 0.0;
        for (std::size_t i = c; i < cells; i += classes) sum += weights[i] * logFactors[i];
        sums[c] = sum;
    }
}

}  // namespace

const NaiveBayes::NormalCells& NaiveBayes::normalCells(std::size_t classes, long classIndex) {
    NormalCells& cells = m_normalCells;
    if (m_cellsFound && cells.classes == classes && cells.classIndex == classIndex &&
        cells.attributes == m_Distributions.size())
        return cells;
    cells = NormalCells{};
    cells.classes = classes;
    cells.classIndex = classIndex;
    cells.attributes = m_Distributions.size();
    auto attributeWeight = [&](long k) {
        return k < m_Instances->numAttributes() ? m_Instances->attributeIndex(k)->weight() : 1.0;
    };
    for (std::size_t k = 0; k < m_Distributions.size(); ++k)
        for (std::size_t c = 0; c < m_Distributions[k].size() && c < classes; ++c) {
            const auto* normal = dynamic_cast<const NormalEstimator*>(m_Distributions[k][c].get());
            if (!normal || static_cast<long>(k) == classIndex) continue;
            if (cells.runs.empty() || cells.runs.back().first != static_cast<long>(k))
                cells.runs.emplace_back(static_cast<long>(k), 0);
            ++cells.runs.back().second;
            // A factor raised to the attribute's weight w, then floored at 1e-75: w times the logarithm
            // floored at log(1e-75) / w; an attribute of weight 0 has the factor 1.
            const double weight = attributeWeight(static_cast<long>(k));
            cells.fields.add(normal->getMean(), normal->getStdDev(), normal->getPrecision(),
                             weight > 0.0 ? NormalEstimator::kLogFactorFloor / weight : 0.0);
            cells.weights.push_back(weight);
        }
    cells.count = cells.fields.size();
    for (std::size_t k = 0; k < m_Distributions.size(); ++k) {
        const auto& row = m_Distributions[k];
        if (static_cast<long>(k) == classIndex || row.size() < classes) continue;
        const auto* first = dynamic_cast<const DiscreteEstimator*>(row[0].get());
        if (!first) continue;
        NormalCells::Nominal nominal{static_cast<long>(k), first->getNumSymbols(), {}, first};
        for (std::size_t c = 0; c < classes; ++c) {
            const auto* discrete = dynamic_cast<const DiscreteEstimator*>(row[c].get());
            if (!discrete || discrete->getNumSymbols() != nominal.symbols) {
                nominal.logs.clear();
                break;
            }
            const double weight = attributeWeight(static_cast<long>(k));
            for (long symbol = 0; symbol < nominal.symbols; ++symbol) {
                const double log = weight * std::log(discrete->getProbability(static_cast<double>(symbol)));
                nominal.logs.push_back(weight == 0.0                              ? 0.0
                                       : log >= NormalEstimator::kLogFactorFloor ? log
                                                                                 : NormalEstimator::kLogFactorFloor);
            }
        }
        if (nominal.logs.size() == classes * static_cast<std::size_t>(nominal.symbols))
            cells.nominal.push_back(std::move(nominal));
    }
    const bool classInTable = classIndex >= 0 && static_cast<std::size_t>(classIndex) < m_Distributions.size();
    cells.sumsOfLogs = cells.count + cells.nominal.size() * classes ==
                       (m_Distributions.size() - (classInTable ? 1 : 0)) * classes;
    cells.sharedPrecisions = true;
    const auto& precisions = cells.fields.precisions;
    for (std::size_t i = 0, run = 0; run < cells.runs.size(); ++run) {
        const auto [k, count] = cells.runs[run];
        cells.runAttributes.push_back(k);
        cells.runPrecisions.push_back(precisions[i]);
        for (std::size_t j = 0; j < count; ++j, ++i) {
            cells.cellRuns.push_back(static_cast<std::uint32_t>(run));
            cells.sharedPrecisions = cells.sharedPrecisions && std::bit_cast<std::uint64_t>(precisions[i]) ==
                                                                  std::bit_cast<std::uint64_t>(cells.runPrecisions.back());
        }
    }
    const std::size_t runsPadded = (cells.runs.size() + 3) / 4 * 4;
    cells.runAttributes.resize(runsPadded, 0);
    cells.runPrecisions.resize(runsPadded, 1.0);
    cells.fields.pad();
    cells.padded = cells.fields.size();
    cells.weights.resize(cells.padded, 1.0);
    // The cells past the last take the place past the padded runs, which holds 0.
    cells.cellRuns.resize(cells.padded, static_cast<std::uint32_t>(runsPadded));
    cells.ownValues.resize(cells.padded);
    std::iota(cells.ownValues.begin(), cells.ownValues.end(), std::uint32_t{0});
    m_cellsFound = true;
    return cells;
}

void NaiveBayes::addNominalLogs(const NormalCells& cells, const double* values, std::size_t classes, double* sums,
                                std::size_t stride) {
    for (std::size_t j = 0; j < cells.nominal.size(); ++j) {
        const auto& nominal = cells.nominal[j];
        if (std::isnan(values[j])) continue;
        // One out of range has probability 0, counted as 1e-75.
        const long symbol = nominal.reader->symbolIndex(values[j]);
        for (std::size_t c = 0; c < classes; ++c)
            sums[c * stride] += symbol < 0 ? NormalEstimator::kLogFactorFloor
                                           : nominal.logs[c * static_cast<std::size_t>(nominal.symbols) +
                                                          static_cast<std::size_t>(symbol)];
    }
}

std::optional<std::vector<double>> NaiveBayes::distributionForInstance(const Instance& original) {
    if (!m_Instances || !m_ClassDistribution) return std::vector<double>{};
    std::shared_ptr<Instance> converted;
    if (m_UseDiscretization && m_Disc) {
        m_Disc->input(original);
        converted = m_Disc->output();
    }
    const Instance& instance = converted ? *converted : original;
    const auto classes = static_cast<std::size_t>(m_NumClasses);
    std::vector<double> probs(classes);
    for (std::size_t c = 0; c < classes; ++c) probs[c] = m_ClassDistribution->getProbability(static_cast<double>(c));
    const long attributes = std::min<long>(instance.numAttributes(), static_cast<long>(m_Distributions.size()));
    // The class attribute keeps its estimator row for the model text, but a row's own class value is never
    // evidence for its prediction: the answer is the same with the class present or missing.
    const long classIndex = m_Instances->classIndex();
    auto skipped = [&](long k) { return k == classIndex || instance.isMissing(k); };

    // The usual model (every attribute but the class numeric with a normal density, or nominal) takes the
    // logarithms of every cell's factor together, each times its attribute's weight, a missing value adding
    // nothing, as prediction of a block of rows does: the normal cells' first, then the nominal attributes'.
    const NormalCells& normal = normalCells(classes, classIndex);
    if (normal.sumsOfLogs && classes > 0) {
        const double* rowValues = instance.toDoubleArray().data();
        auto valueOf = [&](long k) { return k < attributes ? rowValues[k] : Instance::missingValue(); };
        const double* rounded;
        const std::uint32_t* cellValues;
        if (normal.sharedPrecisions) {
            // Each run's value rounded once, then read by its cells; the place past the runs holds 0.
            const std::size_t runs = normal.runAttributes.size();
            m_runValues.resize(2 * runs + 1);
            for (std::size_t j = 0; j < runs; ++j)
                m_runValues[j] = j < normal.runs.size() ? valueOf(normal.runAttributes[j]) : 0.0;
            NormalEstimator::roundedValues(m_runValues.data(), normal.runPrecisions.data(), runs,
                                           m_runValues.data() + runs);
            m_runValues[2 * runs] = 0.0;
            rounded = m_runValues.data() + runs;
            cellValues = normal.cellRuns.data();
        } else {
            const std::size_t padded = normal.padded;
            m_fields.assign(2 * padded, 0.0);
            for (std::size_t i = 0; const auto& [k, count] : normal.runs) {
                std::fill_n(m_fields.begin() + static_cast<std::ptrdiff_t>(i), count, valueOf(k));
                i += count;
            }
            NormalEstimator::roundedValues(m_fields.data(), normal.fields.precisions.data(), padded,
                                           m_fields.data() + padded);
            rounded = m_fields.data() + padded;
            cellValues = normal.ownValues.data();
        }
        m_factors.resize(normal.padded);
        NormalEstimator::logFactors(rounded, 0, 1, cellValues, normal.fields, normal.count, m_factors.data(),
                                    m_factorRoom);
        std::vector<double> sums(classes), answer(classes);
        sumLogFactors(m_factors.data(), normal.weights.data(), normal.count, classes, sums.data());
        std::vector<double> nominalValues;
        for (const auto& nominal : normal.nominal) nominalValues.push_back(valueOf(nominal.attribute));
        addNominalLogs(normal, nominalValues.data(), classes, sums.data(), 1);
        if (distributionOfSums(probs.data(), sums.data(), classes, answer.data())) return answer;
        // Scores that sum to no usable number are the product's below to report.
    }

    for (long k = 0; k < attributes && classes > 0; ++k) {
        if (skipped(k)) continue;
        const double attributeWeight = m_Instances->attributeIndex(k)->weight();
        double largest = 0.0;
        const auto& estimators = m_Distributions[static_cast<std::size_t>(k)];
        for (std::size_t c = 0; c < classes; ++c) {
            double factor = estimators[c]->getProbability(instance.valueIndex(k));
            if (attributeWeight != 1.0) factor = std::pow(factor, attributeWeight);
            factor = usableFactor(factor);
            probs[c] *= factor;
            if (probs[c] > largest) largest = probs[c];
            if (std::isnan(probs[c]))
                platform::alert(bayesmsg::kEstimatorError,
                                platform::stringWithFormat(bayesmsg::kNaNFromEstimator,
                                                           m_Instances->attributeIndex(k)->name(),
                                                           estimators[c]->toString()),
                                {"OK"});
        }
        keepInRange(probs, largest);
    }
    Utilities::normalize(probs);
    return probs;
}

std::size_t NaiveBayes::distributionWidth() const {
    return m_Instances && m_ClassDistribution ? static_cast<std::size_t>(m_NumClasses) : 0;
}

std::size_t NaiveBayes::distributionsForRows(std::span<const Instance* const> rows, double* out) {
    const std::size_t classes = distributionWidth();
    if (classes == 0 || (m_UseDiscretization && m_Disc)) return 0;
    const NormalCells& normal = normalCells(classes, m_Instances->classIndex());
    if (!normal.sumsOfLogs || !normal.sharedPrecisions) return 0;
    // As distributionForInstance works out each row: its runs' values rounded once (a row too short is
    // missing the rest), then the rows side by side: each run's values in a column, the logarithms of every
    // cell's factors, and each class's sums, attribute by attribute as a row alone takes them.
    const std::size_t runs = normal.runAttributes.size();
    const std::size_t count = std::min(rows.size(), kBlockRows), rowsPadded = (count + 3) / 4 * 4;
    const std::size_t nominals = normal.nominal.size();
    m_blockRunValues.resize(count * runs);
    m_blockValues.resize(count * runs);
    m_blockNominalValues.resize(count * nominals);
    double* runValues = m_blockRunValues.data();
    double* rounded = m_blockValues.data();
    const long modelAttributes = static_cast<long>(m_Distributions.size());
    for (std::size_t r = 0; r < count; ++r) {
        const Instance& row = *rows[r];
        const long attributes = std::min<long>(row.numAttributes(), modelAttributes);
        const double* values = row.toDoubleArray().data();
        double* into = runValues + r * runs;
        for (std::size_t j = 0; j < runs; ++j) {
            const long k = normal.runAttributes[j];
            into[j] = j >= normal.runs.size() ? 0.0 : k < attributes ? values[k] : Instance::missingValue();
        }
        NormalEstimator::roundedValues(into, normal.runPrecisions.data(), runs, rounded + r * runs);
        for (std::size_t j = 0; j < nominals; ++j) {
            const long k = normal.nominal[j].attribute;
            m_blockNominalValues[r * nominals + j] = k < attributes ? values[k] : Instance::missingValue();
        }
    }
    m_blockColumns.assign(normal.runs.size() * rowsPadded, 0.0);
    double* columns = m_blockColumns.data();
    for (std::size_t j = 0; j < normal.runs.size(); ++j)
        for (std::size_t r = 0; r < count; ++r) columns[j * rowsPadded + r] = rounded[r * runs + j];
    m_blockFactors.resize(normal.count * rowsPadded);
    const double* factors = m_blockFactors.data();
    NormalEstimator::logFactorsAcrossRows(columns, rowsPadded, count, normal.cellRuns.data(), normal.fields,
                                          normal.count, m_blockFactors.data(), m_factorRoom);
    m_blockSums.assign(classes * rowsPadded, 0.0);
    // Two rows to a vector (the same additions, side by side).
    using Pair = double __attribute__((vector_size(16)));
    for (std::size_t c = 0; c < classes; ++c) {
        double* sums = m_blockSums.data() + c * rowsPadded;
        for (std::size_t i = c; i < normal.count; i += classes) {
            const double* cell = factors + i * rowsPadded;
            const Pair weight = {normal.weights[i], normal.weights[i]};
            for (std::size_t r = 0; r < rowsPadded; r += 2) {
                Pair sum, add;
                std::memcpy(&sum, sums + r, sizeof sum);
                std::memcpy(&add, cell + r, sizeof add);
                sum += weight * add;
                std::memcpy(sums + r, &sum, sizeof sum);
            }
        }
    }
    for (std::size_t r = 0; r < count && nominals > 0; ++r)
        addNominalLogs(normal, m_blockNominalValues.data() + r * nominals, classes, m_blockSums.data() + r,
                       rowsPadded);
    std::vector<double> priors(classes), sums(classes);
    for (std::size_t c = 0; c < classes; ++c) priors[c] = m_ClassDistribution->getProbability(static_cast<double>(c));
    for (std::size_t r = 0; r < count; ++r) {
        for (std::size_t c = 0; c < classes; ++c) sums[c] = m_blockSums[c * rowsPadded + r];
        // Scores that sum to no usable number are the row-by-row path's to report.
        if (!distributionOfSums(priors.data(), sums.data(), classes, out + r * classes)) return r;
    }
    return count;
}

// ---- Aggregation -----------------------------------------------------------------------------------------

namespace {

// The other's estimator folded into the receiver, which then describes the rows of both.
void absorb(Estimator& into, const Estimator& from) {
    if (auto* d = dynamic_cast<DiscreteEstimator*>(&into)) {
        // Both started from the Laplace count of 1; only the other's additions move over.
        const auto& other = dynamic_cast<const DiscreteEstimator&>(from);
        for (long s = 0; s < other.getNumSymbols(); ++s) {
            const double added = other.counts()[static_cast<std::size_t>(s)] - 1.0;
            if (added != 0.0) d->addValue(static_cast<double>(s), added);
        }
    } else if (auto* n = dynamic_cast<NormalEstimator*>(&into)) {
        n->aggregate(dynamic_cast<const NormalEstimator&>(from));
    } else if (auto* k = dynamic_cast<KernelEstimator*>(&into)) {
        const auto& other = dynamic_cast<const KernelEstimator&>(from);
        const auto means = other.getMeans();
        const auto weights = other.getWeights();
        for (std::size_t i = 0; i < means.size(); ++i) k->addValue(means[i], weights[i]);
    }
}

}  // namespace

bool NaiveBayes::aggregate(const platform::Object& object) {
    const auto* other = dynamic_cast<const NaiveBayes*>(&object);
    if (!other) {
        platform::alert(bayesmsg::kNaiveBayesException, bayesmsg::kNotANaiveBayes, {"OK"});
        return false;
    }
    if (m_UseDiscretization || other->m_UseDiscretization) {
        platform::alert(bayesmsg::kNaiveBayesException, bayesmsg::kAggregateDiscretized, {"OK"});
        return false;
    }
    std::optional<std::string> mismatch;
    if (!m_Instances || !other->m_Instances)
        mismatch = std::string("no model built yet");
    else
        mismatch = m_Instances->equalHeadersMsg(*other->m_Instances);
    if (!mismatch && (m_UseKernelEstimator != other->m_UseKernelEstimator))
        mismatch = std::string("the numeric estimators differ");
    if (mismatch) {
        platform::alert(bayesmsg::kNaiveBayesException,
                        platform::stringWithFormat(bayesmsg::kHeadersDontMatch, *mismatch), {"OK"});
        return false;
    }
    absorb(*m_ClassDistribution, *other->m_ClassDistribution);
    for (std::size_t k = 0; k < m_Distributions.size(); ++k)
        for (std::size_t c = 0; c < m_Distributions[k].size(); ++c)
            absorb(*m_Distributions[k][c], *other->m_Distributions[k][c]);
    m_cellsFound = false;
    return true;
}

// ---- Options -------------------------------------------------------------------------------------------

std::vector<Option> NaiveBayes::listOptions() const {
    std::vector<Option> options = {Option(bayesmsg::kKernelHelp, "K", 0, "-K"),
                                   Option(bayesmsg::kDiscretizationHelp, "D", 0, "-D"),
                                   Option(bayesmsg::kOldFormatHelp, "O", 0, "-O")};
    for (auto& o : AbstractClassifier::listOptions()) options.push_back(std::move(o));
    return options;
}

void NaiveBayes::setOptions(std::vector<std::string>& options) {
    // Everything is read before anything is set: refused options leave the learner as it was.
    const bool kernel = Utilities::getFlag("K", options);
    const bool discretize = Utilities::getFlag("D", options);
    if (kernel && discretize) {
        platform::alert(bayesmsg::kNaiveBayesError, bayesmsg::kKernelAndDiscretization, {"OK"});
        return;
    }
    AbstractClassifier::setOptions(options);
    setUseSupervisedDiscretization(discretize);
    setUseKernelEstimator(kernel);
    setDisplayModelInOldFormat(Utilities::getFlag("O", options));
    // The base's flags stay in the list (it reads a copy); they are no leftovers.
    std::vector<std::string> rest;
    for (const auto& o : options)
        if (o != "-output-debug-info" && o != "-do-not-check-capabilities") rest.push_back(o);
    Utilities::checkForRemainingOptions(rest);
}

std::vector<std::string> NaiveBayes::getOptions() const {
    auto options = AbstractClassifier::getOptions();
    if (m_UseKernelEstimator) options.push_back("-K");
    if (m_UseDiscretization) options.push_back("-D");
    if (m_displayModelInOldFormat) options.push_back("-O");
    return options;
}

void NaiveBayes::setUseKernelEstimator(bool value) {
    m_UseKernelEstimator = value;
    if (value) setUseSupervisedDiscretization(false);
}

void NaiveBayes::setUseSupervisedDiscretization(bool value) {
    m_UseDiscretization = value;
    if (value) setUseKernelEstimator(false);
}

void NaiveBayesUpdateable::setOptions(std::vector<std::string>& options) {
    std::vector<std::string> probe = options;
    const bool kernel = Utilities::getFlag("K", probe);
    if (Utilities::getFlag("D", probe) && !kernel) {
        setUseSupervisedDiscretization(true);
        return;
    }
    NaiveBayes::setOptions(options);
}

void NaiveBayesUpdateable::setUseSupervisedDiscretization(bool value) {
    if (value) platform::alert(bayesmsg::kNaiveBayesModelError, bayesmsg::kNoDiscretizationWhenUpdateable, {"OK"});
}

std::string NaiveBayes::useKernelEstimatorTipText() {
    return bayesmsg::kKernelTip;
}

std::string NaiveBayes::useSupervisedDiscretizationTipText() {
    return bayesmsg::kDiscretizationTip;
}

std::string NaiveBayes::displayModelInOldFormatTipText() {
    return bayesmsg::kOldFormatTip;
}

// ---- Archive ---------------------------------------------------------------------------------------------

void NaiveBayes::encodeWithCoder(platform::KeyedArchiver& coder) const {
    std::vector<std::shared_ptr<EstimatorRow>> rows;
    for (const auto& r : m_Distributions) {
        auto row = std::make_shared<EstimatorRow>();
        row->estimators = r;
        rows.push_back(std::move(row));
    }
    coder.encodeObjects(rows, "Distributions");
    coder.encodeObject(m_ClassDistribution.get(), "ClassDistribution");
    coder.encodeBool(m_UseKernelEstimator, "UseKernelEstimator");
    coder.encodeBool(m_UseDiscretization, "UseDiscretization");
    coder.encodeInt(m_NumClasses, "NumClasses");
    coder.encodeObject(m_Instances.get(), "Instances");
    coder.encodeObject(m_Disc.get(), "Disc");
    coder.encodeBool(m_displayModelInOldFormat, "DisplayModel");
}

void NaiveBayes::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Distributions.clear();
    m_cellsFound = false;
    for (const auto& row : coder.decodeObjects<EstimatorRow>("Distributions"))
        m_Distributions.push_back(row ? row->estimators : std::vector<std::shared_ptr<Estimator>>{});
    m_ClassDistribution = coder.decodeObjectOfClass<DiscreteEstimator>("ClassDistribution");
    m_UseKernelEstimator = coder.decodeBool("UseKernelEstimator");
    m_UseDiscretization = coder.decodeBool("UseDiscretization");
    m_NumClasses = coder.decodeIntInRange("NumClasses", 0, INT32_MAX);
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
    if (m_Instances) {
        // A trained model: an estimator for each attribute and class, the class distribution over the classes.
        using Coder = platform::KeyedUnarchiver;
        Coder::require(m_NumClasses == m_Instances->numClasses(), "NumClasses", "is not the number of the data's classes");
        Coder::require(static_cast<long>(m_Distributions.size()) == m_Instances->numAttributes(), "Distributions",
                       "is not a row of estimators for each attribute");
        for (const auto& row : m_Distributions)
            Coder::require(static_cast<long>(row.size()) == m_NumClasses &&
                               std::all_of(row.begin(), row.end(), [](const auto& e) { return e != nullptr; }),
                           "Distributions", "holds a row that is not an estimator for each class");
        Coder::require(m_ClassDistribution && m_ClassDistribution->getNumSymbols() == m_NumClasses, "ClassDistribution",
                       "is not a distribution over the data's classes");
        if (const auto fault = attributeWeightFault(*m_Instances))
            Coder::require(false, "Weight", "of the attribute \"" + fault->first + "\" " + fault->second);
    }
    m_Disc = coder.decodeObjectOfClass<DiscretizeSupervised>("Disc");
    m_displayModelInOldFormat = coder.decodeBool("DisplayModel");
}

}  // namespace norvatek
