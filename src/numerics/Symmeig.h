#pragma once
// Eigenvalues and eigenvectors of a real symmetric matrix: Householder reduction to tridiagonal form,
// then QL iterations with implicit shifts. Eigenvalues come back in descending order, with the
// normalised eigenvectors as the columns of z when they were asked for.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

// Sorts d into descending order by straight selection (the last of equal largest values is taken at
// each position), swapping the columns of v along when it is given.
void eigsrt(NumVector<double>& d, zoridMatrix<double>* v = nullptr);

struct Symmeig {
    long n;
    zoridMatrix<double> z;
    NumVector<double> d, e;
    bool yesvecs;

    // Throws "Too many iterations in tqli" when an eigenvalue needs a 31st sweep.
    explicit Symmeig(const zoridMatrix<double>& a, bool yesvec = true);
    void tred2();
    void tqli();
    void sort();
};

}  // namespace norvatek
