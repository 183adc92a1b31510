#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/MahalanobisEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "data/DataErrors.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <numeric>
#include <random>

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DiscreteEstimator, CountsWithLaplaceStartAndWeights) {
    DiscreteEstimator estimator(3, true);
    estimator.addValue(1, 2);
    EXPECT_EQ(estimator.counts(), (std::vector<double>{1, 3, 1}));
    EXPECT_DOUBLE_EQ(estimator.getSumOfCounts(), 5);
    EXPECT_DOUBLE_EQ(estimator.getProbability(1), 0.6);
    EXPECT_DOUBLE_EQ(estimator.getCount(1), 3);
    // A symbol given with a fraction counts for its whole part.
    estimator.addValue(1.9, 1);
    EXPECT_DOUBLE_EQ(estimator.getCount(1), 4);
    EXPECT_EQ(estimator.toString(), "Discrete Estimator. Counts =   1  4  1  (Total = 6)\n");
}

TEST(DiscreteEstimator, EmptyAndOutOfRangeSymbolsGiveZero) {
    DiscreteEstimator empty(3, false);
    for (double symbol : {0.0, 1.0, 2.0}) EXPECT_EQ(empty.getProbability(symbol), 0.0);
    EXPECT_EQ(empty.toString(), "Discrete Estimator. Counts =   0  0  0 (Total = 0.000000)\n");

    DiscreteEstimator estimator(2, true);
    for (double symbol : {-1.0, 2.0, 7.5, kNaN}) {
        estimator.addValue(symbol, 1);
        EXPECT_EQ(estimator.getProbability(symbol), 0.0) << symbol;
    }
    EXPECT_DOUBLE_EQ(estimator.getSumOfCounts(), 2);
}

TEST(NormalEstimator, SingleValueSnapsToPrecision) {
    NormalEstimator estimator(0.1);
    estimator.addValue(1.04, 1);
    EXPECT_DOUBLE_EQ(estimator.getMean(), 1.0);
    EXPECT_DOUBLE_EQ(estimator.getStdDev(), 0.1 / 6);
    // scipy: norm.cdf((x - 1 + 0.05)/(0.1/6)) - norm.cdf((x - 1 - 0.05)/(0.1/6)), x rounded to 0.1.
    const struct {
        double x, expected;
    } cases[] = {{1.0, 0.9973002039367398},
                 {1.04, 0.9973002039367398},
                 {0.97, 0.9973002039367398},
                 {1.1, 0.0013498980316301035},
                 {0.9, 0.0013498980316300987}};
    for (const auto& c : cases) EXPECT_NEAR(estimator.getProbability(c.x), c.expected, 1e-12) << c.x;

    // Weight 0 and missing values change nothing.
    const std::string before = estimator.toString();
    estimator.addValue(5.0, 0);
    estimator.addValue(kNaN, 1);
    EXPECT_EQ(estimator.toString(), before);
    EXPECT_EQ(before,
              "Normal Distribution. Mean = 1 StandardDev = 0.0167  WeightSum = 1 Precision = 0.100000");
}

TEST(NormalEstimator, SpreadOfLargeValuesSurvivesCancellation) {
    // Weighted population standard deviation of 1e9 + {0, 1, 2, 3} with weights {1, 2, 2, 1}:
    // mean 1e9 + 1.5, variance (2.25 + 2 * 0.25 + 2 * 0.25 + 2.25) / 6 = 0.916666...
    NormalEstimator estimator(1e-6);
    const double weights[] = {1, 2, 2, 1};
    for (int i = 0; i < 4; ++i) estimator.addValue(1e9 + i, weights[i]);
    EXPECT_NEAR(estimator.getStdDev(), std::sqrt(5.5 / 6.0), 1e-7);
}

