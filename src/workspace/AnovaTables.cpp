#include "workspace/AnovaTables.h"

#include "workspace/Messages.h"
#include "data/core/PresentValues.h"
#include "distributions/TukeyHSD.h"
#include "numerics/Linpack.h"
#include "platform/Alert.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace norvatek {

const AnovaRow* AnovaTable::row(const std::string& source) const {
    for (const auto& r : rows)
        if (r.source == source) return &r;
    return nullptr;
}

namespace {

struct Sums {
    long n = 0;
    double total = 0.0;
    void add(double y) {
        ++n;
        total += y;
    }
    double squareTerm() const { return n > 0 ? total * total / static_cast<double>(n) : 0.0; }
};

const std::vector<std::string>& columnOf(const RowTable& rows, const std::string& name) {
    static const std::vector<std::string> none;
    const auto index = rows.columnIndex(name);
    return index ? rows.column(*index) : none;
}

// The usable values of a column, NaN where a cell has none (every cell of a column the table lacks).
std::vector<double> usableColumn(const RowTable& rows, const std::string& name) {
    const std::vector<double>* values = rows.numbers(name);
    if (!values) return {};
    // A cell without a value, an infinite one among them, is missing (NaN) to every sum below.
    std::vector<double> column = *values;
    for (double& v : column)
        if (!isPresentValue(v)) v = std::numeric_limits<double>::quiet_NaN();
    return column;
}

// The mean of the values that are not NaN, corrected by a second pass over the deviations. The sums of
// squares are taken of the values less this centre: the sums and squares of deviations from it are
// small, so G^2 / N and its kind cancel nothing (data with mean 1e9 and unit spread keep their digits).
double centreOf(const std::vector<std::vector<double>>& columns) {
    double sum = 0.0;
    long n = 0;
    for (const auto& column : columns)
        for (double v : column)
            if (!std::isnan(v)) sum += v, ++n;
    if (n == 0) return 0.0;
    const double mean = sum / static_cast<double>(n);
    double correction = 0.0;
    for (const auto& column : columns)
        for (double v : column)
            if (!std::isnan(v)) correction += v - mean;
    return mean + correction / static_cast<double>(n);
}

// Level index of every row for a classification column, levels in order of first appearance.
struct Levels {
    std::vector<std::size_t> ofRow;
    std::vector<std::string> names;
};

Levels levelsOf(const RowTable& rows, const std::string& name) {
    Levels levels;
    const auto& column = columnOf(rows, name);
    std::unordered_map<std::string_view, std::size_t> index;
    levels.ofRow.resize(rows.rowCount(), 0);
    for (std::size_t r = 0; r < column.size(); ++r) {
        const auto [it, inserted] = index.try_emplace(column[r], levels.names.size());
        if (inserted) levels.names.push_back(column[r]);
        levels.ofRow[r] = it->second;
    }
    return levels;
}

std::optional<double> ratio(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return std::nullopt;
    return *a / *b;
}

std::optional<double> meanSquare(double ss, double df) {
    if (df <= 0) return std::nullopt;
    return ss / df;
}

// Grand totals of the usable values of a set of cells.
struct Totals {
    long N = 0;
    double G = 0.0, Q = 0.0;
    double C() const { return N > 0 ? G * G / static_cast<double>(N) : 0.0; }
};

AnovaRow errorRow(const char* name, double ss, double df) {
    return {name, df, ss, meanSquare(ss, df), std::nullopt};
}

AnovaRow totalRow(const Totals& t) {
    return {"Total", static_cast<double>(t.N - 1), t.Q - t.C(), std::nullopt, std::nullopt};
}

// Cells of two crossed classifications, summed in one pass.
struct Cells {
    Levels a, b;
    std::vector<Sums> cells;  // a-major
    Totals totals;
    Sums& cell(std::size_t i, std::size_t j) { return cells[i * b.names.size() + j]; }
};

Cells crossedCells(const RowTable& rows, const std::string& A, const std::string& B, const std::string& Y) {
    Cells c{levelsOf(rows, A), levelsOf(rows, B), {}, {}};
    c.cells.resize(c.a.names.size() * c.b.names.size());
    const auto y = usableColumn(rows, Y);
    const double centre = centreOf({y});
    for (std::size_t r = 0; r < y.size(); ++r) {
        if (std::isnan(y[r])) continue;
        const double d = y[r] - centre;
        c.cell(c.a.ofRow[r], c.b.ofRow[r]).add(d);
        ++c.totals.N;
        c.totals.G += d;
        c.totals.Q += d * d;
    }
    return c;
}

// The sum of squares that factor B adds to a model that already holds factor A (its sequential sum of
// squares, entered second): B's part of the fit of the additive model A + B, from the reduced normal
// equations once A's level means are absorbed, C beta = r with C = diag(n_.j) - N' diag(1 / n_i.) N and
// r = T_.j - N' diag(1 / n_i.) T_i. (N the cell counts). C is singular (its rows sum to 0); with every
// combination of levels filled the design is connected, so the system with B's last level left out is
// positive definite. With proportional cell counts this is S_B - C, the classical balanced formula.
double secondFactorSum(Cells& c, const std::vector<Sums>& levelA, const std::vector<Sums>& levelB) {
    const std::size_t a = levelA.size(), b = levelB.size();
    if (b < 2) return 0.0;
    const auto k = static_cast<linpack::Int>(b - 1);
    std::vector<double> C(static_cast<std::size_t>(k * k), 0.0), r(static_cast<std::size_t>(k), 0.0);
    for (std::size_t j = 0; j + 1 < b; ++j) {
        r[j] = levelB[j].total;
        C[j + j * (b - 1)] = static_cast<double>(levelB[j].n);
        for (std::size_t i = 0; i < a; ++i) {
            const double share = static_cast<double>(c.cell(i, j).n) / static_cast<double>(levelA[i].n);
            r[j] -= share * levelA[i].total;
            for (std::size_t l = 0; l + 1 < b; ++l)
                C[j + l * (b - 1)] -= share * static_cast<double>(c.cell(i, l).n);
        }
    }
    const std::vector<double> rhs = r;
    if (linpack::dpofa(C.data(), k, k) != 0) return std::numeric_limits<double>::quiet_NaN();
    linpack::dposl(C.data(), k, k, r.data());
    double ss = 0.0;
    for (std::size_t j = 0; j + 1 < b; ++j) ss += rhs[j] * r[j];
    return ss;
}

}  // namespace

