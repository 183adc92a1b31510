#pragma once
// NumVector: the owned one-dimensional value container of the numerical library. `count` elements in one
// heap block; the block is null when the count is 0 or negative (the count is kept as given). Copying
// copies the block; resizing to another count discards the values. Subscripts are not checked.

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>

#include "numerics/ContainerStorage.h"

namespace norvatek {

template <typename T>
class NumVector {
public:
    NumVector() = default;
    // n elements whose values the caller fills (they start at zero).
    explicit NumVector(long n) : count_(n), data_(detail::allocateBlock<T>(n)) {}
    NumVector(long n, const T& value) : NumVector(n) { std::fill_n(data_.get(), std::max(n, 0L), value); }
    NumVector(std::initializer_list<T> values) : NumVector(static_cast<long>(values.size())) {
        std::copy(values.begin(), values.end(), data_.get());
    }
    NumVector(const NumVector& other) : NumVector(other.count_) {
        if (data_) std::copy_n(other.data_.get(), count_, data_.get());
    }
    NumVector(NumVector&& other) noexcept
        : count_(std::exchange(other.count_, 0)), data_(std::move(other.data_)) {}
    NumVector& operator=(const NumVector& other) {
        if (this != &other) {
            resize(other.count_);
            if (data_) std::copy_n(other.data_.get(), count_, data_.get());
        }
        return *this;
    }
    NumVector& operator=(NumVector&& other) noexcept {
        count_ = std::exchange(other.count_, 0);
        data_ = std::move(other.data_);
        return *this;
    }
    ~NumVector() = default;

    // Same count: nothing happens and the values stay. Another count: a new block whose values the
    // caller fills.
    void resize(long n) {
        if (n == count_) return;
        data_.reset();
        data_ = detail::allocateBlock<T>(n);
        count_ = n;
    }

    long count() const { return count_; }
    long size() const { return count_; }
    bool empty() const { return count_ <= 0; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T& operator[](long i) { return data_[i]; }
    const T& operator[](long i) const { return data_[i]; }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + std::max(count_, 0L); }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + std::max(count_, 0L); }
    std::span<T> span() { return {begin(), end()}; }
    std::span<const T> span() const { return {begin(), end()}; }

private:
    long count_ = 0;
    std::unique_ptr<T[]> data_;
};

}  // namespace norvatek