TEST(NormalEstimator, ValuesAddedTogetherEqualValuesAddedOneByOne) {
    // Zero, missing and negative weights (the sum falls to 0 and below on the way), a constant run and
    // a spread: the same sums, mean and standard deviation to the last bit.
    const std::vector<std::pair<std::vector<double>, std::vector<double>>> cases = {
        {{1, 2, kNaN, 4, 5, 6}, {1, 0, 1, kNaN, 2, 0.5}},
        {{3, 3, 3, 3}, {1, 1, 1, 1}},
        {{1, 5, 2, 9, 4}, {1, -1, -1, 2, 3}},
        {{0.3, 0.7, 1.1}, {2, 1, -3}},
        {{1, kInf, 3, -kInf, 2}, {1, 1, kInf, 2, -kInf}},
    };
    for (const auto& [values, weights] : cases) {
        NormalEstimator together(0.1), apart(0.1);
        together.addWeightedValues(values, weights);
        for (std::size_t i = 0; i < values.size(); ++i) apart.addValue(values[i], weights[i]);
        EXPECT_EQ(together.getMean(), apart.getMean());
        EXPECT_EQ(together.getStdDev(), apart.getStdDev());
        EXPECT_EQ(together.getSumOfValues(), apart.getSumOfValues());
        EXPECT_EQ(together.getSumOfWeights(), apart.getSumOfWeights());
        EXPECT_EQ(together.toString(), apart.toString());
    }
}

TEST(NormalEstimator, EstimatorsFedSideBySideEqualEachFedAlone) {
    // Seven columns (a group of four lanes and a group of three), missing values in single lanes,
    // weights 0, NaN and negative, halves of the precision (rounded to even either sign), -0, a constant
    // lane, values beyond 2^52 precisions, estimators that already hold sums and one empty one.
    const std::vector<double> weights = {1, -2, 0, 0.5, kNaN, 1, -1, 3, 1, 2, 1, 0.25};
    std::vector<std::vector<double>> columns(7);
    for (std::size_t i = 0; i < weights.size(); ++i)
        for (std::size_t j = 0; j < 7; ++j) {
            const double v = j == 2                ? 4.0
                             : j == 5              ? 1e20 * (1.0 + static_cast<double>(i))
                             : j == 6 && i % 3 == 0 ? -0.0
                                                    : (static_cast<double>(i * 7 + j) - 30.0) * 0.05;
            columns[j].push_back((i + j) % 5 == 0 ? kNaN : v);
        }
    std::vector<const double*> starts;
    for (const auto& column : columns) starts.push_back(column.data());
    std::vector<NormalEstimator> together, alone;
    for (int j = 0; j < 7; ++j) {
        together.emplace_back(j == 3 ? 0.3 : 0.1);
        if (j != 4) together.back().addValue(j, 2);  // lane 4's weight sum falls to -1 on the way
        alone.push_back(together.back());
    }
    std::vector<NormalEstimator*> fed;
    for (auto& e : together) fed.push_back(&e);
    NormalEstimator::addWeightedColumns(fed, starts, weights);
    for (std::size_t j = 0; j < 7; ++j) {
        alone[j].addWeightedValues(columns[j], weights);
        EXPECT_EQ(together[j].getMean(), alone[j].getMean()) << j;
        EXPECT_EQ(together[j].getStdDev(), alone[j].getStdDev()) << j;
        EXPECT_EQ(together[j].getSumOfValues(), alone[j].getSumOfValues()) << j;
        EXPECT_EQ(together[j].getSumOfValuesSq(), alone[j].getSumOfValuesSq()) << j;
        EXPECT_EQ(together[j].getSumOfWeights(), alone[j].getSumOfWeights()) << j;
    }
}

