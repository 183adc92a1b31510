#pragma once
// Eigenvalues and eigenvectors of a general real matrix: balancing, reduction to upper Hessenberg form
// by stabilised elementary similarity transformations, and the shifted QR algorithm. Eigenvalues come
// back sorted by descending real part. With eigenvectors, column j of zz holds the vector of a real
// eigenvalue wri[j]; a complex pair occupies two adjacent columns holding the real and imaginary parts.

#include <complex>

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

struct Unsymmeig {
    long n;
    zoridMatrix<double> a;                // working matrix
    zoridMatrix<double> zz;               // eigenvectors
    NumVector<std::complex<double>> wri;  // eigenvalues
    NumVector<double> scale;              // balancing scale factors
    NumVector<long> perm;                 // interchanges of the Hessenberg reduction
    bool yesvecs, hessen;

    // Throws "Too many iterations in hqr" when an eigenvalue has not converged after 30 iterations.
    // With hessenb the input is taken to be upper Hessenberg already.
    explicit Unsymmeig(const zoridMatrix<double>& aa, bool yesvec = true, bool hessenb = false);
    void balance();
    void elmhes();
    void eltran();
    void hqr();
    void hqr2();
    void balbak();
    void sort();
    void sortvecs();

private:
    // The shifted QR iterations of hqr (eigenvalues) and hqr2 (also transforming a and zz for the
    // eigenvectors).
    void shiftedQR(bool withVectors);
    // Turns a converged real 2 x 2 block at rows nn - 1, nn into triangular form.
    void rotateRealPair(long nn, double z);
    // Sum of the magnitudes of the Hessenberg part of a.
    double hessenbergNorm() const;
    // The largest l <= nn whose subdiagonal element is negligible (set to 0), or 0.
    long negligibleSubdiagonal(long nn, double anorm);
    // Counts an iteration on the current eigenvalue; at the 10th and 20th replaces the shift, at the
    // 31st throws.
    void exceptionalShift(int& its, long nn, double& t, double& x, double& y, double& w);
    // One double-shift QR step on rows and columns l..nn; with vectors the transformations are also
    // applied to the columns beyond nn and accumulated in zz.
    void francisStep(long l, long nn, long& m, double x, double y, double w, bool withVectors);
    void backSubstitute(double anorm);
};

}  // namespace norvatek
