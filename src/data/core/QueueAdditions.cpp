/*
 * Arithmetic on arrays of doubles: sums and norms, operations with a scalar or a second array,
 * running sums and differences, scattering, shuffling and text. The two-array operations first
 * compare lengths through one shared check, which raises the alert, and then run a functor over
 * the pairs, either into a new vector or over the first operand. A failed check comes back as an
 * empty optional, as false, or as 0 from the functions that return a plain number. No state is
 * kept between calls, apart from that of the platform's random generator.
 */
#include "data/core/QueueAdditions.h"

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <cmath>
#include <functional>

namespace norvatek::QueueAdditions {
namespace {

bool sameLength(View a, View b, const char* title, const char* text = datamsg::kUnequalDimension) {
    if (a.size() == b.size()) return true;
    platform::alert(title, text);
    return false;
}

template <typename Op>
std::optional<Vector> elementwise(View a, View b, const char* title, Op op) {
    if (!sameLength(a, b, title)) return std::nullopt;
    Vector out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = op(a[i], b[i]);
    return out;
}

// On a length mismatch a keeps its old contents, as the check comes before the first write.
// Position i is read from both operands before it is written, so b may view a itself.
template <typename Op>
bool elementwiseInPlace(Vector& a, View b, const char* title, Op op,
                        const char* text = datamsg::kUnequalDimension) {
    if (!sameLength(a, b, title, text)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = op(a[i], b[i]);
    return true;
}

template <typename Op>
Vector mapped(View a, Op op) {
    Vector out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = op(a[i]);
    return out;
}

}  // namespace

double sum(View a) {
    double s = 0;
    for (double v : a) s += v;
    return s;
}

double sum2(View a) {
    double s = 0;
    for (double v : a) s += v * v;
    return s;
}

double norm1(View a) {
    double s = 0;
    for (double v : a) s += std::fabs(v);
    return s;
}

double norm2(View a) {
    return std::sqrt(sum2(a));
}

double innerProduct(View a, View b) {
    if (!sameLength(a, b, datamsg::kArrayInnerProductError)) return 0;
    double s = 0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// The squared Euclidean distance: {1, 2} and {4, 6} give 9 + 16 = 25. A length mismatch also gives
// 0, after the subtraction alert, so the result alone doesn't tell it from equal arrays.
double sum2Array(View a, View b) {
    const auto d = minusArray(a, b);
    return d ? sum2(*d) : 0.0;
}

Vector plus(View a, double x) {
    return mapped(a, [x](double v) { return v + x; });
}
// x is a copy, so an element of a may be passed without its value changing halfway through the
// loop.
void plusEquals(Vector& a, double x) {
    for (double& v : a) v += x;
}
Vector minus(View a, double x) {
    return mapped(a, [x](double v) { return v - x; });
}
void minusEquals(Vector& a, double x) {
    for (double& v : a) v -= x;
}
Vector times(View a, double x) {
    return mapped(a, [x](double v) { return v * x; });
}
void timesEquals(Vector& a, double x) {
    for (double& v : a) v *= x;
}

std::optional<Vector> plusArray(View a, View b) {
    return elementwise(a, b, datamsg::kArrayAdditionError, std::plus<>());
}
bool plusEqualsArray(Vector& a, View b) {
    return elementwiseInPlace(a, b, datamsg::kArrayAdditionInPlaceError, std::plus<>());
}
std::optional<Vector> minusArray(View a, View b) {
    return elementwise(a, b, datamsg::kArraySubtractionError, std::minus<>());
}
bool minusEqualsArray(Vector& a, View b) {
    return elementwiseInPlace(a, b, datamsg::kArraySubtractionInPlaceError, std::minus<>());
}
std::optional<Vector> timesArray(View a, View b) {
    return elementwise(a, b, datamsg::kArrayMultiplicationError, std::multiplies<>());
}
bool timesEqualsArray(Vector& a, View b) {
    return elementwiseInPlace(a, b, datamsg::kArrayMultiplicationInPlaceError, std::multiplies<>());
}
std::optional<Vector> dividedByArray(View a, View b) {
    return elementwise(a, b, datamsg::kArrayDivisionError, std::divides<>());
}
bool dividedByEqualsArray(Vector& a, View b) {
    return elementwiseInPlace(a, b, datamsg::kArrayDivisionInPlaceError, std::divides<>(),
                              datamsg::kUnequalDimensionLower);
}

// NaN fails both comparisons and so gives 0, as do 0 and -0.
std::vector<int> sign(View a) {
    std::vector<int> out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] > 0 ? 1 : (a[i] < 0 ? -1 : 0);
    return out;
}

Vector cumulate(View a) {
    Vector out(a.begin(), a.end());
    cumulateInPlace(out);
    return out;
}

// Each step adds the total already stored to its left, so the loop must run upwards: {1, 2, 3}
// becomes {1, 3, 6}.
void cumulateInPlace(Vector& a) {
    for (std::size_t i = 1; i < a.size(); ++i) a[i] += a[i - 1];
}

Vector diff(View a) {
    Vector out(a.begin(), a.end());
    diffInPlace(out);
    return out;
}

// Going upwards, a[i + 1] still holds its old value when it is read. The length stays the same,
// with 0 in the last place, which has no successor: {1, 4, 9} becomes {3, 5, 0}.
void diffInPlace(Vector& a) {
    if (a.empty()) return;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) a[i] = a[i + 1] - a[i];
    a.back() = 0;
}

Vector squareArray(View a) {
    return mapped(a, [](double v) { return v * v; });
}
Vector sqrtArray(View a) {
    return mapped(a, [](double v) { return std::sqrt(v); });
}

Vector cat(View a, View b) {
    Vector out(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Scatters a[i] to position index[i] of a zero-filled result: a = {5, 7}, index = {2, 0} and
// length 4 give {7, 0, 5, 0}. When a position occurs twice, the later value stays.
std::optional<Vector> unpivoting(View a, std::span<const long> index, long length) {
    // A negative length is refused here too, even with an empty index.
    if (static_cast<long>(index.size()) > length) {
        platform::alert(datamsg::kArrayPivotingError, datamsg::kArrayPivotingText);
        return std::nullopt;
    }
    Vector out(static_cast<std::size_t>(std::max(length, 0L)), 0.0);
    // Stops at the shorter of index and a; positions outside the result are skipped without an
    // alert.
    for (std::size_t i = 0; i < index.size() && i < a.size(); ++i)
        if (index[i] >= 0 && index[i] < length) out[static_cast<std::size_t>(index[i])] = a[i];
    return out;
}

void initialize(Vector& a) {
    std::fill(a.begin(), a.end(), 0.0);
}

void initializeRandom(Vector& a) {
    // Whole numbers from 0 to 2^31 - 1, each of which a double holds exactly.
    for (double& v : a) v = static_cast<double>(platform::random::nextBounded(2147483648ULL));
}

Vector randomize(View a) {
    // Inserting each element at a uniformly drawn position of the growing result gives a uniform
    // permutation; the "inside-out" shuffle below draws the same permutations without the insertions.
    Vector out;
    out.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto j = static_cast<std::size_t>(platform::random::nextBounded(i + 1));
        // The element must be appended before the swap, because j may equal i, and then it stays
        // where it is.
        out.push_back(a[i]);
        std::swap(out[i], out[j]);
    }
    return out;
}

std::string toString(View a) {
    std::string out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i > 0) out += ',';
        out += Utilities::doubleToString(a[i], 6);
    }
    // The line end is added for an empty array too, so the text is never empty.
    out += '\n';
    return out;
}

}  // namespace norvatek::QueueAdditions
