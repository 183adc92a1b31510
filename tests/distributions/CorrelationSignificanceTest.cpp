// Significance of Pearson and Spearman coefficients. Student values from base R:
//   p <- pt(r * sqrt((n - 2)/(1 - r^2)), n - 2); c(2 * min(p, 1 - p), p, 1 - p)
#include "distributions/CorrelationSignificance.h"

#include "DistributionsTestSupport.h"

namespace norvatek {
namespace {

using test::relativelyClose;
using test::Triple;

Triple pearson(double r, long n) {
    Triple t;
    pearson_significance(r, n, t.both, t.left, t.right);
    return t;
}

Triple spearman(double r, long n) {
    Triple t;
    spearman_significance(r, n, t.both, t.left, t.right);
    return t;
}

void expectTriple(const Triple& t, double both, double left, double right, double rel, const char* what) {
    EXPECT_TRUE(relativelyClose(t.both, both, rel)) << what;
    EXPECT_TRUE(relativelyClose(t.left, left, rel)) << what;
    EXPECT_TRUE(relativelyClose(t.right, right, rel)) << what;
}

TEST(CorrelationSignificance, PearsonAgreesWithR) {
    expectTriple(pearson(0.45, 12), 0.14213639115730281, 0.92893180442134859, 0.071068195578651405, 1e-10,
                 "r 0.45, n 12");
    expectTriple(pearson(-0.3, 7), 0.5133096913600137, 0.25665484568000685, 0.74334515431999315, 1e-10,
                 "r -0.3, n 7");
    // A tail far below 1e-16 keeps its digits: pt(-t, 58) with t for r = 0.95, n = 60.
    EXPECT_TRUE(relativelyClose(pearson(0.95, 60).right, 2.6300005426811649e-31, 1e-9));
}

TEST(CorrelationSignificance, PerfectCorrelationAndSmallSamples) {
    expectTriple(pearson(1.0, 3), 0, 1, 0, 0, "pearson r 1, n 3");
    expectTriple(pearson(-1.0, 30), 0, 0, 1, 0, "pearson r -1");
    expectTriple(pearson(0.2, 4), 1, 1, 1, 0, "pearson n 4");
    expectTriple(spearman(1.0, 3), 1, 1, 1, 0, "spearman n 3");
}

TEST(CorrelationSignificance, SpearmanSmallSampleTables) {
    // r = 0, n = 5: p = 0.5248, two-tailed 1.0496 capped at 1.
    expectTriple(spearman(0.0, 5), 1.0, 0.4752, 0.5248, 1e-15, "r 0, n 5");
    expectTriple(spearman(1.0, 5), 0.016608, 0.991696, 0.008304, 1e-15, "r 1, n 5");
    expectTriple(spearman(-1.0, 5), 0.016608, 0.008304, 0.991696, 1e-15, "r -1, n 5");
    // Switch-over of n = 6 at -1.001: -1.0 takes Student t on 4 degrees (R pt(-1, 4)), -1.05 the row.
    EXPECT_TRUE(relativelyClose(spearman_tail(-1.0, 6), 0.18695048315002949, 1e-10));
    EXPECT_EQ(spearman_tail(-1.05, 6), 0.178);
    // Rows are scanned for the first bound at or above x.
    EXPECT_EQ(spearman_tail(-11.03, 8), 2.194e-05);
    EXPECT_EQ(spearman_tail(-11.0, 8), 0.0002008);
    EXPECT_EQ(spearman_tail(-50.0, 9), 2.306e-05);
    EXPECT_EQ(spearman_tail(-2.0011, 9), 0.04285);
    EXPECT_EQ(spearman_tail(-0.001, 5), 0.5248);
}

TEST(CorrelationSignificance, SpearmanFromTenPairsIsStudent) {
    for (double r : {-0.7, -0.1, 0.3, 0.9}) {
        const Triple s = spearman(r, 10), p = pearson(r, 10);
        EXPECT_TRUE(relativelyClose(s.both, p.both, 1e-14)) << r;
        EXPECT_TRUE(relativelyClose(s.left, p.left, 1e-14)) << r;
        EXPECT_TRUE(relativelyClose(s.right, p.right, 1e-14)) << r;
    }
    expectTriple(spearman(0.9, 10), 0.00038715624999996479, 0.99980642187500002, 0.00019357812499998239,
                 1e-10, "r 0.9, n 10");
    expectTriple(spearman(0.0, 10), 1.0, 0.5, 0.5, 1e-15, "r 0, n 10");
}

}  // namespace
}  // namespace norvatek
