#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "segmentation/mixlib/MXLAlgo.h"
#include "segmentation/mixlib/MXLGaussianModels.h"
#include "segmentation/mixlib/MixlibTestSupport.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {
namespace {

using testing::codeOf;

std::string fixture(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/segmentation/" + name;
}

std::shared_ptr<MXLData> iris() {
    return std::make_shared<MXLGaussianData>(150, 4, fixture("iris.txt"));
}

std::shared_ptr<const MXLPartition> species() {
    return std::make_shared<MXLPartition>(150, 3, fixture("iris_species.txt"));
}

// The models whose covariance update alternates a fixed number of times (the peer iterates to convergence).
bool iterative(MXLModelKind kind) {
    const int structure = static_cast<int>(kind) >= 12 ? (static_cast<int>(kind) - 12) % 8 : -1;
    return kind == MXLModelKind::Gaussian_p_Lk_B || kind == MXLModelKind::Gaussian_pk_Lk_B ||
           structure == 1 || structure == 2 || structure == 3 || structure == 5;
}

// Fits where the peer stops at a clearly lower likelihood than ours. For the closed-form equal-proportion
// L_Ck model an independent EM (numpy, same start, the M step in closed form, to a change below 1e-13)
// ends at -205.74910360657447, as ours does, where the peer reports -215.85.
bool peerEndsLower(MXLModelKind kind) {
    using enum MXLModelKind;
    return kind == Gaussian_p_Lk_C || kind == Gaussian_p_L_D_Ak_D || kind == Gaussian_p_Lk_D_Ak_D ||
           kind == Gaussian_p_L_Ck || kind == Gaussian_pk_Lk_D_Ak_D;
}

// EM on iris from the species partition. The peers start with an M step from the partition's rows;
// `userPartition` starts from the USER_PARTITION initialisation instead.
std::unique_ptr<MXLEMAlgo> fitIris(MXLModelKind kind, double epsilon, bool userPartition = false) {
    static std::vector<std::unique_ptr<MXLModelType>> types;
    types.push_back(std::make_unique<MXLModelType>(kind, 0));
    auto em = std::make_unique<MXLEMAlgo>(*types.back(), MXLStopRuleKind::NBITERATION_EPSILON, 100000, 3,
                                          iris(), epsilon, species(), nullptr, nullptr);
    if (userPartition) {
        em->initialize(MXLStrategyInitKind::USER_PARTITION);
    } else {
        MXLModel& start = *em->model;
        for (std::int64_t i = 0; i < 150; ++i)
            for (int k = 0; k < 3; ++k) start.cik[i][k] = start.initPartition->row(i)[k];
        start.computeClusterSizes();
        start.mStep();
    }
    em->run();
    return em;
}

TEST(MXLModel, EMFromTheSpeciesPartitionMatchesThePeers) {
    // iris_mixtures.R: me(X, m, unmap(species), control = emControl(tol = 1e-14[, equalPro = TRUE])).
    const auto reference = testing::loadReference("iris_mixtures.txt");
    // iris_sklearn.py: GaussianMixture(full, tied, diag, spherical) from the same start.
    const auto sklearn = testing::loadReference("iris_sklearn.txt");
    for (int value = 0; value < 28; ++value) {
        const auto kind = static_cast<MXLModelKind>(value);
        const std::string name(modelKindName(kind));
        if (!reference.count("loglik_" + name)) continue;
        const auto em = fitIris(kind, 1e-12);
        MXLModel& model = em->getModel();
        const double expected = reference.at("loglik_" + name)[0];
        EXPECT_EQ(model.freeParameterCount(), reference.at("params_" + name)[0]) << name;
        if (peerEndsLower(kind)) {
            EXPECT_GT(model.logLikelihood(false), expected + 1.0) << name;
            continue;
        }
        const double tolerance = iterative(kind) ? 1e-5 : 1e-8;
        EXPECT_NEAR(model.logLikelihood(false), expected, tolerance * std::abs(expected)) << name;
        if (sklearn.count("sklearn_loglik_" + name)) {
            EXPECT_NEAR(model.logLikelihood(false), sklearn.at("sklearn_loglik_" + name)[0],
                        1e-8 * std::abs(expected));
        }

        const auto& parameter = dynamic_cast<const MXLGaussianEDDAParameter&>(*model.parameter);
        const double close = iterative(kind) ? 1e-3 : 1e-6;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(parameter.proportions[k], reference.at("pro_" + name)[k], close) << name;
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(parameter.tabMean[k][j], reference.at("mean_" + name)[k * 4 + j], close) << name;
            const auto sigma = parameter.tabCovariance[k]->toFullArray();
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(sigma[i][j], reference.at("sigma_" + name)[k * 16 + i * 4 + j], close)
                        << name;
        }
    }
    EXPECT_NEAR(fitIris(MXLModelKind::Gaussian_p_L_Ck, 1e-13)->getModel().logLikelihood(false),
                -205.74910360657447, 1e-9);
    // The library's own start from the partition reaches the same fit.
    EXPECT_NEAR(fitIris(MXLModelKind::Gaussian_pk_Lk_Ck, 1e-12, true)->getModel().logLikelihood(false),
                -180.185477, 1e-6);
}

