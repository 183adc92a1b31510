// Character plots: x-y scatter and time-series bars.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_ascii.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"

namespace norvatek {

using estimator_pieces::at;

namespace {
// A range counts as non-zero above 2^-52.
constexpr double kPlotTiny = 2.220446049250313e-16;
bool nonzero(double range) { return std::fabs(range) > kPlotTiny; }

// "left", blanks, "right": width characters in all (no blanks when they are already longer).
std::string spread(const std::string& left, const std::string& right, std::size_t width) {
    // The sizes are unsigned, so width - used would wrap to a huge count if the texts were already
    // too long; the comparison prevents that.
    const std::size_t used = left.size() + right.size();
    return left + std::string(used < width ? width - used : 0, ' ') + right;
}

struct Range {
    // NA in both fields means that no value has been seen yet, and an empty or wholly missing
    // series leaves them so.
    double min = NA, max = NA;
};

Range range_of(std::span<const double> v) {
    Range r;
    for (double x : v) {
        if (na(x)) continue;
        r.min = na(r.min) ? x : std::min(r.min, x);
        r.max = na(r.max) ? x : std::max(r.max, x);
    }
    return r;
}

// Maps v to a column from 0 to width inclusive, so the maximum lands on width itself and a row
// needs width + 1 plotting cells. In a range of 0 to 10 with width 70, the value 5 goes to column
// 35. A constant series has no range to divide by and sits in the middle.
int column_of(double v, const Range& r, int width) {
    const double range = r.max - r.min;
    return nonzero(range) ? static_cast<int>((v - r.min) / range * width) : width / 2;
}
}  // namespace

VozazovStat_DIZO_ascii::VozazovStat_DIZO_ascii(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)), m_context(context) {
    use_context_settings(*utils);
}

// Fills the 13 characters of the y-axis margin, which unlabelled rows fill with blanks. A number
// longer than 11 characters, such as -1.23457e-05 with 12, eats into the padding instead of
// shifting the row.
void VozazovStat_DIZO_ascii::printgx(double x, std::string& out) {
    const std::string text = fmt::sprintf("%11g", x);
    out += text;
    bufspace(13 - static_cast<std::int64_t>(text.size()), out);
}

// A zero or negative n adds nothing, so callers can pass a computed gap without checking it.
void VozazovStat_DIZO_ascii::bufspace(std::int64_t n, std::string& out) {
    if (n > 0) out.append(static_cast<std::size_t>(n), ' ');
}

// The row has w + 2 cells: the axis bar, then the plotting cells, with the newline in cell w + 1.
// Column c is drawn in cell c + 1, so a symbol in column w replaces the newline and the caller
// must add one.
void VozazovStat_DIZO_ascii::initpx(std::int64_t w, std::vector<char>& row) {
    row.assign(at(w + 2), ' ');
    row[0] = '|';
    row[at(w + 1)] = '\n';
}

void VozazovStat_DIZO_ascii::drawline(std::int64_t w, std::string& out) {
    out += "       |+";
    for (std::int64_t i = 1; i <= w; ++i) out += i % 10 == 0 ? '+' : '-';
    out += "\n";
}

void VozazovStat_DIZO_ascii::prntdate(std::int64_t t, std::int64_t n, const VozazovStat_DIZO_dataset& dset,
                                      std::string& out) {
    // The two lengths agree only if no observation was dropped for a missing value. Otherwise the
    // rows are labelled with observation numbers, counted from 1.
    if (dset.t2 - dset.t1 + 1 == n) {
        const double x = date_as_double(t, dset.pd, dset.sd0);
        if (dset.pd == 1)
            out += fmt::sprintf("%5.f  ", x);
        else if (dset.pd > 9)
            out += fmt::sprintf("%6.2f", x);
        else
            out += fmt::sprintf("%5g  ", x);
    } else {
        out += fmt::sprintf("%5ld  ", t + 1);
    }
}

// Copies the sample range of two series, dropping an observation if either value is missing, so
// that x and y stay paired. Earlier contents are cleared and the common length is returned.
std::int64_t VozazovStat_DIZO_ascii::z_to_xy(std::int64_t v1, std::int64_t v2, std::vector<double>& x,
                                             std::vector<double>& y, const VozazovStat_DIZO_dataset& dset) {
    x.clear();
    y.clear();
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        const double a = dset.value(v1, t), b = dset.value(v2, t);
        if (na(a) || na(b)) continue;
        x.push_back(a);
        y.push_back(b);
    }
    return static_cast<std::int64_t>(x.size());
}

