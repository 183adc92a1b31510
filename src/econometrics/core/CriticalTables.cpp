/*
 * Gives tabulated critical values for the Durbin-Watson, rank-sum, Stock-Yogo and Im-Pesaran-Shin
 * tests. For the first two, dw_row and rank_table_row turn sample sizes into a table row, which
 * the member functions read; rank_sum_lookup prints its result and dw_lookup returns a matrix. The
 * other two search short lists for an exact match and give a null pointer or NA when there is
 * none. Row formulas and tables depend on each other, so neither can be changed alone.
 */
#include "econometrics/core/CriticalTables.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "econometrics/core/EngineTypes.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

// Rows run over na from 4 to 9 and, within each, nb from na to 12: 9+8+7+6+5+4 = 39. The columns
// are the lower tail at 1, 5 and 10 percent, then the upper tail at 10, 5 and 1 percent; -1 marks
// a level without a value.
constexpr std::int64_t kRankTable[39][6] = {
    {-1, 11, 13, 23, 25, -1},  {10, 12, 14, 26, 28, 30},  {11, 13, 15, 29, 31, 33},  {11, 14, 16, 32, 34, 37},
    {12, 15, 17, 35, 37, 40},  {13, 16, 19, 37, 40, 43},  {13, 17, 20, 40, 43, 47},  {14, 18, 21, 43, 46, 50},
    {15, 19, 22, 46, 49, 53},  {16, 19, 20, 35, 36, 39},  {17, 20, 22, 38, 40, 43},  {18, 21, 23, 42, 44, 47},
    {19, 23, 25, 45, 47, 51},  {20, 24, 27, 48, 51, 55},  {21, 26, 28, 52, 54, 59},  {22, 27, 30, 55, 58, 63},
    {23, 28, 32, 58, 62, 67},  {24, 28, 30, 48, 50, 54},  {25, 29, 32, 52, 55, 59},  {27, 31, 34, 56, 59, 63},
    {28, 33, 36, 60, 63, 68},  {29, 35, 38, 64, 67, 73},  {30, 37, 40, 68, 71, 78},  {32, 38, 42, 72, 76, 82},
    {34, 39, 41, 64, 66, 71},  {35, 41, 44, 68, 71, 77},  {37, 43, 46, 73, 76, 82},  {39, 45, 49, 77, 81, 87},
    {40, 47, 51, 82, 86, 93},  {42, 49, 54, 86, 91, 98},  {45, 51, 55, 81, 85, 91},  {47, 54, 58, 86, 90, 97},
    {49, 56, 60, 92, 96, 103}, {51, 59, 63, 97, 101, 109}, {53, 62, 66, 102, 106, 115}, {59, 66, 70, 101, 105, 112},
    {61, 69, 73, 107, 111, 119}, {63, 72, 76, 113, 117, 126}, {66, 75, 80, 118, 123, 132},
};

// The Stock-Yogo and Im-Pesaran-Shin values the engine carries: the rows that identify each table.
// Entries outside them are not carried and read as missing.
struct StockYogoRow {
    // The value 1 selects the bias table, whose four values belong to other levels than those of
    // tables 2 and 3; stock_yogo_lookup supplies the levels in the same order.
    int which;
    std::int64_t K2;
    std::int64_t n;
    std::array<double, 4> values;
};
constexpr StockYogoRow kStockYogo[] = {
    {1, 3, 1, {13.91, 9.08, 6.46, 5.39}},   {1, 5, 1, {18.37, 10.83, 6.77, 5.25}},
    {1, 5, 2, {13.97, 8.78, 5.91, 4.79}},   {1, 5, 3, {9.53, 6.61, 4.99, 4.30}},
    {1, 30, 3, {20.27, 10.77, 5.87, 4.17}}, {2, 1, 1, {16.38, 8.96, 6.66, 5.53}},
    {2, 1, 2, {0, 0, 0, 0}},                {2, 2, 1, {19.93, 11.59, 8.75, 7.25}},
    {2, 2, 2, {7.03, 4.58, 3.95, 3.63}},    {2, 30, 1, {86.17, 44.78, 30.72, 23.65}},
    {2, 30, 2, {63.51, 33.61, 23.51, 18.35}}, {3, 1, 1, {16.38, 8.96, 6.66, 5.53}},
    {3, 2, 1, {8.68, 5.33, 4.42, 3.92}},    {3, 2, 2, {7.03, 4.58, 3.95, 3.63}},
    {3, 30, 1, {3.88, 2.18, 1.89, 1.75}},   {3, 30, 2, {4.12, 2.39, 1.95, 1.75}},
};