// A small two-cluster sample on a line: 0, 0.1, 0.2 and 10, 10.1, 10.2.
std::shared_ptr<MXLGaussianData> line(const std::vector<double>& values) {
    std::vector<std::shared_ptr<MXLGaussianSample>> samples;
    for (double v : values) samples.push_back(std::make_shared<MXLGaussianSample>(1, std::vector<double>{v}));
    const auto n = static_cast<std::int64_t>(values.size());
    return std::make_shared<MXLGaussianData>(n, 1, std::move(samples),
                                             std::vector<double>(values.size(), 1.0), static_cast<double>(n));
}

std::shared_ptr<MXLPartition> partitionOf(const std::vector<std::vector<std::int32_t>>& rows) {
    auto partition = std::make_shared<MXLPartition>();
    partition->setDimensions(static_cast<std::int64_t>(rows.size()),
                             static_cast<std::int32_t>(rows[0].size()));
    std::vector<std::shared_ptr<MXLPartition::Row>> shared;
    for (const auto& row : rows) shared.push_back(std::make_shared<MXLPartition::Row>(row));
    partition->setRows(std::move(shared));
    return partition;
}

const MXLModelType kFree(MXLModelKind::Gaussian_pk_Lk_I, 0);

TEST(MXLModel, StepsLabelsAndTies) {
    // Equal posteriors go to the lower index in the C step, the labels and classifyPoint.
    MXLModel tie(kFree, 2, line({0.0, 1.0}), nullptr, nullptr, nullptr);
    for (int i = 0; i < 2; ++i) tie.tik[i][0] = tie.tik[i][1] = 0.5;
    tie.cStepKeepsNk = true;  // both samples go to cluster 0
    tie.cStep();
    EXPECT_EQ(tie.cik[0][0], 1.0);
    EXPECT_EQ(tie.getLabelByMAPOrKnownPartition(1), 0);
    EXPECT_EQ(tie.classifyPoint(MXLGaussianSample(1, std::vector<double>{0.5})),
              0);  // centres 0, 0 after construction

    // A labelled sample keeps its row through every step and adds no entropy.
    const auto known = partitionOf({{0, 1}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}});
    MXLModel labelled(kFree, 2, line({0.0, 0.1, 0.2, 10.0, 10.1, 10.2}), nullptr, known.get(), nullptr);
    labelled.tik[1][0] = 1.0;
    labelled.tik[2][1] = 1.0;
    labelled.tik[4][1] = 1.0;
    labelled.tik[5][0] = 1.0;
    labelled.cStep();
    labelled.mStep();
    for (int step = 0; step < 3; ++step) {
        step == 0 ? labelled.eStep() : step == 1 ? labelled.cStep() : labelled.sStep();
        EXPECT_EQ(labelled.cik[0][1], 1.0);
        EXPECT_EQ(labelled.cik[3][0], 1.0);
    }
    EXPECT_EQ(labelled.knownLabelOf(0), 1);
    EXPECT_EQ(codeOf([&] { labelled.knownLabelOf(1); }), 78);
    EXPECT_TRUE(std::isfinite(labelled.logLikelihood(true)));

    // K = 1 labels every sample 1.
    const MXLModelType one(MXLModelKind::Gaussian_p_L_I, 0);
    MXLEMAlgo single(one, MXLStopRuleKind::NBITERATION, 5, 1, line({0.0, 0.1, 0.2}), 0.0, nullptr, nullptr,
                     nullptr);
    setMixtureRandomState(1, 2);
    single.initialize(MXLStrategyInitKind::RANDOM);
    single.run();
    std::vector<std::int64_t> labels;
    MXLTable<std::int32_t> rows;
    single.getModel().labelsAndPartition(labels, rows);
    EXPECT_EQ(labels, (std::vector<std::int64_t>{1, 1, 1}));
}