std::int64_t VozazovStat_DIZO_ascii::z_to_xyz(std::int64_t v1, std::int64_t v2, std::int64_t v3, std::vector<double>& x,
                                              std::vector<double>& y, std::vector<double>& z,
                                              const VozazovStat_DIZO_dataset& dset) {
    x.clear();
    y.clear();
    z.clear();
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        const double a = dset.value(v1, t), b = dset.value(v2, t), c = dset.value(v3, t);
        // One missing value drops the whole triple; otherwise the three vectors would slip against
        // each other.
        if (na(a) || na(b) || na(c)) continue;
        x.push_back(a);
        y.push_back(b);
        z.push_back(c);
    }
    return static_cast<std::int64_t>(x.size());
}

// Draws one or two y series against x on a character grid. Row 0 is the lowest y and printing runs
// from the top row down. The axes go in first and the points after them, so points stay visible on
// an axis, and a later point replaces an earlier one in the same cell.
EngineError VozazovStat_DIZO_ascii::graphyzx(std::span<const double> y1, std::span<const double> y2,
                                             std::span<const double> x, std::int64_t n,
                                             const std::string& yname, const std::string& y2name,
                                             const std::string& xname, std::int32_t opt) {
    VozazovStat_DIZO_describe describe(m_context);
    double ymin = NA, ymax = NA, xmin = NA, xmax = NA;
    describe.dizo_minmax(0, n - 1, y1, &ymin, &ymax);
    const bool two = !y2.empty();
    if (two) {
        double lo = NA, hi = NA;
        describe.dizo_minmax(0, n - 1, y2, &lo, &hi);
        // Both series share one vertical scale, so the range has to cover the two together.
        if (!na(lo)) ymin = na(ymin) ? lo : std::min(ymin, lo);
        if (!na(hi)) ymax = na(ymax) ? hi : std::max(ymax, hi);
    }
    describe.dizo_minmax(0, n - 1, x, &xmin, &xmax);
    if (na(ymin) || na(ymax) || na(xmin) || na(xmax)) return E_MISSING;
    const int R = (opt & PLOT_OPT_O) ? 40 : two ? 16 : 18;
    // Each row has 62 cells: the axis mark in cell 0 and columns 0 to 60 in cells 1 to 61.
    std::vector<std::vector<char>> grid(static_cast<std::size_t>(R + 1), std::vector<char>(62, ' '));
    for (int r = 0; r <= R; ++r) grid[static_cast<std::size_t>(r)][0] = r % 5 == 0 ? '+' : '|';
    const double xr = xmax - xmin, yr = ymax - ymin;
    if (xmin < 0 && xmax > 0) {
        // Adding 0.5 rounds to the nearest column. For x from -2 to 4 the line for x = 0 goes to
        // column 20, which is cell 21.
        const int c = static_cast<int>(-60 * xmin / xr + 0.5);
        for (auto& row : grid) row[static_cast<std::size_t>(c + 1)] = '|';
    }
    // -1 stands for no zero row, a value the printing loop never reaches.
    int z = -1;
    if (ymin < 0 && ymax > 0) {
        // With R = 18 and y from -3 to 6 this gives 6.5, so row 6. The fill starts at cell 1 to
        // spare the axis mark.
        z = static_cast<int>(0.5 - R * ymin / yr);
        std::fill(grid[static_cast<std::size_t>(z)].begin() + 1, grid[static_cast<std::size_t>(z)].end(), '-');
    }
    // The largest y maps to row R, which is why the grid has R + 1 rows. A constant y goes to the
    // middle row.
    auto rowOf = [&](double y) { return nonzero(yr) ? static_cast<int>((y - ymin) / yr * R) : R / 2; };
    for (std::int64_t i = 0; i < n; ++i) {
        if (na(x[at(i)]) || na(y1[at(i)])) continue;
        const int col = nonzero(xr) ? static_cast<int>((x[at(i)] - xmin) / xr * 60) : 30;
        const int r1 = rowOf(y1[at(i)]);
        auto& cell1 = grid[static_cast<std::size_t>(r1)][static_cast<std::size_t>(col + 1)];
        if (!two) {
            cell1 = 'o';
            continue;
        }
        // A missing second value does not drop the observation; its first value is still drawn.
        if (na(y2[at(i)])) {
            cell1 = 'o';
            continue;
        }
        const int r2 = rowOf(y2[at(i)]);
        // Equality is judged by row, so a + means the two values fall in the same row, not that
        // they are identical.
        if (r1 == r2) {
            cell1 = '+';
        } else {
            cell1 = 'o';
            grid[static_cast<std::size_t>(r2)][static_cast<std::size_t>(col + 1)] = 'x';
        }
    }
    std::string& out = *outputResults;
    if (two) {
        out += " ";
        out += fmt::sprintf("'o' stands for %s and 'x' stands for %s (+ means they are equal)", yname, y2name);
        out += fmt::sprintf("\n\n  %s, %s\n", yname, y2name);
    } else {
        out += fmt::sprintf("  %s\n", yname);
    }
    for (int r = R; r >= 0; --r) {
        // If the zero row is the bottom one, the label shows the actual minimum instead of 0.0.
        if (r == z && z != 0)
            out += "        0.0  ";
        else if (r == R || r % 5 == 0)
            printgx(ymin + r * yr / R, out);
        else
            bufspace(13, out);
        for (char c : grid[static_cast<std::size_t>(r)]) out += fmt::sprintf("%c ", c);
        out += "\n";
    }
    bufspace(13, out);
    out += "|";
    for (int j = 0; j <= 60; ++j) out += j % 10 == 0 ? '+' : '-';
    out += "\n";
    bufspace(14, out);
    const std::string lo = fmt::sprintf("%g", xmin), hi = fmt::sprintf("%g", xmax);
    const auto a = static_cast<std::int64_t>(lo.size()), b = static_cast<std::int64_t>(xname.size());
    out += lo;
    // Centres the name of x under column 30, allowing for the minimum already written and half the
    // name's length. A minimum of 1 character and a name of 6 leave 30 - 1 - 3 = 26 blanks.
    const std::int64_t pad = 30 - a - b / 2;
    bufspace(pad, out);
    out += xname;
    const std::int64_t s = 13 + a + b + std::max<std::int64_t>(pad, 0);
    const auto c = static_cast<std::int64_t>(hi.size());
    // A maximum of up to 6 characters starts under the last axis mark. A longer one is moved left
    // so that the line still ends at 80 characters, unless the texts before it already take up the
    // room.
    bufspace(c <= 6 ? 73 - s : 79 - s - c, out);
    out += fmt::sprintf("%s\n\n", hi);
    return E_OK;
}