// An infinite value is missing, as NaN is, and so is a value of infinite weight: they change nothing (an
// estimator that took them gave probabilities that were not numbers).
TEST(DensityEstimators, InfiniteValuesAndWeightsChangeNothing) {
    const std::vector<std::pair<double, double>> infinite{{kInf, 1}, {-kInf, 2}, {1.5, kInf}, {2.5, -kInf}};
    const auto fed = [&](Estimator& estimator, bool withInfinite) {
        for (double x : {1.0, 2.0, 2.5, 4.0}) estimator.addValue(x, 1);
        if (withInfinite)
            for (const auto& [x, w] : infinite) estimator.addValue(x, w);
        return std::vector<double>{estimator.getProbability(0), estimator.getProbability(2),
                                   estimator.getProbability(2.5), estimator.getProbability(7)};
    };
    NormalEstimator normal(0.1), normalPlain(0.1);
    KernelEstimator kernel(0.1), kernelPlain(0.1);
    EXPECT_EQ(fed(normal, true), fed(normalPlain, false));
    EXPECT_EQ(fed(kernel, true), fed(kernelPlain, false));
    // Added together, and four estimators side by side, they are passed over alike.
    NormalEstimator together(0.1);
    together.addWeightedValues(std::vector<double>{1, kInf, 2, 2.5, -kInf, 4, 1.5},
                               std::vector<double>{1, 1, 1, 1, 1, 1, kInf});
    EXPECT_EQ(together.toString(), normalPlain.toString());
}

TEST(DiscreteEstimator, MoreSymbolsThanItCanHoldAreRefused) {
    // 2^31 symbols asked for 16 GB, and the allocation's failure escaped.
    DiscreteEstimator estimator(3, true);
    try {
        estimator.discreteEstimator(2147483648L, true);
        ADD_FAILURE() << "2^31 symbols were taken";
    } catch (const NamedDataError& error) {
        EXPECT_EQ(error.name(), "Estimator Error");
        EXPECT_EQ(std::string(error.what()),
                  "A discrete estimator of 2147483648 symbols is more than it can hold (at most 67108864).");
    }
    EXPECT_EQ(estimator.getNumSymbols(), 3);
    EXPECT_THROW(DiscreteEstimator(DiscreteEstimator::kMaxSymbols + 1, false), NamedDataError);
}

TEST(KernelEstimator, MergesSnappedValues) {
    KernelEstimator estimator(0.5);
    for (double v : {1.1, 1.2, 2.0}) estimator.addValue(v, 1);
    EXPECT_EQ(estimator.getMeans(), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(estimator.getWeights(), (std::vector<double>{2.0, 1.0}));
    EXPECT_FALSE(estimator.allWeightsOne());
    EXPECT_DOUBLE_EQ(estimator.getStdDev(), std::max(0.5 / 6, 1 / std::sqrt(3.0)));
    EXPECT_EQ(
        estimator.toString(),
        "2 Normal Kernels. \nStandardDev = 0.5774 Precision = 0.500000  \nMean = 1 2\nWeights =  2 1\n");

    // Missing values never become kernels.
    estimator.addValue(kNaN, 1);
    EXPECT_EQ(estimator.getNumKernels(), 2);
    EXPECT_EQ(estimator.findNearestValue(kNaN), 0);
    EXPECT_EQ(estimator.findNearestValue(1.5), 1);
    EXPECT_EQ(estimator.findNearestValue(2.0), 1);
    EXPECT_EQ(estimator.findNearestValue(9.0), 2);
}

// A value half way between two points of the grid rounds to the even one, also where the quotient by the
// precision comes out a rounding short of half way: naive Bayes's precision of iris's first measurement (the
// mean gap, 1.8 / 17 summed gap by gap) puts 4.5 at 42.49999999999999 grid points, and the same data scaled
// by 1e10 at 42.5; both must round to 42. Quotients clearly off half way round to the nearest point.
TEST(NormalEstimator, AValueHalfWayBetweenGridPointsRoundsAlikeAtEveryScale) {
    const double precision = 0.10588235294117648;
    ASSERT_LT(4.5 / precision, 42.5);
    for (const double scale : {1.0, 1e10, 1e-10, 1e-300, 1e300}) {
        SCOPED_TRACE(scale);
        const double p = precision * scale;
        const struct {
            double value;
            double points;
        } cases[] = {{4.5, 42}, {6.3, 60}, {-4.5, -42}, {4.4, 42}, {4.6, 43}, {0.05, 0}, {0.06, 1}};
        // The side-by-side rounding of naive Bayes's predictions agrees, four values at a time.
        std::vector<double> values(8, 0.0), precisions(8, p), rounded(8);
        for (std::size_t i = 0; i < std::size(cases); ++i) values[i] = cases[i].value * scale;
        NormalEstimator::roundedValues(values.data(), precisions.data(), values.size(), rounded.data());
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            EXPECT_DOUBLE_EQ(Estimator::roundToPrecision(c.value * scale, p) / p, c.points) << c.value;
            EXPECT_DOUBLE_EQ(NormalEstimator(p).round(c.value * scale) / p, c.points) << c.value;
            EXPECT_EQ(rounded[i], NormalEstimator(p).round(c.value * scale)) << c.value;
        }
    }
}