TEST(MXLModel, FailuresAndMendedCases) {
    // A known partition without a member of cluster 2: 66 at construction.
    const auto partial = partitionOf({{1, 0}, {1, 0}, {0, 0}});
    EXPECT_EQ(codeOf([&] { MXLModel(kFree, 2, line({0, 1, 2}), nullptr, partial.get(), nullptr); }), 66);

    // A C step that empties a cluster raises 66, but not within the MAP step.
    MXLModel model(kFree, 2, line({0.0, 0.1, 10.0}), nullptr, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) model.tik[i][0] = 0.9, model.tik[i][1] = 0.1;
    EXPECT_EQ(codeOf([&] { model.cStep(); }), 66);
    model.cStepKeepsNk = true;
    EXPECT_EQ(codeOf([&] { model.cStep(); }), 0);

    // The S step takes the last cluster a sample can belong to when rounding leaves the draw above the sum.
    MXLModel rounding(kFree, 2, line({0.0, 10.0}), nullptr, nullptr, nullptr);
    rounding.tik[0][0] = 0.5, rounding.tik[0][1] = 0.0;
    rounding.tik[1][0] = 0.0, rounding.tik[1][1] = 1e-300;
    const auto edge = testing::loadReference("mixlib_reference.txt").at("tea_edge_state");
    setMixtureRandomState(static_cast<std::uint32_t>(edge[0]), static_cast<std::uint32_t>(edge[1]));
    EXPECT_EQ(codeOf([&] { rounding.sStep(); }), 0);
    EXPECT_EQ(rounding.cik[0][0], 1.0);
    EXPECT_EQ(rounding.cik[1][1], 1.0);

    // A sample no cluster can have produced (every log-density -inf): 63, not NaN posteriors.
    MXLModel far(kFree, 2, line({0.0, 1e200}), nullptr, nullptr, nullptr);
    EXPECT_EQ(codeOf([&] { far.eStep(); }), 63);

    // A sample far away but finite gets log-domain posteriors favouring the nearer centre.
    MXLModel distant(kFree, 2, line({0.0, 1.0, 2.0, 50.0}), nullptr, nullptr, nullptr);
    auto& gaussian = dynamic_cast<MXLGaussianEDDAParameter&>(*distant.parameter);
    gaussian.tabMean = {{0.0}, {2.0}};
    for (auto& covariance : gaussian.tabCovariance) covariance->setSphericalValue(0.01);
    gaussian.updateInverseCovariances();
    distant.eStep();
    EXPECT_EQ(distant.sumF[3], 0.0);
    EXPECT_DOUBLE_EQ(distant.tik[3][0] + distant.tik[3][1], 1.0);
    EXPECT_GT(distant.tik[3][1], distant.tik[3][0]);
    EXPECT_DOUBLE_EQ(distant.logLikelihood(false),
                     std::log(distant.sumF[0]) + std::log(distant.sumF[1]) + std::log(distant.sumF[2]));

    // SMALL_EM where every try fails (two samples, three clusters: a cluster always empties): 116.
    MXLModel small(kFree, 3, line({0.0, 1.0}), nullptr, nullptr, nullptr);
    setMixtureRandomState(5, 6);
    EXPECT_EQ(codeOf([&] { small.initSmallEM(); }), 116);
    EXPECT_EQ(codeOf([&] { small.initUser(); }), 18);
}

// EM makes one M step per iteration after the first.
int mSteps(const MXLAlgo& algo) {
    return algo.iteration - 1;
}

