#pragma once
// The sign rule of the decompositions' vectors (the eigenvectors of a symmetric matrix, the singular vectors),
// computed from the vectors themselves so that it holds on every route and thread count: a vector has its
// largest component positive, the first of the components within a relative 2^-20 of the largest deciding.
// Components equal in exact arithmetic come out a few units in the last place apart, in either order, from
// two routes or thread counts; the tolerance lets the first of them decide always, while a component that
// differs from the largest in earnest (by more than a millionth) never ties with it.

#include <vector>

#include "matrix/Matrix.h"

namespace norvatek {

// For each column of M, -1 when its deciding component is negative, else +1 (also for a column of NaN). The
// passes run along the rows, as the matrix is stored, in O(rows x cols).
std::vector<double> columnSigns(const Matrix& M);

// Column j of M times signs[j], for the first signs.size() columns.
void turnColumns(Matrix& M, const std::vector<double>& signs);

}  // namespace norvatek
