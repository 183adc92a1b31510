/*
 * Checks the least median of squares learner: how many subsamples it tries, which rows it rejects
 * as outliers, and the least-squares model it finally fits to the rows it keeps. Training on stack
 * loss data is followed from the best median through the zero weights and the kept rows to
 * coefficients equal to those of a plain LinearRegression on the same rows. Other tests cover the
 * fallback to all rows when subsampling is impossible, repeatability under equal seeds, and the
 * static helpers for selection and combinations. The seed option -G fixes the random subsamples,
 * so the exact comparisons depend on it.
 */
#include "classifiers/regression/LeastMedianLinearRegression.h"
#include "classifiers/regression/LinearRegression.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "classifiers/regression/RegressionTestSupport.h"

#include <set>

namespace norvatek {
namespace {

using namespace testing;

// n rows of y = 3 x + 1 with a small alternating wiggle.
std::shared_ptr<InstancesDataset> line(int n) {
    // The wiggle of 0.1 keeps the rows off an exact line, so residuals are small but not zero.
    std::vector<Values> rows;
    for (int i = 0; i < n; ++i) rows.push_back({static_cast<double>(i), 3.0 * i + 1.0 + (i % 2 ? 0.1 : -0.1)});
    return numericData({"x", "y"}, rows, 1);
}

std::shared_ptr<LeastMedianLinearRegression> lms(std::vector<std::string> options) {
    auto learner = std::make_shared<LeastMedianLinearRegression>();
    learner->setOptions(options);
    return learner;
}

TEST(LeastMedianLinearRegression, NumberOfSubsamples) {
    const struct {
        int rows;
        const char* size;
        // For few rows this is the number of possible subsamples: C(10, 4) = 210 and C(13, 6) =
        // 1716. Beyond that it is a fixed number for each size, as 14 rows at size 6 give 120
        // instead of 3003. Size 7 gives 30 even for 10 rows, where 120 subsamples exist.
        long samples;
    } cases[] = {{10, "-S 4", 210}, {100, "-S 4", 80}, {10, "-S 7", 30}, {100, "-S 7", 30}, {14, "-S 6", 120},
                 {13, "-S 6", 1716}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        auto learner = lms({c.size, "-G 3"});
        learner->buildClassifier(*line(c.rows));
        EXPECT_EQ(learner->m_samplesField(), c.samples);
    }
}

TEST(LeastMedianLinearRegression, StacklossOutliersGetWeightZero) {
    // MASS::lqs(stack.loss ~ ., stackloss, method = "lms") puts rows 1 2 3 4 8 13 14 20 21 at
    // |residual| / scale >= 2.5 (make_linear_references.R). Its exhaustive search reaches a median squared
    // residual of 0.154; 80 random subsamples of four rows reach 0.479 here (a subsample whose columns are
    // aliased fits its columns of full rank), so the scale is wider and only the rows far off the majority's
    // plane are dropped: 1, 3, 4 and 21, all among the peer's.
    auto data = fixture("classifiers/regression/stackloss.csv", 3);
    auto learner = lms({"-S 4", "-G 0"});
    learner->buildClassifier(*data);
    EXPECT_NEAR(learner->m_bestMedianField(), 0.47928991840903074, 1e-6);
    std::vector<long> outliers;
    const auto& weights = learner->m_weightField();
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (weights[i] == 0.0) outliers.push_back(static_cast<long>(i) + 1);
    EXPECT_EQ(outliers, (std::vector<long>{1, 3, 4, 21}));
    // Of the 21 rows, the four with weight zero are gone from the data of the final fit.
    EXPECT_EQ(learner->m_RLSDataField()->numInstances(), 17);
    // The final model is the least-squares fit of the kept rows.
    auto kept = data->copy();
    // Deleted from the highest index down, because removing a row shifts the later ones; the
    // indices count from 0, so these are rows 21, 4, 3 and 1.
    for (long i : {20, 3, 2, 0}) kept->deleteRow(i);
    LinearRegression ls;
    std::vector<std::string> options{"-S 1"};
    ls.setOptions(options);
    ls.setM_Intercept(true);
    ls.buildClassifier(*kept);
    expectNear(*learner->getCoefficients(), *ls.getCoefficients(), 1e-9);
    EXPECT_EQ(learner->toString(), ls.toString());
}

TEST(LeastMedianLinearRegression, EqualSeedsGiveEqualModelsAndCopiesPredictAlike) {
    auto data = fixture("classifiers/regression/stackloss.csv", 3);
    auto first = lms({"-S 3", "-G 11"});
    auto second = lms({"-S 3", "-G 11"});
    first->buildClassifier(*data);
    second->buildClassifier(*data);
    EXPECT_EQ(*first->getCoefficients(), *second->getCoefficients());
    EXPECT_EQ(first->m_bestMedianField(), second->m_bestMedianField());

    // The archived copy has to predict without being trained again, so its options, text and
    // predictions are all compared.
    const auto copy = archiveCopy(*first);
    EXPECT_EQ(copy->getOptions(), first->getOptions());
    EXPECT_EQ(copy->toString(), first->toString());
    for (long i = 0; i < data->numInstances(); i += 5)
        EXPECT_EQ(copy->classifyInstance(*data->instance(i)), first->classifyInstance(*data->instance(i)));
}

TEST(LeastMedianLinearRegression, EveryRowCanBeDrawn) {
    auto data = line(3);
    auto learner = lms({"-S 4", "-G 5"});
    // No model is built here, so the generator is set up by hand before the first draw.
    learner->setRandom();
    std::set<long> drawn;
    for (int i = 0; i < 200; ++i) {
        const auto text = learner->selectIndices(*data);
        ASSERT_EQ(text.back(), '\n');
        std::size_t start = 0;
        // Splits a line of row numbers that count from 1. For "2,1\n" it reads 2, then 1, and
        // stops once start has passed the closing newline.
        while (start < text.size() - 1) {
            const auto end = text.find_first_of(",\n", start);
            drawn.insert(std::stol(text.substr(start, end - start)));
            start = end + 1;
        }
    }
    // With 200 draws from three rows, a number missing here would mean that the draw cannot reach
    // the first or last row.
    EXPECT_EQ(drawn, (std::set<long>{1, 2, 3}));
}

TEST(LeastMedianLinearRegression, TooFewRowsFitAllRows) {
    const struct {
        const char* size;
        int rows;
        const char* text;
    } cases[] = {
        {"-S 5", 3, "Combination nCr error: r must be less that or equal to n."},
        {"-S 0", 6, "The sample size must be at least 1; the regression is fitted on all rows."},
        {"-S 2", 1, "Subsamples need at least two rows; the regression is fitted on all rows."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // A new recorder for each case, so that an alert raised by an earlier case cannot satisfy
        // this one.
        platform::RecordingAlerts alerts;
        auto learner = lms({c.size});
        auto data = line(c.rows);
        learner->buildClassifier(*data);
        EXPECT_TRUE(alerts.contains("Least Meadian Regression Error", c.text));
        // Zero subsamples marks the fallback: the learner raises an alert, yet still ends with a
        // usable model fitted on every row.
        EXPECT_EQ(learner->m_samplesField(), 0);
        ASSERT_TRUE(learner->m_RLSDataField());
        EXPECT_EQ(learner->m_RLSDataField()->numInstances(), c.rows);
        EXPECT_TRUE(learner->getCoefficients());
    }
}

TEST(LeastMedianLinearRegression, SelectionAndOptions) {
    std::vector<double> values{5, 1, 4, 2, 3, 9, 0};
    // Both bounds are inclusive and the vector is rearranged in place. Sorted, the values are 0,
    // 1, 2, 3, 4, 5, 9, so index 3 must hold the median 3.
    LeastMedianLinearRegression::select(values, 0, 6, 3);
    EXPECT_EQ(values[3], 3.0);
    EXPECT_EQ(LeastMedianLinearRegression::combinations(14, 5), 2002);
    EXPECT_EQ(LeastMedianLinearRegression::combinations(7, 0), 1);

    LeastMedianLinearRegression learner;
    EXPECT_EQ(*learner.toString(), "model has not been built");
    EXPECT_EQ(learner.getOptions(), (std::vector<std::string>{"-S 4", "-G 0"}));
    // The seed does not fit in 32 bits and must come back unchanged; the closing "--" is accepted
    // but not written back.
    std::vector<std::string> options{"-S 6", "-G 123456789012", "-D", "--"};
    learner.setOptions(options);
    EXPECT_EQ(learner.getOptions(), (std::vector<std::string>{"-S 6", "-G 123456789012", "-D"}));
}

}  // namespace
}  // namespace norvatek