TEST(MXLAlgo, StopRules) {
    const auto data = line({0.0, 0.1, 0.2, 10.0, 10.1, 10.2});
    const auto start = partitionOf({{1, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1}, {0, 1}});
    const struct {
        MXLStopRuleKind rule;
        int limit;
        double epsilon;
        int steps;  // M steps made
    } cases[] = {
        {MXLStopRuleKind::NBITERATION, 1, 0.0, 1},
        {MXLStopRuleKind::NBITERATION, 4, 0.0, 4},
        {MXLStopRuleKind::EPSILON, 100, 1e300, 3},  // the first comparison is made at iteration 4
        {MXLStopRuleKind::NBITERATION_EPSILON, 2, 0.0, 2},
        {MXLStopRuleKind::NBITERATION_EPSILON, 100, 1e300, 3},
    };
    for (const auto& c : cases) {
        MXLEMAlgo em(kFree, c.rule, c.limit, 2, data, c.epsilon, start, nullptr, nullptr);
        em.initialize(MXLStrategyInitKind::USER_PARTITION);
        em.run();
        EXPECT_EQ(mSteps(em), c.steps) << static_cast<int>(c.rule) << " " << c.limit;
    }
    // CEM with tolerance 0: a change of exactly 0 continues, up to the iteration limit.
    MXLCEMAlgo cem(kFree, MXLStopRuleKind::NBITERATION_EPSILON, 50, 2, data, 0.0, start, nullptr, nullptr);
    cem.initialize(MXLStrategyInitKind::USER_PARTITION);
    cem.run();
    EXPECT_EQ(cem.iteration, 51);
    EXPECT_TRUE(cem.getModel().labelsFromClassification);

    // SEM with NBITERATION 1 runs its 30 iterations and ends on the best of them.
    setMixtureRandomState(9, 10);
    MXLSEMAlgo sem(kFree, MXLStopRuleKind::NBITERATION, 1, 2, data, 0.0, start, nullptr, nullptr);
    sem.initialize(MXLStrategyInitKind::USER_PARTITION);
    sem.run();
    EXPECT_EQ(sem.iteration, 2);
    EXPECT_DOUBLE_EQ(sem.getModel().logLikelihood(true), sem.bestLogLikelihood);

    // A model handed on takes the receiving algorithm's label source.
    MXLEMAlgo after(kFree, MXLStopRuleKind::NBITERATION, 3, 2, data, 0.0, start, nullptr, nullptr);
    after.setModel(cem.getModel());
    EXPECT_FALSE(after.getModel().labelsFromClassification);
    after.run();
    EXPECT_EQ(after.getModel().getLabelByMAPOrKnownPartition(4),
              after.getModel().getLabelByMAPOrKnownPartition(5));
}

