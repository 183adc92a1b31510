// The QR route of least squares and the robust covariances: HC0-HC3, jackknife, cluster and HAC
// against R sandwich (tests/fixtures/econometrics/robust_reference.R, output beside it).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "../matrix/NistFixture.h"
#include "ReferenceData.h"
#include "ReferenceFiles.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_qrregress.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

using namespace testing;


// Upper triangles, column by column, as R lists V[upper.tri(V, diag = TRUE)]; element (i, j) within tol of
// sqrt(V_ii V_jj), its scale as a covariance.
void expectVcv(const VozazovStat_DIZO_model& m, const std::vector<double>& upper, double tol, const std::string& what) {
    ASSERT_EQ(m.errcode, 0) << what;
    const std::int64_t k = m.ncoeff;
    std::vector<double> diag(static_cast<std::size_t>(k));
    for (std::int64_t j = 0, idx = 0; j < k; ++j, ++idx) {
        idx += j;
        diag[static_cast<std::size_t>(j)] = upper[static_cast<std::size_t>(idx)];
    }
    std::size_t idx = 0;
    for (std::int64_t j = 0; j < k; ++j)
        for (std::int64_t i = 0; i <= j; ++i, ++idx) {
            const double x = roziv_model_get_vcv_element(m, i, j, k), e = upper[idx];
            const double scale = std::sqrt(diag[static_cast<std::size_t>(i)] * diag[static_cast<std::size_t>(j)]);
            EXPECT_LE(std::fabs(x - e), tol * scale) << what << " (" << i << "," << j << "): " << x << " vs " << e;
        }
    EXPECT_EQ(idx, upper.size()) << what;
}

std::unique_ptr<VozazovStat_DIZO_dataset> mtcars(std::int64_t structure) {
    auto dset = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"hp", kHp}, {"qsec", kQsec}, {"cyl", kCyl}});
    dset->structure = structure;
    return dset;
}

std::unique_ptr<VozazovStat_DIZO_dataset> freeny() { return testing::freenyDataset(); }

TEST(QrRoute, DropsRedundantRegressors) {
    const std::vector<double> y{1, 3, 2, 5, 4, 6, 8, 7}, x{1, 2, 3, 4, 5, 6, 7, 8}, z{2, 1, 2, 1, 3, 1, 2, 2};
    auto dset = dataset_from_columns({{"y", y}, {"x", x}, {"z", z}, {"x2", x}});
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto m = est.lsq({1, 0, 2, 3, 4}, *dset, 84, 0);
    ASSERT_EQ(m.errcode, 0);
    EXPECT_EQ(m.ncoeff, 3);
    EXPECT_EQ(m.dfd, 5);
    EXPECT_EQ(m.dfn, 2);
    ASSERT_TRUE(roziv_model_get_list(&m, "droplist"));
    EXPECT_EQ(*roziv_model_get_list(&m, "droplist"), RozivList{4});
    auto reference = est.lsq({1, 0, 2, 3}, *dset, 84, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.coeff[static_cast<std::size_t>(i)], reference.coeff[static_cast<std::size_t>(i)], 1e-12);
        EXPECT_NEAR(m.sderr[static_cast<std::size_t>(i)], reference.sderr[static_cast<std::size_t>(i)], 1e-12);
    }
    EXPECT_NEAR(m.rsq, reference.rsq, 1e-12);
    EXPECT_NEAR(m.fstt, reference.fstt, 1e-10);

    // The drop line is a diagnostic for the log, not the report; with flag y nothing is dropped.
    VozazovStat_DIZO_model direct = reference;
    direct.rho = 0;
    direct.list = {1, 0, 2, 3, 4};
    direct.ncoeff = 4;
    VozazovStat_DIZO_qrregress qr(context);
    {
        platform::RecordingLog log;
        EXPECT_EQ(qr.roziv_qr_regress(direct, *dset, 0), 0);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"drop redundant variable 4 (x2)"});
    }
    EXPECT_EQ(*qr.outputResults, "");
    VozazovStat_DIZO_model strict = reference;
    strict.rho = 0;
    strict.list = {1, 0, 2, 3, 4};
    strict.ncoeff = 4;
    EXPECT_EQ(qr.roziv_qr_regress(strict, *dset, 0x1000000), 3);
    EXPECT_EQ(strict.list.size(), 5u);

    // T = k: a fit through every point leaves nothing to measure the error with, and is refused.
    auto exact = est.lsq({1, 0, 2}, *dataset_from_columns({{"y", std::vector<double>{1, 3}},
                                                          {"x", std::vector<double>{1, 2}}}), 84, LSQ_Q);
    EXPECT_EQ(exact.errcode, E_DEGREES_OF_FREEDOM);
}

