#pragma once
// The values of one row. A row made on its own owns its values; the rows that a loader reads together
// borrow theirs from one block that is kept alive with them, instead of one heap array per row (a million
// short rows then cost their numbers and little more). Writing a value writes where it lives; a copy, a
// move out of a block and any change of length own their values again, so a row never points into storage
// it does not keep alive.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace norvatek {

class RowValues {
public:
    using value_type = double;
    using size_type = std::size_t;
    using iterator = double*;
    using const_iterator = const double*;

    RowValues() = default;
    RowValues(std::size_t count, double value) {
        own(count);
        std::fill(begin(), end(), value);
    }
    explicit RowValues(std::span<const double> values) { assign(values); }

    RowValues(const RowValues& other) { assign(other); }
    RowValues(RowValues&& other) {
        if (!other.m_Owned) {
            assign(other);
            return;
        }
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Owned, other.m_Owned);
    }
    RowValues& operator=(const RowValues& other) {
        if (this != &other) assign(other);
        return *this;
    }
    RowValues& operator=(RowValues&& other) {
        if (this == &other) return *this;
        if (!other.m_Owned) return *this = static_cast<const RowValues&>(other);
        release();
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Owned, other.m_Owned);
        return *this;
    }
    ~RowValues() { release(); }

    // The values replaced by these: written in place when the length stays, owned anew otherwise.
    void assign(std::span<const double> values) {
        if (values.size() == m_Size) {
            if (values.data() != m_Data) std::copy(values.begin(), values.end(), begin());
            return;
        }
        RowValues fresh;
        fresh.own(values.size());
        std::copy(values.begin(), values.end(), fresh.begin());
        *this = std::move(fresh);
    }
    void assign(const RowValues& values) { assign(std::span<const double>(values.data(), values.size())); }

    // From now on the values that live in `storage`, which the caller keeps alive for as long as these.
    void borrow(std::span<double> storage) {
        const std::uint32_t size = checkedSize(storage.size());
        release();
        m_Data = storage.data();
        m_Size = size;
    }

    // One value fewer or one more; the values are owned afterwards.
    void erase(std::size_t position) {
        RowValues next;
        next.own(m_Size - 1);
        std::copy(begin(), begin() + position, next.begin());
        std::copy(begin() + position + 1, end(), next.begin() + position);
        *this = std::move(next);
    }
    void insert(std::size_t position, double value) {
        RowValues next;
        next.own(m_Size + std::size_t{1});
        std::copy(begin(), begin() + position, next.begin());
        next.m_Data[position] = value;
        std::copy(begin() + position, end(), next.begin() + position + 1);
        *this = std::move(next);
    }

    std::size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    double* data() { return m_Data; }
    const double* data() const { return m_Data; }
    double* begin() { return m_Data; }
    double* end() { return m_Data + m_Size; }
    const double* begin() const { return m_Data; }
    const double* end() const { return m_Data + m_Size; }
    double& operator[](std::size_t i) { return m_Data[i]; }
    double operator[](std::size_t i) const { return m_Data[i]; }
    operator std::vector<double>() const { return {begin(), end()}; }

    friend bool operator==(const RowValues& a, const RowValues& b) { return std::ranges::equal(a, b); }
    friend bool operator==(const RowValues& a, std::span<const double> b) { return std::ranges::equal(a, b); }

private:
    static std::uint32_t checkedSize(std::size_t count) {
        if (count > UINT32_MAX) throw std::length_error("too many values in one row");
        return static_cast<std::uint32_t>(count);
    }
    // Room of its own for `count` values (not initialized); only on empty values.
    void own(std::size_t count) {
        m_Size = checkedSize(count);
        m_Data = count ? std::allocator<double>().allocate(count) : nullptr;
        m_Owned = m_Data != nullptr;
    }
    void release() {
        if (m_Owned) std::allocator<double>().deallocate(m_Data, m_Size);
        m_Data = nullptr;
        m_Size = 0;
        m_Owned = false;
    }

    // A pointer, a length and whose the storage is, rather than a vector: a row of a block costs 16 bytes
    // beside its values.
    double* m_Data = nullptr;
    std::uint32_t m_Size = 0;
    bool m_Owned = false;
};

}  // namespace norvatek
