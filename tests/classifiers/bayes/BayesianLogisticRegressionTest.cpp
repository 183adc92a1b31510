// Bayesian logistic regression: priors, fits against scikit-learn and glmnet
// (tests/fixtures/classifiers/make_blr_fixtures.py), model text, hyperparameter selection, options and
// archive.

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LocaleFree.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/bayes/BayesianLogisticRegression.h"
#include "classifiers/bayes/Messages.h"
#include "classifiers/bayes/Prior.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/Text.h"

using namespace norvatek;

namespace {

std::string fixturePath(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/" + name;
}

// Breast cancer with every attribute standardised (mean, population standard deviation).
std::shared_ptr<InstancesDataset> standardisedBreastCancer() {
    std::ifstream in(fixturePath("breast_cancer.csv"));
    EXPECT_TRUE(in);
    std::string line;
    // The first line of the file holds column names, so it is read and dropped before the rows.
    std::getline(in, line);
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        std::vector<double> values;
        std::stringstream fields(line);
        // The last field is a word, and it becomes the index of its label in the nominal class
        // declared below: malignant 0, benign 1. The two orders must stay the same, or the class
        // labels swap and the coefficients change sign against the references.
        for (std::string field; std::getline(fields, field, ',');)
            values.push_back(field == "malignant" ? 0.0
                             : field == "benign"  ? 1.0
                                                  : norvatek::testing::toDouble(field));
        rows.push_back(values);
    }
    // The class is the last column, so d is both the number of numeric attributes and the index of
    // the class. The standardising loop stops before d and leaves the 0/1 labels alone.
    const std::size_t d = rows[0].size() - 1;
    AttributeList attributes;
    for (std::size_t j = 0; j < d; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::nominal("class", {"malignant", "benign"}));
    auto data = InstancesDataset::create("bc", attributes);
    data->setClassIndex(static_cast<long>(d));
    // Two passes per column: the mean first, then the squared deviations from it. The division is
    // by n, not n - 1; the other choice would rescale every attribute slightly and move the
    // coefficients away from the reference values.
    for (std::size_t j = 0; j < d; ++j) {
        double mean = 0.0, ss = 0.0;
        for (const auto& r : rows) mean += r[j];
        mean /= static_cast<double>(rows.size());
        for (const auto& r : rows) ss += (r[j] - mean) * (r[j] - mean);
        const double sd = std::sqrt(ss / static_cast<double>(rows.size()));
        for (auto& r : rows) r[j] = (r[j] - mean) / sd;
    }
    for (const auto& r : rows) data->add(*Instance::make(1.0, r));
    return data;
}

// Reads lines made of a key followed by its numbers into a map from key to coefficients. Reading a
// line stops at the first word that is not a number, and a key that appears on several lines
// collects all their numbers in file order.
std::map<std::string, std::vector<double>> references() {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(fixturePath("blr_reference.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        for (double v; words >> v;) out[key].push_back(v);
    }
    return out;
}

// Attributes a, b (numeric) and class (no, yes) at the given position of the class.
std::shared_ptr<InstancesDataset> small(const std::vector<std::vector<double>>& rows,
                                         std::vector<std::string> names = {"a", "b", "class"}, long classIndex = 2) {
    // Only the attribute at classIndex is nominal, so each row must hold 0 (no), 1 (yes) or NaN at
    // that position. The class may stand anywhere: the tests use it last, alone, and in the
    // middle.
    AttributeList attributes;
    for (long j = 0; j < static_cast<long>(names.size()); ++j)
        attributes.push_back(j == classIndex ? AttributeProperties::nominal(names[j], {"no", "yes"})
                                             : AttributeProperties::numeric(names[j]));
    auto data = InstancesDataset::create("small", attributes);
    data->setClassIndex(classIndex);
    for (const auto& r : rows) data->add(*Instance::make(1.0, r));
    return data;
}

const std::vector<std::vector<double>> kRows = {{1.0, 0.5, 1}, {2.0, -0.5, 1}, {-1.0, 0.25, 0}, {-2.0, 1.0, 0},
                                                {0.5, -1.0, 1}, {-0.5, 0.0, 0}, {1.5, 1.5, 0}, {-1.5, -1.5, 1}};

}  // namespace

