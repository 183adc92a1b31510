#include "classifiers/bayes/NaiveBayesMultinomial.h"

#include "classifiers/bayes/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/io/RowBlocks.h"
#include "data/options/OptionValues.h"
#include "distributions/SpecialFunctions.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norvatek {
namespace {

std::vector<double> flatten(const std::vector<std::vector<double>>& rows) {
    std::vector<double> out;
    for (const auto& r : rows) out.insert(out.end(), r.begin(), r.end());
    return out;
}

std::vector<std::vector<double>> unflatten(const std::vector<double>& flat, long rows) {
    std::vector<std::vector<double>> out;
    if (rows <= 0) return out;
    const std::size_t width = flat.size() / static_cast<std::size_t>(rows);
    for (long r = 0; r < rows; ++r)
        out.emplace_back(flat.begin() + static_cast<std::ptrdiff_t>(r * width),
                         flat.begin() + static_cast<std::ptrdiff_t>((r + 1) * width));
    return out;
}

// The training rows with a class, in order, on a copy of the header. The rows are copied in one block that
// holds their values too: a row at a time, ten thousand rows of a thousand counts took as many allocations
// and, in a process that had not held such rows yet, a page fault every 4 KB of fresh memory (five times
// the warm training).
std::shared_ptr<InstancesDataset> rowsWithClass(const InstancesDataset& data) {
    auto copy = InstancesDataset::createFrom(data, 0)->copy();
    data.copyInstances(0, *copy, data.numInstances());
    copy->deleteWithMissingClass();
    return copy;
}

// Sum of value x weight[attribute] over the row's present values, the class left out.
double weightedSum(const Instance& instance, long classIndex, const std::vector<double>& weights) {
    double score = 0.0;
    for (long i = 0; i < instance.numValues(); ++i) {
        const long a = instance.index(i);
        if (a == classIndex || a < 0 || a >= static_cast<long>(weights.size())) continue;
        const double v = instance.valueSparse(i);
        if (!std::isnan(v)) score += v * weights[static_cast<std::size_t>(a)];
    }
    return score;
}

// Classes of a document scored in one pass side by side, at most this many (in vectors of two).
constexpr std::size_t kSideBySide = 8;

// scores[c] = the sum of value x logs[a * lanes + c] over the row's present values a < width but the class
// (c < lanes = 2 kVectors), every class at once: each class takes the same products, added in the same order
// from 0, as a pass over the row of its own, only the classes' sums wait for their additions side by side.
template <std::size_t kVectors>
void scoreSideBySide(const double* values, std::size_t width, long classIndex, const double* logs, double* scores) {
    static_assert(kVectors >= 1 && kVectors <= 4);
#if defined(__SSE2__)
    // The sums named one by one, so that they stay in registers.
    __m128d s0 = _mm_setzero_pd();
    [[maybe_unused]] __m128d s1 = s0, s2 = s0, s3 = s0;
    for (std::size_t a = 0; a < width; ++a, logs += 2 * kVectors) {
        const double v = values[a];
        if (static_cast<long>(a) == classIndex || std::isnan(v)) continue;
        const __m128d value = _mm_set1_pd(v);
        s0 = _mm_add_pd(s0, _mm_mul_pd(value, _mm_loadu_pd(logs)));
        if constexpr (kVectors > 1) s1 = _mm_add_pd(s1, _mm_mul_pd(value, _mm_loadu_pd(logs + 2)));
        if constexpr (kVectors > 2) s2 = _mm_add_pd(s2, _mm_mul_pd(value, _mm_loadu_pd(logs + 4)));
        if constexpr (kVectors > 3) s3 = _mm_add_pd(s3, _mm_mul_pd(value, _mm_loadu_pd(logs + 6)));
    }
    _mm_storeu_pd(scores, s0);
    if constexpr (kVectors > 1) _mm_storeu_pd(scores + 2, s1);
    if constexpr (kVectors > 2) _mm_storeu_pd(scores + 4, s2);
    if constexpr (kVectors > 3) _mm_storeu_pd(scores + 6, s3);
#else
    double sums[2 * kVectors] = {};
    for (std::size_t a = 0; a < width; ++a, logs += 2 * kVectors) {
        const double v = values[a];
        if (static_cast<long>(a) == classIndex || std::isnan(v)) continue;
        for (std::size_t c = 0; c < 2 * kVectors; ++c) sums[c] += v * logs[c];
    }
    std::copy_n(sums, 2 * kVectors, scores);
#endif
}

// into[a] += bytes[a] for a < n, sixteen at a time where the processor has vectors.
void addBytes(std::uint32_t* into, const std::uint8_t* bytes, std::size_t n) {
    std::size_t a = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; a + 16 <= n; a += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + a));
        const __m128i low = _mm_unpacklo_epi8(b, zero), high = _mm_unpackhi_epi8(b, zero);
        const __m128i parts[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        for (int k = 0; k < 4; ++k) {
            auto* const at = reinterpret_cast<__m128i*>(into + a + 4 * k);
            _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), parts[k]));
        }
    }