// Both grids must stay in ascending order, because gridLimits stops at the first larger entry.
constexpr std::array<std::int64_t, 8> kIpsN = {5, 7, 10, 15, 20, 25, 50, 100};
constexpr std::array<std::int64_t, 11> kIpsT = {5, 10, 15, 20, 25, 30, 40, 50, 60, 70, 100};

// The level is compared with ==, so entries must use the same literals as IPS_crit: 0.01, 0.05 and
// 0.10.
struct IpsValue {
    int trend;
    double level;
    std::int64_t N;
    std::int64_t T;
    double value;
};
constexpr IpsValue kIps[] = {
    {1, 0.01, 5, 5, -8.12},  {1, 0.01, 5, 100, -2.99},  {1, 0.01, 100, 5, -4.00},  {1, 0.01, 100, 100, -2.36},
    {1, 0.05, 5, 5, -4.66},  {1, 0.05, 5, 100, -2.75},  {1, 0.05, 100, 5, -3.13},  {1, 0.05, 100, 100, -2.31},
    {1, 0.10, 5, 5, -3.73},  {1, 0.10, 5, 100, -2.62},  {1, 0.10, 100, 5, -2.90},  {1, 0.10, 100, 100, -2.28},
    {0, 0.01, 5, 5, -3.79},  {0, 0.01, 5, 100, -2.40},  {0, 0.01, 100, 5, -2.00},  {0, 0.01, 100, 100, -1.73},
    {0, 0.05, 5, 5, -2.76},  {0, 0.05, 5, 100, -2.15},  {0, 0.05, 100, 5, -1.84},  {0, 0.05, 100, 100, -1.67},
    {0, 0.10, 5, 5, -2.38},  {0, 0.10, 5, 100, -2.01},  {0, 0.10, 100, 5, -1.77},  {0, 0.10, 100, 100, -1.64},
};

template <std::size_t N>
std::int64_t gridValue(const std::array<std::int64_t, N>& grid, std::int64_t x) {
    // Wants an exact grid size; others fall back to the first entry, so 12 reads as 5. The sizes
    // given by get_IPS_limits are on the grid.
    for (auto g : grid)
        if (g == x) return g;
    return grid[0];
}

template <std::size_t N>
void gridLimits(const std::array<std::int64_t, N>& grid, std::int64_t x, std::int64_t* lo, std::int64_t* hi) {
    // Finds the grid sizes around x: for N of 12 they are 10 and 15. A size on the grid becomes
    // the lower limit, and from the last entry on both limits are equal.
    std::size_t i = 0;
    while (i + 1 < N && grid[i + 1] <= x) ++i;
    *lo = grid[i];
    *hi = i + 1 < N ? grid[i + 1] : grid[i];
}

}  // namespace

std::int64_t dw_row(std::int64_t* n) {
    // The reference makes the rounding visible to the caller, which reports the size really used.
    // Sizes below 6 would give a negative row, so they must be refused beforehand.
    std::int64_t& size = *n;
    if (size <= 200) return size - 6;
    if (size <= 500) {
        // Rounds to tens, with a final 5 going down: 205 becomes 200, which belongs to the
        // previous section and needs its own row 194, while 206 becomes 210, row 195.
        size = size % 10 < 6 ? size - size % 10 : size + (10 - size % 10);
        if (size == 200) return 194;
        return 195 + (size - 210) / 10;
    }
    if (size < 2000) {
        // Rounds to fifties, with 25 going down: 525 becomes 500, row 224, the last of the section
        // before, and 526 becomes 550, row 225. A size of 1990 becomes 2000 and reaches row 254.
        size = size % 50 < 26 ? size - size % 50 : size + (50 - size % 50);
        if (size == 500) return 224;
        return 225 + (size - 550) / 50;
    }
    return 254;
}

std::int64_t rank_table_row(std::int64_t na, std::int64_t nb) {
    // The smaller sample must come first; a pair in the wrong order gets -1 just like one outside
    // the table.
    if (na < 4 || na > 9 || nb < na || nb > 12) return -1;
    std::int64_t row = 0;
    // Skips the rows of the smaller na values. For na 5 and nb 7 that is 9 rows for na 4, plus 2,
    // so row 11.
    for (std::int64_t a = 4; a < na; ++a) row += 12 - a + 1;
    return row + nb - na;
}

// The row is not checked here; callers must rule out the -1 of rank_table_row first.
const std::int64_t* rank_table_values(std::int64_t row) { return kRankTable[row]; }