// The mass of a precision interval keeps its digits where the difference of two cumulative probabilities
// loses them: narrow intervals (a width of 1e-6 deviations), data in large units, and the upper tail, where
// both cumulative probabilities round to 1 (nine deviations above the mean gave 0, nine below the true mass).
// References: mpmath at 250 digits, (erfc(lo / sqrt 2) - erfc(hi / sqrt 2)) / 2 with lo, hi = (o -+ p / 2) / s.
TEST(NormalEstimator, IntervalMassKeepsItsDigitsInNarrowIntervalsAndBothTails) {
    const struct {
        double offset, precision, sd, mass;
    } cases[] = {
        {0.3, 4e-05, 0.58, 2.4068375863558232e-5},
        {-1.2, 1e-06, 1.0, 1.941860549832165e-7},
        {5.0, 0.001, 1.0, 1.4867210014541826e-9},
        {-5.0, 0.001, 1.0, 1.4867210014541826e-9},
        {250000.0, 1.0, 100000.0, 1.7528300493951969e-7},
        {6.0, 0.0016, 1.0, 9.7214488530267501e-12},
        {6.0, 0.0017, 1.0, 1.0329044377183056e-11},
        {6.0, 0.0166, 1.0, 1.0090019092017087e-10},  // either side of the narrow series' reach
        {6.0, 0.0167, 1.0, 1.0150851625157418e-10},
        {9.0, 0.01, 1.0, 1.028320048829247e-20},
        {-9.0, 0.01, 1.0, 1.028320048829247e-20},
        {0.0, 1.0, 2.0, 0.19741265136584745},
        {3.0, 1.0, 0.5, 2.8665029206665003e-7},
        {-3.0, 1.0, 0.5, 2.8665029206665003e-7},
        {0.4, 0.5, 1.0, 0.18253619682389276},
        {12.0, 0.01, 1.0, 2.1476628448409903e-34},
        {-12.0, 0.01, 1.0, 2.1476628448409903e-34},
        {30.0, 0.0001, 1.0, 1.4736466868818907e-200},
        {-30.0, 0.0001, 1.0, 1.4736466868818907e-200},
    };
    for (const auto& c : cases) {
        const double mass = NormalEstimator::intervalMass(c.offset, c.precision, c.sd);
        // The relative error of a density at m deviations follows m^2 times the rounding of m (and of the
        // cumulative probabilities' own exponentials, for the wide intervals).
        const double m = c.offset / c.sd;
        if (std::fabs(mass - c.mass) > 5e-15 * (1.0 + m * m) * c.mass) {
            ADD_FAILURE() << c.offset << ", " << c.precision << ", " << c.sd << ": " << mass << " against " << c.mass;
        }
    }

    // Through an estimator: mean 0 and deviation 1 from -1 and 1; nine deviations above the mean as much as
    // nine below it.
    NormalEstimator estimator(0.01);
    estimator.addValue(-1.0, 1.0);
    estimator.addValue(1.0, 1.0);
    for (const double x : {9.0, -9.0}) {
        if (std::fabs(estimator.getProbability(x) - 1.028320048829247e-20) > 1e-14 * 1.028320048829247e-20) {
            ADD_FAILURE() << x << ": " << estimator.getProbability(x);
        }
    }
    // A kernel's mass too: a value nine of its deviations below the kernel as likely as one nine above it.
    KernelEstimator kernels(0.01);
    kernels.addValue(0.0, 1.0);
    const double far = 9.0 * kernels.getStdDev();
    const double above = kernels.getProbability(far), below = kernels.getProbability(-far);
    EXPECT_GT(above, 1e-25);
    EXPECT_NEAR(below, above, 1e-13 * above);
}

