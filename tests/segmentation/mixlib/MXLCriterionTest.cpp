/*
 * Checks how fitted mixtures are scored and chosen, and how the strategy that drives a fit is
 * read, verified and run. Criteria are tested first on models whose densities are set by hand,
 * then through MXLSelection, which takes estimations that have already run, records a value and an
 * error for each, and picks the best index. Failures show up in two ways, as a thrown code caught
 * by codeOf or as a code kept in the selection's records, and the tests tell these apart. The
 * strategy tests feed text to input() and then call verify(), which applies rules that input()
 * alone lets through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "segmentation/mixlib/MXLCriterion.h"
#include "segmentation/mixlib/MXLGaussianModels.h"
#include "segmentation/mixlib/MixlibTestSupport.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {
namespace {

using testing::codeOf;

std::string fixture(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/segmentation/" + name;
}

// Sample i is the single number i. The block tests depend on the weights alone, and the total is
// their sum, so a test that wants a mismatch must overwrite it afterwards.
std::shared_ptr<MXLGaussianData> weighted(const std::vector<double>& weights) {
    std::vector<std::shared_ptr<MXLGaussianSample>> samples;
    double total = 0.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        samples.push_back(
            std::make_shared<MXLGaussianSample>(1, std::vector<double>{static_cast<double>(i)}));
        total += weights[i];
    }
    return std::make_shared<MXLGaussianData>(static_cast<std::int64_t>(weights.size()), 1, std::move(samples),
                                             weights, total);
}

// Keeps the order of the samples inside each block, so a comparison with the result also checks
// the order in which they were dealt out.
std::vector<std::vector<std::int64_t>> samplesOf(const std::vector<MXLCVBlock>& blocks) {
    std::vector<std::vector<std::int64_t>> out;
    for (const auto& block : blocks) {
        out.emplace_back();
        for (const auto& entry : block.samples) out.back().push_back(entry.sampleIndex);
    }
    return out;
}

TEST(MXLCriterion, Blocks) {
    // 7 unit samples with 10 blocks asked for: 7 leave-one-out blocks.
    EXPECT_EQ(leaveOneOutBlocks(*weighted(std::vector<double>(7, 1.0))).size(), 7u);
    // Diagonal, 3 blocks, weights 2, 1, 1, 1: sample 0 stands in blocks 0 and 1 with weight 1 in each.
    const auto diagonal = diagonalBlocks(*weighted({2, 1, 1, 1}), 3);
    // Units of weight are dealt to the blocks in turn: the two units of sample 0 go to blocks 0
    // and 1, sample 1 to block 2, sample 2 to block 0 and sample 3 to block 1.
    EXPECT_EQ(samplesOf(diagonal), (std::vector<std::vector<std::int64_t>>{{0, 2}, {0, 3}, {1}}));
    EXPECT_EQ(diagonal[0].samples[0].weight, 1.0);
    EXPECT_EQ(diagonal[0].weight, 2.0);
    // Random, W = 10 and 3 blocks: 4, 3 and 3 units, each sample in exactly one block.
    setMixtureRandomState(3, 4);
    const auto random = randomBlocks(*weighted(std::vector<double>(10, 1.0)), 3);
    // 10 units over 3 blocks leave a remainder of 1, which goes to the first block.
    EXPECT_EQ(random[0].weight, 4.0);
    EXPECT_EQ(random[1].weight, 3.0);
    EXPECT_EQ(random[2].weight, 3.0);
    std::vector<int> seen(10, 0);
    for (const auto& block : random)
        for (const auto& entry : block.samples) ++seen[entry.sampleIndex];
    EXPECT_EQ(seen, std::vector<int>(10, 1));
    // Weights that do not add up to the total: 78.
    auto wrong = weighted({1, 1});
    wrong->weightTotal = 3.0;
    EXPECT_EQ(codeOf([&] { diagonalBlocks(*wrong, 2); }), 78);
}

TEST(MXLCriterion, BICAndNEC) {
    // Log-likelihood -100, 5 free parameters (Gaussian_p_L_I, K = 2, d = 2) and weight total e^2: 210.
    const double w = std::exp(2.0);
    auto data = std::make_shared<MXLGaussianData>(
        1, 2, std::vector<std::shared_ptr<MXLGaussianSample>>{std::make_shared<MXLGaussianSample>(2)},
        std::vector<double>{w}, w);
    const MXLModelType type(MXLModelKind::Gaussian_p_L_I, 0);
    MXLModel model(type, 2, data, nullptr, nullptr, nullptr);
    // The log-likelihood is the weighted sum of the logs of sumF, here w * (-100 / w) = -100, so
    // no fit is needed. The criterion is then 2 * 100 + 5 * ln(e^2) = 210; the 5 parameters are 4
    // mean coordinates and one shared volume.
    model.sumF[0] = std::exp(-100.0 / w);
    MXLBICCriterion bic;
    bic.setModel(model);
    bic.run(true);
    EXPECT_NEAR(bic.value, 210.0, 1e-12);

    MXLModel single(type, 1, weighted({1, 1, 1}), nullptr, nullptr, nullptr);
    MXLNECCriterion nec;
    nec.setModel(single);
    nec.run(true);
    // One cluster has the value 1 by convention, so the model need not have been fitted.
    EXPECT_EQ(nec.value, 1.0);
}

// Fits of iris from the species partition with one strategy {USER_PARTITION, EM to 1e-12}.
struct IrisRun {
    std::shared_ptr<MXLData> data = std::make_shared<MXLGaussianData>(150, 4, fixture("iris.txt"));
    MXLStrategyType strategy;
    // Held by pointer so that the addresses of the types stay put while the vector grows. Declared
    // before the estimations, the data, strategy and types are also destroyed after them.
    std::vector<std::unique_ptr<MXLModelType>> types;
    std::vector<std::unique_ptr<MXLEstimation>> estimations;

    IrisRun() {
        strategy.initType = std::make_unique<MXLStrategyInitType>(MXLStrategyInitKind::USER_PARTITION);
        strategy.initType->initPartitions.push_back(
            std::make_shared<MXLPartition>(150, 3, fixture("iris_species.txt")));
        // A default strategy already has one algorithm, so slot 0 can be overwritten. The count is
        // the largest the reader accepts, which leaves the tolerance to end the fit.
        strategy.settings()[0] = {MXLAlgoKind::EM, MXLStopRuleKind::NBITERATION_EPSILON, 100000, 1e-12};
    }
    void add(MXLModelKind kind) {
        types.push_back(std::make_unique<MXLModelType>(kind, 0));
        estimations.push_back(std::make_unique<MXLEstimation>(
            strategy, *types.back(), 3, data, strategy.initType->initPartitions[0], nullptr, nullptr));
        estimations.back()->run();
    }
    // The pointers do not own the estimations, so the IrisRun must outlive a selection built on
    // them.
    std::vector<MXLEstimation*> list() const {
        std::vector<MXLEstimation*> out;
        for (const auto& e : estimations) out.push_back(e.get());
        return out;
    }
};

TEST(MXLSelection, CrossValidationOnIris) {
    // iris_cv.py: two diagonal blocks, the fits down-dated without refitting: 1 error in 150 for both.
    IrisRun run;
    run.add(MXLModelKind::Gaussian_pk_Lk_Ck);
    run.add(MXLModelKind::Gaussian_pk_Lk_I);
    // The third number is the count of estimations in the list, the fourth the number of blocks.
    MXLSelection cv(MXLCriterionKind::CV, run.list(), 1, 1, 2, 2, MXLCVInitBlocksKind::DIAG);
    cv.run(true);
    EXPECT_NEAR(cv.criterionValues[0], 1.0 / 150, 1e-15);
    EXPECT_NEAR(cv.criterionValues[1], 1.0 / 150, 1e-15);
    // Equal values: the model with fewer free parameters wins.
    EXPECT_EQ(cv.bestIndex, 1);
    // The tie was settled by 17 free parameters against 44: both have 2 proportions and 12 means,
    // then 3 volumes against 3 full covariances of 10 entries.
    EXPECT_EQ(cv.getCVLabels().size(), 150u);
}

TEST(MXLSelection, FailuresAndTies) {
    IrisRun run;
    run.add(MXLModelKind::Gaussian_pk_Lk_Ck);
    run.add(MXLModelKind::Gaussian_pk_Lk_Ck);
    run.add(MXLModelKind::Gaussian_pk_L_I);
    // Marks a finished fit as failed, so what is tested is how the selection treats the error and
    // not how a fit comes to fail.
    run.estimations[2]->setErrorType(66);
    MXLSelection bic(MXLCriterionKind::BIC, run.list(), 1, 1, 3);
    bic.run(true);
    EXPECT_EQ(bic.bestIndex, 0);  // equal values and counts: the earlier estimation
    EXPECT_EQ(bic.criterionErrors, (std::vector<std::int32_t>{0, 0, 66}));
    // The 0 of a failed estimation would be the lowest value, well under the 580.8 of the others,
    // so the choice has to go by the error and not by the value alone.
    EXPECT_EQ(bic.criterionValues[2], 0.0);
    EXPECT_NEAR(bic.getBestCriterionValue(), -2 * -180.185477131 + 44 * std::log(150.0), 1e-6);

    for (auto& e : run.estimations) e->setErrorType(66);
    MXLSelection none(MXLCriterionKind::ICL, run.list(), 1, 1, 3);
    // With no usable estimation at all, run() throws. When the estimations are good but the
    // criterion fails on them, as below, it returns and keeps the code in errorType.
    EXPECT_EQ(codeOf([&] { none.run(true); }), 51);

    // A K-cluster fit no better than one cluster: NEC raises 65 and the selection has no best (53).
    IrisRun one;
    one.add(MXLModelKind::Gaussian_pk_Lk_Ck);
    MXLModel& model = one.estimations[0]->getModel();
    model.sumF.assign(150, 1.0);
    // The other 149 densities are 1 and add nothing, so the log-likelihood equals that of one
    // cluster. NEC divides by the difference of the two, which is then 0.
    model.sumF[0] = std::exp(model.getLogLikelihoodOne());
    MXLSelection nec(MXLCriterionKind::NEC, one.list(), 1, 1, 1);
    nec.run(true);
    EXPECT_EQ(nec.criterionErrors[0], 65);
    EXPECT_EQ(nec.errorType, 53);
    EXPECT_EQ(nec.bestIndex, -1);
}

TEST(MXLSelection, CrossValidationBlockHoldingAWholeCluster) {
    // 0, 1, 2 in one cluster and 10, 11 in the other, interleaved so that the second of two diagonal blocks
    // holds the whole of the second cluster.
    std::vector<std::shared_ptr<MXLGaussianSample>> samples;
    // Dealt in turn to two blocks, samples 0, 2 and 4 go to the first and 10 and 11 to the second.
    // Taking the second block out leaves its cluster with no weight.
    for (double v : {0.0, 10.0, 1.0, 11.0, 2.0})
        samples.push_back(std::make_shared<MXLGaussianSample>(1, std::vector<double>{v}));
    auto data = std::make_shared<MXLGaussianData>(5, 1, std::move(samples), std::vector<double>(5, 1.0), 5.0);
    auto start = std::make_shared<MXLPartition>();
    start->setDimensions(5, 2);
    std::vector<std::shared_ptr<MXLPartition::Row>> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(std::make_shared<MXLPartition::Row>(std::vector<std::int32_t>{i % 2 == 0, i % 2 == 1}));
    start->setRows(std::move(rows));

    MXLStrategyType strategy;
    strategy.initType = std::make_unique<MXLStrategyInitType>(MXLStrategyInitKind::USER_PARTITION);
    strategy.initType->initPartitions.push_back(start);
    strategy.settings()[0] = {MXLAlgoKind::EM, MXLStopRuleKind::NBITERATION, 5, 0.0};
    const MXLModelType type(MXLModelKind::Gaussian_p_L_I, 0);
    MXLEstimation estimation(strategy, type, 2, data, start, nullptr, nullptr);
    estimation.run();

    // The failure is kept as 66 in both records.
    MXLSelection cv(MXLCriterionKind::CV, {&estimation}, 1, 1, 1, 2, MXLCVInitBlocksKind::DIAG);
    // The run must return normally although its one candidate fails; the checks below read the
    // outcome from the records.
    cv.run(true);
    EXPECT_EQ(cv.criterionErrors[0], 66);
    EXPECT_EQ(cv.criteria[0]->errorType, 66);
    EXPECT_EQ(cv.bestIndex, -1);
    EXPECT_EQ(cv.errorType, 53);
}

TEST(MXLStrategyType, SectionReader) {
    const MXLModelType type(MXLModelKind::Gaussian_pk_Lk_C, 0);
    const auto data = weighted({1, 1, 1, 1});
    // Each text is read on its own and must give the code beside it, 0 meaning accepted. Keywords
    // may be in any letter case, but their values must match exactly: "InitType RANDOM" is taken
    // and "inittype random" gives 17. The pairs around a limit fix it, such as 100000 and 100001
    // iterations or 5 and 6 algorithms.
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule NBITERATION stoprulevalue 100", 0},
        {"InitType RANDOM NbAlgorithm 1 Algorithm EM StopRule NBITERATION StopRuleValue 100000", 0},
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule NBITERATION stoprulevalue 100001", 22},
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule NBITERATION stoprulevalue 0", 23},
        {"inittype random nbalgorithm 1", 17},
        {"nbalgorithm 1", 42},
        {"inittype RANDOM algorithm EM", 44},
        {"inittype RANDOM nbalgorithm 5 algorithm MAP algorithm MAP algorithm MAP algorithm MAP algorithm "
         "MAP",
         0},
        {"inittype RANDOM nbalgorithm 6", 19},
        {"inittype RANDOM nbalgorithm 0", 20},
        {"inittype RANDOM nbalgorithm 1 algorithm XEM", 21},
        {"inittype RANDOM nbalgorithm 1 EM", 45},
        {"inittype RANDOM nbalgorithm 1 algorithm EM rule EPSILON", 46},
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule EPS", 29},
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule EPSILON value 1", 47},
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule EPSILON stoprulevalue 0", 24},
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule EPSILON stoprulevalue 0.000001", 0},
        {"inittype RANDOM nbalgorithm 1 algorithm CEM stoprule EPSILON stoprulevalue 0", 0},
        {"inittype RANDOM nbalgorithm 1 algorithm SEM stoprule EPSILON stoprulevalue 1", 117},
        // No iterations are no algorithm: the count is a positive whole number under either rule.
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule NBITERATION_EPSILON stoprulevalue 0 0.001", 23},
        {"inittype RANDOM nbalgorithm 1 algorithm EM stoprule NBITERATION_EPSILON stoprulevalue 1 0.001", 0},
        {"inittype USER initfile a.txt nbalgorithm 1", 27},
        {"inittype USER_PARTITION nbalgorithm 1", 43},
    };
    for (const auto& c : cases) {
        MXLStrategyType strategy;
        std::istringstream in(c.text);
        EXPECT_EQ(codeOf([&] { strategy.input(in, *data, {2}, type); }), c.code) << c.text;
    }
    // A value that is no number, a negative count or a tolerance beyond the range of a double is refused
    // naming the keyword and its line: "abc 0.000001" once ran 0 iterations with the default tolerance,
    // "-5" and "100 1e309" ran with no alert, each reported as a success of another rule.
    const struct {
        const char* value;
        const char* rule;
        int code;
        // An empty reason means that the code alone is checked.
        const char* reason;
    } values[] = {
        {"abc 0.000001", "NBITERATION_EPSILON", 47, "line 2: the value \"abc\" of StopRuleValue is not a whole number"},
        {"-5", "NBITERATION_EPSILON", 23, ""},
        {"-5", "NBITERATION", 23, ""},
        {"100 1e309", "NBITERATION_EPSILON", 47, "line 2: the value 1e309 of StopRuleValue is beyond the range of a double"},
        {"100 x", "NBITERATION_EPSILON", 47, "line 2: the value \"x\" of StopRuleValue is not a number"},
        {"12x", "NBITERATION", 47, "line 2: the value \"12x\" of StopRuleValue is not a whole number"},
        {"1e-3x", "EPSILON", 47, "line 2: the value \"1e-3x\" of StopRuleValue is not a number"},
        {"", "EPSILON", 47, "line 2: the value \"\" of StopRuleValue is not a number"},
        // A word after the values that is no keyword: "100 1abc" was read as the tolerance 100.
        {"100 1abc", "EPSILON", 47, "line 2: the word \"1abc\" after the values of StopRuleValue is no keyword"},
        {"10\n0.01 zz", "NBITERATION_EPSILON", 47,
         "line 3: the word \"zz\" after the values of StopRuleValue is no keyword"},
        {"10 20", "NBITERATION", 47, "line 2: the word \"20\" after the values of StopRuleValue is no keyword"},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(std::string(v.rule) + " " + v.value);
        MXLStrategyType strategy;
        // The value goes on a line of its own so that the line number in the message is tested: 2
        // for a plain value, 3 for the word after "10\n0.01".
        std::istringstream in(std::string("inittype RANDOM nbalgorithm 1 algorithm EM stoprule ") + v.rule +
                              " stoprulevalue\n" + v.value);
        try {
            strategy.input(in, *data, {2}, type);
            // Reached when the text is accepted, which is a failure for each entry of this table.
            ADD_FAILURE() << "taken";
        } catch (const MixtureError& error) {
            EXPECT_EQ(error.code(), v.code);
            if (*v.reason) {
                EXPECT_EQ(std::string(error.what()), v.reason);
            }
        }
    }

    MXLStrategyType strategy;
    std::istringstream in(
        "inittype RANDOM nbalgorithm 2 algorithm MAP algorithm SEM stoprule NBITERATION_EPSILON "
        "stoprulevalue 10 0.01");
    strategy.input(in, *data, {2}, type);
    EXPECT_EQ(strategy.settings()[0].algoKind, MXLAlgoKind::MAP);
    // MAP was given without a stop rule and counts as a single iteration.
    EXPECT_EQ(strategy.settings()[0].nbIteration, 1);
    EXPECT_EQ(codeOf([&] { strategy.verify(); }), 104);  // MAP first with a second algorithm
    // SEM moves to index 0, which is why the stop rule below is set there. The reader let its
    // NBITERATION_EPSILON rule through, and verify() is what refuses it.
    strategy.removeAlgo(0);
    EXPECT_EQ(codeOf([&] { strategy.verify(); }), 117);  // SEM must stop after a number of iterations
    strategy.setAlgoStopRule(MXLStopRuleKind::NBITERATION, 0);
    EXPECT_TRUE(strategy.verify());

    std::ostringstream printed;
    MXLStrategyType defaults;
    printed << defaults;
    // Pins the defaults as well as the layout: RANDOM start, one EM, 200 iterations, tolerance
    // 0.0001.
    EXPECT_EQ(printed.str(),
              "\tStrategy : \n\t--------\n\tInitial start parameters method : RANDOM\n"
              "\tNumber of algorithms in the strategy : 1\n\tAlgorithm 1\n\t  Type : EM\n"
              "\t  Stopping rule : NBITERATION_EPSILON\n\t  Number of iterations : 200\n"
              "\t  Set tolerance (xml criterion) : 0.0001\n");
}

TEST(MXLStrategy, MFirstRunsAloneFromTheKnownLabels) {
    testing::TempFolder folder;
    auto data = std::make_shared<MXLGaussianData>(150, 4, fixture("iris.txt"));
    MXLStrategyType strategy;
    const MXLModelType type(MXLModelKind::Gaussian_pk_Lk_Ck, 0);
    // The kind of start is set before its file, and verify() follows once the algorithm is in
    // place, since what it accepts depends on both.
    strategy.setInitKind(MXLStrategyInitKind::USER_PARTITION, *data, {3}, type);
    strategy.setInitPartitionFile(fixture("iris_species.txt"), 0);
    strategy.setAlgoKind(MXLAlgoKind::M, 0);
    EXPECT_TRUE(strategy.verify());
    const MXLPartition known(150, 3, fixture("iris_species.txt"));
    // The species serve twice, as the starting partition and as the known labels.
    MXLStrategy run(strategy, type, 3, data, strategy.initType->initPartitions[0], &known, nullptr);
    run.run();
    // One M step from the species: the means of the species.
    const auto& mean = dynamic_cast<const MXLGaussianParameter&>(*run.getModel().parameter).tabMean[0];
    EXPECT_NEAR(mean[0], 5.006, 1e-12);
    // An incomplete starting partition is refused with M.
    std::string rows;
    // All 150 samples go to the first cluster, so the other two have none from which an M step
    // could estimate them.
    for (int i = 0; i < 150; ++i) rows += "1 0 0\n";
    strategy.setInitPartitionFile(folder.write("p.txt", rows), 0);
    EXPECT_EQ(codeOf([&] { strategy.verify(); }), 107);
}

}  // namespace
}  // namespace norvatek
