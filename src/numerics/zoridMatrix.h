#pragma once
// zoridMatrix: the owned dense row-major matrix container of the numerical library. All elements live in
// one contiguous block and `rows()[i]` points at row i inside it, so callers may treat the block as one
// flat array. The row array is null when nrows <= 0; the block (and so every row pointer) is null when
// nrows * ncols <= 0. Copying copies; resizing to another shape discards the values. Subscripts are not
// checked.

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

#include "numerics/ContainerStorage.h"

namespace norvatek {

template <typename T>
class zoridMatrix {
public:
    zoridMatrix() = default;
    zoridMatrix(long nrows, long ncols) { build(nrows, ncols); }
    zoridMatrix(long nrows, long ncols, const T& value) : zoridMatrix(nrows, ncols) {
        std::fill_n(block_.get(), elementCount(), value);
    }
    // Rows of equal length, for small literal matrices.
    zoridMatrix(std::initializer_list<std::initializer_list<T>> values) {
        build(static_cast<long>(values.size()),
              values.size() ? static_cast<long>(values.begin()->size()) : 0);
        long i = 0;
        for (const auto& row : values)
            std::copy_n(row.begin(), std::min<long>(ncols_, row.size()), rows_[i++]);
    }
    zoridMatrix(const zoridMatrix& other) : zoridMatrix(other.nrows_, other.ncols_) { copyElements(other); }
    zoridMatrix(zoridMatrix&& other) noexcept { swap(other); }
    // Assigning to itself does nothing; a different shape rebuilds the target first.
    zoridMatrix& operator=(const zoridMatrix& other) {
        if (this == &other) return *this;
        resize(other.nrows_, other.ncols_);
        copyElements(other);
        return *this;
    }
    zoridMatrix& operator=(zoridMatrix&& other) noexcept {
        zoridMatrix moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~zoridMatrix() = default;

    // Same shape: nothing happens and the values stay. Another shape: new storage whose values the
    // caller fills.
    void resize(long nrows, long ncols) {
        if (nrows == nrows_ && ncols == ncols_) return;
        rows_.reset();
        block_.reset();
        build(nrows, ncols);
    }

    long nrows() const { return nrows_; }
    long ncols() const { return ncols_; }
    T* operator[](long i) { return rows_[i]; }
    const T* operator[](long i) const { return rows_[i]; }
    T** rows() { return rows_.get(); }
    T* block() { return block_.get(); }
    const T* block() const { return block_.get(); }
    long elementCount() const { return detail::checkedProduct(nrows_, ncols_); }

    void swap(zoridMatrix& other) noexcept {
        std::swap(nrows_, other.nrows_);
        std::swap(ncols_, other.ncols_);
        block_.swap(other.block_);
        rows_.swap(other.rows_);
    }

private:
    void build(long nrows, long ncols) {
        nrows_ = nrows;
        ncols_ = ncols;
        block_ = detail::allocateBlock<T>(detail::checkedProduct(nrows, ncols));
        rows_ = detail::allocateBlock<T*>(nrows);
        for (long i = 0; i < nrows; ++i) rows_[i] = block_ ? block_.get() + i * ncols : nullptr;
    }
    void copyElements(const zoridMatrix& other) {
        if (block_) std::copy_n(other.block_.get(), elementCount(), block_.get());
    }

    long nrows_ = 0;
    long ncols_ = 0;
    std::unique_ptr<T[]> block_;
    std::unique_ptr<T*[]> rows_;
};

}  // namespace norvatek