std::shared_ptr<Matrix> stock_yogo_lookup(std::int64_t n, std::int64_t K2, int which) {
    const bool bias = which == 1;
    // The bias table allows n up to 3 and starts at K2 of 3; the others allow n up to 2 and start
    // at 1. K2 may not be smaller than n.
    if (n < 1 || n > (bias ? 3 : 2) || K2 < n || K2 > 30 || K2 < (bias ? 3 : 1)) return nullptr;
    const int table = which == 1 ? 1 : (which == 2 ? 2 : 3);
    for (const auto& row : kStockYogo) {
        if (row.which != table || row.K2 != K2 || row.n != n) continue;
        // The first matrix row holds the levels, the second the critical values below them.
        auto m = std::make_shared<Matrix>(2, 4, 0.0);
        const std::array<double, 4> levels =
            bias ? std::array<double, 4>{0.05, 0.10, 0.20, 0.30} : std::array<double, 4>{0.10, 0.15, 0.20, 0.25};
        for (int j = 0; j < 4; ++j) {
            m->set(0, j, levels[j]);
            m->set(1, j, row.values[j]);
        }
        return m;
    }
    return nullptr;
}

double IPS_crit(double level, std::int64_t N, std::int64_t T, int trend) {
    // Levels other than 0.01 and 0.05 are read as 0.10.
    const double lvl = level == 0.01 ? 0.01 : (level == 0.05 ? 0.05 : 0.10);
    const auto n = gridValue(kIpsN, N);
    const auto t = gridValue(kIpsT, T);
    for (const auto& entry : kIps)
        if (entry.trend == (trend ? 1 : 0) && entry.level == lvl && entry.N == n && entry.T == t) return entry.value;
    // Reached also for grid sizes that kIps doesn't hold, such as N of 10, so the result has to be
    // tested for NA.
    return NA;
}

EngineError get_IPS_limits(std::int64_t N, std::int64_t* N1, std::int64_t* N2, std::int64_t T,
                           std::int64_t* T1, std::int64_t* T2) {
    if (N < 5 || T < 5) return E_DATA;
    // Both limits of a pair can be equal, here and when just one size is 100 or more; code that
    // interpolates between them must not divide by their difference unchecked.
    if (N >= 100 && T >= 100) {
        *N1 = *N2 = *T1 = *T2 = 100;
        return E_OK;
    }
    gridLimits(kIpsN, N, N1, N2);
    gridLimits(kIpsT, T, T1, T2);
    return E_OK;
}

}  // namespace norvatek

#include <fmt/printf.h>

#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {

EngineError VozazovStat_DIZO_utils::dw_lookup(std::int64_t n, std::int64_t k, std::shared_ptr<Matrix>* pm) {
    if (n < 6) {
        *outputResults += "DW: n must be at least 6";
        return E_DATA;
    }
    // Sizes above 2000 use the last row and k above 20 the last column. An n of 1234 is rounded by
    // dw_row to 1250, row 239.
    std::int64_t rounded = std::min<std::int64_t>(n, 2000);
    const auto row = dw_row(&rounded);
    const std::int64_t kk = std::min<std::int64_t>(k, 20);
    if (kk < 1) return E_DATA;
    const double dl = kDurbinWatsonBounds[row][kk - 1][0];
    const double du = kDurbinWatsonBounds[row][kk - 1][1];
    // A zero bound marks a combination without values; *pm is then left as it was.
    if (dl == 0.0 || du == 0.0) {
        *outputResults += fmt::sprintf("No critical values available for n=%ld and k=%ld\n", n, k);
        return E_DATA;
    }
    // The result is a column of lower bound, upper bound, and the n and k the bounds really belong
    // to, which may differ from those asked for.
    auto m = std::make_shared<Matrix>(4, 1, 0.0);
    m->set(0, 0, dl);
    m->set(1, 0, du);
    m->set(2, 0, static_cast<double>(rounded));
    m->set(3, 0, static_cast<double>(kk));
    *pm = std::move(m);
    return E_OK;
}

void VozazovStat_DIZO_utils::rank_sum_lookup(std::int64_t na, std::int64_t nb) {
    const auto row = rank_table_row(na, nb);
    // Sample sizes outside the table print nothing, not even the heading.
    if (row < 0) return;
    const auto* v = rank_table_values(row);
    std::string& out = *outputResults;
    out += fmt::sprintf("\n%s:\n", "Critical values");
    // A negative first entry means there are no 1 percent values, as for samples of 4 and 4, so
    // the shorter form leaves out both outer columns.
    if (v[0] < 0) {
        const char* format = "  %s: %2d%% %ld, %2d%% %ld\n";
        out += fmt::sprintf(format, "lower tail", 5, v[1], 10, v[2]);
        out += fmt::sprintf(format, "upper tail", 10, v[3], 5, v[4]);
        return;
    }
    const char* format = "  %s: %2d%% %ld, %2d%% %ld, %2d%% %ld\n";
    out += fmt::sprintf(format, "lower tail", 1, v[0], 5, v[1], 10, v[2]);
    out += fmt::sprintf(format, "upper tail", 10, v[3], 5, v[4], 1, v[5]);
}

}  // namespace norvatek
