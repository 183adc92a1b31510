// Library settings, the saved-settings stack and the last-test store.

#include <gtest/gtest.h>

#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

// Without createParameters the getters shown answer zero, yet qs_bandwidth already answers 2.0,
// and creating the utility object puts nothing on the settings stack.
TEST(Settings, ZeroRecordBeforeDefaults) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    EXPECT_EQ(utils.libset_get_int("bfgs_maxiter"), 0);
    EXPECT_EQ(utils.libset_get_double("bfgs_toler"), 0.0);
    EXPECT_EQ(utils.libset_get_double("qs_bandwidth"), 2.0);
    EXPECT_TRUE(context.settingsStack.empty());
}

TEST(Settings, DefaultsAfterCreateParameters) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    utils.createParameters();
    // A -1 here is a stored default, not an error answer: the getters answer an unknown key with 0
    // and a message instead.
    const std::pair<const char*, std::int64_t> ints[] = {
        {"bfgs_maxiter", -1}, {"bhhh_maxiter", 500}, {"rq_maxiter", 1000}, {"gmm_maxiter", 250},
        {"bootrep", 1000},    {"lbfgs_mem", 8},      {"arma_vcv", 1},      {"horizon", -1},
        {"hc_version", 0},    {"csv_digits", -1},    {"debug", 0},
    };
    for (const auto& [key, value] : ints) EXPECT_EQ(utils.libset_get_int(key), value) << key;
    const std::pair<const char*, double> doubles[] = {
        {"bfgs_toler", 1e-6}, {"bfgs_maxgrad", 5.0},   {"huge", 1e100},
        {"nadarwat_trim", 4.0}, {"qs_bandwidth", 2.0}, {"nls_toler", 1e-6},
    };
    for (const auto& [key, value] : doubles) EXPECT_EQ(utils.libset_get_double(key), value) << key;
    EXPECT_EQ(*utils.outputResults, "");
    EXPECT_EQ(utils.state->flags, 0x6106);
    EXPECT_EQ(utils.state->ropts.user_lag, -1);
    // An equality check against NA can only pass because NA compares equal to itself, which a
    // quiet NaN would not do.
    EXPECT_EQ(utils.state->ropts.qsband, NA);
}

TEST(Settings, MissingTolerancesFallBackOnDefaults) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    utils.createParameters();
    // NA marks a tolerance as not set. The general getter then supplies a fallback, which need not
    // be the value createParameters stored: nls_toler goes from 1e-6 to about 1.8e-12, while
    // bhhh_toler answers 1e-6.
    utils.state->nls_toler = NA;
    utils.state->bhhh_toler = NA;
    EXPECT_EQ(utils.libset_get_double("nls_toler"), 1.8189894035458565e-12);
    EXPECT_EQ(utils.libset_get_double("bhhh_toler"), 1e-6);
    // The user getter applies no fallback, so a caller can tell an unset tolerance from a chosen
    // one. The key huge also yields NA, although the general getter knows it and answers 1e100 for
    // it.
    EXPECT_EQ(utils.libset_get_user_tolerance("nls_toler"), NA);
    EXPECT_EQ(utils.libset_get_user_tolerance("bhhh_toler"), NA);
    EXPECT_EQ(utils.libset_get_user_tolerance("huge"), NA);
}

TEST(Settings, UnknownKeysAreReported) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    utils.createParameters();
    EXPECT_EQ(utils.libset_get_int("nonsense"), 0);
    EXPECT_EQ(utils.libset_get_double("nonsense"), 0.0);
    // Each failed lookup appends its own line, so both messages are still there in call order. The
    // output starts out empty after createParameters.
    EXPECT_EQ(*utils.outputResults,
              "libset_get_int: unrecognized variable 'nonsense'\n"
              "libset_get_double: unrecognized variable 'nonsense'\n");
}

