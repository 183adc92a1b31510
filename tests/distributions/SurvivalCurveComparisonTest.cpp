// Survival-curve comparison, generalised Cholesky and Cox fit. Expected values from R 4.x with the
// survival package, on its `aml` data typed in below (group 0 "Maintained", 1 "Nonmaintained"; the
// stratum z and the three-way group g3 = (row number) %% 3 are made up for the test):
//   survdiff(Surv(time, status) ~ g + strata(z), data = d, rho = 0 or 1)   (obs, exp, var, chisq)
//   pchisq(chisq, df, lower.tail = FALSE)                                   (p-values)
//   survdiff(Surv(time, status) ~ offset(p), data = d[1:12, ])              (one-sample test)
//   coxph(Surv(time, status) ~ g + z, ties = "breslow", control = coxph.control(eps = 1e-12))
#include "distributions/SurvivalCurveComparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "DistributionsTestSupport.h"
#include "distributions/CoxProportionalHazards.h"
#include "distributions/GeneralizedCholesky.h"
#include "distributions/Messages.h"

namespace norvatek {
namespace {

// One observation with all its possible roles: status 1 is an event and 0 a censored time, and
// group and group3 are two alternative groupings of the same rows. Both groupings count from 0, as
// the comparison expects, while the strata count from 1.
struct AmlRow {
    double time;
    long status, group, stratum, group3;
};

// aml, in the package's row order.
std::vector<AmlRow> amlRows() {
    const double time[] = {9, 13, 13, 18, 23, 28, 31, 34, 45, 48, 161, 5,
                           5, 8,  8,  12, 16, 23, 27, 30, 33, 43, 45};
    const long status[] = {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
    const long z[] = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2};
    std::vector<AmlRow> rows;
    // The first eleven rows form group 0 and the other twelve group 1. group3 follows the 1-based
    // row number: row 1 gives 1, row 2 gives 2 and row 3 gives 0.
    for (long i = 0; i < 23; ++i) rows.push_back({time[i], status[i], i < 11 ? 0 : 1, z[i], (i + 1) % 3});
    return rows;
}

// The observations in the order the kernel needs: stratum, time, events first.
struct SurvivalData {
    // Parallel arrays: entry i of each one describes the same observation, so they must share one
    // length and one order.
    NumVector<double> time;
    NumVector<long> status, strata, group;
};

// Takes the rows by value, so relabelling and sorting leave the caller's vector alone. threeGroups
// only selects which grouping is copied out; it has no influence on the order.
SurvivalData ordered(std::vector<AmlRow> rows, bool stratified, bool threeGroups) {
    if (!stratified)
        for (AmlRow& r : rows) r.stratum = 1;
    // Putting the higher status first places events before censored times at a tie. At time 45,
    // for example, row 23 (event) moves ahead of row 9 (censored). The stable sort leaves rows
    // that agree in all three keys in their original order, so the result is reproducible.
    std::stable_sort(rows.begin(), rows.end(), [](const AmlRow& a, const AmlRow& b) {
        if (a.stratum != b.stratum) return a.stratum < b.stratum;
        if (a.time != b.time) return a.time < b.time;
        return a.status > b.status;
    });
    const long n = static_cast<long>(rows.size());
    SurvivalData d{NumVector<double>(n), NumVector<long>(n), NumVector<long>(n), NumVector<long>(n)};
    for (long i = 0; i < n; ++i) {
        d.time[i] = rows[i].time;
        d.status[i] = rows[i].status;
        d.strata[i] = rows[i].stratum;
        d.group[i] = threeGroups ? rows[i].group3 : rows[i].group;
    }
    return d;
}

// chisq and pvalue start at -1, a value neither can take, so a call that returns without setting
// them cannot be mistaken for a computed result.
struct Outcome {
    zoridMatrix<double> obs, exp, var;
    NumVector<double> kaplan;
    double chisq = -1.0, pvalue = -1.0;
    std::string message;
};

// Collects the kernel's output arguments into one value. An empty offset, the default, asks for
// the comparison between groups; passing offsets asks for the one-sample test. Success is
// recognised by an empty message, which is why most tests check it before reading any number.
Outcome compareCurves(long ngroup, long nstrat, const SurvivalData& d, double rho,
            const NumVector<double>& offset = {}) {
    Outcome o;
    survival_curve_test(ngroup, nstrat, d.time, d.status, d.strata, d.group, rho, offset, o.obs, o.exp,
                        o.chisq, o.var, o.kaplan, o.pvalue, o.message);
    return o;
}

// Builds a single-stratum data set and keeps the given order, so the caller must list times in
// ascending order where the group comparison needs it. The length comes from time alone; status
// and group must be at least as long, since they are read without a check.
SurvivalData small(std::vector<double> time, std::vector<long> status, std::vector<long> group) {
    const long n = static_cast<long>(time.size());
    SurvivalData d{NumVector<double>(n), NumVector<long>(n), NumVector<long>(n, 1L), NumVector<long>(n)};
    for (long i = 0; i < n; ++i) {
        d.time[i] = time[i];
        d.status[i] = status[i];
        d.group[i] = group[i];
    }
    return d;
}

TEST(SurvivalCurveComparison, OneEventInEachOfTwoGroupsGivesChiSquareOne) {
    // At time 1 both observations are at risk, so group 0 expects 1/2 an event with variance 1/4.
    // At time 2 only group 1 is left, which adds no variance. Group 0 has observed 1 against 0.5,
    // hence (1 - 0.5)^2 / 0.25 = 1.
    const Outcome o = compareCurves(2, 1, small({1, 2}, {1, 1}, {0, 1}), 0.0);
    EXPECT_EQ(o.message, "");
    EXPECT_NEAR(o.chisq, 1.0, 1e-14);
    EXPECT_NEAR(o.pvalue, 0.317310507862914, 1e-14);  // pchisq(1, 1, lower.tail = FALSE)
}

// One variance is enough for two groups, because the whole 2 by 2 matrix follows from it: v on the
// diagonal and -v off it.
struct AmlCase {
    const char* name;
    bool stratified;
    double rho;
    std::vector<double> obs, exp;  // stratum by stratum, group by group
    double var, chisq, pvalue;
};

TEST(SurvivalCurveComparison, TwoGroupsMatchTheReferenceWithAndWithoutStrata) {
    const AmlCase cases[] = {
        {"log-rank",
         false,
         0.0,
         {7, 11},
         {10.68933599230072, 7.31066400769928},
         4.00755074593873,
         3.3963886989776,
         0.0653393220405051},
        {"Peto-Peto",
         false,
         1.0,
         {3.84541062801932, 7.18150448585231},
         {6.14285714285714, 4.88405797101449},
         1.89914702841159,
         2.77927954475177,
         0.0954911154064931},
        {"log-rank in strata",
         true,
         0.0,
         {3, 6, 4, 5},
         {5.36053391053391, 3.63946608946609, 5.24819624819625, 3.75180375180375},
         4.00470059802311,
         3.25191185702054,
         0.0713402001359171},
        {"Peto-Peto in strata",
         true,
         1.0,
         {1.88095238095238, 4.09523809523809, 2.06493506493506, 3.31168831168831},
         {3.44047619047619, 2.53571428571429, 2.87012987012987, 2.50649350649351},
         2.00964890088267,
         2.7825229194715,
         0.0952979410468662},
    };
    for (const AmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // nstrat has to agree with the labels that ordered() produces: two runs when stratified,
        // otherwise a single run labelled 1.
        const long nstrat = c.stratified ? 2 : 1;
        const Outcome o = compareCurves(2, nstrat, ordered(amlRows(), c.stratified, false), c.rho);
        // ASSERT stops here on an error message, before the loops below index matrices that might
        // not have been given their size.
        ASSERT_EQ(o.message, "");
        ASSERT_EQ(o.obs.nrows(), nstrat);
        for (long s = 0; s < nstrat; ++s)
            for (long g = 0; g < 2; ++g) {
                // The expected values are flat, with two groups per stratum: stratum 1, group 0 is
                // element 1 * 2 + 0 = 2. In the stratified log-rank case that is 4 observed
                // events, and 3 + 4 gives the 7 of the unstratified case.
                EXPECT_NEAR(o.obs[s][g], c.obs[s * 2 + g], 1e-10);
                EXPECT_NEAR(o.exp[s][g], c.exp[s * 2 + g], 1e-10);
            }
        EXPECT_NEAR(o.var[0][0], c.var, 1e-10);
        // Observed minus expected sums to zero over the two groups, so a deviation in one is the
        // opposite deviation in the other and their covariance is minus the variance.
        EXPECT_NEAR(o.var[0][1], -c.var, 1e-10);
        // For the plain log-rank case the statistic can be redone by hand: (7 - 10.6893)^2 /
        // 4.00755 = 3.3964.
        EXPECT_NEAR(o.chisq, c.chisq, 1e-10);
        EXPECT_NEAR(o.pvalue, c.pvalue, 1e-10);
    }
}

TEST(SurvivalCurveComparison, ThreeGroupsHaveTwoDegreesOfFreedom) {
    // Only the expected counts are compared per group. They are added over the strata first, so
    // one vector of three serves both the stratified and the unstratified cases.
    struct Case {
        bool stratified;
        double rho, chisq, pvalue;
        std::vector<double> exp;  // per group, summed over strata
    } cases[] = {
        {false,
         0.0,
         0.856465545235982,
         0.651659708606481,
         {4.56360689160528, 6.17173566214823, 7.26465744624649}},
        {false,
         1.0,
         0.679495959079131,
         0.711949726052776,
         {3.02484472049689, 3.73222912353347, 4.26984126984127}},
        {true,
         1.0,
         0.351355150856685,
         0.838888417976179,
         {1.75 + 1.27272727272727, 2.10714285714286 + 1.94805194805195, 2.11904761904762 + 2.15584415584416}},
    };
    for (const Case& c : cases) {
        const long nstrat = c.stratified ? 2 : 1;
        const Outcome o = compareCurves(3, nstrat, ordered(amlRows(), c.stratified, true), c.rho);
        ASSERT_EQ(o.message, "");
        for (long g = 0; g < 3; ++g) {
            double e = 0.0;
            for (long s = 0; s < nstrat; ++s) e += o.exp[s][g];
            EXPECT_NEAR(e, c.exp[g], 1e-10);
        }
        EXPECT_NEAR(o.chisq, c.chisq, 1e-10);
        EXPECT_NEAR(o.pvalue, c.pvalue, 1e-10);
        // On two degrees of freedom the upper tail is exp(-x/2).
        EXPECT_NEAR(o.pvalue, std::exp(-o.chisq / 2.0), 1e-14);
    }
}

TEST(SurvivalCurveComparison, NoEventsMeansNothingExpected) {
    // Without events the variance is zero as well, and the statistic would be 0/0. The expected
    // outcome is a chi-square of exactly 0 with p-value 1 and no message, not NaN.
    const Outcome o = compareCurves(2, 1, small({1, 2, 3, 4}, {0, 0, 0, 0}, {0, 1, 0, 1}), 0.0);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.exp[0][0] + o.exp[0][1], 0.0);
    EXPECT_EQ(o.chisq, 0.0);
    EXPECT_EQ(o.pvalue, 1.0);
}

TEST(SurvivalCurveComparison, KaplanMeierIsLeftContinuousAndOnlyWrittenForRhoOtherThanZero) {
    const SurvivalData d = ordered(amlRows(), false, false);
    const Outcome logRank = compareCurves(2, 1, d, 0.0);
    // Pins down that the log-rank call leaves the Kaplan-Meier vector untouched; a caller may not
    // read survival estimates from it after rho = 0.
    for (double km : logRank.kaplan) EXPECT_EQ(km, 0.0);  // fresh storage, never written

    // survfit(Surv(time, status) ~ 1): the estimate just before each ordered time.
    const double expected[] = {1,
                               1,
                               0.91304347826087,
                               0.91304347826087,
                               0.826086956521739,
                               0.782608695652174,
                               0.739130434782609,
                               0.739130434782609,
                               0.695652173913043,
                               0.695652173913043,
                               0.645962732919255,
                               0.645962732919255,
                               0.546583850931677,
                               0.496894409937888,
                               0.496894409937888,
                               0.44168391994479,
                               0.386473429951691,
                               0.331262939958592,
                               0.276052449965493,
                               0.220841959972395,
                               0.220841959972395,
                               0.165631469979296,
                               0.082815734989648};
    // The estimate at each time excludes the events at that time. Two of 23 fail at time 5, so
    // both entries for 5 are still 1 and the entries for 8 are 21/23 = 0.913; two more fail at 8,
    // which gives 19/23 = 0.826 at time 9.
    const Outcome peto = compareCurves(2, 1, d, 1.0);
    // There is one value per observation, not per distinct time, so tied observations repeat the
    // same estimate.
    ASSERT_EQ(peto.kaplan.count(), 23);
    for (long i = 0; i < 23; ++i) EXPECT_NEAR(peto.kaplan[i], expected[i], 1e-13) << i;
}

TEST(SurvivalCurveComparison, OneSampleAgainstExpectedSurvival) {
    // Offsets (0.5, 0.5) with two events: exp = 2 log 2.
    Outcome o = compareCurves(1, 1, small({1, 2}, {1, 1}, {0, 0}), 0.0, NumVector<double>{0.5, 0.5});
    ASSERT_EQ(o.message, "");
    // An offset is the expected survival probability of its observation, which contributes
    // -log(offset) expected events: -log 0.5 = 0.693 twice, or 1.386. The same sum serves as the
    // variance, so the statistic is (2 - 1.386)^2 / 1.386, about 0.272.
    const double e = 2.0 * std::log(2.0);
    EXPECT_EQ(o.obs[0][0], 2.0);
    EXPECT_NEAR(o.exp[0][0], e, 1e-15);
    EXPECT_NEAR(o.var[0][0], e, 1e-15);
    EXPECT_NEAR(o.chisq, (2.0 - e) * (2.0 - e) / e, 1e-15);

    // The first twelve rows of aml in their own order.
    std::vector<AmlRow> rows = amlRows();
    // Twelve rows take in the whole first group and one row of the second, so the group is set to
    // 0 for all of them below. The times are not ascending (161 is followed by 5), which the
    // one-sample sum tolerates because each row contributes on its own.
    rows.resize(12);
    // The empty data set is only a shell: each of its four arrays is replaced by one of length 12
    // before use.
    SurvivalData d = small({}, {}, {});
    d.time = NumVector<double>(12);
    d.status = NumVector<long>(12);
    d.strata = NumVector<long>(12, 1L);
    d.group = NumVector<long>(12, 0L);
    for (long i = 0; i < 12; ++i) {
        d.time[i] = rows[i].time;
        d.status[i] = rows[i].status;
    }
    // Offsets are matched to observations by position, so this list has to stay in the same order
    // as the rows above.
    const NumVector<double> p{0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.25, 0.2, 0.5, 0.6, 0.7};
    o = compareCurves(1, 1, d, 0.0, p);
    ASSERT_EQ(o.message, "");
    EXPECT_EQ(o.obs[0][0], 8.0);
    EXPECT_NEAR(o.exp[0][0], 8.56579537325545, 1e-12);
    EXPECT_NEAR(o.chisq, 0.0373724085677773, 1e-12);
    EXPECT_NEAR(o.pvalue, 0.846708797131808, 1e-12);
}

TEST(SurvivalCurveComparison, BadInputIsReportedInTheMessageText) {
    const SurvivalData two = small({1, 2}, {1, 1}, {0, 1});
    // The calls run while the table is being initialised, so each entry already holds the message
    // it produced. The order must match expected[] below, as the two are compared index by index.
    struct Case {
        const char* name;
        std::string message;
    } cases[] = {
        {"one group", compareCurves(1, 1, small({1, 2}, {1, 1}, {0, 0}), 0.0).message},
        {"offset above 1",
         compareCurves(1, 1, small({1, 2}, {1, 1}, {0, 0}), 0.0, NumVector<double>{0.5, 1.5}).message},
        {"offset and groups", compareCurves(2, 1, two, 0.0, NumVector<double>{0.5, 0.5}).message},
        {"weighted one sample",
         compareCurves(1, 1, small({1, 2}, {1, 1}, {0, 0}), 1.0, NumVector<double>{0.5, 0.5}).message},
        {"group index beyond ngroup", compareCurves(2, 1, small({1, 2}, {1, 1}, {0, 2}), 0.0).message},
    };
    const std::string expected[] = {distmsg::kSurvivalOneGroup, distmsg::kSurvivalOffsetRange,
                                    distmsg::kSurvivalOffsetAndGroups, distmsg::kSurvivalOneSampleRho,
                                    distmsg::kSurvivalGroupIndex};
    // The kernel ends each message with a newline that the constants do not contain, so it is
    // added before comparing.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].message, expected[i] + "\n") << cases[i].name;

    // Strata that are not one ascending run each, or more runs than strata, would write past the
    // caller's rows of counts.
    SurvivalData shuffled = small({1, 2, 3, 4}, {1, 1, 1, 1}, {0, 1, 0, 1});
    // The labels 1, 2, 1, 2 name only two strata but form four runs, so the count of distinct
    // labels would not reveal the problem.
    const long labels[] = {1, 2, 1, 2};
    for (long i = 0; i < 4; ++i) shuffled.strata[i] = labels[i];
    EXPECT_EQ(compareCurves(2, 2, shuffled, 0.0).message, std::string(distmsg::kSurvivalStrataOrder) + "\n");
    // The labels are now 1, 2, 3, 3, three ascending runs. They are accepted with nstrat = 3 and
    // refused with nstrat = 2, where the third run would have no row of counts.
    shuffled.strata[2] = shuffled.strata[3] = 3;
    EXPECT_EQ(compareCurves(2, 3, shuffled, 0.0).message, "");
    EXPECT_EQ(compareCurves(2, 2, shuffled, 0.0).message, std::string(distmsg::kSurvivalStrataOrder) + "\n");

    // A time that is not a number must not stall the walks over the times.
    const Outcome nan = compareCurves(2, 1, small({1, std::nan(""), 3}, {1, 1, 1}, {0, 1, 0}), 1.0);
    EXPECT_EQ(nan.message, "");

    SurvivalData shortStrata = two;
    // One stratum label for two times must be refused before any element is read.
    shortStrata.strata = NumVector<long>(1, 1L);
    EXPECT_EQ(compareCurves(2, 1, shortStrata, 0.0).message, std::string(distmsg::kSurvivalLengthMismatch) + "\n");
}

// ---- Generalised Cholesky ------------------------------------------------------------------------------

zoridMatrix<double> square(long n, const std::vector<double>& byRows) {
    // byRows lists the matrix row by row and must hold n * n values; for n = 3, element 5 lands in
    // row 1, column 2.
    zoridMatrix<double> m(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) m[i][j] = byRows[i * n + j];
    return m;
}

TEST(GeneralizedCholesky, SolvesAndInvertsAPositiveDefiniteMatrix) {
    const std::vector<double> a = {4, 2, -2, 2, 10, 4, -2, 4, 9};
    zoridMatrix<double> m = square(3, a);
    // The factorisation overwrites the matrix and returns its rank, so 3 means full rank. The
    // original values stay available in a for the checks that follow.
    EXPECT_EQ(gchol_decompose(m, 3, 1e-12), 3);
    // The upper triangle keeps the input.
    EXPECT_EQ(m[0][1], 2.0);
    EXPECT_EQ(m[1][2], 4.0);
    std::vector<double> y = {4, 16, 11};  // A (1, 1, 1)'
    // Solves in place, turning the right-hand side into the solution. It needs the factors left by
    // gchol_decompose, so it has to run before gchol_inverse replaces them.
    gchol_solve(m, 3, y.data());
    for (double v : y) EXPECT_NEAR(v, 1.0, 1e-14);

    gchol_inverse(m, 3);
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 3; ++j) {
            double product = 0.0;
            for (long k = 0; k < 3; ++k) product += a[i * 3 + k] * m[k][j];
            EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
            // The inverse fills both triangles with identical values, which is why exact equality
            // is expected here while the product needs a tolerance.
            EXPECT_EQ(m[i][j], m[j][i]);
        }
}