#endif
    for (; a < n; ++a) into[a] += bytes[a];
}

}  // namespace

// ---- Multinomial ---------------------------------------------------------------------------------------

std::string NaiveBayesMultinomial::globalInfo() {
    return bayesmsg::kMultinomialInfo;
}

// The training rows a model keeps for its archive, each value in the narrowest of three forms that gives
// every value back bit for bit: a byte for whole numbers from 0 to 255 (word counts), else a float where one
// holds every value exactly, else a double. Ten thousand documents of a thousand counts take 10 MB instead
// of a row copy's 80 MB, which a process that has not held such rows yet takes fresh from the system: on
// this virtual machine that made the first training up to three times as long as the next ones under load,
// the system making huge pages for the block.
struct NaiveBayesMultinomial::TrainingRows {
    // In room advised for huge pages: the 10 MB of those counts in small pages took 2509 page faults and
    // made the first training and prediction in a fresh process 1.2 to 1.6 times a warm one (70 faults
    // and 0.8 to 1.2 times advised; four alternated rounds at load 11).
    template <typename T>
    using Values = std::vector<T, platform::HugePageAllocator<T>>;

    std::shared_ptr<InstancesDataset> header;  // the rows' dataset without its rows
    std::size_t count = 0;
    std::size_t width = 0;
    Values<std::uint8_t> bytes;
    Values<float> floats;
    Values<double> doubles;
    std::vector<std::pair<std::size_t, double>> weights;  // (row, weight) of the rows whose weight is not 1

    // Keeps the rows' values in the first form that holds them all.
    void keep(std::span<const Instance* const> rows) {
        count = rows.size();
        width = static_cast<std::size_t>(header->numAttributes());
        for (std::size_t r = 0; r < count; ++r)
            if (!(rows[r]->weight() == 1.0)) weights.emplace_back(r, rows[r]->weight());
        if (!fill(bytes, rows) && !fill(floats, rows)) fill(doubles, rows);
    }

    // A dataset of these rows, as a copy of the training rows makes it.
    std::shared_ptr<InstancesDataset> dataset() const {
        auto rows = InstancesDataset::createFrom(*header, 0);
        ValueStore values(count * width);
        if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), values.begin());
        else if (!floats.empty()) std::copy(floats.begin(), floats.end(), values.begin());
        else std::copy(doubles.begin(), doubles.end(), values.begin());
        const auto block = RowBlock::make(std::move(values), count, width, weights);
        for (auto& row : block->rows) rows->addOwned(std::shared_ptr<Instance>(block, &row));
        return rows;
    }

