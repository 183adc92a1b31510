#pragma once
// Householder QR decomposition of a square matrix, with solves and the rank-one update of the factors.
// Singularity is reported through `sing`; only rsolve refuses a singular R.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

struct QRdcmp {
    long n;
    zoridMatrix<double> qt;  // Q transposed
    zoridMatrix<double> r;   // upper triangle R
    bool sing;               // a zero diagonal element of R was met

    explicit QRdcmp(const zoridMatrix<double>& a);
    void solve(const NumVector<double>& b, NumVector<double>& x) const;
    void qtmult(const NumVector<double>& b, NumVector<double>& x) const;
    void rsolve(const NumVector<double>& b, NumVector<double>& x) const;
    // Factors of Q R + u (x) v.
    void update(const NumVector<double>& u, const NumVector<double>& v);
    // A Jacobi rotation of rows i and i + 1.
    void rotate(long i, double a, double b);
};

}  // namespace norvatek