EngineError VozazovStat_DIZO_ascii::graphyx(std::span<const double> y, std::span<const double> x,
                                            std::int64_t n, const std::string& yname,
                                            const std::string& xname) {
    // The empty second series selects the one-series form, and an option of 0 gives it the height
    // of R = 18.
    return graphyzx(y, {}, x, n, yname, "", xname, 0);
}

EngineError VozazovStat_DIZO_ascii::ascii_scatter(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                  std::int32_t opt) {
    std::vector<double> a, b, c;
    std::string& out = *outputResults;
    EngineError err;
    out += "\n";
    // The last variable used is the horizontal one: two entries plot the first against the second,
    // three or more plot the first two against the third. Entries after the third are ignored.
    if (list.size() == 2) {
        const std::int64_t n = z_to_xy(list[0], list[1], a, b, dset);
        err = graphyzx(a, {}, b, n, dset.name(list[0]), "", dset.name(list[1]), opt);
    } else {
        const std::int64_t n = z_to_xyz(list[0], list[1], list[2], a, b, c, dset);
        err = graphyzx(a, b, c, n, dset.name(list[0]), dset.name(list[1]), dset.name(list[2]), opt);
    }
    out += "\n";
    return err;
}

// Prints one line per observation, with time running down the page and the value across. Only the
// first two entries of the list are drawn, and the list must not be empty, which textplot checks.
EngineError VozazovStat_DIZO_ascii::ascii_plot(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                               std::int32_t opt) {
    std::string& out = *outputResults;
    out += "\n";
    const std::int64_t v1 = list[0];
    const bool two = list.size() >= 2;
    const std::int64_t v2 = two ? list[1] : 0;
    std::vector<std::int64_t> obs;
    std::vector<double> a, b;
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        // With two series an observation needs both values. The kept positions go into obs, so
        // each row can still be labelled with its own date or number.
        if (na(dset.value(v1, t)) || (two && na(dset.value(v2, t)))) continue;
        obs.push_back(t);
        a.push_back(dset.value(v1, t));
        if (two) b.push_back(dset.value(v2, t));
    }
    const auto m = static_cast<std::int64_t>(obs.size());
    const Range ra = range_of(a), rb = two ? range_of(b) : Range{};
    Range joint = ra;
    if (two && !na(rb.min)) {
        joint.min = na(joint.min) ? rb.min : std::min(joint.min, rb.min);
        joint.max = na(joint.max) ? rb.max : std::max(joint.max, rb.max);
    }
    const std::string n1 = dset.name(v1), n2 = two ? dset.name(v2) : std::string();
    if (!two) {
        out += fmt::sprintf("%25sNOTE: o stands for %s\n\n%8s", " ", n1, " ");
        out += spread(fmt::sprintf("x-min = %g", ra.min), fmt::sprintf("x-max = %g", ra.max), 70) + "\n";
    } else {
        out += fmt::sprintf("%17cNOTE: o stands for %s,   x stands for %s\n%17c+ means %s and %s are equal when scaled\n",
                            ' ', n1, n2, ' ', n1, n2);
        if (opt & PLOT_OPT_O) {
            out += fmt::sprintf("%20c%s and %s are plotted on same scale\n\n%8c", ' ', n1, n2, ' ');
            out += spread(fmt::sprintf("xy-min = %g", joint.min), fmt::sprintf("xy-max = %g", joint.max), 70) + "\n";
        } else {
            out += "\n";
            out += spread(fmt::sprintf("        o-min = %g", ra.min), fmt::sprintf("o-max = %g", ra.max), 78) + "\n";
            out += spread(fmt::sprintf("        x-min = %g", rb.min), fmt::sprintf("x-max = %g", rb.max), 78) + "\n";
        }
        out += "\n";
    }
    int zero = -1;
    if (joint.min < -kPlotTiny && joint.max > kPlotTiny) {
        // For a joint range of -1 to 1 this gives column 35. The 7 blanks match the width of the
        // usual row label, which puts the decimal point of 0.0 above the zero line.
        zero = static_cast<int>(joint.min / (joint.max - joint.min) * -70);
        bufspace(zero + 7, out);
        out += "0.0\n";
    }
    drawline(70, out);
    // Without PLOT_OPT_O each series is stretched over its own range. A value of 5 in 0 to 10 and
    // one of 500 in 0 to 1000 then share column 35 and print as +.
    const Range& sa = (two && (opt & PLOT_OPT_O)) ? joint : ra;
    const Range& sb = (opt & PLOT_OPT_O) ? joint : rb;
    std::vector<char> row;
    for (std::int64_t i = 0; i < m; ++i) {
        prntdate(obs[at(i)], m, dset, out);
        initpx(70, row);
        // The zero line is set before the symbols, so a symbol in the same column replaces it.
        if (zero >= 0) row[static_cast<std::size_t>(zero + 1)] = '|';
        const int c1 = column_of(a[at(i)], sa, 70);
        int c2 = -1;
        if (two) {
            c2 = column_of(b[at(i)], sb, 70);
            if (c1 == c2) {
                row[static_cast<std::size_t>(c1 + 1)] = '+';
            } else {
                row[static_cast<std::size_t>(c1 + 1)] = 'o';
                row[static_cast<std::size_t>(c2 + 1)] = 'x';
            }
        } else {
            row[static_cast<std::size_t>(c1 + 1)] = 'o';
        }
        for (char c : row) out += fmt::sprintf("%c", c);
        // A symbol in column 70 has taken the cell that held the newline, so the line is ended
        // here. With one series c2 stays -1 and cannot trigger this.
        if (c1 == 70 || c2 == 70) out += "\n";
    }
    out += "\n\n";
    return E_OK;
}

// PLOT_OPT_S selects the time-series plot, which needs one variable; without it a scatter is
// drawn, which needs two.
EngineError VozazovStat_DIZO_ascii::textplot(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                             std::int32_t opt) {
    if (list.empty()) return E_ARGS;
    if (opt & PLOT_OPT_S) return ascii_plot(list, dset, opt);
    if (list.size() < 2) return E_ARGS;
    return ascii_scatter(list, dset, opt);
}

}  // namespace norvatek
