/*
 * Checks for a nominal class and redistributes the missing-value counts of a contingency table in
 * place. The spreading runs in three passes: the missing row, the missing column, then the corner
 * cell that belongs to both. Totals and the snapshot are taken before the first pass, so no pass
 * sees what another has added.
 */
#include "attributeselection/EvaluatorSupport.h"

#include "attributeselection/Messages.h"
#include "platform/Alert.h"

#include <fmt/printf.h>

namespace norvatek {

bool requireNominalClass(const InstancesDataset& data, std::string_view evaluatorName) {
    const long classIndex = data.classIndex();
    if (classIndex >= 0 && data.attributeIndex(classIndex)->isNominal()) return true;
    platform::alert(asmsg::kEvaluatorError, fmt::sprintf(asmsg::kEvaluatorNeedsNominalClass, evaluatorName));
    return false;
}

void spreadMissingCounts(ContingencyTables::Table& table) {
    const std::size_t rows = table.size();
    const std::size_t cols = rows ? table[0].size() : 0;
    if (rows < 2 || cols < 2) return;
    const std::size_t mr = rows - 1, mc = cols - 1;
    std::vector<double> rowTotals(rows, 0.0), colTotals(cols, 0.0);
    double total = 0;
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) {
            rowTotals[i] += table[i][j];
            colTotals[j] += table[i][j];
            total += table[i][j];
        }
    // Stops when the missing row or the missing column holds the whole weight, or the table is all
    // zero; past this point the divisors of the first two passes are positive.
    if (!(total > rowTotals[mr] && total > colTotals[mc])) return;
    const auto snapshot = table;
    if (rowTotals[mr] > 0) {
        for (std::size_t j = 0; j < mc; ++j) {
            if (!(snapshot[mr][j] > 0)) continue;
            // With known row totals of 6 and 2 and a missing-row count of 4 in this column, the
            // two rows gain 3 and 1.
            for (std::size_t i = 0; i < mr; ++i)
                table[i][j] += rowTotals[i] / (total - rowTotals[mr]) * snapshot[mr][j];
            table[mr][j] = 0;
        }
    }
    if (colTotals[mc] > 0) {
        for (std::size_t i = 0; i < mr; ++i) {
            if (!(snapshot[i][mc] > 0)) continue;
            for (std::size_t j = 0; j < mc; ++j)
                table[i][j] += colTotals[j] / (total - colTotals[mc]) * snapshot[i][mc];
            table[i][mc] = 0;
        }
    }
    const double both = snapshot[mr][mc];
    const double missing = rowTotals[mr] + colTotals[mc] - both;
    // When no row has both values known, total equals missing and the corner count stays put,
    // which avoids a division by zero.
    if (both > 0 && total > missing) {
        for (std::size_t i = 0; i < mr; ++i)
            for (std::size_t j = 0; j < mc; ++j) table[i][j] += snapshot[i][j] / (total - missing) * both;
        table[mr][mc] = 0;
    }
}

}  // namespace norvatek