TEST(GeneralizedCholesky, SingularMatricesGetTheirRankAndAGeneralisedInverse) {
    // Rank 2: the third row is the sum of the first two.
    const std::vector<double> a = {2, 1, 3, 1, 2, 3, 3, 3, 6};
    zoridMatrix<double> m = square(3, a);
    EXPECT_EQ(gchol_decompose(m, 3, 1e-10), 2);
    // The pivots are 2, then 2 - 1/2 = 1.5, then 6 - 4.5 - 1.5 = 0. The last one is stored as an
    // exact zero, which marks the third column as redundant for the solve and the inverse.
    EXPECT_EQ(m[2][2], 0.0);
    std::vector<double> y = {6, 6, 12};  // A (1, 1, 1)' lies in the column space
    gchol_solve(m, 3, y.data());
    EXPECT_EQ(y[2], 0.0);
    // The solution is not (1, 1, 1) but (2, 2, 0), since the redundant unknown is set to zero.
    // What must hold is that A times y reproduces the right-hand side; y[2] is zero, so two
    // columns suffice.
    for (long i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i * 3] * y[0] + a[i * 3 + 1] * y[1], a[i * 3] + a[i * 3 + 1] + a[i * 3 + 2], 1e-13);

    gchol_inverse(m, 3);
    for (long k = 0; k < 3; ++k) EXPECT_EQ(m[2][k], 0.0);
    // A A^- A = A.
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 3; ++j) {
            // A singular matrix has no product equal to the identity, so the defining property of
            // a generalised inverse is tested instead.
            double sum = 0.0;
            for (long k = 0; k < 3; ++k)
                for (long l = 0; l < 3; ++l) sum += a[i * 3 + k] * m[k][l] * a[l * 3 + j];
            EXPECT_NEAR(sum, a[i * 3 + j], 1e-13);
        }

    // After the first pivot 1 the second is 1 - 2 * 2 = -3, so the matrix is not positive
    // semidefinite. The negative return value distinguishes this from a rank.
    zoridMatrix<double> indefinite = square(2, {1, 2, 2, 1});
    EXPECT_EQ(gchol_decompose(indefinite, 2, 1e-12), -1);
}

