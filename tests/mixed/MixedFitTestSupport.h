/*
 * Builds small mixed-model datasets and runs the fitter on them in one call, so that a test only
 * states its data, its settings and the expected numbers. The dataset functions cut flat rows of a
 * fixture table, read once and shared, into columns, and Problem::make packs these into the
 * fitter's arrays. run then passes a private copy to dmix and returns the outputs with the printed
 * text, which tests compare with reference rows through expectRelative.
 */
#pragma once
// Problems and one-call fits of the mixed-effects fitter tests: datasets in the fitter's layout from
// tests/fixtures/mixed/lme_reference.txt (written by lme_reference.R next to it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "MixedTestSupport.h"
#include "mixed/MixedFit.h"

namespace norvatek::mixedfit::test {

// The table is a function-local static: the fixture is read on the first call, and the returned
// reference outlives the caller.
inline const std::vector<double>& lmeRef(const std::string& name) {
    static const auto table = ::norvatek::test::readNamedRows("mixed/lme_reference.txt");
    return table.at(name);
}

// A problem in the fitter's layout, and the outputs of one fit.
struct Problem {
    // xz holds the q columns of z first, then the p columns of x, each nobs long, so x column j
    // starts at (q + j) * nobs.
    Int p = 0, q = 0, m = 0, nobs = 0;
    std::vector<double> xz, y;
    std::vector<Int> nvec;
    std::vector<Int> group;

    // Rows sorted by group; z and x are the per-row design columns.
    static Problem make(const std::vector<double>& y, const std::vector<Int>& group,
                        const std::vector<std::vector<double>>& z, const std::vector<std::vector<double>>& x) {
        Problem pr;
        pr.group = group;
        pr.nobs = static_cast<Int>(y.size());
        pr.q = static_cast<Int>(z.size());
        pr.p = static_cast<Int>(x.size());
        pr.y = y;
        for (const auto& c : z) pr.xz.insert(pr.xz.end(), c.begin(), c.end());
        for (const auto& c : x) pr.xz.insert(pr.xz.end(), c.begin(), c.end());
        // Run lengths of equal neighbours: groups {1, 1, 2} give nvec {2, 1}. A group number that
        // came back later would open a second block, hence the need for sorted rows.
        for (std::size_t r = 0; r < group.size(); ++r) {
            if (r == 0 || group[r] != group[r - 1]) pr.nvec.push_back(0);
            ++pr.nvec.back();
        }
        pr.m = static_cast<Int>(pr.nvec.size());
        return pr;
    }
};

struct Fit {
    std::vector<double> varb, beta, bmat, gmat, hess;
    double sigsqr = 0.0, lglik = 0.0, crit = 0.0;
    // niter and info start at values that show whether the fit wrote them.
    Int niter = -7, maxit = 0, info = -1;
    std::string out;
};

// Callers that supply varb and sigsqr also pass sjob = 1. A caller's context brings its own
// scratch store and injected failures.
inline Fit run(const Problem& pr, Int maxit, Int rml, MixedFitContext* context = nullptr, Int sjob = 0,
               std::vector<double> varb = {}, double sigsqr = 0.0, Int nem = 0, Int nr = 0) {
    MixedFitContext own;
    MixedFitContext& ctx = context ? *context : own;
    std::ostringstream out;
    ctx.out = &out;
    Problem copy = pr;  // the fit decomposes the design in place
    Fit f;
    f.varb = varb.empty() ? std::vector<double>(static_cast<std::size_t>(pr.q * pr.q), 0.0) : varb;
    f.sigsqr = sigsqr;
    f.beta.assign(static_cast<std::size_t>(pr.p), 0.0);
    f.bmat.assign(static_cast<std::size_t>(pr.q * pr.m), 0.0);
    f.gmat.assign(static_cast<std::size_t>(pr.p * pr.p), 0.0);
    // Fixed effects plus one triangle of a q x q matrix: p = 2, q = 2 gives 2 + 3 = 5.
    const Int ncol = pr.p + pr.q * (pr.q + 1) / 2;
    f.hess.assign(static_cast<std::size_t>(ncol * ncol), 0.0);
    // dmix may change maxit, so it gets the copy in f, where tests read it back.
    f.maxit = maxit;
    dmix(ctx, copy.xz.data(), copy.y.data(), pr.p, pr.q, pr.m, copy.nvec.data(), pr.nobs, ncol, f.maxit, nem,
         f.varb.data(), f.sigsqr, f.beta.data(), f.bmat.data(), f.lglik, f.crit, f.hess.data(), f.gmat.data(),
         f.niter, nr, 1, 1, rml, sjob, 0, f.info);
    f.out = out.str();
    // The stream is local, and a caller's context outlives it.
    ctx.out = nullptr;
    return f;
}

inline Problem sleepstudy() {
    const auto& d = lmeRef("sleep_data");
    std::vector<double> y, days, one;
    std::vector<Int> subject;
    // Rows are response, days, subject; the bound skips an incomplete last triple.
    for (std::size_t r = 0; r + 2 < d.size(); r += 3) {
        y.push_back(d[r]);
        days.push_back(d[r + 1]);
        subject.push_back(static_cast<Int>(d[r + 2]));
        one.push_back(1.0);
    }
    return Problem::make(y, subject, {one, days}, {one, days});
}

inline Problem rail() {
    const auto& d = lmeRef("rail_data");
    std::vector<double> y, one;
    std::vector<Int> group;
    for (std::size_t r = 0; r + 1 < d.size(); r += 2) {
        y.push_back(d[r]);
        group.push_back(static_cast<Int>(d[r + 1]));
        one.push_back(1.0);
    }
    return Problem::make(y, group, {one}, {one});
}

// The tolerance scales with the largest wanted magnitude, not per element: for {100, 0.01} and tol
// 1e-4, both may be off by 0.01. If all wanted values are zero, the match must be exact.
inline void expectRelative(const std::vector<double>& got, const std::vector<double>& want, double tol,
                    const std::string& what) {
    // Stops here on a length mismatch, before the loop would index past the shorter vector.
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 0.0;
    for (double w : want) scale = std::max(scale, std::abs(w));
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tol * scale) << what << " " << k;
}

inline Problem orthodont() {
    const auto& d = lmeRef("orth_data");
    std::vector<double> y, age, one;
    std::vector<Int> subject;
    for (std::size_t r = 0; r + 2 < d.size(); r += 3) {
        y.push_back(d[r]);
        age.push_back(d[r + 1]);
        subject.push_back(static_cast<Int>(d[r + 2]));
        one.push_back(1.0);
    }
    return Problem::make(y, subject, {one, age}, {one, age});
}

// Machines: score ~ Machine + (Machine - 1 | Worker): three machine indicators as random effects.
inline Problem machines() {
    const auto& d = lmeRef("mach_data");
    std::vector<double> y, a, b, c, one;
    std::vector<Int> worker;
    for (std::size_t r = 0; r + 2 < d.size(); r += 3) {
        y.push_back(d[r]);
        const int machine = static_cast<int>(d[r + 1]);
        a.push_back(machine == 1);
        b.push_back(machine == 2);
        c.push_back(machine == 3);
        worker.push_back(static_cast<Int>(d[r + 2]));
        one.push_back(1.0);
    }
    // The indicators a, b and c sum to the column of ones, so x drops a to keep full rank, making
    // machine 1 the baseline; z has no intercept and keeps all three.
    return Problem::make(y, worker, {a, b, c}, {one, b, c});
}

}  // namespace norvatek::mixedfit::test