// Prediction's logarithms of the cells' factors: a block of rows (three cells to a shared value, narrow and
// wide intervals, a missing and an infinite value, cells past the listed ones) gives each row the bits it
// gets alone, whether the cells or the rows lie side by side, and each factor is the logarithm of the
// interval's mass, floored at 1e-75; a missing value and a cell past the listed ones add nothing.
TEST(NormalEstimator, LogFactorsOfABlockAreEachRowsAloneAndTheMassesLogarithms) {
    const std::size_t rows = 4, values = 4, stride = values + 1, count = 10;
    const std::vector<std::uint32_t> cellValues = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4, 4};
    NormalEstimator::Cells cells;
    for (std::size_t i = 0; i < count; ++i)
        cells.add(0.1 * static_cast<double>(i) - 0.4, 0.3 + 0.05 * static_cast<double>(i), i % 3 == 0 ? 0.25 : 1e-4);
    cells.pad();
    ASSERT_EQ(cells.size(), cellValues.size());
    std::vector<double> rounded(rows * stride);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t j = 0; j < values; ++j)
            rounded[r * stride + j] = 0.75 * static_cast<double>(r * 7 + j) - 4.5;
        rounded[r * stride + values] = 0.0;
    }
    rounded[1 * stride + 1] = kNaN;
    rounded[2 * stride + 2] = kInf;
    rounded[3 * stride + 0] = 40.0;  // far in the upper tail: the floor

    NormalEstimator::LogFactorRoom room;
    std::vector<double> together(rows * cells.size());
    NormalEstimator::logFactors(rounded.data(), stride, rows, cellValues.data(), cells, count, together.data(), room);
    // The rows side by side, each value in its column (two padded rows past the last).
    const std::size_t rowsPadded = 8;
    std::vector<double> columns(stride * rowsPadded, 0.0), across(count * rowsPadded);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t j = 0; j < stride; ++j) columns[j * rowsPadded + r] = rounded[r * stride + j];
    NormalEstimator::logFactorsAcrossRows(columns.data(), rowsPadded, rows, cellValues.data(), cells, count,
                                          across.data(), room);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t i = 0; i < count; ++i) {
            const double factor = together[r * cells.size() + i];
            if (std::bit_cast<std::uint64_t>(factor) != std::bit_cast<std::uint64_t>(across[i * rowsPadded + r])) {
                ADD_FAILURE() << "row " << r << ", cell " << i << ": " << factor << " across rows "
                              << across[i * rowsPadded + r];
            }
        }
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<double> alone(cells.size());
        NormalEstimator::logFactors(rounded.data() + r * stride, stride, 1, cellValues.data(), cells, count,
                                    alone.data(), room);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const double factor = together[r * cells.size() + i];
            if (std::bit_cast<std::uint64_t>(factor) != std::bit_cast<std::uint64_t>(alone[i])) {
                ADD_FAILURE() << "row " << r << ", cell " << i << ": " << factor << " alone " << alone[i];
            }
            const double x = rounded[r * stride + cellValues[i]];
            double expected = 0.0;
            if (i < count && !std::isnan(x)) {
                const double mass = NormalEstimator::intervalMass(x - cells.means[i], cells.precisions[i],
                                                                  cells.deviations[i]);
                expected = std::max(std::log(mass), NormalEstimator::kLogFactorFloor);
            }
            if (!(std::fabs(factor - expected) <= 1e-13 * std::max(1.0, std::fabs(expected)))) {
                ADD_FAILURE() << "row " << r << ", cell " << i << ": " << factor << " against " << expected;
            }
        }
    }
}