TEST(Settings, StackKeepsOneRecordAndCopiesDropTheLoopFlag) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    utils.createParameters();
    // Calling createParameters again must not grow the stack. The single record is the very one
    // that state refers to, so a change made through state is a change to the stacked record.
    utils.createParameters();
    EXPECT_EQ(context.settingsStack.size(), 1u);
    EXPECT_EQ(context.settingsStack.front(), utils.state);

    // 0xE106 is the default 0x6106 with bit 0x8000 added. The copy has to lose that bit and keep
    // the others.
    utils.state->flags = 0xE106;
    utils.state->initvals = std::make_shared<Matrix>(3, 1, 0.5);
    set_vars copy;
    utils.state_vars_copy(copy);
    EXPECT_EQ(copy.flags, 0x6106);
    ASSERT_TRUE(copy.initvals);
    // The initial values are duplicated rather than shared: the copy holds another matrix with the
    // same contents, so later edits to one record don't reach the other.
    EXPECT_NE(copy.initvals, utils.state->initvals);
    EXPECT_EQ(copy.initvals->get(2, 0), 0.5);

    // A second push copies the current record, then the utility object uses the copy.
    EXPECT_EQ(utils.push_program_state(), 0);
    EXPECT_EQ(context.settingsStack.size(), 2u);
    // The record below still has 0xE106, so reading 0x6106 shows that state has moved on to the
    // pushed copy. The 3 by 1 matrix came along, hence three initial values.
    EXPECT_EQ(utils.state->flags, 0x6106);
    EXPECT_EQ(utils.n_init_vals(), 3);
}

TEST(LastTest, ScalarResults) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    utils.record_test_result(3.2, 0.04, "White's");
    std::string text;
    EXPECT_EQ(utils.get_last_pvalue(&text), 0.04);
    EXPECT_EQ(text, "p-value for White's test");
    EXPECT_EQ(utils.get_last_test_statistic(&text), 3.2);
    EXPECT_EQ(text, "White's test");
    // A plain test result carries no likelihood, so that slot answers NA. The null argument shows
    // that the description is optional.
    EXPECT_EQ(utils.get_last_lnl(nullptr), NA);

    // The name has 200 characters but only its first 127 are kept, so the stored name differs from
    // the one passed in.
    utils.record_LR_test_result(1.0, 0.5, -12.0, std::string(200, 'd'));
    EXPECT_EQ(utils.get_last_lnl(&text), -12.0);
    EXPECT_EQ(text, "log-likelihood for " + std::string(127, 'd') + " test");

    // Another utility object sees the shared values only once it has recorded a scalar itself.
    VozazovStat_DIZO_utils other(context);
    EXPECT_EQ(other.get_last_pvalue(nullptr), NA);
    utils.dizo_tests_cleanup();
    EXPECT_EQ(utils.get_last_test_type(), 0);
    EXPECT_EQ(utils.get_last_test_statistic(nullptr), NA);
}

TEST(LastTest, MatrixResults) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    std::int64_t err = 0;
    // With nothing recorded the getter returns no matrix and reports the reason through err, here
    // code 31.
    EXPECT_FALSE(utils.get_last_test_matrix(&err));
    EXPECT_EQ(err, 31);

    auto stats = std::make_shared<Matrix>(2, 1, 1.5);
    auto pvals = std::make_shared<Matrix>(2, 1, 0.25);
    utils.record_matrix_test_result(stats, pvals);
    EXPECT_EQ(utils.get_last_test_type(), 11);
    stats->set(0, 0, 9.0);  // held by reference
    // The failed call above left 31 in err, so it is cleared to let the last check show that the
    // successful calls report no error.
    err = 0;
    auto copy = utils.get_last_test_matrix(&err);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get(0, 0), 9.0);
    // Recording keeps the caller's matrix, but reading hands out a separate one, so a reader may
    // change its result without touching the stored test.
    EXPECT_NE(copy, stats);
    EXPECT_EQ(utils.get_last_pvals_matrix(&err)->get(1, 0), 0.25);
    EXPECT_EQ(err, 0);
}

}  // namespace
}  // namespace norvatek
