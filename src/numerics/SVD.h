#pragma once
// Singular value decomposition A = U W V^T of an m x n matrix (Golub-Reinsch: Householder
// bidiagonalisation, then implicit-shift QR sweeps), with the singular values in descending order and
// the least-squares solve, rank, range and null space built on it.
//
// In every operation that takes a threshold, a negative threshold means the default
// 0.5 sqrt(m + n + 1) w[0] eps; the threshold used is kept in `tsh`.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

struct SVD {
    long m, n;
    zoridMatrix<double> u;  // m x n: the input, overwritten by the left factor
    zoridMatrix<double> v;  // n x n right factor
    NumVector<double> w;    // singular values, descending
    double eps;
    double tsh;
    zoridMatrix<double> invwork, recwork, pinvwork;
    // False when some singular value had not converged after 30 sweeps; the decomposition then holds the
    // values reached, and a warning is logged.
    bool converged = true;

    explicit SVD(const zoridMatrix<double>& a);

    // Least-squares solution x (n values) of a x = b (m values).
    void solve(const NumVector<double>& b, NumVector<double>& x, double thresh = -1.0);
    // The same for every column: B has m rows, X n rows, both the same number of columns.
    void solve(const zoridMatrix<double>& B, zoridMatrix<double>& X, double thresh = -1.0);
    long rank(double thresh = -1.0);
    long nullity(double thresh = -1.0);
    zoridMatrix<double> range(double thresh = -1.0);
    zoridMatrix<double> nullspace(double thresh = -1.0);
    // Each first raises the singular values below tsh to tsh, in w itself.
    void inverse();    // invwork (n x m) = V W^-1 U^T
    void recompose();  // recwork (m x n) = U W V^T
    void pinv();       // pinvwork (n x m) = V W^+ U^T, zero singular values left out

    void decompose();
    void reorder();

private:
    double thresholdFor(double thresh) const;
    void raiseSmallValues();
};

}  // namespace norvatek
