#pragma once
// The work store of the numerical fitters: a double area and a parallel 64-bit integer area, numbered
// from 1, handed out in stack order from one shared top. Each block is zero when handed out; a release
// moves the top back to a mark. A refused request sets a flag that stays set until the next reset, so a
// fitter can test it once after a series of requests.
//
// One store per thread (`current()`), so fits on different threads never share blocks. The capacity is
// the most slots the allocator will hand out; a fitter that knows its needs raises it before its first
// block (`reserve`) instead of failing on a large problem.

#include <cstdint>
#include <vector>

namespace norvatek::mixedfit {

class ScratchVector {
public:
    static constexpr std::int64_t kDefaultCapacity = 850000;

    explicit ScratchVector(std::int64_t capacity = kDefaultCapacity);

    // The store of the calling thread.
    static ScratchVector& current();

    // Index of a new block of n zeroed double (integer) slots; 0 with flag 1 and a log line when n < 0
    // or the block would reach past the capacity (slot `capacity` itself is never handed out).
    std::int64_t jdaloc(std::int64_t n);
    std::int64_t jdaloc_int(std::int64_t n);

    // Gives back every block from `mark` on. A mark <= 0 or past the top is refused: flag -1, top kept,
    // false returned (the caller reports it in its own words).
    bool jdrel(std::int64_t mark);

    // Top 1, flag 0.
    void reset();
    // Raises the capacity to at least `slots` (only with no block in use; the areas keep their contents).
    void reserve(std::int64_t slots);

    std::int64_t top() const { return m_top; }
    std::int64_t flag() const { return m_flag; }
    std::int64_t capacity() const { return m_capacity; }

    // Slot k of the areas, 1-based; a block with index b starts at d(b).
    double* d(std::int64_t k) { return m_double.data() + (k - 1); }
    std::int64_t* i(std::int64_t k) { return m_integer.data() + (k - 1); }

private:
    bool refuse(std::int64_t n) const;

    std::int64_t m_capacity;
    std::int64_t m_top = 1;
    std::int64_t m_flag = 0;
    std::vector<double> m_double;
    std::vector<std::int64_t> m_integer;
};

// Sets n entries x(1), x(1 + stride), ... to value (n <= 0 writes nothing; stride must be positive).
void fill_strided(std::int64_t n, double value, double* x, std::int64_t stride);
void fill_strided_int(std::int64_t n, std::int64_t value, std::int64_t* x, std::int64_t stride);

}  // namespace norvatek::mixedfit