// Checks the building blocks of the fit by hand-computed numbers, without a data set, so a failure
// here points to the step formulas rather than to the sweep around them.
TEST(BayesianLogisticPriors, CurvatureStepsAndPenalties) {
    // The first argument is outside the second by 3 - 1 = 2, hence the exponents 2 and -2. When it
    // lies within the bound, as -2 does for 2, the result is the largest curvature, 1/4. The two
    // forms meet at the edge, where 1 / (2 + 1 + 1) is also 0.25.
    EXPECT_DOUBLE_EQ(bigF(3, 1), 1.0 / (2.0 + std::exp(2.0) + std::exp(-2.0)));
    EXPECT_EQ(bigF(-2, 2), 0.25);
    // One row (x = 1, r = 0): G = y / 2, H = 1/4; the Laplace step on side s is (G - s sqrt(2 / h)) / H.
    struct Case {
        double y, beta, c, want;  // c = sqrt(2 / h); want = the coefficient after the step
    };
    // First case: G = 0.5 and s = 1, so the step is (0.5 - 0.625) / 0.25 = -0.5. That would take
    // 0.3 to -0.2, across zero, so the coefficient stops at 0. The second case is its mirror.
    // Third case: (-0.5 + 0.475) / 0.25 = -0.1 moves -0.3 to -0.4, on the same side, and the step
    // is taken whole.
    for (const Case& k : std::vector<Case>{{1, 0.3, 0.625, 0.0}, {-1, -0.3, 0.625, 0.0}, {-1, -0.3, 0.475, -0.4}}) {
        LaplacePriorImpl prior;
        const std::vector<double> x{1.0}, y{k.y}, r{0.0};
        // The update takes h, not c, so c = sqrt(2 / h) is turned round: c = 0.625 gives h = 5.12.
        // The return value is the change in the coefficient, not the new coefficient.
        const double step = prior.update(x, y, k.beta, 2.0 / (k.c * k.c), r, 1.0);
        EXPECT_NEAR(k.beta + step, k.want, 1e-12) << k.beta << " " << k.c;
    }
    // No rows: the Gaussian step pulls the coefficient to 0, the Laplace step is 0.
    GaussianPriorImpl gaussian;
    LaplacePriorImpl laplace;
    // With no data only the prior's terms remain: gradient -0.7 / 2 over curvature 1 / 2 is -0.7.
    // The hyperparameter cancels, so the step lands on 0 whatever its value.
    EXPECT_DOUBLE_EQ(gaussian.update({}, {}, 0.7, 2.0, {}, 1.0), -0.7);
    EXPECT_EQ(laplace.update({}, {}, 0.7, 2.0, {}, 1.0), 0.0);
    const std::vector<double> zeros(5, 0.0), ones(5, 1.0);
    gaussian.computePenalty(zeros, ones);
    // Each of the five coefficients is 0 and adds the log density of a standard normal at its
    // centre, -ln(2 pi) / 2 = -0.9189..., so the penalty is five times that.
    EXPECT_DOUBLE_EQ(gaussian.getPenalty(), -5 * 0.9189385332046727);
}

// Fits the same data under each prior with the hyperparameter fixed at 1 and compares the
// coefficients one by one. The tolerance of 1e-12 and the high sweep limit let the fit settle far
// more closely than the 1e-5 allowed in the comparison.
TEST(BayesianLogisticRegression, FixedHyperparameterMatchesPeers) {
    const auto data = standardisedBreastCancer();
    const auto want = references();
    for (const long prior : {BayesianLogisticRegression::GAUSSIAN, BayesianLogisticRegression::LAPLACIAN}) {
        SCOPED_TRACE(prior);
        BayesianLogisticRegression blr;
        std::vector<std::string> options{"-H 3", "-V 1", "-Tl 1e-12", "-I 10000", "-P " + std::to_string(prior)};
        blr.setOptions(options);
        blr.buildClassifier(*data);
        const auto& beta = blr.BetaVector();
        ASSERT_EQ(beta.size(), 32u);  // the ones column, 30 attributes, the class
        // The loop runs over the reference's length, so a trailing entry of beta that the
        // reference does not list, such as the class slot, goes unchecked.
        const auto check = [&](const std::string& key) {
            const auto& ref = want.at(key);
            for (std::size_t j = 0; j < ref.size(); ++j) {
                EXPECT_NEAR(beta[j], ref[j], 1e-5) << key << " " << j;
                // A Laplace prior sets coefficients to exactly 0, so the set of dropped attributes
                // must agree too. A coefficient of 1e-7 where the reference has 0 would pass the
                // check above and fail here.
                if (prior == BayesianLogisticRegression::LAPLACIAN) {
                    EXPECT_EQ(beta[j] == 0.0, ref[j] == 0.0) << j;
                }
            }
        };
        if (prior == BayesianLogisticRegression::GAUSSIAN) {
            check("gaussian_sklearn");
            check("gaussian_glmnet");
        } else {
            check("laplace_liblinear");
        }
        // Stopping below the limit shows that the tolerance ended the fit, so the compared
        // coefficients come from a converged model and not from one cut short.
        EXPECT_LT(blr.iterationCounter(), 10000);
    }
}

