#pragma once
// Misclassification costs: a square matrix whose cell (i, j) is the cost of predicting class j for a row
// whose actual class is i. It reads the two cost-file formats (the matrix text form and the triple form,
// extension ".cost"), prints itself in reports, makes its diagonal zero, gives expected costs for a class
// distribution and the largest cost of a class, and reweights a dataset so that a cost-blind learner
// trained on it behaves cost-sensitively.

#include "matrix/MatrixCore.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;
class RichTextView;

class CostMatrix : public MatrixCore {
public:
    // The extension of cost files.
    static constexpr const char* FILE_EXTENSION = ".cost";

    CostMatrix() = default;
    explicit CostMatrix(long size) { costMatrix(size); }

    std::string className() const override { return "CostMatrix"; }

    // Size n with 0 on the diagonal and 1 elsewhere.
    void costMatrix(long size);
    // The size and every cell of another cost matrix.
    void costMatrixCopy(const CostMatrix& other);
    // New default cells of the current size.
    void initialize();

    long size() const { return m_size; }
    long numRows() const { return m_size; }
    long numColumns() const { return m_size; }

    double getCell(long row, long column) const { return m_matrix.get(row, column); }
    double getElement(long row, long column) const { return m_matrix.get(row, column); }
    double getElement(long row, long column, const Instance& /*instance*/) const {
        return getElement(row, column);
    }
    void setCell(long row, long column, double value) { m_matrix.set(row, column, value); }
    void setElement(long row, long column, double value) { m_matrix.set(row, column, value); }

    // Whether a cell must be evaluated before use: cells are plain numbers, so never.
    bool replaceStrings() const { return false; }
    // Subtracts each column's diagonal cell from the column, so the diagonal becomes 0.
    void normalize();
    // Entry j: the expected cost of predicting class j; nothing (after the alert) for a list of another
    // length than the size.
    std::optional<std::vector<double>> expectedCosts(std::span<const double> classProbs) const;
    std::optional<std::vector<double>> expectedCosts(std::span<const double> classProbs,
                                                     const Instance& /*instance*/) const {
        return expectedCosts(classProbs);
    }
    // The largest cost in the class's row (negative infinity for size 0).
    double getMaxCost(long classIndex) const;
    double getMaxCost(long classIndex, const Instance& /*instance*/) const { return getMaxCost(classIndex); }
    // The dataset resampled with each row's weight scaled by its class's cost factor; nothing after an
    // alert.
    std::shared_ptr<InstancesDataset> applyCostMatrix(const InstancesDataset& data) const;

    // Reads the matrix text form ("rows columns" line, then the rows); an error alerts and stops the
    // reading, keeping the cells read so far.
    // False after the alert of the first error (the cells read so far stay).
    bool costMatrixString(std::string_view text);
    // Reads "actual predicted cost" lines into default cells of the current size.
    bool readOldFormat(std::string_view text);
    // Appends the matrix text form to a report view.
    void write(RichTextView& view) const;
    // The report form: one line per row.
    std::string toString() const;

private:
    long m_size = 0;
    Matrix m_matrix;
};

}  // namespace norvatek