AnovaTable AnovaTables::oneWayByColumns(const RowTable& rows, const std::vector<std::string>& names) {
    Totals t;
    double S = 0.0;
    std::vector<std::vector<double>> columns, groups;
    for (const auto& name : names) columns.push_back(usableColumn(rows, name));
    const double centre = centreOf(columns);
    long k = 0;
    for (const auto& column : columns) {
        Sums g;
        std::vector<double> values;
        for (double v : column) {
            if (std::isnan(v)) continue;
            const double d = v - centre;
            g.add(d);
            values.push_back(v);
            t.Q += d * d;
        }
        if (g.n > 0) ++k;
        t.N += g.n;
        t.G += g.total;
        S += g.squareTerm();
        groups.push_back(std::move(values));
    }
    const double dfA = static_cast<double>(k - 1), dfW = static_cast<double>(t.N - k);
    AnovaRow within = errorRow("Within Groups/Error", t.Q - S, dfW);
    const double ssA = S - t.C();
    const auto msA = meanSquare(ssA, dfA);
    AnovaTable table;
    table.rows = {{"Among Groups", dfA, ssA, msA, ratio(msA, within.MS)}, within, totalRow(t)};

    TukeyHSD tukey;
    tukey.readDataToTest(std::move(groups));
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            table.tukey.emplace_back(
                platform::stringWithFormat("Tukey Test: %@ vs %@", names[i], names[j]),
                static_cast<float>(tukey.compute(static_cast<long>(i), static_cast<long>(j))));
    table.tukey.emplace_back("p-value:", static_cast<float>(tukey.getCriticalValue()));
    return table;
}

AnovaTable AnovaTables::oneWayByClass(const RowTable& rows, const std::string& classification,
                                      const std::string& dependent) {
    const Levels levels = levelsOf(rows, classification);
    std::vector<Sums> groups(levels.names.size());
    Totals t;
    const auto y = usableColumn(rows, dependent);
    const double centre = centreOf({y});
    for (std::size_t r = 0; r < y.size(); ++r) {
        if (std::isnan(y[r])) continue;
        const double d = y[r] - centre;
        groups[levels.ofRow[r]].add(d);
        ++t.N;
        t.G += d;
        t.Q += d * d;
    }
    double S = 0.0;
    long k = 0;
    for (const auto& g : groups) {
        S += g.squareTerm();
        if (g.n > 0) ++k;
    }
    const AnovaRow error = errorRow("Error", t.Q - S, static_cast<double>(t.N - k));
    const double ssA = S - t.C();
    const auto msA = meanSquare(ssA, static_cast<double>(k - 1));
    AnovaTable table;
    table.rows = {
        {"Among Groups", static_cast<double>(k - 1), ssA, msA, ratio(msA, error.MS)}, error, totalRow(t)};
    return table;
}