TEST(BayesianLogisticRegression, ModelTextSweepsAndNormRule) {
    BayesianLogisticRegression blr;
    EXPECT_EQ(blr.toString(), std::string("Bayesian logistic regression: No model built yet."));
    std::vector<std::string> options{"-P 2", "-H 3", "-V 0.5"};
    blr.setOptions(options);
    blr.buildClassifier(*small(kRows));
    const std::string text = *blr.toString();
    // Calling rfind with position 0 can match only at the start of the text, so a result of 0
    // means "begins with".
    EXPECT_EQ(text.rfind("Specified Hyperparameter: 0.500000\n\nRegression Coefficients\n=========================\n\n", 0),
              0u);
    EXPECT_NE(text.find("===========================\n\nLikelihood: "), std::string::npos);
    // Coefficients at 0 are left out.
    for (std::size_t j = 0; j < blr.BetaVector().size(); ++j) {
        // The ones column takes index 0 and moves a, b and the class up to 1, 2 and 3. Index 1
        // therefore gives 'a' and index 2 gives 'b', while the class slot is skipped on the next
        // line because it has no name of its own in the text.
        const std::string name = j == 0 ? "(intercept)" : std::string(1, char('a' + j - 1));
        if (static_cast<long>(j) == blr.ClassIndex()) continue;
        // Tests both directions at once: a nonzero coefficient must have a line and a zero one
        // must not. The leading newline ties the match to the start of a line.
        EXPECT_EQ(text.find("\n" + name + " : ") != std::string::npos, blr.BetaVector()[j] != 0.0) << name;
    }
    const double posterior = blr.m_PriorUpdate()->getLogPosterior();
    EXPECT_NE(text.find(platform::stringWithFormat("Regularized Log Posterior: %lf\n", posterior)), std::string::npos);

    // -I 0: exactly one sweep. Class-only data: d = 2, S = n, h = 2.
    BayesianLogisticRegression once;
    once.setMaxIterations(0);
    once.buildClassifier(*small(kRows));
    EXPECT_EQ(once.iterationCounter(), 1);
    // The class is the only attribute here, so the two columns counted by d are the added ones
    // column and the class itself. No selection option is set, which leaves the norm-based default
    // in force, as the text checked below confirms.
    auto classOnly = small({{1}, {0}, {1}}, {"class"}, 0);
    BayesianLogisticRegression norm;
    norm.buildClassifier(*classOnly);
    EXPECT_EQ(norm.getHyperparameterValue(), 2.0);
    EXPECT_EQ(norm.toString()->rfind("Norm-Based Hyperparameter Selection: 2.000000\n\n", 0), 0u);
}

