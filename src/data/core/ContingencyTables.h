#pragma once
// Statistics of contingency tables (matrices of counts) for the supervised discretization, the
// information-gain, gain-ratio and correlation-based attribute evaluators and the tree learner: the
// chi-square statistic and its probability (optionally with Yates' correction), Cochran's criterion,
// Cramér's V, entropies in bits, the gain ratio, the symmetrical uncertainty, Goodman and Kruskal's tau,
// the base-2 logarithm of the multiple hypergeometric probability, and the removal of empty rows and
// columns.
//
// A table is a list of rows of counts. Its number of columns is the length of the first row; a cell that
// a shorter row lacks counts as 0. A row or column takes part in the chi-square, Cochran and reduction
// operations only when its total is positive beyond the tolerance of Utilities::gr. Nothing alerts or
// throws except log2MultipleHypergeometric, which passes on the exception of ln Gamma for a negative
// whole count.

#include <span>
#include <vector>

namespace norvatek {

class ContingencyTables {
public:
    using Table = std::vector<std::vector<double>>;

    // P(chi-square > chiVal(table, yates)) with (rows - 1) (columns - 1) degrees of freedom.
    static double chiSquared(const Table& table, bool yates);
    // The chi-square statistic over the rows and columns with a positive total. With useYates, a table
    // without degrees of freedom gives 0 and Yates' correction applies when there is exactly one.
    static double chiVal(const Table& table, bool useYates);
    // One cell's contribution: 0 when the expected count is not above 1e-8, else d^2 / expected with
    // d = |freq - expected|, less 0.5 (but not below 0) with Yates' correction.
    static double chiCell(double freq, double expected, bool yates);
    // Cochran's rule: no expected count below 1, and at most a fifth of them below 5.
    static bool cochransCriterion(const Table& table);
    // sqrt(chi-square / ((k - 1) n)), k the smaller dimension; 0 when k is 1 or n is 0.
    static double CramersV(const Table& table);

    // Entropies in bits; 0 when the relevant total is 0.
    static double entropy(std::span<const double> counts);
    static double entropyOverRows(const Table& table);
    static double entropyOverColumns(const Table& table);
    // Entropy of the columns given the rows, and of the rows given the columns.
    static double entropyConditionedOnRows(const Table& table);
    static double entropyConditionedOnColumns(const Table& table);
    // Bits per test count needed to code the test table's columns with the Laplace-corrected row
    // distributions of the training table (read at the test table's positions). The divisor is the
    // whole test count; an empty test table gives NaN.
    static double entropyConditionedOnRows(const Table& train, const Table& test, double numClasses);

    // Information gain of the columns (classes) from the rows (attribute values) over the split entropy;
    // 0 when the split entropy is 0.
    static double gainRatio(const Table& table);
    // 2 * information gain / (row entropy + column entropy); 0 when either entropy is 0.
    static double symmetricalUncertainty(const Table& table);
    // Goodman and Kruskal's tau; 0 for an empty table, NaN when every count lies in one column.
    static double tauVal(const Table& table);
    // -log2 of the multiple hypergeometric probability of the table. Each row is read to its own length.
    static double log2MultipleHypergeometric(const Table& table);
    // The table without the rows and columns whose totals are not positive, in their order.
    static Table reduceMatrix(const Table& table);

    // 0 below 1e-6, else x ln x.
    static double lnFunc(double x);
};

}  // namespace norvatek