std::optional<AnovaTable> AnovaTables::twoWay(const RowTable& rows, const std::string& A,
                                              const std::string& B, const std::string& Y) {
    Cells c = crossedCells(rows, A, B, Y);
    const std::size_t a = c.a.names.size(), b = c.b.names.size();
    std::vector<Sums> levelA(a), levelB(b);
    double Scells = 0.0, dfE = 0.0;
    for (std::size_t i = 0; i < a; ++i)
        for (std::size_t j = 0; j < b; ++j) {
            const Sums& s = c.cell(i, j);
            if (s.n == 0) {
                platform::alert(workspacemsg::kEmptyCombination,
                                platform::stringWithFormat(workspacemsg::kEmptyCombinationInfo,
                                                           c.a.names[i] + " x " + c.b.names[j]));
                return std::nullopt;
            }
            levelA[i].n += s.n, levelA[i].total += s.total;
            levelB[j].n += s.n, levelB[j].total += s.total;
            Scells += s.squareTerm();
            dfE += static_cast<double>(s.n - 1);
        }
    double SA = 0.0;
    for (const auto& s : levelA) SA += s.squareTerm();
    const double C = c.totals.C();
    const AnovaRow error = errorRow("Error", c.totals.Q - Scells, dfE);
    const double dfA = static_cast<double>(a) - 1, dfB = static_cast<double>(b) - 1;
    // Sequential sums of squares of the nested fits A, A + B and A * B: each row is what its term adds
    // to the fit of the terms above it, so the rows add up to the total also when the cells hold unequal
    // counts (where the balanced formula S_B - C can make the interaction negative).
    const double ssA = SA - C, ssB = secondFactorSum(c, levelA, levelB), ssAB = Scells - SA - ssB;
    const auto msA = meanSquare(ssA, dfA), msB = meanSquare(ssB, dfB), msAB = meanSquare(ssAB, dfA * dfB);
    AnovaTable table;
    table.rows = {
        {A, dfA, ssA, msA, ratio(msA, error.MS)},
        {B, dfB, ssB, msB, ratio(msB, error.MS)},
        {platform::stringWithFormat("%@ X %@:", A, B), dfA * dfB, ssAB, msAB, ratio(msAB, error.MS)},
        error,
        totalRow(c.totals)};
    return table;
}

AnovaTable AnovaTables::nested(const RowTable& rows, const std::string& A, const std::string& B,
                               const std::string& Y) {
    Cells c = crossedCells(rows, A, B, Y);
    const std::size_t a = c.a.names.size(), b = c.b.names.size();
    std::vector<Sums> levelA(a);
    double Scells = 0.0, dfE = 0.0;
    long filled = 0, treatments = 0;
    for (std::size_t i = 0; i < a; ++i) {
        for (std::size_t j = 0; j < b; ++j) {
            const Sums& s = c.cell(i, j);
            if (s.n == 0) continue;
            ++filled;
            levelA[i].n += s.n, levelA[i].total += s.total;
            Scells += s.squareTerm();
            dfE += static_cast<double>(s.n - 1);
        }
        if (levelA[i].n > 0) ++treatments;
    }
    double SA = 0.0;
    for (const auto& s : levelA) SA += s.squareTerm();
    const double C = c.totals.C();
    const AnovaRow error = errorRow("Error", c.totals.Q - Scells, dfE);
    // Units are counted where they have values, so unit labels need not repeat in every treatment.
    const double dfA = static_cast<double>(treatments - 1), dfU = static_cast<double>(filled - treatments);
    const double ssA = SA - C, ssU = Scells - SA;
    const auto msA = meanSquare(ssA, dfA), msU = meanSquare(ssU, dfU);
    AnovaTable table;
    table.rows = {{"Among Treatments:", dfA, ssA, msA, ratio(msA, msU)},
                  {platform::stringWithFormat("%@(units) within %@ (treatments):", B, A), dfU, ssU, msU,
                   ratio(msU, error.MS)},
                  error,
                  totalRow(c.totals)};
    return table;
}

std::vector<TextPiece> AnovaTables::tableText(const AnovaTable& table, const std::string& testName,
                                              const std::vector<std::string>& variables) {
    std::vector<TextPiece> pieces;
    std::string heading;
    if (variables.size() == 1)
        heading =
            platform::stringWithFormat("%@: Anova Table with Variables/Groups: %@\n", testName, variables[0]);
    else if (variables.size() >= 2)
        heading = platform::stringWithFormat("%@: Anova Table with Variables/Groups: %@ and %@\n", testName,
                                             variables[0], variables[1]);
    pieces.push_back({heading, TextStyle::Heading});
    // One tab after the source and after each caption or number: the view sets each column's stop past
    // its widest cell, so a heading stands over its column (a heading of two tabs per column, over rows
    // whose first number followed the source name directly, stood over the wrong values).
    pieces.push_back({"Source of variability \tdf \tSS \tMS \tF \n", TextStyle::ColumnLine});
    const auto line = [](const AnovaRow& r) {
        std::string text = " " + r.source + " \t";
        // A ratio without meaning (no spread within the groups: 0 / 0) shows as ".".
        for (const auto& entry : {r.df, r.SS, r.MS, r.F})
            if (entry)
                text += std::isfinite(*entry) ? platform::stringWithFormat(" %.2f \t", *entry) : std::string(" . \t");
        return TextPiece{text + " \n", TextStyle::Body};
    };
    for (const auto& r : table.rows)
        if (r.source != "Error" && r.source != "Total") pieces.push_back(line(r));
    for (const char* last : {"Error", "Total"})
        if (const AnovaRow* r = table.row(last)) pieces.push_back(line(*r));
    if (!table.tukey.empty()) {
        auto entries = table.tukey;
        std::sort(entries.begin(), entries.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        std::string text = "{\n";
        for (const auto& [key, value] : entries)
            text += "    \"" + key + "\" = " + ResultsText::floatText(value) + ";\n";
        pieces.push_back({"\n\nTukey HSD Test\n =============\n" + text + "} ", TextStyle::Body});
    }
    return pieces;
}

}  // namespace norvatek