private:
    // The rows' values into `out`, or false (and `out` empty) when one of them does not fit.
    template <typename T>
    bool fill(Values<T>& out, std::span<const Instance* const> rows) {
        out.resize(count * width);
        T* at = out.data();
        for (const Instance* row : rows) {
            if (!narrow(row->toDoubleArray().data(), at)) {
                Values<T>().swap(out);
                return false;
            }
            at += width;
        }
        return true;
    }

    // A row's values written narrower; true when each comes back bit for bit. A whole number k from 0 to 255
    // added to 2^52 is 2^52 + k exactly, k in the low bits; anything else (a fraction, -0, a negative or
    // larger number, NaN) leaves other bits or does not come back by subtracting 2^52. Without a conversion
    // or a branch the loop runs in vectors.
    bool narrow(const double* values, std::uint8_t* out) const {
        constexpr double kShift = 0x1.0p52;
        const std::size_t n = width;  // a byte written could otherwise be this very member
        std::uint64_t differs = 0;
        std::size_t j = 0;
#if defined(__SSE2__)
        // Eight values at a time, each as below; the low 32 bits of each (k in the low byte when whole)
        // packed to bytes with saturation, which a value that is not a byte flags in `differs` anyway.
        const __m128d shift = _mm_set1_pd(kShift);
        const __m128i shiftBits = _mm_castpd_si128(shift), high = _mm_set1_epi64x(~std::int64_t{0xFF});
        __m128i flags = _mm_setzero_si128();
        for (; j + 8 <= n; j += 8) {
            __m128i lows[4];
            for (int k = 0; k < 4; ++k) {
                const __m128d v = _mm_loadu_pd(values + j + 2 * k);
                const __m128d shifted = _mm_add_pd(v, shift);
                const __m128i low = _mm_xor_si128(_mm_castpd_si128(shifted), shiftBits);
                flags = _mm_or_si128(flags, _mm_or_si128(_mm_and_si128(low, high),
                                                         _mm_xor_si128(_mm_castpd_si128(_mm_sub_pd(shifted, shift)),
                                                                       _mm_castpd_si128(v))));
                lows[k] = _mm_shuffle_epi32(low, _MM_SHUFFLE(2, 0, 2, 0));
            }
            const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(lows[0], lows[1]), _mm_unpacklo_epi64(lows[2], lows[3]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(words, words));
        }
        alignas(16) std::uint64_t lanes[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), flags);
        differs = lanes[0] | lanes[1];
#endif
        for (; j < n; ++j) {
            const double v = values[j];
            const double shifted = v + kShift;
            const std::uint64_t low = std::bit_cast<std::uint64_t>(shifted) ^ std::bit_cast<std::uint64_t>(kShift);
            out[j] = static_cast<std::uint8_t>(low);
            differs |= (low & ~std::uint64_t{0xFF}) |
                       (std::bit_cast<std::uint64_t>(shifted - kShift) ^ std::bit_cast<std::uint64_t>(v));
        }
        return differs == 0;
    }
    bool narrow(const double* values, float* out) const {
        std::uint64_t differs = 0;
        // A finite value beyond the floats has no float to convert to (infinities and NaN have one).
        for (std::size_t j = 0; j < width; ++j) {
            const double v = values[j];
            const double magnitude = std::fabs(v);
            const auto single = static_cast<float>(
                ((magnitude > std::numeric_limits<float>::max()) & (magnitude != HUGE_VAL)) ? 0.0 : v);
            out[j] = single;
            differs |= std::bit_cast<std::uint64_t>(static_cast<double>(single)) ^ std::bit_cast<std::uint64_t>(v);
        }
        return differs == 0;
    }
    bool narrow(const double* values, double* out) const {
        std::copy(values, values + width, out);
        return true;
    }
};

void NaiveBayesMultinomial::dropModel() {
    m_probOfWordGivenClass.clear();
    m_probOfClass.clear();
    m_numClasses = m_numAttributes = 0;
    m_headerInfo.reset();
    m_Instances.reset();
    m_trainingRows.reset();
}