// A candidate specification has three outcomes: a list of values, no result when the form is not
// recognised, and an empty list when the form is known but its numbers cannot be used. The later
// fits depend on this difference, since only the empty list raises an alert.
TEST(BayesianLogisticRegression, HyperparameterCandidatesAndSelection) {
    // The range is geometric: 0.01 is multiplied by 3.16 until the upper end is passed. Nine
    // multiplications give about 314.18, and a tenth would give about 993, beyond 316, so there
    // are ten values.
    const auto defaults = *BayesianLogisticRegression::candidates(std::string("R:0.01-316,3.16"));
    ASSERT_EQ(defaults.size(), 10u);
    EXPECT_DOUBLE_EQ(defaults.front(), 0.01);
    EXPECT_NEAR(defaults.back(), 314.18, 0.01);
    EXPECT_EQ(*BayesianLogisticRegression::candidates(std::string("L: 3,5,6")), (std::vector<double>{3, 5, 6}));
    // The form letter is case-sensitive, so "r:" is as unrecognised as a bare number.
    for (const char* none : {"0.27", "r:1-10,2"}) EXPECT_FALSE(BayesianLogisticRegression::candidates(std::string(none)));
    // Starting from 0 or multiplying by 1 would never reach the upper end, and 10-1 has its bounds
    // reversed. In a list, one candidate of 0 is enough to discard the valid 3 beside it.
    for (const char* endless : {"R:0-10,2", "R:1-10,1", "R:10-1,2", "L:3,0"})
        EXPECT_TRUE(BayesianLogisticRegression::candidates(std::string(endless))->empty()) << endless;
    // Numbers are read whole ("5x" was 5), and a list is a fit per candidate and fold: 2.8e7 candidates
    // (and as many fits) are refused before one is made.
    for (const char* refused : {"L:3,5x", "R:0.01-316x,3.16", "L:1,inf", "R:0.000001-1000000,1.000001"})
        EXPECT_TRUE(BayesianLogisticRegression::candidates(std::string(refused))->empty()) << refused;

    platform::RecordingAlerts alerts;
    platform::random::seed(5);
    // Trains with cross-validated selection and returns the hyperparameter the learner ended up
    // with. No -V is passed, so a run that falls back on the specified value returns the default
    // 0.27.
    const auto run = [](const std::string& range, long folds, const std::vector<std::vector<double>>& rows) {
        BayesianLogisticRegression blr;
        std::vector<std::string> options{"-H 2", "-R " + range, "-F " + std::to_string(folds)};
        blr.setOptions(options);
        blr.buildClassifier(*small(rows));
        return blr.getHyperparameterValue();
    };
    // No form named: the specified value, quietly; no candidates: an alert and the specified value.
    EXPECT_EQ(run("0.27x", 2, kRows), 0.27);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(run("R:10-1,2", 2, kRows), 0.27);
    EXPECT_TRUE(alerts.contains("Bayes Logistic Regression Error"));
    // Cleared so that the next check cannot be met by the alert of the previous run.
    alerts.clear();
    // More folds than rows: the fold alert, no fold model.
    EXPECT_EQ(run("L:1,2", 20, kRows), 0.27);
    EXPECT_TRUE(alerts.contains("Error in the data", "Can't have more folds than instances!"));
    // A candidate from the list; balanced classes without attributes give every candidate the same held-out
    // likelihood, and the earlier one is kept.
    const double chosen = run("L:0.1,1,10", 2, kRows);
    // Only membership in the list is required, because the winner depends on how the rows fall
    // into folds.
    EXPECT_TRUE(chosen == 0.1 || chosen == 1 || chosen == 10);
    BayesianLogisticRegression tie;
    // The list is given in falling order on purpose: 5 can win only by coming first. A rule that
    // preferred the smaller value, or let a later equal score replace the best one, would return
    // 3.
    std::vector<std::string> options{"-H 2", "-R L:5,3", "-F 2"};
    tie.setOptions(options);
    tie.buildClassifier(*small({{0}, {1}, {0}, {1}, {0}, {1}, {0}, {1}}, {"class"}, 0));
    EXPECT_EQ(tie.getHyperparameterValue(), 5.0);
}

