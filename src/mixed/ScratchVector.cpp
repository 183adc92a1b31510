/*
 * Hands out zeroed blocks by moving one top index over two arrays of equal length, so a double
 * block and an integer block never share a slot number. A request checks the room, clears its
 * slots and advances the top; jdrel and reset move the top back without clearing, since the next
 * request clears what it takes.
 */
#include "mixed/ScratchVector.h"

#include "mixed/Messages.h"
#include "platform/Log.h"

namespace norvatek::mixedfit {

namespace {
template <typename T>
void fill(std::int64_t n, T value, T* x, std::int64_t stride) {
    if (n <= 0 || stride <= 0) return;
    if (stride == 1) {
        for (std::int64_t k = 0; k < n; ++k) x[k] = value;
        return;
    }
    for (std::int64_t k = 0; k < n * stride; k += stride) x[k] = value;
}
}  // namespace

void fill_strided(std::int64_t n, double value, double* x, std::int64_t stride) { fill(n, value, x, stride); }
void fill_strided_int(std::int64_t n, std::int64_t value, std::int64_t* x, std::int64_t stride) {
    fill(n, value, x, stride);
}

ScratchVector::ScratchVector(std::int64_t capacity)
    : m_capacity(capacity),
      m_double(static_cast<std::size_t>(capacity), 0.0),
      m_integer(static_cast<std::size_t>(capacity), 0) {}

ScratchVector& ScratchVector::current() {
    thread_local ScratchVector store;
    return store;
}

// The top may reach the capacity but not pass it: with capacity 10 and top 1, n = 9 is granted and
// leaves the top at 10, while n = 10 is refused.
bool ScratchVector::refuse(std::int64_t n) const { return n < 0 || m_top + n > m_capacity; }

std::int64_t ScratchVector::jdaloc(std::int64_t n) {
    if (refuse(n)) {
        m_flag = 1;
        platform::logMessage(platform::LogLevel::Error, mixedmsg::kScratchTooShort);
        return 0;
    }
    const std::int64_t index = m_top;
    fill_strided(n, 0.0, d(index), 1);
    m_top += n;
    return index;
}

std::int64_t ScratchVector::jdaloc_int(std::int64_t n) {
    if (refuse(n)) {
        m_flag = 1;
        platform::logMessage(platform::LogLevel::Error, mixedmsg::kScratchTooShort);
        return 0;
    }
    const std::int64_t index = m_top;
    fill_strided_int(n, 0, i(index), 1);
    m_top += n;
    return index;
}

bool ScratchVector::jdrel(std::int64_t mark) {
    if (mark <= 0 || mark > m_top) {
        m_flag = -1;
        return false;
    }
    m_top = mark;
    return true;
}

void ScratchVector::reset() {
    m_top = 1;
    m_flag = 0;
}

void ScratchVector::reserve(std::int64_t slots) {
    // Resizing can move both arrays, which would leave pointers taken from d() or i() dangling,
    // hence the test that the top is still 1.
    if (slots <= m_capacity || m_top != 1) return;
    m_capacity = slots;
    m_double.resize(static_cast<std::size_t>(slots), 0.0);
    m_integer.resize(static_cast<std::size_t>(slots), 0);
}

}  // namespace norvatek::mixedfit
