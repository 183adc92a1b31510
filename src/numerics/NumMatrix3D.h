/*
 * Gives multi-dimensional subscripts over one flat block by building tables of pointers into it.
 * The dimension constructors hand over to build, which allocates the block first and then fills
 * the tables from the innermost level outwards. Copying builds fresh tables and copies only the
 * elements, while moving and assigning go through swap. The tables hold addresses inside their own
 * object's block, so block and tables must change hands together.
 */
#pragma once
// NumMatrix3D and NumMatrix4D: owned arrays of three and four dimensions, reached by chained subscripts
// (`a[i][j][k]`, `a[i][j][k][l]`). Each pointer level is one array, set up completely at construction,
// and the elements are one contiguous block. A dimension below 1 gives an empty array with no levels.

#include <algorithm>
#include <memory>
#include <utility>

#include "numerics/ContainerStorage.h"

namespace norvatek {

template <typename T = double>
class NumMatrix3D {
public:
    NumMatrix3D() = default;
    NumMatrix3D(long dim1, long dim2, long dim3) { build(dim1, dim2, dim3); }
    // The delegated constructor makes tables that point into the new block; copying the other
    // object's pointers would leave this one reading memory it does not own.
    NumMatrix3D(const NumMatrix3D& other) : NumMatrix3D(other.dim1_, other.dim2_, other.dim3_) {
        if (block_) std::copy_n(other.block_.get(), elementCount(), block_.get());
    }
    NumMatrix3D(NumMatrix3D&& other) noexcept { swap(other); }
    // The parameter is taken by value, so a copy is finished before the swap starts: if its
    // allocation throws, the target keeps its old contents. Self-assignment needs no test.
    NumMatrix3D& operator=(NumMatrix3D other) noexcept {
        swap(other);
        return *this;
    }
    // Swapping the owners does not move the heap arrays, so the addresses stored in the tables
    // stay valid.
    void swap(NumMatrix3D& other) noexcept {
        std::swap(dim1_, other.dim1_);
        std::swap(dim2_, other.dim2_);
        std::swap(dim3_, other.dim3_);
        block_.swap(other.block_);
        level2_.swap(other.level2_);
        level1_.swap(other.level1_);
    }

    long dim1() const { return dim1_; }
    long dim2() const { return dim2_; }
    long dim3() const { return dim3_; }
    // The index is not checked, and an empty array has no table to read, so i must lie in
    // 0..dim1-1.
    T** operator[](long i) { return level1_[i]; }
    const T* const* operator[](long i) const { return level1_[i]; }
    T* block() { return block_.get(); }
    const T* block() const { return block_.get(); }
    long elementCount() const { return detail::checkedProduct(detail::checkedProduct(dim1_, dim2_), dim3_); }

private:
    void build(long d1, long d2, long d3) {
        dim1_ = d1;
        dim2_ = d2;
        dim3_ = d3;
        // The dimensions are already stored, so an empty array still reports them as given.
        if (d1 < 1 || d2 < 1 || d3 < 1) return;
        const long n12 = detail::checkedProduct(d1, d2);
        block_ = detail::allocateBlock<T>(detail::checkedProduct(n12, d3));
        level2_ = detail::allocateBlock<T*>(n12);
        level1_ = detail::allocateBlock<T**>(d1);
        // With dimensions 2, 3, 4, a[1][1][2] takes level2_[1 * 3 + 1], which is block + 16, and
        // so reads element 18.
        for (long ij = 0; ij < n12; ++ij) level2_[ij] = block_.get() + ij * d3;
        for (long i = 0; i < d1; ++i) level1_[i] = level2_.get() + i * d2;
    }

    long dim1_ = 0, dim2_ = 0, dim3_ = 0;
    std::unique_ptr<T[]> block_;
    std::unique_ptr<T*[]> level2_;
    std::unique_ptr<T**[]> level1_;
};

template <typename T = double>
class NumMatrix4D {
public:
    NumMatrix4D() = default;
    NumMatrix4D(long dim1, long dim2, long dim3, long dim4) { build(dim1, dim2, dim3, dim4); }
    NumMatrix4D(const NumMatrix4D& other) : NumMatrix4D(other.dim1_, other.dim2_, other.dim3_, other.dim4_) {
        if (block_) std::copy_n(other.block_.get(), elementCount(), block_.get());
    }
    NumMatrix4D(NumMatrix4D&& other) noexcept { swap(other); }
    NumMatrix4D& operator=(NumMatrix4D other) noexcept {
        swap(other);
        return *this;
    }
    void swap(NumMatrix4D& other) noexcept {
        std::swap(dim1_, other.dim1_);
        std::swap(dim2_, other.dim2_);
        std::swap(dim3_, other.dim3_);
        std::swap(dim4_, other.dim4_);
        block_.swap(other.block_);
        level3_.swap(other.level3_);
        level2_.swap(other.level2_);
        level1_.swap(other.level1_);
    }

    long dim1() const { return dim1_; }
    long dim2() const { return dim2_; }
    long dim3() const { return dim3_; }
    long dim4() const { return dim4_; }
    T*** operator[](long i) { return level1_[i]; }
    const T* const* const* operator[](long i) const { return level1_[i]; }
    T* block() { return block_.get(); }
    const T* block() const { return block_.get(); }
    long elementCount() const {
        using detail::checkedProduct;
        return checkedProduct(checkedProduct(checkedProduct(dim1_, dim2_), dim3_), dim4_);
    }

private:
    void build(long d1, long d2, long d3, long d4) {
        dim1_ = d1;
        dim2_ = d2;
        dim3_ = d3;
        dim4_ = d4;
        if (d1 < 1 || d2 < 1 || d3 < 1 || d4 < 1) return;
        const long n12 = detail::checkedProduct(d1, d2);
        const long n123 = detail::checkedProduct(n12, d3);
        block_ = detail::allocateBlock<T>(detail::checkedProduct(n123, d4));
        level3_ = detail::allocateBlock<T*>(n123);
        level2_ = detail::allocateBlock<T**>(n12);
        level1_ = detail::allocateBlock<T***>(d1);
        // With dimensions 2, 3, 4, 5, a[1][2][3][4] uses level3_[23], which is block + 115, and
        // reads element 119, the last of 120.
        for (long ijk = 0; ijk < n123; ++ijk) level3_[ijk] = block_.get() + ijk * d4;
        for (long ij = 0; ij < n12; ++ij) level2_[ij] = level3_.get() + ij * d3;
        for (long i = 0; i < d1; ++i) level1_[i] = level2_.get() + i * d2;
    }

    long dim1_ = 0, dim2_ = 0, dim3_ = 0, dim4_ = 0;
    std::unique_ptr<T[]> block_;
    std::unique_ptr<T*[]> level3_;
    std::unique_ptr<T**[]> level2_;
    std::unique_ptr<T***[]> level1_;
};

}  // namespace norvatek
