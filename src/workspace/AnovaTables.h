#pragma once
// Analysis-of-variance tables of the statistics workspace, computed from the current rows in one pass
// over them: one-way with the groups in columns (followed by Tukey's pairwise comparison), one-way by a
// classification variable, two-way with interaction (sequential sums of squares: the first factor, then
// what the second adds, then what the interaction adds), and units nested within treatments.
//
// A row takes part for a dependent variable only when its value there is a number; a missing value ("."
// or the text of a missing number) and a text that is not a number are left out. Groups and levels are
// the distinct texts of a classification variable. Empty groups and cells add nothing to the sums and
// no degrees of freedom; an entry whose degrees of freedom are 0 is not computed ("." in the table).
// Every factor is tested against the error mean square; the treatments of the nested design against
// the units.

#include "workspace/ResultsText.h"
#include "workspace/RowTable.h"

#include <optional>
#include <string>
#include <vector>

namespace norvatek {

struct AnovaRow {
    std::string source;
    std::optional<double> df, SS, MS, F;  // absent where the entry does not apply (".")
};

struct AnovaTable {
    std::vector<AnovaRow> rows;  // the effects in computation order, then "Error" and "Total"
    // Column design only: "Tukey Test: A vs B" -> statistic, and "p-value:" -> the critical value of the
    // studentized range (single precision, as shown).
    std::vector<std::pair<std::string, float>> tukey;

    bool empty() const { return rows.empty(); }
    const AnovaRow* row(const std::string& source) const;
};

class AnovaTables {
public:
    // Groups in the columns `names` (two or more).
    static AnovaTable oneWayByColumns(const RowTable& rows, const std::vector<std::string>& names);
    // Groups by the values of `classification`.
    static AnovaTable oneWayByClass(const RowTable& rows, const std::string& classification,
                                    const std::string& dependent);
    // Factors A and B crossed; nothing (after an alert) when a combination of levels has no value.
    static std::optional<AnovaTable> twoWay(const RowTable& rows, const std::string& factorA,
                                            const std::string& factorB, const std::string& dependent);
    // Treatments A, units B within them (unit labels may repeat across treatments).
    static AnovaTable nested(const RowTable& rows, const std::string& treatments, const std::string& units,
                             const std::string& dependent);

    // The table text: heading (test name and the first one or two names of `variables`), column line,
    // effect rows, "Error" and "Total", and the Tukey entries when present.
    static std::vector<TextPiece> tableText(const AnovaTable& table, const std::string& testName,
                                            const std::vector<std::string>& variables);
};

}  // namespace norvatek
