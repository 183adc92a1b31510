#pragma once
// Auxiliary routines of the network algorithm for the exact test on r x c contingency tables. Arrays
// are plain 0-based C arrays of the sizes given; the published algorithm's 1-based positions are noted
// where they are arguments.

namespace norvatek {

// Path-length accumulator and minimum-found flag of the exact test: the test driver clears and reads
// them, f10act adds to the first and sets the second. One per thread, since analyses may run in
// parallel.
inline thread_local double exactTestPathLength = 0.0;
inline thread_local long exactTestMinimumFound = 0;

// Sorts the n values of ix ascending in place (quicksort with explicit stacks of 10 entries; needing
// an 11th throws "Error 55: This should never occur.").
void isort(long n, long* ix);

// Decides whether the table that spreads each column's count as evenly as possible over the rows gives
// the shortest path; if so adds its length to exactTestPathLength, sets exactTestMinimumFound to 1 and
// returns true. irow: nrow row totals; icol: ncol column keys; fact: log-factorials; nd (nrow - 1), ne
// and m (ncol) are work arrays.
bool f10act(long nrow, const long* irow, long ncol, const long* icol, const double* fact, long* nd, long* ne,
            long* m);

// Copies the first izero values of irow into knew without the i1-th (1-based) and with `is` inserted so
// that a descending sequence stays descending.
void f8xact(const long* irow, long is, long i1, long izero, long* knew);

}  // namespace norvatek