// NIST StRD through the QR route (flag q): Longley, Wampler1 (y = 1 + x + ... + x^5 exactly) and Wampler4.
TEST(QrRoute, NistCertifiedValues) {
    const auto d = testing::readNist("longley.txt");
    std::vector<std::vector<double>> data;
    std::vector<NamedColumn> cols;
    for (const auto& name : d.columns) data.push_back(d.column(name));
    for (std::size_t i = 0; i < d.columns.size(); ++i) cols.push_back({d.columns[i], data[i]});
    auto dset = dataset_from_columns(cols);
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto m = est.lsq({1, 0, 2, 3, 4, 5, 6, 7}, *dset, 84, LSQ_Q);
    ASSERT_EQ(m.errcode, 0);
    auto lre = [](double x, double c) { return std::min(15.0, -std::log10(std::fabs(x - c) / std::fabs(c))); };
    // Digits reached (measured): coefficients and standard errors 9 at least, sigma 11.9, R-squared 12.
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_GE(lre(m.coeff[i], d.estimates[i]), 9.0) << i;
        EXPECT_GE(lre(m.sderr[i], d.deviations[i]), 9.0) << i;
    }
    EXPECT_GE(lre(m.sigma, d.residualSd), 11.5);
    EXPECT_GE(lre(m.rsq, d.rSquared), 12.0);

    std::vector<double> x(21), y(21), x2(21), x3(21), x4(21), x5(21);
    for (int i = 0; i <= 20; ++i) {
        const double v = i;
        x[static_cast<std::size_t>(i)] = v;
        x2[static_cast<std::size_t>(i)] = v * v;
        x3[static_cast<std::size_t>(i)] = v * v * v;
        x4[static_cast<std::size_t>(i)] = v * v * v * v;
        x5[static_cast<std::size_t>(i)] = v * v * v * v * v;
        y[static_cast<std::size_t>(i)] = 1 + v + v * v + v * v * v + v * v * v * v + v * v * v * v * v;
    }
    auto w = dataset_from_columns({{"y", y}, {"x", x}, {"x2", x2}, {"x3", x3}, {"x4", x4}, {"x5", x5}});
    auto wm = est.lsq({1, 0, 2, 3, 4, 5, 6}, *w, 84, LSQ_Q);
    ASSERT_EQ(wm.errcode, 0);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(wm.coeff[i], 1.0, 1e-6) << i;
    EXPECT_LT(wm.sigma, 1e-6);

    // NIST Wampler4: Wampler1's y plus 100 times the published error pattern; certified coefficients all 1.
    // Digits reached (measured): coefficients 7.8 at least (their standard errors are 10^5 times larger),
    // standard errors 13.7, sigma 14.8, R-squared 15.
    const double e[21] = {759, -2048, 2048, -2048, 2523, -2048, 2048, -2048, 1838, -2048, 2048,
                          -2048, 1838, -2048, 2048, -2048, 2523, -2048, 2048, -2048, 759};
    std::vector<double> y4 = y;
    for (std::size_t i = 0; i < 21; ++i) y4[i] += 100 * e[i];
    auto w4 = dataset_from_columns({{"y", y4}, {"x", x}, {"x2", x2}, {"x3", x3}, {"x4", x4}, {"x5", x5}});
    auto m4 = est.lsq({1, 0, 2, 3, 4, 5, 6}, *w4, 84, LSQ_Q);
    ASSERT_EQ(m4.errcode, 0);
    const double sd4[6] = {215232.624678170, 236355.173469681, 77934.3524331583,
                           10147.5507550350, 564.566512170752, 11.2324854679312};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_GE(lre(m4.coeff[i], 1.0), 7.5) << "Wampler4 b" << i;
        EXPECT_GE(lre(m4.sderr[i], sd4[i]), 13.0) << "Wampler4 se" << i;
    }
    EXPECT_GE(lre(m4.sigma, 236014.502379268), 14.0);
    EXPECT_GE(lre(m4.rsq, 0.957478440825662), 14.0);
}

