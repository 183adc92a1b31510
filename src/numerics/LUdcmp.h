#pragma once
// LU decomposition with implicit partial pivoting (each row scaled by its largest magnitude) of a square
// matrix, with solves, the inverse, the determinant and one step of iterative improvement.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

struct LUdcmp {
    long n;
    zoridMatrix<double> lu;           // packed L (unit diagonal, below) and U
    NumVector<long> indx;             // row interchanges
    double d;                         // +1 or -1, the parity of the interchanges
    const zoridMatrix<double>* aref;  // the caller's matrix, which must outlive calls of mprove

    // Throws "Singular matrix in LUdcmp" for a row of zeros; a zero pivot is replaced by 1e-40.
    explicit LUdcmp(const zoridMatrix<double>& a);
    void solve(const NumVector<double>& b, NumVector<double>& x) const;
    void solve(const zoridMatrix<double>& B, zoridMatrix<double>& X) const;
    void inverse(zoridMatrix<double>& ainv) const;
    double det() const;
    // One step of iterative improvement of x, the residual accumulated in extended precision.
    void mprove(const NumVector<double>& b, NumVector<double>& x) const;
};

}  // namespace norvatek
