#pragma once
// A square matrix of weighted counts indexed by actual class (row) and predicted class (column), with
// the class names, a cost-weighted copy, the per-class two-class counts and its text form. Also the
// layout both it and the evaluation's confusion report use, and the short class IDs ("a" .. "z", "aa").

#include "classifiers/framework/TwoClassStats.h"
#include "matrix/MatrixCore.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class CostMatrix;

class ConfusionMatrix : public MatrixCore {
public:
    static constexpr double MISSING_VALUE = std::numeric_limits<double>::quiet_NaN();

    ConfusionMatrix() = default;
    explicit ConfusionMatrix(std::vector<std::string> classNames) { confusionMatrix(std::move(classNames)); }

    std::string className() const override { return "ConfusionMatrix"; }

    // The class names and a size x size matrix of zeros.
    void confusionMatrix(std::vector<std::string> classNames);
    // A new matrix whose cells are these cells times the costs; nothing (after the alert) for a cost
    // matrix of another size.
    std::shared_ptr<ConfusionMatrix> makeWeighted(const CostMatrix& costs) const;
    ConfusionMatrix clone() const { return *this; }

    long size() const { return static_cast<long>(m_ClassNames.size()); }
    const std::string& className(long classIndex) const {
        return m_ClassNames[static_cast<std::size_t>(classIndex)];
    }
    const std::vector<std::string>& classNames() const { return m_ClassNames; }

    // Adds a record's weight to cell (actual, predicted); a record with a missing predicted or actual
    // class alerts and counts nothing. Any record answering predicted(), actual() and weight().
    template <typename Record>
    void addPrediction(const Record& record) {
        addCount(record.predicted(), record.actual(), record.weight());
    }
    template <typename Records>
    void addPredictions(const Records& records) {
        for (const auto& record : records) addPrediction(record);
    }

    TwoClassStats getTwoClassStats(long classIndex) const;
    double correct() const;
    double incorrect() const;
    double total() const;
    double errorRate() const { return incorrect() / total(); }

    std::string toString() const { return toString("=== Confusion Matrix ===\n"); }
    std::string toString(std::string_view title) const;
    static double getNaN() { return MISSING_VALUE; }

    // A text of exactly `width` characters naming `number` with the characters, filled from the right
    // ("a" .. "z", "aa" ...), blanks on the left.
    static std::string num2ShortID(long number, std::string_view chars, long width);
    static constexpr std::string_view ID_CHARS = "abcdefghijklmnopqrstuvwxyz";

    // How a square count matrix is laid out in reports: each cell's ID width and whether cells are printed
    // with 2 decimals (some cell differs from a whole number by 0.01 or more; a negative cell counts ten
    // times its size when the width is chosen).
    struct Layout {
        long idWidth = 1;
        bool fractional = false;
    };
    static Layout layoutOf(const std::vector<double>& cells, long size);

private:
    void addCount(double predicted, double actual, double weight);

    std::vector<std::string> m_ClassNames;
};

}  // namespace norvatek
