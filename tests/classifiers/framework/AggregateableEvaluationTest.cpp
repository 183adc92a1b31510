/*
 * Checks that evaluations gathered in parts merge into the figures of a single pass, that class
 * priors can be supplied from outside, and that stored predictions can be thinned or dropped. An
 * evaluation is first set up with evaluation() on a dataset, then fed one distribution and row at
 * a time. A merged one instead takes its setup from a part through aggregate(), adds the parts
 * with aggregateEval() and is finalized before its figures are read.
 */
#include "classifiers/framework/AggregateableEvaluation.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <set>

namespace norvatek {
namespace {

// The class is the sole attribute, so a row is just its class index. An empty list gives a dataset
// with labels but no rows.
std::shared_ptr<InstancesDataset> nominalRows(long k, const std::vector<double>& classes) {
    std::vector<std::string> labels;
    for (long i = 0; i < k; ++i) labels.push_back("c" + std::to_string(i));
    auto data = InstancesDataset::create("d", {AttributeProperties::nominal("class", labels)});
    data->setClassIndex(0);
    for (double c : classes) data->add(*Instance::make(1, {c}));
    return data;
}

// Row i of the data with a distribution leaning to class (i mod 3).
std::vector<double> distributionFor(long i) {
    // The base sums to 0.6 and the added 0.4 makes it 1: row 0 gives {0.5, 0.2, 0.3} and row 1
    // gives {0.1, 0.6, 0.3}.
    std::vector<double> d{0.1, 0.2, 0.3};
    d[static_cast<std::size_t>(i % 3)] += 0.4;
    return d;
}

TEST(AggregateableEvaluation, HalvesMergeIntoTheWhole) {
    const auto data = nominalRows(3, {0, 1, 2, 2, 1, 0, 0, 2, 1, 1, 0, 2});
    AggregateableEvaluationWithPriors whole, first, second;
    // All three are set up on the full data, so the parts differ from the whole just in the rows
    // they are fed: 5 and 7 of the 12.
    for (auto* e : {&whole, &first, &second}) e->evaluation(*data);
    for (long i = 0; i < data->numInstances(); ++i) {
        whole.evaluateModelOnceAndRecordPredictionArray(distributionFor(i), *data->instance(i));
        (i < 5 ? first : second)
            .evaluateModelOnceAndRecordPredictionArray(distributionFor(i), *data->instance(i));
    }
    AggregateableEvaluation merged;
    merged.aggregate(first);
    // aggregate() took over the priors but no results, which is why the first part is passed again
    // to aggregateEval().
    EXPECT_EQ(merged.numInstances(), 0.0);
    EXPECT_EQ(merged.m_ClassPriors(), first.m_ClassPriors());
    merged.aggregateEval(first);
    merged.aggregateEval(second);
    merged.finalizeAggregation();
    EXPECT_EQ(merged.confusionMatrix(), whole.confusionMatrix());
    EXPECT_EQ(merged.correct(), whole.correct());
    // Adding floating-point numbers in another order can change the last bits, hence a tolerance
    // here while the confusion matrix must match exactly.
    EXPECT_NEAR(merged.meanAbsoluteError(), whole.meanAbsoluteError(), 1e-15);
    EXPECT_NEAR(merged.rootRelativeSquaredError(), whole.rootRelativeSquaredError(), 1e-12);
    EXPECT_EQ(merged.predictions()->size(), 12u);
    EXPECT_EQ(merged.m_MarginCounts(), whole.m_MarginCounts());
    EXPECT_DOUBLE_EQ(merged.kappa(), whole.kappa());
    EXPECT_DOUBLE_EQ(merged.areaUnderROC(1), whole.areaUnderROC(1));
    EXPECT_NEAR(merged.SFSchemeEntropy(), whole.SFSchemeEntropy(), 1e-12);

    // An evaluation of another class count is not merged.
    AggregateableEvaluation other;
    other.evaluation(*nominalRows(2, {}));
    platform::RecordingAlerts alerts;
    merged.aggregateEval(other);
    EXPECT_EQ(alerts.count(), 1u);
    // The refused merge leaves the 12 rows already gathered untouched.
    EXPECT_EQ(merged.numInstances(), 12.0);
}

TEST(AggregateableEvaluation, PriorsCountedElsewhere) {
    AggregateableEvaluationWithPriors nominal;
    nominal.evaluation(*nominalRows(3, {}));
    nominal.useNoPriors();
    // One is added to each count, so {2, 0, 5} becomes {3, 1, 6} and no class has a zero prior.
    // The sum 10 comes from these values, not from the 99 passed along. The call also ends the
    // no-priors state.
    nominal.setPriors(std::vector<double>{2, 0, 5}, 99);
    EXPECT_FALSE(nominal.m_NoPriors());
    EXPECT_EQ(nominal.m_ClassPriors(), (std::vector<double>{3, 1, 6}));
    EXPECT_EQ(nominal.m_ClassPriorsSum(), 10.0);

    platform::RecordingAlerts alerts;
    // Two counts for three classes are refused, and the earlier sum of 10 stays.
    nominal.setPriors(std::vector<double>{1, 1}, 2);
    EXPECT_TRUE(
        alerts.contains("Evaluation with Priors Error", "Supplied priors array is not of the right length"));
    EXPECT_EQ(nominal.m_ClassPriorsSum(), 10.0);

    auto numericHeader = InstancesDataset::create("n", {AttributeProperties::numeric("y")});
    numericHeader->setClassIndex(0);
    numericHeader->add(*Instance::make(1, {4.0}));
    AggregateableEvaluationWithPriors numeric;
    numeric.evaluation(*numericHeader);
    numeric.setNumericPriorsFromBuffer();
    // For a numeric class the one element is a total and the second argument its count: 30 / 12 =
    // 2.5. The row holding 4.0 has no part in it.
    numeric.setPriors(std::vector<double>{30}, 12);
    EXPECT_DOUBLE_EQ((*numeric.m_ClassPriors())[0] / numeric.m_ClassPriorsSum(), 2.5);
}

TEST(AggregateableEvaluation, PruningKeepsDistinctRecords) {
    // The kept number is rounded down but is at least one: 95 * 0.1 = 9.5 keeps 9, and 5 * 0.1 =
    // 0.5 keeps 1. Fractions of 1 or more keep all records.
    const struct {
        long stored;
        double fraction;
        std::size_t kept;
    } cases[] = {{95, 0.1, 9}, {5, 0.1, 1}, {20, 1.0, 20}, {20, 3.0, 20}};
    for (const auto& c : cases) {
        std::vector<double> classes(static_cast<std::size_t>(c.stored), 0.0);
        const auto data = nominalRows(2, classes);
        AggregateableEvaluationWithPriors e;
        e.evaluation(*data);
        for (long i = 0; i < c.stored; ++i) {
            data->instance(i)->setWeight(static_cast<double>(i + 1));  // tells the records apart
            e.evaluateModelOnceAndRecordPredictionArray(std::vector<double>{0.6, 0.4}, *data->instance(i));
        }
        e.prunePredictions(c.fraction, 42);
        ASSERT_EQ(e.predictions()->size(), c.kept) << c.stored << " " << c.fraction;
        // A set drops repeats, so its size equals the kept number just when no record was kept
        // twice.
        std::set<double> weights;
        for (const auto& record : *e.predictions()) weights.insert(record.weight());
        EXPECT_EQ(weights.size(), c.kept);
    }
    AggregateableEvaluationWithPriors none;
    // Pruning before anything is stored has to be harmless and must not create a list.
    none.prunePredictions(0.5, 1);
    EXPECT_FALSE(none.predictions());
    none.evaluation(*nominalRows(2, {0}));
    none.evaluateModelOnceAndRecordPredictionArray(std::vector<double>{1, 0},
                                                   *nominalRows(2, {0})->instance(0));
    none.deleteStoredPredictions();
    EXPECT_FALSE(none.predictions());
}

}  // namespace
}  // namespace norvatek
