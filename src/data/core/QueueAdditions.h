#pragma once
// Lets a sequence serve as a queue or a stack, and a vector of doubles as a numeric vector. Results of
// the vector operations are new vectors unless the name says "InPlace" or "Equals", which change the
// receiver (the first argument). Operations on two vectors of different lengths show an alert; the new-
// vector forms then answer nothing, the in-place forms answer false and leave the receiver unchanged.

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace norvatek {
class Instance;
class InstancesDataset;
}  // namespace norvatek

namespace norvatek::QueueAdditions {

// ---- Queue and stack (first in first out with enqueue/dequeue, last in first out with push/pop) ------
template <typename Seq>
void enqueue(Seq& seq, typename Seq::value_type value) {
    seq.push_back(std::move(value));
}
template <typename Seq>
std::optional<typename Seq::value_type> dequeue(Seq& seq) {
    if (seq.empty()) return std::nullopt;
    auto value = std::move(seq.front());
    seq.erase(seq.begin());
    return value;
}
// The element dequeue would take.
template <typename Seq>
std::optional<typename Seq::value_type> peek(const Seq& seq) {
    if (seq.empty()) return std::nullopt;
    return seq.front();
}
template <typename Seq>
void push(Seq& seq, typename Seq::value_type value) {
    enqueue(seq, std::move(value));
}
template <typename Seq>
std::optional<typename Seq::value_type> pop(Seq& seq) {
    if (seq.empty()) return std::nullopt;
    auto value = std::move(seq.back());
    seq.pop_back();
    return value;
}

using Vector = std::vector<double>;
using View = std::span<const double>;

// ---- Reductions (0 for an empty vector) ------------------------------------------------------------
double sum(View a);
double sum2(View a);
double norm1(View a);
double norm2(View a);
inline double norm(View a) {
    return norm2(a);
}
// Sum of a[i] * b[i]; alerts and answers 0 when the lengths differ.
double innerProduct(View a, View b);
// sum2 of (a - b); answers 0 after the subtraction alert when the lengths differ.
double sum2Array(View a, View b);

// ---- With a scalar ---------------------------------------------------------------------------------
Vector plus(View a, double x);
void plusEquals(Vector& a, double x);
Vector minus(View a, double x);
void minusEquals(Vector& a, double x);
Vector times(View a, double x);
void timesEquals(Vector& a, double x);

// ---- Element-wise with a vector of the same length ---------------------------------------------------
std::optional<Vector> plusArray(View a, View b);
bool plusEqualsArray(Vector& a, View b);
std::optional<Vector> minusArray(View a, View b);
bool minusEqualsArray(Vector& a, View b);
std::optional<Vector> timesArray(View a, View b);
bool timesEqualsArray(Vector& a, View b);
std::optional<Vector> dividedByArray(View a, View b);
bool dividedByEqualsArray(Vector& a, View b);

// ---- Other vector operations -----------------------------------------------------------------------
// 1, -1 or 0 (zero and NaN) per element.
std::vector<int> sign(View a);
// Running sums.
Vector cumulate(View a);
void cumulateInPlace(Vector& a);
// a[i+1] - a[i] for every i but the last, which becomes 0.
Vector diff(View a);
void diffInPlace(Vector& a);
Vector squareArray(View a);
Vector sqrtArray(View a);
Vector cat(View a, View b);
// n zeros with a[i] placed at index[i]; alerts and answers nothing when index has more than n entries.
std::optional<Vector> unpivoting(View a, std::span<const long> index, long length);
void initialize(Vector& a);
// Every element a fresh draw in 0 ... 2147483647.
void initializeRandom(Vector& a);
// The elements in a uniformly random order (the receiver is unchanged).
Vector randomize(View a);
// The elements with six decimals at most, joined by "," and ended by a line feed.
std::string toString(View a);

// ---- Rows and datasets (seeding cluster centres, turning a vector back into a row) --------------------
// Replaces the contents by one uniform draw in [0, 1) per numeric (or date) attribute of the dataset;
// unchanged when the dataset has none.
void AlgVectorData(Vector& a, const InstancesDataset& dataset);
// Appends the row's values of its numeric attributes, in attribute order (the row needs a dataset);
// logs and changes nothing when there are none.
void AlgVectorInstance(Vector& a, const Instance& row);
// A free row for the dataset: the elements go, in order, to the numeric attributes, each nominal
// attribute gets a random label, the others stay missing. Nothing for an empty vector, and nothing after
// an alert when there are fewer elements than numeric attributes.
std::shared_ptr<Instance> getAsInstance(View a, const InstancesDataset& dataset);

}  // namespace norvatek::QueueAdditions