TEST(RobustCovariance, HeteroskedasticityConsistent) {
    auto dset = mtcars(CROSS_SECTION);
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    const struct {
        int hc;
        std::vector<double> vcv;
        double F;
    } cases[] = {
        {0, {34.123618133596906, 1.9061003315704748, 0.58589342162309233, -0.046094774461375145, -0.0054961198816314638, 9.7237021989917839e-05, -1.9087951134721839, -0.16827522186229421, 0.0027880761258649634, 0.11680992988074564}, 42.014718053706908},
        {1, {38.998420724089684, 2.1784003789361939, 0.66959248185486497, -0.052679742241534586, -0.0062812798647188068, 0.00011112802513128391, -2.1814801296813533, -0.1923145392710956, 0.003186372715272617, 0.13349706272080139}, 36.76287829699298},
        {2, {43.032698495752939, 2.4113944068985176, 0.7191884092319234, -0.060223460629027614, -0.007136145117847147, 0.00013218409527518521, -2.3941085981857717, -0.20746224154126744, 0.0036043064609884968, 0.14499080216031277}, 33.582299451747325},
        {3, {56.961901636212431, 3.2332757137751251, 0.9026239320402486, -0.083424911208623026, -0.0097267458817441119, 0.00019095869382041529, -3.1493873960268242, -0.26596967221016976, 0.0049173174588080576, 0.18802140368904152}, 26.505395246323172},
    };
    for (const auto& c : cases) {
        context.settingsStack.back()->ropts.hc_version = c.hc;
        auto m = est.lsq({1, 0, 2, 3, 4}, *dset, 84, LSQ_R);
        expectVcv(m, c.vcv, 1e-10, "HC" + std::to_string(c.hc));
        EXPECT_NEAR(m.fstt, c.F, 1e-10 * c.F) << c.hc;
        const auto& vi = std::get<VCVInfo_>(roziv_model_get_item(&m, "vcv_info")->value);
        EXPECT_EQ(std::make_pair(vi.vmaj, vi.vmin), std::make_pair(std::int64_t{1}, std::int64_t{c.hc}));
    }
    // Leverage 1 (a dummy for the first car): HC2 and HC3 stay finite, as with that omega set to 0.
    std::vector<double> d1(32, 0.0);
    d1[0] = 1;
    auto withDummy = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"hp", kHp}, {"qsec", kQsec}, {"d1", d1}});
    const std::vector<double> hc2 = {6.5980017472147354, 0.853452894181433, 0.012132376453075935, 0.37895535158400689, 0.72897761645392056}, hc3 = {7.5626037756566049, 0.96260174562236489, 0.014768424477154872, 0.43009663307299745, 0.80913510264067379};
    for (int hc : {2, 3}) {
        context.settingsStack.back()->ropts.hc_version = hc;
        auto m = est.lsq({1, 0, 2, 3, 4, 5}, *withDummy, 84, LSQ_R);
        ASSERT_EQ(m.errcode, 0);
        const auto& expected = hc == 2 ? hc2 : hc3;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(m.sderr[i], expected[i], 1e-8 * expected[i]) << "HC" << hc << " " << i;
    }
}

// The middle of the HC sandwich: A = X' diag(d) block by block of rows, and B = A X summed over them.
TEST(RobustCovariance, XPrimeDiagX) {
    const std::vector<double> X{1, 2, 1, 3, 1, 5};  // 3 x 2, row by row
    const std::vector<double> d{0.5, 2, -1};
    std::vector<double> A, whole(4, 0.0), blocks(4, 0.0);
    VozazovStat_DIZO_qrregress::do_X_prime_diag(X, 3, 2, d, A);
    EXPECT_EQ(A, (std::vector<double>{0.5, 2, -1, 1, 6, -5}));
    VozazovStat_DIZO_qrregress::add_product(A, X, 3, 2, whole);
    EXPECT_EQ(whole, (std::vector<double>{1.5, 2, 2, -5}));
    VozazovStat_DIZO_qrregress::do_X_prime_diag(std::span(X).first(2), 1, 2, std::span(d).first(1), A);
    VozazovStat_DIZO_qrregress::add_product(A, std::span(X).first(2), 1, 2, blocks);
    VozazovStat_DIZO_qrregress::do_X_prime_diag(std::span(X).subspan(2), 2, 2, std::span(d).subspan(1), A);
    VozazovStat_DIZO_qrregress::add_product(A, std::span(X).subspan(2), 2, 2, blocks);
    EXPECT_EQ(blocks, whole);
}