// ---- Cox model ------------------------------------------------------------------------------------------

TEST(CoxProportionalHazards, MatchesTheReferenceFitWithBreslowTies) {
    const SurvivalData d = ordered(amlRows(), false, false);
    // Covariates g (1, 2 as in R's integer coding of x) and z, in the kernel's order.
    std::vector<AmlRow> rows = amlRows();
    // Repeats the order of ordered() without strata, so that row i of the covariates belongs to
    // d.time[i]. The data are sorted again because ordered() overwrites the stratum with 1, and
    // here its real value is needed as a covariate.
    std::stable_sort(rows.begin(), rows.end(), [](const AmlRow& a, const AmlRow& b) {
        return a.time != b.time ? a.time < b.time : a.status > b.status;
    });
    zoridMatrix<double> covar(23, 2);
    for (long i = 0; i < 23; ++i) {
        covar[i][0] = static_cast<double>(rows[i].group + 1);
        covar[i][1] = static_cast<double>(rows[i].stratum);
    }
    std::vector<long> endMark(23, 0);
    // A 1 marks the last observation of a stratum. With a single stratum only the final row, index
    // 22, carries it.
    endMark[22] = 1;
    // beta supplies the starting values and receives the estimates, so it must be set again before
    // another fit from zero.
    std::vector<double> beta = {0.0, 0.0};
    const CoxFitResult fit =
        cox_fit_newton(50, d.time.span(), d.status.span(), covar, {}, {}, endMark, 1e-14, 1e-13, beta);
    EXPECT_LT(fit.flag, 1000);
    EXPECT_EQ(fit.flag, 2);
    // Eleven rows coded 1 and twelve coded 2 average 35/23 = 1.5217. Coding the groups 0 and 1
    // would change this mean but not the coefficient.
    EXPECT_NEAR(fit.means[0], 1.52173913043478, 1e-13);
    EXPECT_NEAR(fit.means[1], 1.47826086956522, 1e-13);
    // The coefficients get a wider tolerance than the log-likelihoods: the likelihood is flat at
    // its maximum, so a small error in beta affects it only to second order.
    EXPECT_NEAR(beta[0], 0.9096365837115467, 1e-8);
    EXPECT_NEAR(beta[1], -0.0461437502301964, 1e-8);
    EXPECT_NEAR(fit.loglikStart, -42.8981238971740, 1e-10);
    EXPECT_NEAR(fit.loglikEnd, -41.2454278693016, 1e-10);
    EXPECT_NEAR(fit.sctest, 3.329958464592, 1e-10);
    EXPECT_NEAR(fit.imat[0][0], 0.2657446124240700, 1e-8);
    EXPECT_NEAR(fit.imat[0][1], -0.0267352504151581, 1e-8);
    EXPECT_NEAR(fit.imat[1][1], 0.2271662957411894, 1e-8);

    // Stratified by z: coxph(Surv(time, status) ~ g + strata(z), ties = "breslow").
    const SurvivalData s = ordered(amlRows(), true, false);
    zoridMatrix<double> g(23, 1);
    for (long i = 0; i < 23; ++i) g[i][0] = static_cast<double>(s.group[i] + 1);
    std::vector<long> marks(23, 0);
    // A row ends its stratum when the next one has another label. The loop stops before the last
    // row because it looks one ahead, and that row is marked separately. Stratum 1 has twelve
    // rows, so indices 11 and 22 are set.
    for (long i = 0; i + 1 < 23; ++i) marks[i] = s.strata[i] != s.strata[i + 1];
    marks[22] = 1;
    std::vector<double> b = {0.0};
    const CoxFitResult stratified =
        cox_fit_newton(50, s.time.span(), s.status.span(), g, {}, {}, marks, 1e-14, 1e-13, b);
    EXPECT_NEAR(b[0], 0.889125629187269, 1e-8);
    EXPECT_NEAR(stratified.loglikStart, -31.1822048450093, 1e-10);
    EXPECT_NEAR(stratified.loglikEnd, -29.5977556908603, 1e-10);
    EXPECT_NEAR(stratified.sctest, 3.186948434779, 1e-10);
    EXPECT_NEAR(stratified.imat[0][0], 0.263692969807177, 1e-8);

    // The iteration limit.
    std::vector<double> start = {0.0};
    zoridMatrix<double> again(23, 1);
    for (long i = 0; i < 23; ++i) again[i][0] = static_cast<double>(s.group[i] + 1);
    // With one iteration allowed the fit cannot converge from zero and returns the flag 1000, the
    // value the first fit above was checked to stay below.
    EXPECT_EQ(
        cox_fit_newton(1, s.time.span(), s.status.span(), again, {}, {}, marks, 1e-14, 1e-13, start).flag,
        1000);
}

}  // namespace
}  // namespace norvatek
