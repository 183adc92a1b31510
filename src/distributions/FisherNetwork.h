#pragma once
// Fisher's exact test of an r x c contingency table by the network algorithm (Mehta and Patel): the
// tables with the observed margins are built one stage total (column of the larger dimension) at a
// time; a node is the sorted vector of the remaining totals of the smaller dimension, and every node
// carries the distinct log probabilities of the partial paths that reach it with their multiplicities.
// A node whose most probable completion is no more probable than the observed table adds all its
// completions at once; one whose least probable completion is more probable than the observed table
// adds none; only the others are expanded.
//
// The computation runs inside a fixed workspace of `workspace` units (an integer takes one unit, a
// double two): the node keys, past-path values and cached path bounds of two stages live there, and a
// table that needs more room fails with a numbered message instead of losing nodes. Every message is a
// line of the caller's message text; a non-empty text means the results are not valid.

#include <string>

namespace norvatek {

// Marker of a missing probability (all-zero table).
inline constexpr double kFisherMissing = -12345.0;

// table: nrow x ncol counts stored by rows with row length ldtabl (cell (i, j) at i * ldtabl + j), used
// as whole numbers. Hybrid parameters expect, percnt, emin are accepted for the caller's sake; the test
// is always computed exactly. prt: probability of the observed table; pre: the p-value (total
// probability of the tables with the same margins that are no more probable). Messages: "Error 11" (a
// row longer than ldtabl), 12 (a negative cell), 13 (all zero: prt = pre = -12345), 21 (the total leaves
// no room in the workspace), 22 (fewer than two columns), 25 (keys beyond the integer range), 51, 52,
// 53 and 150 (the workspace is full).
void rxc_fisher_exact(long nrow, long ncol, const double* table, long ldtabl, double expect, double percnt,
                      double emin, double& prt, double& pre, long workspace, std::string& message);

}  // namespace norvatek