TEST(KernelEstimator, SetUpAndEmptyEstimator) {
    // A small precision is the spacing of small data and is kept (a floor of 1e-6 put every value of data
    // scaled by 1e-10 into one kernel); a precision that is no width takes 1e-6.
    EXPECT_DOUBLE_EQ(KernelEstimator(1e-9).getPrecision(), 1e-9);
    EXPECT_DOUBLE_EQ(KernelEstimator(0.0).getPrecision(), 1e-6);
    EXPECT_DOUBLE_EQ(KernelEstimator(-1.0).getPrecision(), 1e-6);
    EXPECT_DOUBLE_EQ(KernelEstimator(std::numeric_limits<double>::quiet_NaN()).getPrecision(), 1e-6);

    KernelEstimator estimator(0.5);
    // scipy: norm.cdf(0.25/(0.5/6)) - norm.cdf(-0.25/(0.5/6)); at 0.3: norm.cdf(0.55/sd) - norm.cdf(0.05/sd).
    EXPECT_NEAR(estimator.getProbability(0.0), 0.9973002039367398, 1e-12);
    EXPECT_NEAR(estimator.getProbability(0.3), 0.27425311772951566, 1e-12);
    EXPECT_EQ(estimator.toString(),
              "0 Normal Kernels. \nStandardDev = 0.0833 Precision = 0.500000  \nMean = 0\n");

    KernelEstimator heavy(1);
    heavy.addValue(3, 2);
    EXPECT_FALSE(heavy.allWeightsOne());
    EXPECT_NE(heavy.toString().find("\nWeights =  2\n"), std::string::npos);
}

// Values, weights and points as in tests/fixtures/classifiers/kernel_sums.py.
KernelEstimator fixtureEstimator() {
    KernelEstimator estimator(0.01);
    for (long i = 0; i < 2000; ++i) {
        const double v =
            static_cast<double>((i * 7919) % 1000) / 100 + static_cast<double>((i * 104729) % 97) / 1000;
        estimator.addValue(v, 1 + static_cast<double>(i % 3) / 2);
    }
    return estimator;
}

TEST(KernelEstimator, EarlyStoppedSumIsWithinOnePercent) {
    const KernelEstimator estimator = fixtureEstimator();
    std::ifstream expected(NORVATEK_FIXTURES_DIR "/classifiers/kernel_sums.txt");
    ASSERT_TRUE(expected);
    long checked = 0;
    for (long k = 0; k < 1000; ++k) {
        double full = 0;
        ASSERT_TRUE(expected >> full);
        const double x = -1 + static_cast<double>(k) * 12 / 999;
        EXPECT_NEAR(estimator.getProbability(x), full, 0.01 * full) << "x = " << x;
        ++checked;
    }
    EXPECT_EQ(checked, 1000);
}

TEST(KernelEstimator, ResultsDoNotDependOnTheOrderOfAdding) {
    // Enough distinct values to spread the kernels over many storage blocks.
    std::vector<double> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i) * 0.37;
    KernelEstimator ascending(0.01);
    for (double v : values) ascending.addValue(v, 1);
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    KernelEstimator shuffled(0.01);
    for (double v : values) shuffled.addValue(v, 1);

    const auto means = shuffled.getMeans();
    EXPECT_EQ(means, ascending.getMeans());
    EXPECT_TRUE(std::is_sorted(means.begin(), means.end()));
    EXPECT_EQ(shuffled.findNearestValue(0.37 * 4321), 4321);
    for (double x : {-3.0, 0.0, 17.4, 900.05, 1849.6, 5000.0})
        EXPECT_EQ(shuffled.getProbability(x), ascending.getProbability(x)) << x;
}