TEST(MXLGaussianParameter, FreeParametersAndOneClusterLikelihood) {
    // K = 2, d = 3 (gamma = 6).
    const struct {
        MXLModelKind kind;
        int count;
    } counts[] = {{MXLModelKind::Gaussian_pk_Lk_C, 14},      {MXLModelKind::Gaussian_p_L_I, 7},
                  {MXLModelKind::Gaussian_p_Lk_I, 8},        {MXLModelKind::Gaussian_pk_Lk_I, 9},
                  {MXLModelKind::Gaussian_p_Lk_Dk_A_Dk, 16}, {MXLModelKind::Gaussian_pk_Lk_Bk, 13}};
    testing::TempFolder folder;
    const auto data =
        std::make_shared<MXLGaussianData>(4, 3, folder.write("d.txt", "1 0 0  -1 0 0  0 1 0  0 -1 0"));
    for (const auto& c : counts) {
        const MXLModelType type(c.kind, 0);
        EXPECT_EQ(MXLModel(type, 2, data, nullptr, nullptr, nullptr).freeParameterCount(), c.count);
    }
    // Data whose covariance is a multiple of the identity: the three families agree.
    const auto round = std::make_shared<MXLGaussianData>(
        6, 3, folder.write("r.txt", "1 0 0  -1 0 0  0 1 0  0 -1 0  0 0 1  0 0 -1"));
    const MXLModelType spherical(MXLModelKind::Gaussian_p_L_I, 0), diagonal(MXLModelKind::Gaussian_p_L_B, 0),
        general(MXLModelKind::Gaussian_p_L_C, 0);
    const double one = MXLModel(general, 2, round, nullptr, nullptr, nullptr).getLogLikelihoodOne();
    EXPECT_NEAR(MXLModel(spherical, 2, round, nullptr, nullptr, nullptr).getLogLikelihoodOne(), one, 1e-12);
    EXPECT_NEAR(MXLModel(diagonal, 2, round, nullptr, nullptr, nullptr).getLogLikelihoodOne(), one, 1e-12);
    // -0.5 (n (ln det + d ln 2 pi) + Q) with Sigma = I / 3, Q = 6 * 3.
    EXPECT_NEAR(one, -0.5 * (6 * (3 * std::log(1.0 / 3) + 3 * 1.8378770664093453) + 18), 1e-12);
    // A constant variable stops a diagonal model with 72.
    const auto flat = std::make_shared<MXLGaussianData>(4, 2, folder.write("f.txt", "1 5 2 5 3 5 4 5"));
    MXLModel constant(diagonal, 1, flat, nullptr, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) constant.cik[i][0] = 1.0;
    constant.computeClusterSizes();
    EXPECT_EQ(codeOf([&] { constant.mStep(); }), 72);
}

TEST(MXLGaussianParameter, ParameterFilesRoundTrip) {
    testing::TempFolder folder;
    const MXLModelType type(MXLModelKind::Gaussian_pk_Lk_Ck, 0);
    const std::string path = folder.write("p.txt", "0.25 1 2  2 0.5 0.5 1\n0.75 -1 0  1 0 0 3\n");
    const MXLGaussianGeneralParameter user(2, 2, type, path);
    EXPECT_DOUBLE_EQ(user.tabInvSqrtDet[0], 1.0 / std::sqrt(1.75));
    std::ostringstream numbers;
    user.writeParameters(numbers, false);
    const MXLGaussianGeneralParameter again(2, 2, type, folder.write("q.txt", numbers.str()));
    EXPECT_EQ(again.proportions, user.proportions);
    EXPECT_EQ(again.tabMean, user.tabMean);
    EXPECT_EQ(again.tabCovariance[1]->toFullArray(), user.tabCovariance[1]->toFullArray());
    EXPECT_EQ(codeOf([&] { MXLGaussianGeneralParameter(2, 2, type, folder.path("none.txt")); }), 27);

    std::ostringstream text;
    const MXLModelType single(MXLModelKind::Gaussian_pk_Lk_Ck, 0);
    MXLGaussianGeneralParameter tiny(1, 1, single, folder.write("t.txt", "1 0.5 2"));
    tiny.writeParameters(text, true);
    EXPECT_EQ(text.str(),
              "\t\t\tComponent 1\n\t\t\t---------\n\t\t\tMixing proportion : 1\n\t\t\tMean : 0.5 \n"
              "\t\t\tCovariance matrix : \n\t\t\t\t2 \n\n\n");
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

TEST(MXLModel, EveryStartReachesAFit) {
    // Seeded starts on iris, then EM: each ends at a proper fit (the species start reaches -180.185).
    const MXLModelType type(MXLModelKind::Gaussian_pk_Lk_Ck, 0);
    for (auto kind : {MXLStrategyInitKind::RANDOM, MXLStrategyInitKind::SMALL_EM,
                      MXLStrategyInitKind::CEM_INIT, MXLStrategyInitKind::SEM_MAX}) {
        setMixtureRandomState(11, 12);
        MXLEMAlgo em(type, MXLStopRuleKind::NBITERATION_EPSILON, 1000, 3, iris(), 1e-9, nullptr, nullptr,
                     nullptr);
        em.initialize(kind);
        em.run();
        const double likelihood = em.getModel().logLikelihood(false);
        EXPECT_GT(likelihood, -200.0) << static_cast<int>(kind);
        EXPECT_LT(likelihood, -100.0) << static_cast<int>(kind);
    }
}

}  // namespace
}  // namespace norvatek
