#pragma once
// In-place sorting and midranking of the numerical library. The sorts are a median-of-three quicksort
// with insertion sort for short pieces and a fixed 64-entry stack (larger piece pushed), so they never
// allocate. NaN values sort last; the order stays a strict weak ordering, so no scan can run off the end.

#include "numerics/NumVector.h"

namespace norvatek {

// Sorts arr ascending; with 0 < m < count only the first m elements.
void sort(NumVector<double>& arr, long m = -1);
// Sorts arr ascending and applies every exchange to brr as well (not stable).
void sort2(NumVector<double>& arr, NumVector<double>& brr);
// Replaces the elements of the sorted vector w by their 1-based midranks; s receives the tie sum
// (t^3 - t summed over runs of t equal values).
void crank(NumVector<double>& w, double& s);

// The sorts' ordering: numbers ascending, NaN after every number.
inline bool sortsBefore(double a, double b) {
    return a < b || (b != b && a == a);
}

}  // namespace norvatek