TEST(BayesianLogisticRegression, MissingValuesAndInterceptNames) {
    platform::RecordingAlerts alerts;
    auto rows = kRows;
    // One value of a and one of b go missing in different rows. A single alert is expected for the
    // whole data set, not one for each value or attribute.
    rows[2][0] = std::nan("");
    rows[5][1] = std::nan("");
    BayesianLogisticRegression blr;
    blr.buildClassifier(*small(rows));
    EXPECT_EQ(alerts.count(), 1u);
    for (double b : blr.BetaVector()) EXPECT_TRUE(std::isfinite(b));
    // The row has the layout of the training data, without the ones column, and lacks both a and
    // its class. Scoring must fill the gap itself, as a NaN taken into the sum would make the
    // score NaN.
    const auto row = Instance::make(1.0, {std::nan(""), 1.0, std::nan("")});
    EXPECT_TRUE(std::isfinite(blr.score(*row)));

    // An "(intercept)" attribute at position 3 keeps its values; the new column takes a free name.
    auto data = small({{1, 2, 0, 7}, {2, 1, 1, 8}, {3, 0, 1, 9}}, {"a", "b", "class", "(intercept)"});
    BayesianLogisticRegression other;
    other.buildClassifier(*data);
    const auto& copy = *other.getTransformedData();
    EXPECT_EQ(copy.attributeIndex(0)->name(), "(intercept)0");
    EXPECT_EQ(copy.attributeIndex(1)->name(), "a");
    // The copy's columns are (intercept)0, a, b, class, (intercept). Row 1 was {2, 1, 1, 8}, so
    // its a is found at index 1 and the user's own "(intercept)" value, 8, at index 4, one place
    // later than before.
    EXPECT_EQ(copy.instance(1)->valueIndex(1), 2.0);
    EXPECT_EQ(copy.instance(1)->valueIndex(4), 8.0);
    // The number in the new name goes one past the one already in use: 4 leads to 5, even though
    // "(intercept)0" would be free. Training the same learner again replaces its transformed data.
    auto numbered = small({{1, 2, 0}, {2, 1, 1}}, {"(intercept)4", "b", "class"});
    other.buildClassifier(*numbered);
    EXPECT_EQ(other.getTransformedData()->attributeIndex(0)->name(), "(intercept)5");
}

// Iris's versicolor and virginica rows, every numeric value multiplied by the scale.
static std::shared_ptr<InstancesDataset> scaledIris(double scale) {
    std::ifstream in(fixturePath("iris.csv"));
    EXPECT_TRUE(in);
    std::string line;
    std::getline(in, line);
    AttributeList attributes;
    for (const char* name : {"x0", "x1", "x2", "x3"})
        attributes.push_back(AttributeProperties::numeric(name));
    attributes.push_back(AttributeProperties::nominal("class", {"versicolor", "virginica"}));
    auto data = InstancesDataset::create("iris", attributes);
    data->setClassIndex(4);
    while (std::getline(in, line)) {
        std::vector<double> values;
        std::stringstream fields(line);
        std::string field;
        for (int j = 0; j < 4 && std::getline(fields, field, ','); ++j)
            values.push_back(norvatek::testing::toDouble(field) * scale);
        // The label is read after the four measurements. Rows of setosa are dropped here because
        // the class declared above has just two values; whatever is not versicolor is then stored
        // as 1.
        std::getline(fields, field, ',');
        if (field == "setosa") continue;
        values.push_back(field == "versicolor" ? 0.0 : 1.0);
        data->add(*Instance::make(1.0, values));
    }
    return data;
}