TEST(MahalanobisEstimator, InverseAndDegenerateCovariances) {
    Matrix covariance(2, 2);
    covariance.set(0, 0, 2);
    covariance.set(0, 1, 1);
    covariance.set(1, 0, 1);
    covariance.set(1, 1, 3);
    MahalanobisEstimator estimator;
    estimator.mahalanobisEstimator(covariance, 0.0, 0.5);
    // Inverse (0.6 -0.2; -0.2 0.4), determinant 5: at x - mean = 1, exp(-0.6/2) / (sqrt(2 pi) 5).
    EXPECT_NEAR(estimator.getProbability(1.5), 0.059108742064339276, 1e-15);

    // A zero leading element takes the rows the other way round: (0 1; 1 2) is inverted as (1 2; 0 1),
    // giving (1 -2; 0 1), with the determinant of the matrix given, -1: -exp(-1/2) / sqrt(2 pi) at 1.
    Matrix swapped(2, 2);
    swapped.set(0, 1, 1);
    swapped.set(1, 0, 1);
    swapped.set(1, 1, 2);
    estimator.mahalanobisEstimator(swapped, 0.0, 0.0);
    EXPECT_NEAR(estimator.getProbability(1.0), -0.24197072451914337, 1e-15);

    for (const Matrix& bad : {Matrix(3, 3, 1.0), Matrix(2, 2, 0.0)}) {
        estimator.mahalanobisEstimator(bad, 0.0, 0.0);
        EXPECT_EQ(estimator.getProbability(0.0), 0.0);
        EXPECT_EQ(estimator.toString(), "No covariance inverse\n");
    }
}

TEST(Estimator, BaseRefusesSingleValues) {
    platform::RecordingAlerts alerts;
    Estimator base;
    base.addValue(1, 1);
    EXPECT_TRUE(alerts.contains("Estimator Error",
                                "Method to add single value is not implemented!\n Estimator should implement "
                                "IncrementalEstimator."));
    EXPECT_EQ(base.getProbability(1), 0.0);
    EXPECT_EQ(base.toString(), " ");
}

TEST(Estimator, OptionsAndEquality) {
    NormalEstimator a(0.1), b(0.1);
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(a.getOptions().empty());
    std::vector<std::string> options{"-D"};
    a.setOptions(options);
    EXPECT_TRUE(options.empty());
    EXPECT_EQ(a.getOptions(), (std::vector<std::string>{"-D"}));
    EXPECT_FALSE(a.equals(b));
    EXPECT_FALSE(KernelEstimator(0.1).equals(b));
    EXPECT_TRUE(Estimator().equals(b));
}

// Each trained estimator's copy answers as the original, and is independent of it.
TEST(Estimator, CopiesKeepTheWholeState) {
    registerDataClasses();
    registerClassifierFrameworkClasses();
    DiscreteEstimator discrete(3, true);
    discrete.addValue(2, 4);
    NormalEstimator normal(0.01);
    KernelEstimator kernel(0.01);
    for (double v : {1.0, 2.5, 2.5, 7.25}) {
        normal.addValue(v, 1.5);
        kernel.addValue(v, 0.5);
    }
    Matrix covariance(2, 2, 1.0);
    covariance.set(0, 0, 4);
    MahalanobisEstimator mahalanobis;
    mahalanobis.mahalanobisEstimator(covariance, 0.3, 1.0);

    for (const Estimator* original :
         std::initializer_list<const Estimator*>{&discrete, &normal, &kernel, &mahalanobis}) {
        const auto copy = Estimator::makeCopy(*original);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->className(), original->className());
        EXPECT_EQ(copy->toString(), original->toString());
        for (double x : {0.0, 1.0, 2.0, 2.5, 7.3})
            EXPECT_EQ(copy->getProbability(x), original->getProbability(x))
                << original->className() << " " << x;
    }

    auto copies = Estimator::makeCopies(&kernel, 3);
    ASSERT_EQ(copies.size(), 3u);
    copies[0]->addValue(100, 1);
    EXPECT_EQ(kernel.getNumKernels(), 3);
    EXPECT_EQ(dynamic_cast<KernelEstimator&>(*copies[1]).getNumKernels(), 3);
    EXPECT_TRUE(Estimator::makeCopies(&kernel, 0).empty());

    platform::RecordingAlerts alerts;
    EXPECT_TRUE(Estimator::makeCopies(nullptr, 2).empty());
    EXPECT_TRUE(alerts.contains("Estimator Error", "No model estimator set"));
}

}  // namespace
}  // namespace norvatek
