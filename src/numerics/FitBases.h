#pragma once
// Basis and model functions handed to the general least-squares and nonlinear fits.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

// Length of the basis vectors of fpoly and fleg.
inline constexpr long basis_count = 10;

// 1, x, ..., x^9.
NumVector<double> fpoly(double x);
// Legendre polynomials P0(x) ... P9(x).
NumVector<double> fleg(double x);
// Sum of Gaussian bumps a[i] exp(-((x - a[i+1]) / a[i+2])^2) over whole triples of a, with the
// derivatives by each parameter in dyda (same length as a).
void fgauss(double x, const NumVector<double>& a, double& y, NumVector<double>& dyda);
// Row i of a as a new vector (the general least-squares fit reads its design matrix this way).
NumVector<double> matrixRow(const zoridMatrix<double>& a, long i);

}  // namespace norvatek