void NaiveBayesMultinomial::buildClassifier(const InstancesDataset& given) {
    dropModel();
    if (!takesClassOf(given, kNominalClass, bayesmsg::kEstimatorError)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // The plain numeric attributes hold the words' counts; the others are left out, with a word.
    const std::vector<bool> counts = wordCountAttributes(data, bayesmsg::kEstimatorError);
    const auto isWord = [&](std::size_t a) { return a < counts.size() && counts[a]; };
    double vocabulary = 0.0;
    for (std::size_t a = 0; a < counts.size(); ++a)
        if (static_cast<long>(a) != data.classIndex() && counts[a]) vocabulary += 1.0;
    // The rows with a class, each as long as the header. A dataset without a class, or with a row of another
    // length (which a copy of the rows refuses with an alert), keeps a copy of its rows as a dataset makes it.
    const long dataClass = data.classIndex();
    bool compact = dataClass >= 0;
    std::vector<const Instance*> rows;
    rows.reserve(static_cast<std::size_t>(data.numInstances()));
    for (const auto& row : data.enumerateInstances()) {
        if (!row) continue;
        if (row->numAttributes() != data.numAttributes()) compact = false;
        if (!compact) break;
        if (!row->isMissing(dataClass)) rows.push_back(row.get());
    }
    std::shared_ptr<InstancesDataset> header;
    if (compact) {
        header = InstancesDataset::createFrom(data, 0)->copy();
        auto kept = std::make_shared<TrainingRows>();
        kept->header = header;
        kept->keep(rows);
        m_trainingRows = std::move(kept);
    } else {
        m_Instances = rowsWithClass(data);
        header = m_Instances;
        rows.clear();
        for (const auto& row : m_Instances->enumerateInstances()) rows.push_back(row.get());
    }
    m_headerInfo = InstancesDataset::createFrom(*header, 0);
    m_numClasses = header->numClasses();
    m_numAttributes = header->numAttributes();
    const long classIndex = header->classIndex();
    const auto classes = static_cast<std::size_t>(std::max<long>(m_numClasses, 0));
    m_probOfWordGivenClass.assign(classes, std::vector<double>(static_cast<std::size_t>(m_numAttributes), 1.0));
    std::vector<double> docs(classes, 0.0), words(classes, 0.0);
    double total = 0.0;
    // Counts of 0 to 255 in rows of weight 1 (the kept bytes): every sum of them is then a whole number far
    // below 2^53, exact in whatever order it is added, so each class's counts are summed as integers and
    // the totals taken from them, the very numbers that adding the values one by one gives.
    const TrainingRows* const kept = m_trainingRows.get();
    const bool wholeCounts = kept && !kept->bytes.empty() && kept->weights.empty() && classIndex >= 0 &&
                             static_cast<std::size_t>(classIndex) < kept->width && kept->count < (std::size_t{1} << 24) &&
                             255.0 * static_cast<double>(kept->count) * static_cast<double>(kept->width) < 0x1.0p53;
    if (wholeCounts) {
        const std::size_t width = kept->width;
        std::vector<std::uint32_t> tally(classes * width, 0);
        const std::uint8_t* values = kept->bytes.data();
        for (std::size_t r = 0; r < kept->count; ++r, values += width) {
            total += 1.0;
            const std::size_t c = values[classIndex];
            if (c >= classes) continue;
            docs[c] += 1.0;
            addBytes(tally.data() + c * width, values, width);
        }
        for (std::size_t c = 0; c < classes; ++c) {
            std::uint64_t sum = 0;
            for (std::size_t a = 0; a < width; ++a) {
                if (a == static_cast<std::size_t>(classIndex) || !isWord(a)) continue;
                sum += tally[c * width + a];
                m_probOfWordGivenClass[c][a] += static_cast<double>(tally[c * width + a]);
            }
            words[c] = static_cast<double>(sum);
        }
        rows.clear();
    }
    for (const Instance* row : rows) {
        total += row->weight();
        const auto c = static_cast<std::size_t>(compact ? row->valueIndex(classIndex) : row->classValue());
        if (c >= classes) continue;
        docs[c] += row->weight();
        for (long i = 0; i < row->numValues(); ++i) {
            const long a = row->index(i);
            const double value = row->valueSparse(i);
            if (a == classIndex || std::isnan(value) || !isWord(static_cast<std::size_t>(a))) continue;
            const double occurrences = value * row->weight();
            if (occurrences < 0) {
                // A count below 0 has no probability (its logarithm is not a number): no model, rather than
                // one that predicts nothing and that no archive can hold.
                dropModel();
                failTraining(bayesmsg::kEstimatorError, bayesmsg::kNegativeCounts, {"OK"});
                return;
            }
            words[c] += occurrences;
            m_probOfWordGivenClass[c][static_cast<std::size_t>(a)] += occurrences;
        }
    }
    for (std::size_t c = 0; c < classes; ++c) {
        // Data of the class alone (no word attribute, so no word) leaves only the class's own entry, which
        // no prediction reads: it is given log 1 rather than the logarithm of 1 / 0, which no archive holds.
        // An attribute left out weighs log 1 too: its values add nothing to a document's score.
        const double denominator = vocabulary + words[c];
        for (std::size_t a = 0; a < m_probOfWordGivenClass[c].size(); ++a) {
            auto& p = m_probOfWordGivenClass[c][a];
            p = denominator > 0 && (isWord(a) || static_cast<long>(a) == classIndex) ? std::log(p / denominator) : 0.0;
        }
    }
    m_probOfClass.assign(classes, 0.0);
    for (std::size_t c = 0; c < classes; ++c)
        m_probOfClass[c] = (docs[c] + 1.0) / (total + static_cast<double>(m_numClasses));
    layOutWordLogs();
}

void NaiveBayesMultinomial::layOutWordLogs() {
    const std::size_t classes = m_probOfWordGivenClass.size();
    const std::size_t width = classes > 0 ? m_probOfWordGivenClass[0].size() : 0;
    m_classLanes = classes <= kSideBySide ? (classes + 1) / 2 * 2 : classes;
    m_wordClassLogs.assign(width * m_classLanes, 0.0);
    for (std::size_t c = 0; c < classes; ++c)
        for (std::size_t a = 0; a < width && a < m_probOfWordGivenClass[c].size(); ++a)
            m_wordClassLogs[a * m_classLanes + c] = m_probOfWordGivenClass[c][a];
}

double NaiveBayesMultinomial::probOfDocGivenClass(const Instance& instance, long classIndex) const {
    const long index = m_headerInfo ? m_headerInfo->classIndex() : -1;
    return weightedSum(instance, index, m_probOfWordGivenClass.at(static_cast<std::size_t>(classIndex)));
}

std::optional<std::vector<double>> NaiveBayesMultinomial::distributionForInstance(const Instance& instance) {
    std::vector<double> scores(m_probOfClass.size());
    if (scores.empty()) return scores;
    const std::size_t classes = scores.size();
    if (classes <= kSideBySide && m_probOfWordGivenClass.size() == classes && m_classLanes == (classes + 1) / 2 * 2) {
        // Every class in one pass over the row's values, as probOfDocGivenClass sums each.
        const long classIndex = m_headerInfo ? m_headerInfo->classIndex() : -1;
        const auto& values = instance.toDoubleArray();
        const std::size_t width = std::min(values.size(), m_wordClassLogs.size() / m_classLanes);
        double sums[kSideBySide];
        const double* logs = m_wordClassLogs.data();
        switch (m_classLanes / 2) {
            case 1: scoreSideBySide<1>(values.data(), width, classIndex, logs, sums); break;
            case 2: scoreSideBySide<2>(values.data(), width, classIndex, logs, sums); break;
            case 3: scoreSideBySide<3>(values.data(), width, classIndex, logs, sums); break;
            default: scoreSideBySide<4>(values.data(), width, classIndex, logs, sums); break;
        }
        std::copy_n(sums, classes, scores.begin());
    } else {
        for (std::size_t c = 0; c < classes; ++c) scores[c] = probOfDocGivenClass(instance, static_cast<long>(c));
    }
    const double largest = scores[static_cast<std::size_t>(Utilities::maxIndex(scores))];
    double sum = 0.0;
    std::vector<double> p(scores.size());
    for (std::size_t c = 0; c < p.size(); ++c) sum += p[c] = m_probOfClass[c] * std::exp(scores[c] - largest);
    Utilities::normalize(p, sum);
    return p;
}

double NaiveBayesMultinomial::lnFactorial(long n) {
    if (n < 0) return SpecialFunctions().lnFactorial(static_cast<double>(n));
    while (static_cast<long>(m_lnFactorialCache.size()) <= n) {
        const auto i = static_cast<double>(m_lnFactorialCache.size());
        m_lnFactorialCache.push_back(m_lnFactorialCache.back() + std::log(i));
    }
    return m_lnFactorialCache[static_cast<std::size_t>(n)];
}

std::optional<std::string> NaiveBayesMultinomial::toString() const {
    std::string text = "The independent probability of a class\n--------------------------------------\n";
    const auto classAttribute = m_headerInfo ? m_headerInfo->classAttribute() : nullptr;
    for (std::size_t c = 0; c < m_probOfClass.size(); ++c)
        text += platform::stringWithFormat("%@\t%@\n", classAttribute->value(static_cast<long>(c)),
                                           fmt::format("{}", m_probOfClass[c]));
    text += "\nThe probability of a word given the class\n-----------------------------------------\n\t";
    for (std::size_t c = 0; c < m_probOfClass.size(); ++c)
        text += platform::stringWithFormat("%@\t", classAttribute->value(static_cast<long>(c)));
    text += "\n";
    if (!m_headerInfo) return text;
    for (long a = 0; a < m_numAttributes; ++a) {
        if (a == m_headerInfo->classIndex() || a >= m_headerInfo->numAttributes() ||
            !holdsWordCounts(*m_headerInfo->attributeIndex(a)))
            continue;
        text += platform::stringWithFormat("%@\t", m_headerInfo->attributeIndex(a)->name());
        for (const auto& row : m_probOfWordGivenClass)
            text += platform::stringWithFormat("%lf \t", std::exp(row[static_cast<std::size_t>(a)]));
        text += "\n";
    }
    return text;
}

void NaiveBayesMultinomial::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDoubles(flatten(m_probOfWordGivenClass), "ProbOfWordGivenClass");
    coder.encodeDoubles(m_probOfClass, "ProbOfClass");
    coder.encodeObject(m_headerInfo.get(), "HeaderInfo");
    coder.encodeDoubles(m_lnFactorialCache, "LnFactorialCache");
    coder.encodeInt(m_numClasses, "NumClasses");
    coder.encodeInt(m_numAttributes, "NumAttributes");
    std::shared_ptr<InstancesDataset> rows = m_Instances;
    if (!rows && m_trainingRows) rows = m_trainingRows->dataset();
    coder.encodeObject(rows.get(), "Instances");
}

