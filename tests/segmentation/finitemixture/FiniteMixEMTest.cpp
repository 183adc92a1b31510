/*
 * Checks the EM engine for mixtures against stored reference fits and pins some of its error codes
 * and limits. readReferences parses a fixture into DataSet records, and loaded copies one into a
 * new workspace. estimatesFromGrouping turns starting labels into first parameters, then runEM or
 * a single eStep updates that same workspace, from which results and error codes are read. A test
 * that chooses its own degrees of freedom sets ws.nu between those two calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "segmentation/finitemixture/FiniteMixEM.h"

namespace norvatek::fm {
namespace {

// Fixture written by tests/fixtures/segmentation/em/em_normal.R: each data set, its starting grouping,
// and for every covariance structure the log-likelihood, proportions, means and covariance matrices.
struct Reference {
    double logLik = 0.0;
    std::vector<double> pro, mean, sigma, nu;
};
struct DataSet {
    std::string name;
    long n = 0, p = 0;
    std::vector<double> x;
    std::vector<int> start;
    // Keyed by covariance structure in the normal fixture and by degrees-of-freedom option in the
    // t fixture.
    std::map<int, Reference> fits;
};

std::vector<double> numbers(std::istringstream& in) {
    std::vector<double> v;
    // Extraction stops at the end of the line or at the first token that is not a number, so a tag
    // with nothing after it gives an empty vector.
    for (double d; in >> d;) v.push_back(d);
    return v;
}

// The format depends on order: a data line opens a set, later tags attach to the newest set, and
// pro, mean, sigma and nu belong to the type of the last fit line. A file that cannot be opened
// gives an empty list.
std::vector<DataSet> readReferences(const std::string& file = "em_normal.txt") {
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/segmentation/em/" + file);
    std::vector<DataSet> sets;
    std::string line;
    int type = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "data") {
            DataSet d;
            s >> d.name >> d.n >> d.p;
            for (long j = 0; j < d.n; ++j) {
                // Reading the n rows here also moves the outer loop past them, so it next sees a
                // tag line. Values are stored row by row.
                std::getline(in, line);
                std::istringstream row(line);
                for (double v : numbers(row)) d.x.push_back(v);
            }
            sets.push_back(d);
        } else if (tag == "start") {
            for (double v : numbers(s)) sets.back().start.push_back(static_cast<int>(v));
        } else if (tag == "fit") {
            // The left operand of >> is evaluated first since C++17, so type already holds the new
            // key when fits[type] is looked up.
            s >> type >> sets.back().fits[type].logLik;
        } else if (tag == "pro") {
            sets.back().fits[type].pro = numbers(s);
        } else if (tag == "mean") {
            sets.back().fits[type].mean = numbers(s);
        } else if (tag == "sigma") {
            sets.back().fits[type].sigma = numbers(s);
        } else if (tag == "nu") {
            sets.back().fits[type].nu = numbers(s);
        }
    }
    return sets;
}

EmWorkspace loaded(const DataSet& d, long g) {
    EmWorkspace ws(d.n, d.p, g);
    ws.x = d.x;
    return ws;
}

TEST(FiniteMixEM, NormalMixturesMatchReferenceFits) {
    const auto sets = readReferences();
    ASSERT_EQ(sets.size(), 2u);
    for (const auto& d : sets) {
        // Labels count from 0, so the highest label plus one is the number of components.
        const long g = *std::max_element(d.start.begin(), d.start.end()) + 1;
        for (const auto& [type, ref] : d.fits) {
            SCOPED_TRACE(d.name + " structure " + std::to_string(type));
            EmWorkspace ws = loaded(d, g);
            EmControl c;
            c.covariance = type;
            c.tolerance = 1e-12;
            c.cap = 5000;
            estimatesFromGrouping(ws, c, d.start);
            ASSERT_EQ(ws.error, 0);
            const double ll = runEM(ws, c);
            ASSERT_EQ(ws.error, 0);
            // A run stopped by the cap would compare an unfinished fit with the reference.
            ASSERT_LT(ws.iterations, c.cap);
            // The engine's single-precision circle constant moves the log-likelihood by about 3e-8 n p.
            EXPECT_NEAR(ll, ref.logLik, 1e-7 * std::abs(ref.logLik));
            for (long i = 0; i < g; ++i) {
                EXPECT_NEAR(ws.pi[i], ref.pro[i], 1e-5);
                for (long a = 0; a < d.p; ++a)
                    EXPECT_NEAR(ws.Mu(i, a), ref.mean[i * d.p + a],
                                1e-5 * (1 + std::abs(ref.mean[i * d.p + a])));
                // The matrices lie end to end, p * p values each: with p = 4, component 2 starts
                // at element 32.
                for (long e = 0; e < d.p * d.p; ++e)
                    EXPECT_NEAR(ws.sigma[i * d.p * d.p + e], ref.sigma[i * d.p * d.p + e],
                                1e-5 * (1 + std::abs(ref.sigma[i * d.p * d.p + e])));
            }
        }
    }
}

TEST(FiniteMixEM, TMixturesMatchReferenceFits) {
    // em_t.py: options 1 (fixed nu), 2 (unequal nu), 3 (one common nu, the root of the pooled score),
    // 4 (unequal nu from the moment estimates of the grouping).
    const auto d = readReferences("em_t.txt").at(0);
    // Indexed by option number; options start at 1, so slot 0 is only a filler.
    const std::vector<double> starts[] = {{}, {5, 10, 20}, {5, 10, 20}, {8, 8, 8}, {0, 0, 0}};
    ASSERT_EQ(d.fits.size(), 4u);
    for (const auto& [option, ref] : d.fits) {
        SCOPED_TRACE("option " + std::to_string(option));
        EmWorkspace ws = loaded(d, 3);
        EmControl c;
        c.dfOption = option;
        c.tolerance = 1e-10;
        c.cap = 5000;
        estimatesFromGrouping(ws, c, d.start);
        ws.nu = starts[option];
        const double ll = runEM(ws, c);
        ASSERT_EQ(ws.error, 0);
        EXPECT_NEAR(ll, ref.logLik, 1e-6 * std::abs(ref.logLik));
        for (long i = 0; i < 3; ++i) {
            EXPECT_NEAR(ws.nu[i], ref.nu[i], 1e-6 * ref.nu[i]);
            EXPECT_NEAR(ws.pi[i], ref.pro[i], 1e-6);
        }
    }
}

TEST(FiniteMixEM, StructuresShapeTheCovariances) {
    const auto d = readReferences()[1];  // iris, three components
    // Both structures are diagonal, but 3 shares one matrix among the components while 4 gives
    // each its own.
    for (int type : {3, 4}) {
        EmWorkspace ws = loaded(d, 3);
        EmControl c;
        c.covariance = type;
        estimatesFromGrouping(ws, c, d.start);
        runEM(ws, c);
        for (long a = 0; a < 4; ++a) {
            for (long b = 0; b < 4; ++b) {
                if (a != b) {
                    EXPECT_EQ(ws.S(1, a, b), 0.0);
                }
            }
        }
        // Exact equality is intended: under 3 the determinants of components 0 and 2 must be
        // identical, under 4 they must differ.
        EXPECT_EQ(ws.det[0] == ws.det[2], type == 3);
    }
}

TEST(FiniteMixEM, CapOfOneRunsOneEStepAndNoMStep) {
    const auto d = readReferences()[0];
    EmWorkspace ws = loaded(d, 2);
    EmControl c;
    c.cap = 1;
    estimatesFromGrouping(ws, c, d.start);
    // Copied before the run, since an M-step would overwrite the means.
    const auto mu = ws.mu;
    const double ll = runEM(ws, c);
    EXPECT_EQ(ws.iterations, 1);
    EXPECT_EQ(ws.mu, mu);
    EXPECT_EQ(ll, ws.L[0]);
}

TEST(FiniteMixEM, GroupingAndDegenerateErrors) {
    // An empty component: 21. Collinear data: the covariance is singular, reported as 4 rather than
    // fitted with a stale determinant.
    EmWorkspace ws(4, 2, 2);
    ws.x = {0, 0, 1, 1, 2, 2, 3, 3};
    EmControl c;
    estimatesFromGrouping(ws, c, {0, 0, 0, 0});
    EXPECT_EQ(ws.error, 21);
    ws.error = 0;
    // Points (0,0) and (1,1) deviate from their mean by 0.5 in both variables, so all four
    // covariance entries are equal and the determinant is 0.
    estimatesFromGrouping(ws, c, {0, 0, 1, 1});
    EXPECT_EQ(ws.error, 4);
    EXPECT_TRUE(ws.failed);
}

TEST(FiniteMixEM, TDegreesOfFreedomAboveCapAreCut) {
    const auto d = readReferences()[0];
    EmWorkspace ws = loaded(d, 2);
    EmControl c;
    c.dfOption = 1;
    estimatesFromGrouping(ws, c, d.start);
    // One value above the cap of 300 and one below it, to show that only the first is changed.
    ws.nu = {350.0, 4.0};
    eStep(ws, c, 0);
    EXPECT_EQ(ws.error, -53);
    EXPECT_EQ(ws.nu[0], 300.0);
    EXPECT_EQ(ws.nu[1], 4.0);
}

}  // namespace
}  // namespace norvatek::fm
