/*
 * Sorts integer keys, tests whether an evenly spread table meets the row totals, and replaces one
 * entry of an ordered list. The routines do not call each other and work in the caller's arrays;
 * f10act alone also writes the thread's path length and flag, and only when it succeeds.
 */
#include "numerics/ExactTestRoutines.h"

#include <utility>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {

void isort(long n, long* ix) {
    constexpr int kStack = 10;
    // The stacks live on this call's frame, so the routine is reentrant.
    long lower[kStack], upper[kStack];
    int depth = 0;
    long i = 0, j = n - 1;
    for (;;) {
        if (i < j) {
            const long kl = i, ku = j;
            const long key = ix[kl];
            long up = kl, down = ku + 1;
            for (;;) {
                do ++up;
                while (up < down && key > ix[up]);
                do --down;
                while (ix[down] > key);
                if (up >= down) break;
                std::swap(ix[up], ix[down]);
            }
            std::swap(ix[kl], ix[down]);
            // The part worked on next is never larger than the one pushed, so sizes at least halve
            // per level and an overflow takes 3071 values or more.
            if (depth == kStack) numericsFail(messages::kIsortStack);
            // Push the larger part and go on with the smaller one.
            if (down - kl < ku - down) {
                lower[depth] = down + 1;
                upper[depth] = ku;
                i = kl;
                j = down - 1;
            } else {
                lower[depth] = kl;
                upper[depth] = down - 1;
                i = down + 1;
                j = ku;
            }
            ++depth;
            continue;
        }
        if (depth == 0) return;
        --depth;
        i = lower[depth];
        j = upper[depth];
    }
}

bool f10act(long nrow, const long* irow, long ncol, const long* icol, const double* fact, long* nd, long* ne,
            long* m) {
    for (long i = 0; i < nrow - 1; ++i) nd[i] = 0;
    long is = 0;
    for (long i = 0; i < ncol; ++i) {
        // A column of 7 over 3 rows gives ne = 2 and m = 1: one row gets 3, the others 2.
        ne[i] = icol[i] / nrow;
        m[i] = icol[i] % nrow;
        is += ne[i];
        if (m[i] != 0) ++nd[m[i] - 1];
    }
    // Suffix sums turn nd[i] into the number of columns whose remainder exceeds i.
    for (long i = nrow - 3; i >= 0; --i) nd[i] += nd[i + 1];
    long ix = 0;
    for (long i = nrow; i >= 2; --i) {
        ix += is + nd[nrow - i] - irow[i - 1];
        if (ix < 0) return false;
    }
    // Reads fact[ne[i] + 1] even when m[i] is 0, so fact must reach that far.
    for (long i = 0; i < ncol; ++i)
        exactTestPathLength += m[i] * fact[ne[i] + 1] + (nrow - m[i]) * fact[ne[i]];
    exactTestMinimumFound = 1;
    return true;
}

void f8xact(const long* irow, long is, long i1, long izero, long* knew) {
    long i = 0;
    for (; i < i1 - 1; ++i) knew[i] = irow[i];
    // Reading one ahead skips the removed entry. For 9 7 5 3 with i1 = 2 and is = 4 the result is
    // 9 5 4 3.
    for (; i < izero - 1 && irow[i + 1] > is; ++i) knew[i] = irow[i + 1];
    knew[i] = is;
    for (++i; i < izero; ++i) knew[i] = irow[i];
}

}  // namespace norvatek