std::shared_ptr<InstancesDataset> NaiveBayesMultinomial::getTransformedData() const {
    if (!m_Instances && m_trainingRows) return m_trainingRows->dataset();
    return m_Instances;
}

void NaiveBayesMultinomial::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = NaiveBayesMultinomial();
    using Coder = platform::KeyedUnarchiver;
    m_numClasses = coder.decodeIntInRange("NumClasses", 0, INT32_MAX);
    m_numAttributes = coder.decodeIntInRange("NumAttributes", 0, INT32_MAX);
    // A log probability for each class and attribute, a probability for each class.
    const auto logs = coder.decodeDoubles("ProbOfWordGivenClass");
    Coder::require(logs.size() == static_cast<std::size_t>(m_numClasses * m_numAttributes), "ProbOfWordGivenClass",
                   "is not a number for each class and attribute");
    for (const double p : logs)
        Coder::require(!std::isnan(p) && p < HUGE_VAL, "ProbOfWordGivenClass", "holds a number that is not a logarithm");
    m_probOfWordGivenClass = unflatten(logs, m_numClasses);
    layOutWordLogs();
    m_probOfClass = coder.decodeCounts("ProbOfClass", static_cast<std::size_t>(m_numClasses));
    m_headerInfo = coder.decodeObjectOfClass<InstancesDataset>("HeaderInfo");
    if (coder.containsValueForKey("LnFactorialCache")) m_lnFactorialCache = coder.decodeDoubles("LnFactorialCache");
    if (m_lnFactorialCache.size() < 2) m_lnFactorialCache = {0.0, 0.0};
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
}

