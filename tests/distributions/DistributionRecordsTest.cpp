// Density, mass and cumulative functions of the distribution records. Expected values from
// scipy.stats 1.10 (the call is named in each row); parameters mapped as scipy names them.
#include "distributions/DistributionRecords.h"

#include <cmath>
#include <functional>

#include "DistributionsTestSupport.h"
#include "distributions/Messages.h"

namespace norvatek {
namespace {

using test::relativelyClose;
using test::thrownText;

// Compares the pdf and cdf overloads of the distribution records with tabulated references, then
// checks range ends, far tails and refused arguments. A row pairs the text of the reference call,
// printed on failure, with a deferred computation, so records are built while the loop runs and
// not while the table is filled. Continuous records take a double and discrete ones a long. The
// discrete cumulatives follow two conventions: binomial and Poisson give P(X < k), while geometric
// and negative binomial give P(X <= k). A change to either convention shows up in the tables and
// in the boundary checks.
struct Case {
    const char* call;
    std::function<double()> value;
    double expected;
};

TEST(DistributionRecords, AgreeWithScipy) {
    // Parameters follow each record, not scipy: Expondist takes a rate, so 1.5 at 0.4 gives 1 -
    // exp(-0.6) = 0.4512, and Lognormaldist takes the mean and deviation of the logarithm.
    // Binomial cdf at 3 adds the masses of 0, 1 and 2, giving 0.3828. Geometric cdf at 3 includes
    // 3: 1 - 0.75^3 = 0.578125. The negative binomial counts failures before the third success, so
    // its mass at 2 is 6 * 0.4^3 * 0.6^2 = 0.13824.
    const Case cases[] = {
        {"beta(2,3).pdf(0.3)", [] { return pdf(Betadist(2, 3), 0.3); }, 1.7639999999999991},
        {"beta(2,3).cdf(0.3)", [] { return cdf(Betadist(2, 3), 0.3); }, 0.34829999999999994},
        {"chi2(5).pdf(2.5)", [] { return pdf(Chisqdist(5), 2.5); }, 0.15060199389015105},
        {"laplace(1,2).cdf(0)", [] { return cdf(DoubleExpondist(1, 2), 0.0); }, 0.30326532985631671},
        {"laplace(1,2).cdf(3)", [] { return cdf(DoubleExpondist(1, 2), 3.0); }, 0.81606027941427883},
        {"expon(scale=1/1.5).pdf(0.4)", [] { return pdf(Expondist(1.5), 0.4); }, 0.82321745414103964},
        {"expon(scale=1/1.5).cdf(0.4)", [] { return cdf(Expondist(1.5), 0.4); }, 0.45118836390597361},
        {"f(4,9).pdf(1.3)", [] { return pdf(Fdist(4, 9), 1.3); }, 0.32798621588827021},
        {"f(4,9).cdf(1.3)", [] { return cdf(Fdist(4, 9), 1.3); }, 0.65983216708029246},
        {"gamma(2.5,scale=1.5).pdf(2)", [] { return pdf(Gammadist(2.5, 1.5), 2.0); }, 0.20352667466866572},
        {"gamma(2.5,scale=1.5).cdf(2)",
         [] {
             // The gamma and Poisson cumulatives are called on a named, non-const record in these
             // tests, while their densities are called on temporaries.
             Gammadist g(2.5, 1.5);
             return cdf(g, 2.0);
         },
         0.24878828963387861},
        {"lognorm(s=0.7,scale=e^0.2).pdf(1.5)", [] { return pdf(Lognormaldist(0.2, 0.7), 1.5); },
         0.36392548013038006},
        {"lognorm(s=0.7,scale=e^0.2).cdf(1.5)", [] { return cdf(Lognormaldist(0.2, 0.7), 1.5); },
         0.61543824761761001},
        {"lognorm(s=0.7,scale=e^0.2).cdf(0.5)", [] { return cdf(Lognormaldist(0.2, 0.7), 0.5); },
         0.10099109699735204},
        {"norm(1,2).cdf(-1.5)", [] { return cdf(Normaldist(1, 2), -1.5); }, 0.10564977366685535},
        {"norm(1,2).cdf(2.5)", [] { return cdf(Normaldist(1, 2), 2.5); }, 0.77337264762313174},
        {"norm(0,1).cdf(-30)", [] { return cdf(Normaldist(0, 1), -30.0); }, 4.906713927147908e-198},
        {"t(5,loc=1,scale=2).pdf(2.2)", [] { return pdf(Studentdist(5, 1, 2), 2.2); }, 0.15407050486170989},
        {"t(5,loc=1,scale=2).cdf(2.2)", [] { return cdf(Studentdist(5, 1, 2), 2.2); }, 0.71266985630959678},
        {"t(5,loc=1,scale=2).cdf(-0.5)", [] { return cdf(Studentdist(5, 1, 2), -0.5); }, 0.2435121240296545},
        {"binom(10,0.3).pmf(3)", [] { return pdf(Binomialdist(10, 0.3), 3L); }, 0.26682793199999977},
        {"binom(10,0.3).cdf(2) = P(X < 3)", [] { return cdf(Binomialdist(10, 0.3), 3L); },
         0.3827827863999998},
        {"geom(0.25).pmf(3)", [] { return pdf(Geometricdist(0.25), 3L); }, 0.140625},
        {"geom(0.25).cdf(3)", [] { return cdf(Geometricdist(0.25), 3L); }, 0.578125},
        {"nbinom(3,0.4).pmf(2)", [] { return pdf(NegativeBinomialdist(3, 0.4), 2L); }, 0.13824000000000003},
        {"nbinom(3,0.4).pmf(7)", [] { return pdf(NegativeBinomialdist(3, 0.4), 7L); }, 0.064497254400000009},
        {"nbinom(3,0.4).cdf(2)", [] { return cdf(NegativeBinomialdist(3, 0.4), 2L); }, 0.31744000000000006},
        {"poisson(2.3).pmf(4)", [] { return pdf(Poissondist(2.3), 4L); }, 0.11690222952597128},
        {"poisson(2.3).cdf(3) = P(X < 4)",
         [] {
             // Asking for 4 leaves out the mass at 4, which matches scipy's cdf at 3.
             Poissondist p(2.3);
             return cdf(p, 4L);
         },
         0.79934705119462712},
    };
    for (const Case& c : cases) EXPECT_TRUE(relativelyClose(c.value(), c.expected, 1e-12)) << c.call;
}

TEST(DistributionRecords, BoundaryValues) {
    // The beta cumulative accepts both ends of the interval, although its density throws there.
    EXPECT_EQ(cdf(Betadist(2, 3), 0.0), 0.0);
    EXPECT_EQ(cdf(Betadist(2, 3), 1.0), 1.0);
    // The logarithm of 0 is not finite, so 0 needs an answer of its own: both density and
    // cumulative are 0.
    EXPECT_EQ(pdf(Lognormaldist(0, 1), 0.0), 0.0);
    EXPECT_EQ(cdf(Lognormaldist(0, 1), 0.0), 0.0);
    // At 0 the exponential factor is 1 and the density equals the rate.
    EXPECT_EQ(pdf(Expondist(2.5), 0.0), 2.5);
    EXPECT_EQ(cdf(Expondist(2.5), 0.0), 0.0);
    EXPECT_EQ(cdf(DoubleExpondist(3, 1), 3.0), 0.5);
    // The true value is exp(-63) / 2, about 2e-28. It is positive, hence a tolerance and not an
    // exact 0.
    EXPECT_NEAR(cdf(DoubleExpondist(3, 1), -60.0), 0.0, 1e-20);
    EXPECT_NEAR(cdf(DoubleExpondist(3, 1), 60.0), 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(cdf(Normaldist(4, 3), 4.0), 0.5);
    EXPECT_NEAR(cdf(Normaldist(4, 3), 400.0), 1.0, 1e-16);

    Poissondist poisson(1.7);
    // P(X < 0) is an empty sum. At 1 the sum holds just the mass at 0, exp(-1.7).
    EXPECT_EQ(cdf(poisson, 0L), 0.0);
    EXPECT_TRUE(relativelyClose(cdf(poisson, 1L), std::exp(-1.7), 1e-14));
    // The geometric record counts trials up to and including the first success, so 0 is impossible
    // but not an error, and the mass at 1 is the success probability itself.
    EXPECT_EQ(pdf(Geometricdist(0.3), 0L), 0.0);
    EXPECT_DOUBLE_EQ(pdf(Geometricdist(0.3), 1L), 0.3);
    EXPECT_DOUBLE_EQ(cdf(Geometricdist(0.3), 1L), 0.3);
    EXPECT_DOUBLE_EQ(pdf(Bernoullidist(0.3), 0L), 0.7);
    EXPECT_DOUBLE_EQ(pdf(Bernoullidist(0.3), 1L), 0.3);

    // Counts above the 6 trials are answered, not refused: mass 0 and cumulative 1. At k = 6 the
    // cumulative still lacks the last mass, so it is 1 - 0.4^6 = 0.995904.
    const Binomialdist binomial(6, 0.4);
    EXPECT_EQ(pdf(binomial, 7L), 0.0);
    EXPECT_EQ(cdf(binomial, 0L), 0.0);
    EXPECT_EQ(cdf(binomial, 7L), 1.0);
    EXPECT_TRUE(relativelyClose(cdf(binomial, 6L), 1.0 - std::pow(0.4, 6), 1e-13));

    // Negative binomial: the mass at 0 is p^r, the mass above r stays positive, and the cumulative
    // values are the running sums of the masses.
    const NegativeBinomialdist nb(4, 0.35);
    EXPECT_TRUE(relativelyClose(pdf(nb, 0L), std::pow(0.35, 4), 1e-13));
    // 12 lies well above r = 4. The number of failures has no upper limit, so the mass must not be
    // cut off there.
    EXPECT_GT(pdf(nb, 12L), 0.0);
    double running = 0.0;
    for (long k = 0; k <= 12; ++k) {
        // The mass at k is added before the comparison because this cumulative includes k.
        running += pdf(nb, k);
        EXPECT_TRUE(relativelyClose(cdf(nb, k), running, 1e-12)) << k;
    }

    // At the centre 1.5 the power term of the density is 1, leaving the normalising constant. This
    // pins fac as the logarithm of the gamma-function ratio, with the scale 0.8 and the root of pi
    // times 7 applied outside it.
    const Studentdist student(7, 1.5, 0.8);
    EXPECT_TRUE(
        relativelyClose(pdf(student, 1.5), std::exp(student.fac) / (0.8 * std::sqrt(M_PI * 7.0)), 1e-15));
    // Symmetry about the location requires exactly one half, with no tolerance.
    EXPECT_EQ(cdf(student, 1.5), 0.5);
}

TEST(DistributionRecords, CumulativesFarIntoATailAreZeroOrOne) {
    // Large shape parameters take the incomplete integrals' quadrature, whose tail integral underflows far
    // from the peak: the cumulative there is 0 or 1, where it was -0 (and P(X < k) of the binomial 1).
    const Case cases[] = {
        {"chi2(300).cdf(3000)", [] { return Chisqdist(300).cdf(3000.0); }, 1.0},
        {"gamma(200,scale=1).cdf(5000)",
         [] {
             Gammadist g(200, 1);
             return cdf(g, 5000.0);
         },
         1.0},
        {"poisson(10).cdf(500) = P(X < 501)",
         [] {
             // The mean is 10, so the mass above 500 is far smaller than the rounding step of a
             // double near 1.
             Poissondist p(10);
             return cdf(p, 501L);
         },
         1.0},
        {"binom(20000,0.5).cdf(3999) = P(X < 4000)", [] { return cdf(Binomialdist(20000, 0.5), 4000L); }, 0.0},
        {"binom(20000,0.5).cdf(6999) = P(X < 7000)", [] { return cdf(Binomialdist(20000, 0.5), 7000L); }, 0.0},
        {"binom(20000,0.5).cdf(12999) = P(X < 13000)", [] { return cdf(Binomialdist(20000, 0.5), 13000L); },
         1.0},
    };
    // The binomial rows have mean 10000 and deviation about 70.7, so 7000 lies some 42 deviations
    // below the mean and 13000 as far above it. The probability beyond either is smaller than a
    // double can hold.
    for (const Case& c : cases) {
        const double v = c.value();
        EXPECT_EQ(v, c.expected) << c.call;
        // Negative zero compares equal to zero, so the equality above would accept it; the sign
        // bit has to be checked separately.
        EXPECT_FALSE(std::signbit(v)) << c.call;
    }
}

TEST(DistributionRecords, DomainErrorsThrowTheirTexts) {
    // The beta density is defined strictly between 0 and 1, so both ends are refused. The
    // cumulative is refused outside the closed interval, as at 1.5.
    EXPECT_EQ(thrownText([] { pdf(Betadist(2, 3), 0.0); }), "bad x in Betadist");
    EXPECT_EQ(thrownText([] { pdf(Betadist(2, 3), 1.0); }), "bad x in Betadist");
    EXPECT_EQ(thrownText([] { cdf(Betadist(2, 3), 1.5); }), "bad x in Betadist");
    // The chi-square, F and gamma densities refuse 0 itself, whereas the exponential density
    // accepts it and refuses negative values.
    EXPECT_EQ(thrownText([] { pdf(Chisqdist(3), 0.0); }), "bad x2 in Chisqdist");
    EXPECT_EQ(thrownText([] { pdf(Expondist(1), -0.1); }), "bad x in Expondist");
    EXPECT_EQ(thrownText([] { cdf(Expondist(1), -0.1); }), "bad x in Expondist");
    EXPECT_EQ(thrownText([] { pdf(Fdist(2, 3), 0.0); }), "bad f in Fdist");
    EXPECT_EQ(thrownText([] { cdf(Fdist(2, 3), -1.0); }), "bad f in Fdist");
    EXPECT_EQ(thrownText([] { pdf(Gammadist(2, 1), 0.0); }), "bad x in Gammadist");
    EXPECT_EQ(thrownText([] {
                  Gammadist g(2, 1);
                  cdf(g, -1.0);
              }),
              "bad x in Gammadist");
    // Even a tiny negative argument is refused, with no rounding allowance around the accepted 0.
    EXPECT_EQ(thrownText([] { pdf(Lognormaldist(0, 1), -1e-9); }), "bad x in Lognormaldist");
    EXPECT_EQ(thrownText([] { cdf(Lognormaldist(0, 1), -1.0); }), "bad x in Lognormaldist");
    // The two sides of the range have different texts: below 0 the name is written as one word,
    // above 1 as two.
    EXPECT_EQ(thrownText([] { pdf(Bernoullidist(0.5), -1L); }), "bad k in Bernoullidist");
    EXPECT_EQ(thrownText([] { pdf(Bernoullidist(0.5), 2L); }), "bad k in Bernoulli Dist");
    // For the binomial a negative count throws, while a count above the number of trials gets an
    // ordinary result.
    EXPECT_EQ(thrownText([] { pdf(Binomialdist(5, 0.5), -1L); }), "bad k in Binomialdist");
    EXPECT_EQ(thrownText([] { cdf(Binomialdist(5, 0.5), -1L); }), "bad k in Binomialdist");
    EXPECT_EQ(thrownText([] { pdf(NegativeBinomialdist(2, 0.5), -1L); }), "bad k in NegativeBinomialdist");
    EXPECT_EQ(thrownText([] { cdf(NegativeBinomialdist(2, 0.5), -1L); }), "bad k in NegativeBinomialdist");
    EXPECT_EQ(thrownText([] { pdf(Poissondist(1), -1L); }), "bad n in Poissondist");
    EXPECT_EQ(thrownText([] {
                  // Poisson densities and cumulatives share one text, which names the argument n
                  // where the other discrete records say k.
                  Poissondist p(1);
                  cdf(p, -1L);
              }),
              "bad n in Poissondist");
}

}  // namespace
}  // namespace norvatek