// Values whose squares leave the range of numbers are refused by name, with no model left; normalised, the
// same data give the coefficients of the unscaled fit.
TEST(BayesianLogisticRegression, HugeValuesAreRefusedOrNormalised) {
    BayesianLogisticRegression unit;
    unit.buildClassifier(*scaledIris(1.0));
    // Makes sure the unscaled data do give a model, so that the refusals below can be put down to
    // the scale alone.
    ASSERT_EQ(unit.toString().value_or("").find(blrmsg::kNoModel), std::string::npos);
    BayesianLogisticRegression unitNormalised;
    unitNormalised.setNormalizeData(true);
    unitNormalised.buildClassifier(*scaledIris(1.0));
    // The largest double is about 1.8e308. At 1e155 the values themselves are ordinary numbers,
    // but 7.9e155 squared is about 6e311 and overflows; 1e200 is the same case far past the edge.
    for (const double scale : {1e155, 1e200}) {
        SCOPED_TRACE(scale);
        const auto data = scaledIris(scale);
        {
            // The enclosing block ends this recorder before the one for the normalised fit is
            // made, so that fit's count starts from zero.
            platform::RecordingAlerts alerts;
            BayesianLogisticRegression blr;
            blr.buildClassifier(*data);
            ASSERT_EQ(alerts.count(), 1u);
            // Every attribute overflows when squared at these scales, yet there is one alert and
            // it names the first. The searched text stops before the exponent, so it serves both
            // scales.
            EXPECT_NE(alerts.alerts()[0].informativeText.find("Values of attribute \"x0\" reach 7.9e+"),
                      std::string::npos)
                << alerts.alerts()[0].informativeText;
            EXPECT_TRUE(blr.trainingFailed());
            EXPECT_EQ(blr.toString(), std::string(blrmsg::kNoModel));
            EXPECT_FALSE(blr.distributionForInstance(*data->instance(0)));
            // A refusal leaves nothing half built: no coefficients, no prediction, and the same
            // text as a learner that was never trained.
            EXPECT_TRUE(blr.BetaVector().empty());
        }
        platform::RecordingAlerts alerts;
        BayesianLogisticRegression normalised;
        normalised.setNormalizeData(true);
        normalised.buildClassifier(*data);
        EXPECT_EQ(alerts.count(), 0u);
        ASSERT_EQ(normalised.BetaVector().size(), unitNormalised.BetaVector().size());
        // Normalising removes the common factor, so the coefficients can differ from the unscaled
        // ones by no more than rounding.
        for (std::size_t j = 0; j < normalised.BetaVector().size(); ++j)
            EXPECT_NEAR(normalised.BetaVector()[j], unitNormalised.BetaVector()[j], 1e-9) << j;
    }
}

TEST(BayesianLogisticRegression, OptionsSettersAndArchive) {
    platform::RecordingAlerts alerts;
    BayesianLogisticRegression blr;
    // Pins the order and the number formats of the option list. The flags -D and -N are absent
    // because both are off by default.
    EXPECT_EQ(blr.getOptions(), (std::vector<std::string>{"-Tl 0.000500", "-S 0.500000", "-H 1", "-V 0.270000",
                                                          "-R R:0.01-316,3.16", "-P 1", "-F 2", "-seed 1", "-I 100"}));
    blr.setDebug(true);
    blr.setNormalizeData(true);
    auto options = blr.getOptions();
    EXPECT_EQ(options.front(), "-D");
    EXPECT_EQ(options.back(), "-N");
    BayesianLogisticRegression back;
    // The options are read from a copy, which keeps the original list intact for the round-trip
    // comparison below.
    auto consumed = options;
    back.setOptions(consumed);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(back.getOptions(), options);

    // Neither ID names an existing choice. Each setter raises its own alert and leaves the earlier
    // selection, 1, in place.
    blr.setHyperparameterSelectionID(4);
    blr.setPriorClassID(3);
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_EQ(blr.getHyperparameterSelection().getSelectedTag()->getID(), 1);
    EXPECT_EQ(blr.getPriorClass().getSelectedTag()->getID(), 1);

    // A restored normalising model keeps its filter and classifies as before; 0.27 comes back exact.
    registerBayesClasses();
    blr.setDebug(false);
    // Without this the norm-based rule would still be selected, and training would replace 0.27
    // with a value derived from the data.
    blr.setHyperparameterSelectionID(BayesianLogisticRegression::SPECIFIC_VALUE);
    blr.buildClassifier(*small(kRows));
    // The copy comes back as the base type. The cast gives null if another class was restored, and
    // the assertion then stops the test before the pointer is used.
    const auto copy = std::dynamic_pointer_cast<BayesianLogisticRegression>(AbstractClassifier::makeCopy(blr));
    ASSERT_TRUE(copy);
    // The option strings carry six decimals, but these comparisons are exact, so the archive must
    // hold the numbers in full.
    EXPECT_EQ(copy->getHyperparameterValue(), 0.27);
    EXPECT_EQ(copy->getTolerance(), 0.0005);
    EXPECT_EQ(copy->toString(), blr.toString());
    const auto data = small(kRows);
    // Scores are compared for equality, not closeness: normalisation is still on from above, so
    // the restored filter and coefficients must both match to the last bit.
    for (const auto& row : data->enumerateInstances()) EXPECT_EQ(copy->score(*row), blr.score(*row));
}