// ---- Complement -------------------------------------------------------------------------------------------

std::string ComplementNaiveBayes::globalInfo() {
    return bayesmsg::kComplementInfo;
}

void ComplementNaiveBayes::buildClassifier(const InstancesDataset& given) {
    wordWeights.reset();
    if (!takesClassOf(given, kNominalClass, bayesmsg::kComplementError)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // The plain numeric attributes hold the words' counts; the others are left out, with a word.
    const std::vector<bool> counts = wordCountAttributes(data, bayesmsg::kComplementError);
    const auto isWord = [&](std::size_t j) { return j < counts.size() && counts[j]; };
    m_Instances = rowsWithClass(data);
    numClasses = m_Instances->numClasses();
    const long A = m_Instances->numAttributes();
    const long classIndex = m_Instances->classIndex();
    header = InstancesDataset::createFrom(*m_Instances, 0);
    const auto classes = static_cast<std::size_t>(std::max<long>(numClasses, 0));
    const auto width = static_cast<std::size_t>(A);
    std::vector<std::vector<double>> n(classes, std::vector<double>(width, 0.0));
    std::vector<double> N(classes, 0.0), W(width, 0.0);
    double T = 0.0;
    const double s = smoothingParameter;
    double vocabulary = 0.0;
    for (std::size_t j = 0; j < counts.size(); ++j)
        if (static_cast<long>(j) != classIndex && counts[j]) vocabulary += 1.0;
    const double S = vocabulary * s;
    for (const auto& row : m_Instances->enumerateInstances()) {
        const auto c = static_cast<std::size_t>(row->classValue());
        if (c >= classes) continue;
        for (long i = 0; i < row->numValues(); ++i) {
            const long j = row->index(i);
            const double value = row->valueSparse(i);
            if (j == classIndex || std::isnan(value) || !isWord(static_cast<std::size_t>(j))) continue;
            const double o = value * row->weight();
            if (o < 0) {
                // Nothing half-built is kept.
                failTraining(bayesmsg::kComplementError, bayesmsg::kNegativeCounts, {"OK"});
                return;
            }
            T += o;
            N[c] += o;
            n[c][static_cast<std::size_t>(j)] += o;
            W[static_cast<std::size_t>(j)] += o;
        }
    }
    std::vector<std::vector<double>> weights(classes, std::vector<double>(width, 0.0));
    for (std::size_t c = 0; c < classes; ++c) {
        // An attribute left out weighs 0: its values add nothing to a document's score.
        for (std::size_t j = 0; j < width; ++j)
            if (isWord(j) && static_cast<long>(j) != classIndex)
                weights[c][j] = std::log((W[j] - n[c][j] + s) / (T - N[c] + S));
        if (m_normalizeWordWeights) {
            double Z = 0.0;
            for (std::size_t j = 0; j < width; ++j)
                if (static_cast<long>(j) != classIndex) Z += std::fabs(weights[c][j]);
            for (std::size_t j = 0; j < width; ++j)
                if (static_cast<long>(j) != classIndex && Z > 0) weights[c][j] /= Z;
        }
    }
    wordWeights = std::move(weights);
}

double ComplementNaiveBayes::classifyInstance(const Instance& instance) {
    if (!wordWeights) {
        platform::alert(bayesmsg::kComplementError, bayesmsg::kComplementNotBuilt, {"OK"});
        return 0.0;
    }
    const long classIndex = header ? header->classIndex() : -1;
    std::vector<double> scores;
    for (const auto& weights : *wordWeights) scores.push_back(weightedSum(instance, classIndex, weights));
    return static_cast<double>(Utilities::minIndex(scores));
}

std::optional<std::string> ComplementNaiveBayes::toString() const {
    if (!wordWeights || !header) return std::string("The classifier hasn't been built yet.");
    std::string text = "The word weights for each class are: \n------------------------------------\n\t";
    const auto classAttribute = header->classAttribute();
    for (long c = 0; c < numClasses; ++c) text += platform::stringWithFormat("%@\t", classAttribute->value(c));
    text += "\n";
    for (long a = 0; a < header->numAttributes(); ++a) {
        text += platform::stringWithFormat("%@\t", header->attributeIndex(a)->name());
        for (const auto& weights : *wordWeights)
            text += platform::stringWithFormat("%@\t", fmt::format("{}", weights[static_cast<std::size_t>(a)]));
        text += "\n";
    }
    return text;
}

std::vector<Option> ComplementNaiveBayes::listOptions() const {
    return {Option(bayesmsg::kNormalizeHelp, "N", 0, "-N"), Option(bayesmsg::kSmoothingHelp, "S", 1, "-S")};
}

void ComplementNaiveBayes::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the learner as it was.
    const bool unchecked = takeCapabilityFlag(options);
    const bool normalize = Utilities::getFlag("N", options);
    const double smoothing = getNumberOption("S", options, 0.0, kAnyNumber.second).value_or(1.0);
    setNormalizeWordWeights(normalize);
    setSmoothingParameter(smoothing);
    m_DoNotCheckCapabilities = unchecked;
}