TEST(RobustCovariance, JackknifeAndCluster) {
    auto dset = mtcars(CROSS_SECTION);
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto jk = est.lsq({1, 0, 2, 3, 4}, *dset, 84, LSQ_J);
    expectVcv(jk, std::vector<double>{55.171246125076777, 3.1325720843039311, 0.87440626465357996, -0.080841270526016654, -0.0094220429279441957, 0.0001849396128515801, -3.0503037412630061, -0.25767923131135712, 0.0047651197425217888, 0.18210396257698547}, 1e-10, "jackknife");
    EXPECT_NEAR(jk.fstt, 27.38842167921149, 1e-10 * 27.38842167921149);
    EXPECT_EQ(jk.opt & (LSQ_R | LSQ_J), LSQ_R | LSQ_J);
    context.settingsStack.back()->ropts.hc_version = 4;  // robust with version 4 is the jackknife too
    auto jk4 = est.lsq({1, 0, 2, 3, 4}, *dset, 84, LSQ_R);
    expectVcv(jk4, std::vector<double>{55.171246125076777, 3.1325720843039311, 0.87440626465357996, -0.080841270526016654, -0.0094220429279441957, 0.0001849396128515801, -3.0503037412630061, -0.25767923131135712, 0.0047651197425217888, 0.18210396257698547}, 1e-10, "jackknife by hc_version 4");
    context.settingsStack.back()->ropts.hc_version = 0;
    // A leverage-1 observation keeps its plain residual: the jackknife stays finite.
    std::vector<double> d1(32, 0.0);
    d1[0] = 1;
    auto withDummy = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"hp", kHp}, {"qsec", kQsec}, {"d1", d1}});
    auto lev = est.lsq({1, 0, 2, 3, 4, 5}, *withDummy, 84, LSQ_J);
    ASSERT_EQ(lev.errcode, 0);
    for (double se : lev.sderr) EXPECT_TRUE(std::isfinite(se));

    // Cluster: without a stored clustering variable 19; by cylinders = vcovCL(type = "HC1").
    EXPECT_EQ(est.lsq({1, 0, 2, 3, 4}, *dset, 84, LSQ_C).errcode, 19);
    VozazovStat_DIZO_options options(context);
    options.push_option_param(84, LSQ_C, "cyl");
    auto cl = est.lsq({1, 0, 2, 3, 4}, *dset, 84, LSQ_C);
    expectVcv(cl, std::vector<double>{57.627800386115538, -4.0863983342595285, 0.48906372992618963, -0.062834891790432668, 0.0021726610500804109, 9.4664309846844647e-05, -1.8483370878799332, 0.12337477259732359, 0.0021034513291629323, 0.059579833190245568}, 1e-10, "cluster");
    EXPECT_EQ(roziv_model_get_int(&cl, "n_clusters"), 3);
    // A cluster value only where the residual is missing: one valid cluster, the message and 2; a
    // clustering variable missing where residuals exist: the clusters cover too few rows, 35.
    std::vector<double> lone(32, 1.0), holed = kCyl;
    lone[5] = 2.0;
    holed[3] = NA;
    auto withLone = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"hp", kHp}, {"qsec", kQsec}, {"cyl", lone}});
    std::string mask(32, '0');
    mask[5] = '1';
    context.referenceMissmask = mask;
    est.outputResults->clear();
    EXPECT_EQ(est.lsq({1, 0, 2, 3, 4}, *withLone, 84, LSQ_C).errcode, 2);
    EXPECT_NE(est.outputResults->find("Invalid clustering variable"), std::string::npos);
    auto withHole = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"hp", kHp}, {"qsec", kQsec}, {"cyl", holed}});
    EXPECT_EQ(est.lsq({1, 0, 2, 3, 4}, *withHole, 84, LSQ_C).errcode, 35);
    // One distinct value: 2 without a message.
    std::vector<double> one(32, 1.0);
    auto flat = dataset_from_columns({{"mpg", kMpg}, {"wt", kWt}, {"hp", kHp}, {"qsec", kQsec}, {"cyl", one}});
    est.outputResults->clear();
    EXPECT_EQ(est.lsq({1, 0, 2, 3, 4}, *flat, 84, LSQ_C).errcode, 2);
    EXPECT_EQ(est.outputResults->find("Invalid clustering variable"), std::string::npos);
}