std::vector<std::string> ComplementNaiveBayes::getOptions() const {
    std::vector<std::string> options;
    if (m_normalizeWordWeights) options.push_back("-N");
    options.push_back(platform::stringWithFormat("-S %lf", smoothingParameter));
    appendCapabilityFlag(options);
    return options;
}

std::string ComplementNaiveBayes::normalizeWordWeightsTipText() {
    return bayesmsg::kNormalizeTip;
}

std::string ComplementNaiveBayes::smoothingParameterTipText() {
    return bayesmsg::kSmoothingTip;
}

void ComplementNaiveBayes::encodeWithCoder(platform::KeyedArchiver& coder) const {
    if (wordWeights) coder.encodeDoubles(flatten(*wordWeights), "WordWeights");
    coder.encodeDouble(smoothingParameter, "SmoothingParameter");
    coder.encodeBool(m_normalizeWordWeights, "NormalizedWordWeights");
    coder.encodeInt(numClasses, "NumClasses");
    coder.encodeObject(header.get(), "Header");
    coder.encodeObject(m_Instances.get(), "Instances");
}

void ComplementNaiveBayes::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = ComplementNaiveBayes();
    smoothingParameter = coder.decodeDouble("SmoothingParameter");
    m_normalizeWordWeights = coder.decodeBool("NormalizedWordWeights");
    numClasses = coder.decodeIntInRange("NumClasses", 0, INT32_MAX);
    if (coder.containsValueForKey("WordWeights")) wordWeights = unflatten(coder.decodeFinites("WordWeights"), numClasses);
    header = coder.decodeObjectOfClass<InstancesDataset>("Header");
    // A weight for each class and attribute of the header the learner was trained on.
    if (wordWeights)
        platform::KeyedUnarchiver::require(
            header && header->numClasses() == numClasses && static_cast<long>(wordWeights->size()) == numClasses &&
                std::all_of(wordWeights->begin(), wordWeights->end(),
                            [&](const auto& row) { return static_cast<long>(row.size()) == header->numAttributes(); }),
            "WordWeights", "is not a weight for each class and attribute of the header");
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
}

}  // namespace norvatek