TEST(RobustCovariance, HeteroskedasticityAndAutocorrelation) {
    auto dset = freeny();
    ASSERT_EQ(dset->n, 39);
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    VozazovStat_DIZO_qrregress qr(context);
    auto& ropts = context.settingsStack.back()->ropts;
    // Lag rules: 0.75 T^(1/3); 4 (T / 100)^(2/9); a user lag of T - 2 is not taken.
    EXPECT_EQ(qr.get_hac_lag(27), 2);
    ropts.auto_lag = 1;
    EXPECT_EQ(qr.get_hac_lag(100), 4);
    ropts.auto_lag = 0;
    ropts.user_lag = 25;
    EXPECT_EQ(qr.get_hac_lag(27), 2);
    ropts.user_lag = -1;
    EXPECT_NEAR(VozazovStat_DIZO_qrregress::hac_weight(0, 2, 1), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(VozazovStat_DIZO_qrregress::hac_weight(1, 1, 1), 0.25, 1e-15);

    // The regression is ill-conditioned: the references are 50-digit values (robust_hac_reference.py), which
    // R's NeweyWest / kernHAC (robust_reference.txt) and this route both match to a few 1e-9 of each
    // element's scale.
    const RozivList list{1, 0, 2, 3, 4, 5};
    const struct {
        std::int64_t kernel;
        std::vector<double> vcv;
    } kernels[] = {{0, {33.593168874103153, 0.025025727658666343, 0.012272660309252814, -0.79374417898764616, 0.014987175034780356, 0.040234687721577859, 0.37281233154464619, -0.0091188566911022685, -0.017956892482837807, 0.016689006085372403, -2.4880621663695931, -0.011575064964336237, 0.044558157180609552, -0.023593759183751345, 0.19422344480416883}}, {1, {33.251546284953621, 0.21392947913483504, 0.016789503394066694, -0.5530405899191177, 0.015811032728833301, 0.035175862341506057, 0.20805130013300449, -0.010930758561138613, -0.016114807570285467, 0.016376793361242012, -2.6027272892400646, -0.028686335365917107, 0.026440023804150695, -0.010186807952390591, 0.21518776105310259}}, {2, {30.098793166407302, 0.058502928931042077, 0.013454820709535372, -0.66873632708982218, 0.0155079004732723, 0.037730207326651245, 0.29740305391787368, -0.0099993974958673183, -0.017028288363510393, 0.016982276142400819, -2.2525610869383388, -0.014749303172452596, 0.0350530939771853, -0.017652267526546494, 0.17897902767192421}}};
    for (const auto& c : kernels) {
        ropts.hkern = c.kernel;
        auto m = est.lsq(list, *dset, 84, LSQ_R);
        expectVcv(m, c.vcv, 1e-8, "kernel " + std::to_string(c.kernel));
        const auto& vi = std::get<VCVInfo_>(roziv_model_get_item(&m, "vcv_info")->value);
        EXPECT_EQ(vi.vmaj, 2);
        EXPECT_EQ(vi.order, c.kernel == 2 ? 0 : 2);
    }
    ropts.hkern = 0;
    // A row left out by the mask handed on from an earlier estimator: the residuals line up with the
    // rows of the regressors.
    std::string mask(39, '0');
    mask[10] = '1';
    context.referenceMissmask = mask;
    auto masked = est.lsq(list, *dset, 84, LSQ_R);
    EXPECT_EQ(masked.nobs, 38);
    EXPECT_TRUE(na(masked.uhat[10]));
    // With rho the QR residual loop skips the masked row too, so it reads no more fitted values than
    // there are rows.
    context.referenceMissmask = mask;
    auto ar = est.ar1_lsq(list, *dset, 6, LSQ_Q, 0.5);
    ASSERT_EQ(ar.errcode, 0);
    EXPECT_EQ(ar.nobs, 37);
    EXPECT_TRUE(std::isfinite(ar.ess));
    expectVcv(masked, std::vector<double>{38.849220443258202, 0.071678976564545679, 0.012683964070689775, -0.86899525505081704, 0.014467681893930336, 0.041725709955121132, 0.37585619513098412, -0.0088592994786496224, -0.017765477258030874, 0.01644969382861819, -2.8988779988089683, -0.015378100600277548, 0.050083146818502685, -0.023966798463483402, 0.22662980035670079}, 1e-8, "masked row");
}

}  // namespace
}  // namespace norvatek
