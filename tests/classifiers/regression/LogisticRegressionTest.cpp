#include "classifiers/regression/MultinomialLogisticRegression.h"
#include "classifiers/regression/Optimization.h"
#include "classifiers/regression/OptimizationLogistic.h"
#include "classifiers/regression/RegressionTestSupport.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace norvatek {
namespace {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rosenbrock's function; remembers every point it was evaluated at.
class Rosenbrock : public Optimization {
public:
    double objectiveFunction(const std::vector<double>& x) override {
        points.push_back(x);
        double f = 0.0;
        for (std::size_t i = 0; i + 1 < x.size(); ++i)
            f += 100.0 * std::pow(x[i + 1] - x[i] * x[i], 2) + std::pow(1.0 - x[i], 2);
        return f;
    }
    std::vector<double> evaluateGradient(const std::vector<double>& x) override {
        std::vector<double> g(x.size(), 0.0);
        for (std::size_t i = 0; i + 1 < x.size(); ++i) {
            g[i] += -400.0 * x[i] * (x[i + 1] - x[i] * x[i]) - 2.0 * (1.0 - x[i]);
            g[i + 1] += 200.0 * (x[i + 1] - x[i] * x[i]);
        }
        return g;
    }
    std::vector<std::vector<double>> points;
};

class NotANumber : public Rosenbrock {
public:
    double objectiveFunction(const std::vector<double>&) override { return kNaN; }
};

Matrix bounds(const Values& lower, const Values& upper) {
    return matrixOf({lower, upper});
}

TEST(Optimization, RosenbrockWithAndWithoutBounds) {
    // scipy.optimize.minimize(rosen, [-1.2, 1], method="L-BFGS-B", bounds=...): (1, 1); with x <= 0.5:
    // (0.5, 0.25).
    const struct {
        const char* name;
        Matrix constraints;
        Values expected;
        double tolerance;
    } cases[] = {
        {"free", bounds({kNaN, kNaN}, {kNaN, kNaN}), {1.0, 1.0}, 1e-5},
        {"x at most 0.5", bounds({kNaN, kNaN}, {0.5, kNaN}), {0.5, 0.25}, 1e-5},
        // After a release the factor starts again from the identity; the stopping rules end the run a
        // little sooner.
        {"x at most 2: reached on the way, released at the end", bounds({kNaN, kNaN}, {2.0, kNaN}), {1.0, 1.0}, 1e-3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rosenbrock f;
        const auto x = f.findArgmin({-1.2, 1.0}, c.constraints);
        ASSERT_TRUE(x);
        expectNear(*x, c.expected, c.tolerance);
        EXPECT_NEAR(f.getMinFunction(), f.objectiveFunction(*x), 1e-15);
        if (c.expected[0] == 0.5) {
            EXPECT_EQ((*x)[0], 0.5);  // fixed on its bound
        }
        if (c.constraints.get(1, 0) == 2.0) {
            bool onBound = false;
            for (const auto& p : f.points) onBound = onBound || p[0] == 2.0;
            EXPECT_TRUE(onBound);
        }
    }
}

TEST(Optimization, LimitsAndFailures) {
    Rosenbrock limited;
    limited.setMaxIteration(0);
    EXPECT_FALSE(limited.findArgmin({-1.2, 1.0}, bounds({kNaN, kNaN}, {kNaN, kNaN})));
    EXPECT_EQ(limited.getVarbValues(), (Values{-1.2, 1.0}));

    // Too few iterations: the last point is kept and a second call goes on from it.
    Rosenbrock restarted;
    restarted.setMaxIteration(5);
    const Matrix free = bounds({kNaN, kNaN}, {kNaN, kNaN});
    std::optional<Values> x = restarted.findArgmin({-1.2, 1.0}, free);
    for (int call = 0; !x && call < 100; ++call) x = restarted.findArgmin(restarted.getVarbValues(), free);
    ASSERT_TRUE(x);
    expectNear(*x, {1.0, 1.0}, 1e-4);

    NotANumber broken;
    try {
        broken.findArgmin({0.0, 0.0}, free);
        ADD_FAILURE() << "no error";
    } catch (const OptimizationError& error) {
        EXPECT_EQ(error.name(), "Optimization Error");
        EXPECT_STREQ(error.what(), "Objective function value is NaN! - Review your model settings or the data");
    }

    platform::RecordingAlerts alerts;
    Rosenbrock uphill;
    Values direct = uphill.evaluateGradient({-1.2, 1.0});
    std::vector<bool> fixed(2, false);
    Matrix working = free;
    std::vector<long> set;
    EXPECT_FALSE(uphill.lnsrch({-1.2, 1.0}, uphill.evaluateGradient({-1.2, 1.0}), direct, 100.0, fixed, working, set));
    EXPECT_TRUE(alerts.contains("Logistic Regression", "g'*p positive! -- Need to check the model"));
}

// Three classes, an intercept and two predictors with weights.
OptimizationLogistic logisticObjective(long classes, double ridge) {
    OptimizationLogistic f;
    f.setM_Data(matrixOf({{1, 0.5, -1.0}, {1, 1.5, 0.3}, {1, -0.7, 2.0}, {1, 0.1, 0.4}, {1, 2.2, -0.6}}));
    f.setInstanceWeights({1.0, 2.5, 0.5, 1.0, 1.5});
    f.setClassLabels(classes == 3 ? Values{0, 2, 1, 1, 0} : Values{0, 1, 1, 0, 1});
    f.setM_NumClasses(classes);
    f.setM_NumPredictors(2);
    f.setM_Intercept(true);
    f.setM_Ridge(ridge);
    return f;
}

TEST(OptimizationLogistic, ObjectiveAndGradient) {
    platform::random::seed(4);
    auto f = logisticObjective(3, 0.3);
    Values theta(6);
    for (double& t : theta) t = Utilities::nextGaussian();
    const Values g = f.evaluateGradient(theta);
    for (std::size_t j = 0; j < theta.size(); ++j) {
        Values up = theta;
        Values down = theta;
        up[j] += 1e-6;
        down[j] -= 1e-6;
        EXPECT_NEAR(g[j], (f.objectiveFunction(up) - f.objectiveFunction(down)) / 2e-6, 1e-6) << j;
    }
    // The Hessian's products (for the Newton steps that finish a fit): column j is the change of the
    // gradient along parameter j.
    // The whole Hessian holds the same columns.
    const Values P = f.rowProbabilities(theta);
    const Values H = f.hessian(P);
    ASSERT_EQ(H.size(), theta.size() * theta.size());
    for (std::size_t j = 0; j < theta.size(); ++j) {
        Values e(theta.size(), 0.0), up = theta, down = theta;
        e[j] = 1.0;
        up[j] += 1e-6;
        down[j] -= 1e-6;
        const Values Hj = f.hessianTimes(P, e), gu = f.evaluateGradient(up), gd = f.evaluateGradient(down);
        for (std::size_t i = 0; i < theta.size(); ++i) {
            EXPECT_NEAR(Hj[i], (gu[i] - gd[i]) / 2e-6, 1e-6) << i << j;
            EXPECT_NEAR(H[i * theta.size() + j], Hj[i], 1e-12) << i << j;
        }
    }

    // Two classes at 0: every probability 1/2; intercepts carry no ridge.
    auto two = logisticObjective(2, 5.0);
    const double sumW = 6.5;
    EXPECT_NEAR(two.objectiveFunction({0, 0, 0}), std::log(2.0) * sumW, 1e-12);
    EXPECT_NEAR(two.evaluateGradient({0, 0, 0})[0], 0.5 * sumW - (1.0 + 1.0), 1e-12);
    auto withRidge = logisticObjective(2, 5.0);
    auto plain = logisticObjective(2, 0.0);
    EXPECT_NEAR(withRidge.objectiveFunction({3.0, 0, 0}), plain.objectiveFunction({3.0, 0, 0}), 1e-12);
    EXPECT_NEAR(withRidge.objectiveFunction({0, 2.0, 0}) - plain.objectiveFunction({0, 2.0, 0}), 20.0, 1e-12);
    EXPECT_NEAR(withRidge.evaluateGradient({3.0, 0, 0})[0], plain.evaluateGradient({3.0, 0, 0})[0], 1e-12);
}

std::shared_ptr<InstancesDataset> housing() {
    auto data = fixture("classifiers/regression/housing.csv", 0);
    for (long i = 0; i < data->numInstances(); ++i) data->instance(i)->setWeight(data->instance(i)->valueIndex(4));
    data->deleteAttributeAt(4);
    return data;
}

std::shared_ptr<MultinomialLogisticRegression> logistic(std::vector<std::string> options) {
    registerClasses();
    auto learner = std::make_shared<MultinomialLogisticRegression>();
    learner->setOptions(options);
    return learner;
}

TEST(MultinomialLogisticRegression, AgreesWithThePeers) {
    // make_logistic_references.R: nnet::multinom(Sat ~ Infl + Type + Cont, weights = Freq, MASS::housing).
    const Values fitted = {
        0.39556873110239665, 0.26010770882927187, 0.34432356006833154, 0.26024025487114483, 0.26740715222389028,
        0.47235259290496484, 0.15049580253998743, 0.19241255175744268, 0.65709164570256984, 0.54275817654003522,
        0.23084498649148752, 0.22639683696847721, 0.39456831476393361, 0.26224278782002891, 0.34318889741603748,
        0.25515030492359519, 0.21100264843553235, 0.53384704664087246, 0.42942182652183714, 0.32200957193880303,
        0.24856860153935975, 0.29596296190342092, 0.34680815859898373, 0.3572288794975953, 0.18651507260732872,
        0.27194203486380564, 0.54154289252886567, 0.64530586487166897, 0.21787580768771339, 0.13681832744061759,
        0.50768832154795451, 0.26785998809106354, 0.22445169036098189, 0.36765051634073703, 0.24135501134967755,
        0.39099447230958539, 0.2982775780563956,  0.28136356541230934, 0.42035885653129501, 0.18475069489636894,
        0.27233321000393734, 0.54291609509969363, 0.1009786641958384,  0.18520581335713218, 0.71381552244702928,
        0.43754579595593429, 0.26696453354383576, 0.29548967050023006, 0.29747265515418836, 0.28362491402013912,
        0.41890243082567247, 0.17941058824181594, 0.21284128199515906, 0.60774812976302506, 0.33190719177269024,
        0.35704035918961846, 0.31105244903769136, 0.21574143166593882, 0.36266152069114727, 0.42159704764291389,
        0.1283298375980052,  0.26841453833416817, 0.60325562406782662, 0.54716023148292681, 0.26501710389500516,
        0.18782266462206801, 0.40442261701454341, 0.30609912504783021, 0.28947825793762649, 0.27295681912129627,
        0.2570579679707492,  0.46998521290795447};
    auto data = housing();
    auto learner = logistic({});
    learner->buildClassifier(*data);
    EXPECT_NEAR(learner->getm_LL(), -1735.0419331705602, 1e-4);
    for (long pattern = 0; pattern < 24; ++pattern) {
        const auto p = learner->distributionForInstance(*data->instance(3 * pattern));
        ASSERT_TRUE(p);
        expectNear(*p, Values(fitted.begin() + 3 * pattern, fitted.begin() + 3 * pattern + 3), 1e-5);
    }
    EXPECT_FALSE(learner->getm_Data());

    // make_logistic_references.py: iris at ridge 1 (numpy objective, scipy L-BFGS-B).
    const Values irisPar = {9.7563233090065662,  8.881016545639385,   -1.6636271363621205, -0.16079031988890968,
                            2.6036113975298587,  -0.5960589117198658, -1.2367734385404905, -0.50139081480058534,
                            -2.7149769496070864, -2.2448598887535076};
    auto iris = logistic({"-R 1"});
    iris->buildClassifier(*fixture("filters/iris.csv", 4));
    const Matrix& par = iris->getm_Par();
    ASSERT_EQ(par.getRowDimension(), 5);
    ASSERT_EQ(par.getColumnDimension(), 2);
    expectNear(par.getRowPackedCopy(), irisPar, 1e-5);
    EXPECT_NEAR(iris->getm_LL(), -54.663259127362721, 1e-6);
}

TEST(MultinomialLogisticRegression, ThreeClassesAtTheOptimum) {
    // make_womenlf_references.R: nnet::multinom(partic ~ hincome + children) with parttime, the learner's
    // last class, as reference (statsmodels' Newton fit agrees to 1e-8). The minimiser alone stops a few
    // millionths short of the optimum; Newton steps after it reach it: every coefficient to 1e-6.
    std::map<std::string, Values> reference;
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/regression/womenlf_reference.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, what;
        fields >> name;
        if (name != "logLik") fields >> what;
        Values v;
        for (double x; fields >> x;) v.push_back(x);
        reference[name] = v;
    }
    auto data = fixture("classifiers/regression/womenlf.csv", 2);
    ASSERT_TRUE(data);
    auto learner = logistic({});
    learner->buildClassifier(*data);
    const Matrix& par = learner->getm_Par();
    const auto& classes = *data->classAttribute();
    ASSERT_EQ(classes.value(2), "parttime");
    for (long k = 0; k < 2; ++k) {
        const Values& want = reference.at(classes.value(k));
        for (long r = 0; r < 3; ++r)
            EXPECT_NEAR(par.get(r, k), want[static_cast<std::size_t>(r)], 1e-6 * std::fabs(want[static_cast<std::size_t>(r)])) << classes.value(k) << " " << r;
    }
    EXPECT_NEAR(learner->getm_LL(), reference.at("logLik")[0], 1e-10 * std::fabs(reference.at("logLik")[0]));
    // The status line ends with the total count: the minimiser's iterations and the Newton steps.
    const std::string status = platform::currentStatusMessage();
    EXPECT_TRUE(status.starts_with("Logistic regression: converged after ") && status.ends_with(" iterations"))
        << status;
}

TEST(MultinomialLogisticRegression, SlopesDoNotDependOnTheOriginOfAPredictor) {
    // The predictors are standardised by their mean and deviation; the ridge acts on the standardised
    // coefficients. A constant added to husband's income moves the constants only: the slopes and the
    // likelihood stay those of the data as they are. The deviation came from the sum of squares less the
    // squared sum over the weight, which with an income counted from 1e11 lost the spread's digits: the
    // log likelihood came out 4.5e-4 below the optimum, the slopes 1e-5 off.
    auto base = logistic({});
    base->buildClassifier(*fixture("classifiers/regression/womenlf.csv", 2));
    for (const double origin : {1e4, 1e8, 1e11}) {
        SCOPED_TRACE(origin);
        auto data = fixture("classifiers/regression/womenlf.csv", 2);
        ASSERT_TRUE(data);
        for (long i = 0; i < data->numInstances(); ++i)
            data->instance(i)->setValue(0, data->instance(i)->valueIndex(0) + origin);
        auto learner = logistic({});
        learner->buildClassifier(*data);
        for (long k = 0; k < 2; ++k)
            for (long r = 1; r < 3; ++r)
                EXPECT_NEAR(learner->getm_Par().get(r, k), base->getm_Par().get(r, k),
                            1e-6 * std::fabs(base->getm_Par().get(r, k)))
                    << r << " " << k;
        EXPECT_NEAR(learner->getm_LL(), base->getm_LL(), 1e-8 * std::fabs(base->getm_LL()));
    }
}

// A class the fit separates (b where x0 = i / 10 is above 6.25, 125 rows): the fit reaches the optimum of its
// small ridge and its log-likelihood is a number. Every row whose scores all lie far below 0 made the
// normaliser exp(-m) overflow: "Log Likelihood: -inf" once the slopes grew, or a stop short of the optimum
// (-0.0673 for -0.0059) with no word.
TEST(MultinomialLogisticRegression, ASeparatedClassReachesTheOptimumOfTheRidge) {
    registerClasses();
    auto data = InstancesDataset::create(
        "separated", {Attr::numeric("x0"), Attr::numeric("x1"), Attr::nominal("class", {"a", "b"})});
    data->setClassIndex(2);
    for (long i = 0; i < 125; ++i) {
        const double x0 = static_cast<double>(i) / 10.0;
        data->add(*Instance::make(1.0, {x0, static_cast<double>((37 * i) % 19) / 19.0, x0 > 6.25 ? 1.0 : 0.0}));
    }
    // make_separated_references.py: the optimum by damped Newton steps (the gradient 1.6e-14 there).
    const Values par = {721.29567888098063, -124.6172104516193, 81.06460583629142};
    auto learner = logistic({});
    learner->buildClassifier(*data);
    ASSERT_FALSE(learner->trainingFailed());
    EXPECT_NEAR(learner->getm_LL(), -0.0025272767958632644, 1e-6 * 0.0025272767958632644);
    expectNear(learner->getm_Par().getRowPackedCopy(), par, 1e-4 * 721.3);
    const std::string text = *learner->toString();
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("Not converged"), std::string::npos) << text;
}

// Ten rows of weight 1e-10 whose values lie a thousand times out (their classes moved on): their share of the
// likelihood is next to nothing, and so is their effect on the fit. Their scores of thousands made the
// normaliser overflow: the fit stopped elsewhere without a word (x0 2.92 for 2.4652), and 49 of the 150 iris
// rows changed class.
TEST(MultinomialLogisticRegression, RowsOfATinyWeightAndFarValuesMoveTheFitByTheirShareAlone) {
    registerClasses();
    const auto iris = fixture("classifiers/iris.csv", 4);
    auto data = iris->copy();
    for (long r = 0; r < 150; r += 15) {
        auto far = iris->instance(r)->copy();
        for (long a = 0; a < 4; ++a) far->setValue(a, far->valueIndex(a) * 1000.0);
        far->setValue(4, std::fmod(far->valueIndex(4) + 1.0, 3.0));
        far->setWeight(1e-10);
        data->add(*far);
    }
    auto plain = logistic({});
    plain->buildClassifier(*iris);
    auto learner = logistic({});
    learner->buildClassifier(*data);
    ASSERT_FALSE(learner->trainingFailed());
    // make_separated_references.py: log-likelihood -5.9493419136734937, the versicolor slope of x0 2.4652160
    // (2.4652142 without the far rows); setosa's coefficients lie on a ridge of equal likelihood.
    EXPECT_NEAR(learner->getm_LL(), -5.9493419136734937, 1e-5);
    EXPECT_NEAR(learner->getm_Par().get(1, 1), 2.465215990490853, 1e-3);
    for (long r = 0; r < 150; ++r)
        EXPECT_EQ(Utilities::maxIndex(*learner->distributionForInstance(*iris->instance(r))),
                  Utilities::maxIndex(*plain->distributionForInstance(*iris->instance(r))))
            << "row " << r;
    EXPECT_EQ(learner->toString()->find("Not converged"), std::string::npos);
}

// Classes a, b, c; two predictors; a small overlap so the fit stays finite.
std::shared_ptr<InstancesDataset> threeClasses() {
    registerClasses();
    AttributeList attributes{Attr::numeric("width"), Attr::numeric("height"), Attr::nominal("kind", {"a", "b", "c"})};
    auto data = InstancesDataset::create("abc", std::move(attributes));
    const std::vector<Values> rows = {{1, 2, 0}, {2, 1, 0}, {1.5, 1.8, 1}, {3, 4, 1}, {4, 3, 1},
                                      {5, 6, 2}, {6, 5, 2}, {2.5, 2, 0},  {4.5, 4, 2}, {3.5, 3.5, 2}};
    for (const auto& r : rows) data->add(*Instance::make(1.0, r));
    data->setClassIndex(2);
    return data;
}

TEST(MultinomialLogisticRegression, ModelText) {
    EXPECT_EQ(MultinomialLogisticRegression().toString(),
              std::string("Logistic Regression with ridge parameter of 0.000000\n: No model built yet."));
    auto learner = logistic({"-R 0.1"});
    learner->buildClassifier(*threeClasses());
    const std::string text = *learner->toString();
    // Left padding yields one character less than its width (the text helpers' convention). The figures are
    // those of the optimum (scipy BFGS on the same penalised objective to a gradient of 1e-8: -0.958232,
    // -1.377240, 6.862212 for a).
    EXPECT_EQ(text,
              "Logistic Regression with ridge parameter of 0.100000\n\nCoefficients...\n             Class\n"
              "Variable          a       b\n=============================\n      width     -0.9582     -0.7852\n"
              "     height     -1.3772     -0.3797\nIntercept     6.8622    4.0876\n\nOdds Ratios...\n"
              "             Class\nVariable          a       b\n=============================\n"
              "      width      0.3836      0.4560\n     height      0.2523      0.6841\n"
              "Log Likelihood: -6.407973 \n");
    EXPECT_EQ(text.find("c\n"), std::string::npos);
    EXPECT_NE(text.find("\nOdds Ratios...\n"), std::string::npos);
    EXPECT_NE(text.find("Log Likelihood: "), std::string::npos);

    // A restored learner keeps its names and labels.
    auto restored = archiveCopy(*learner);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->toString(), learner->toString());

    // Odds ratios above 1e10 in plain "%f".
    Matrix big = learner->getm_Par();
    big.set(1, 0, 25.0);
    learner->setM_Par(big);
    EXPECT_NE(learner->toString()->find(platform::stringWithFormat(" %f ", std::exp(25.0))), std::string::npos);

    auto noIntercept = logistic({"-R 0.1"});
    noIntercept->setM_Intercept(false);
    noIntercept->buildClassifier(*threeClasses());
    const std::string plain = *noIntercept->toString();
    EXPECT_NE(plain.find("Intercept was not selected and is set to 0.0\n"), std::string::npos);
    EXPECT_EQ(plain.find("\nIntercept  "), std::string::npos);
    EXPECT_EQ(noIntercept->getm_Par().getRowDimension(), 2);
}

TEST(MultinomialLogisticRegression, OptionsWeightsAndMissingClasses) {
    platform::RecordingAlerts alerts;
    auto learner = logistic({"-M 50", "-R 0.5", "--"});
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(learner->getMaxIts(), 50);
    EXPECT_EQ(learner->getRidge(), 0.5);
    auto defaults = logistic({});
    auto options = defaults->getOptions();
    auto again = logistic(options);
    EXPECT_EQ(again->getRidge(), 1e-8);
    EXPECT_EQ(again->getMaxIts(), -1);

    logistic({"-D", "-M 3"});
    EXPECT_TRUE(alerts.contains("Conflicting Options Found!"));

    alerts.clear();
    auto light = threeClasses();
    while (light->numInstances() > 2) light->deleteRow(light->numInstances() - 1);
    for (long i = 0; i < 2; ++i) light->instance(i)->setWeight(0.5);
    auto lightLearner = logistic({});
    lightLearner->buildClassifier(*light);
    EXPECT_TRUE(alerts.contains("Multinomial Logistic Regression", "Sum of weights of instances less than 1, please reweight!"));
    expectNear(*lightLearner->distributionForInstance(*light->instance(0)), Values(3, 1.0 / 3), 1e-15);

    auto holes = threeClasses();
    holes->instance(3)->setValue(2, kNaN);
    logistic({})->buildClassifier(*holes);
    EXPECT_EQ(holes->numInstances(), 9);

    // An infinite predictor makes the objective NaN: the minimiser's error is one alert, and the learner
    // is left without a model instead of ending the run.
    alerts.clear();
    auto infinite = threeClasses();
    infinite->instance(4)->setValue(0, std::numeric_limits<double>::infinity());
    auto failed = logistic({});
    failed->buildClassifier(*infinite);
    EXPECT_EQ(alerts.count(), 1u);
    EXPECT_TRUE(alerts.contains("Optimization Error"));
    EXPECT_EQ(failed->toString(), std::string("Logistic Regression with ridge parameter of 0.000000\n: No model built yet."));
}

// 300 rows, four predictors, three classes and uneven weights: large enough that the objective works on
// blocks of rows, small enough to fit in a moment.
std::shared_ptr<InstancesDataset> wavyClasses() {
    registerClasses();
    AttributeList attributes;
    for (int j = 0; j < 4; ++j) attributes.push_back(Attr::numeric("x" + std::to_string(j)));
    attributes.push_back(Attr::nominal("class", {"c0", "c1", "c2"}));
    auto data = InstancesDataset::create("wavy", std::move(attributes));
    for (int i = 0; i < 300; ++i) {
        Values row(5);
        double score = 0.9 * std::sin(1.7 * i);
        for (int j = 0; j < 4; ++j) {
            row[static_cast<std::size_t>(j)] = std::sin((0.37 + 0.011 * j) * i + 1.3 * j) * (1.0 + j);
            score += (j + 1.0) * row[static_cast<std::size_t>(j)] / (3.0 + 2.0 * j);
        }
        row[4] = score < -0.5 ? 0.0 : score > 0.5 ? 2.0 : 1.0;
        data->add(*Instance::make(0.5 + (i % 7) * 0.25, row));
    }
    data->setClassIndex(4);
    return data;
}

TEST(MultinomialLogisticRegression, SameAsTheRowByRowArithmetic) {
    // Coefficients and log-likelihood of the fit when every score, probability and sum was formed row by
    // row (before the objective worked on blocks of rows with matrix products and vector exponentials).
    auto learner = logistic({});
    learner->buildClassifier(*wavyClasses());
    const Values before = {-0.22171677455679129, 0.88223529381403865, -1.0653030328007809, -0.99325735300021889,
                           -1.478021951153371,   -0.93222304003847656, -1.6463241177518497, -0.95060117659925181,
                           -1.7371638567000078,  -0.79607247791587976};
    const Values par = learner->getm_Par().getRowPackedCopy();
    ASSERT_EQ(par.size(), before.size());
    for (std::size_t i = 0; i < par.size(); ++i) EXPECT_NEAR(par[i], before[i], 1e-9 * std::fabs(before[i])) << i;
    EXPECT_NEAR(learner->getm_LL(), -282.70643019901871, 1e-13 * 282.7);
    // The objective, its gradient and a Hessian product at one point of the five-row fixture.
    auto f = logisticObjective(3, 0.3);
    const Values theta = {0.3, -1.1, 0.7, -0.4, 2.0, 0.25};
    EXPECT_NEAR(f.objectiveFunction(theta), 23.524855978889597, 1e-14 * 23.5);
    expectNear(f.evaluateGradient(theta),
               {-1.4012793407948267, -4.5802528604192769, 3.2812653696400629, 3.0322632612431524, 8.3847402154749293,
                -1.8240051427544035},
               1e-13);
    expectNear(f.hessianTimes(f.rowProbabilities(theta), {1.0, -0.5, 0.25, 2.0, 0.0, -1.0}),
               {-0.066103399821511311, -0.53350469885009311, 0.47613904576585819, 1.276220005942275,
                1.0420869589679311, -1.2355178587458446},
               1e-13);
}

TEST(OptimizationLogistic, EveryWidthAndClassCountAlongALineSearch) {
    // The objective and gradient against the formulas summed row by row, for designs of 1 to 53 columns
    // and 2 to 4 classes on 37 rows, at the points a line search visits: the anchor (its gradient), a
    // first trial point, values at further points of that line, the gradient at one of them, and then
    // points off the line.
    platform::random::seed(11);
    for (const long D : {1L, 2L, 4L, 5L, 7L, 13L, 24L, 25L, 27L, 48L, 53L})
        for (const long K : {2L, 3L, 4L}) {
            const long n = 37;
            const long P = (K - 1) * D;
            Matrix X(n, D);
            Values w(n), y(n);
            for (long i = 0; i < n; ++i) {
                for (long l = 0; l < D; ++l) X.set(i, l, Utilities::nextGaussian());
                // Rows of one weight in every other design (their logarithms may be shared).
                w[i] = D % 2 == 0 ? 1.5 : 0.5 + std::fabs(Utilities::nextGaussian());
                y[i] = static_cast<double>(i % K);
            }
            const auto reference = [&](const Values& theta, Values& g) {
                g.assign(P, 0.0);
                double L = 0.0;
                for (long i = 0; i < n; ++i) {
                    std::vector<double> s(K, 0.0);
                    for (long k = 0; k + 1 < K; ++k)
                        for (long l = 0; l < D; ++l) s[k] += X.get(i, l) * theta[k * D + l];
                    const double m = *std::max_element(s.begin(), s.end());
                    double z = 0.0;
                    for (const double v : s) z += std::exp(v - m);
                    L -= w[i] * (s[static_cast<long>(y[i])] - m - std::log(z));
                    for (long k = 0; k + 1 < K; ++k)
                        for (long l = 0; l < D; ++l)
                            g[k * D + l] += w[i] * (std::exp(s[k] - m) / z - (y[i] == k ? 1.0 : 0.0)) * X.get(i, l);
                }
                return L;
            };
            OptimizationLogistic f;
            f.setM_Data(X);
            f.setInstanceWeights(w);
            f.setClassLabels(y);
            f.setM_NumClasses(K);
            f.setM_NumPredictors(D);
            f.setM_Ridge(0.0);
            Values anchor(P), trial(P);
            for (long j = 0; j < P; ++j) {
                anchor[j] = 0.3 * Utilities::nextGaussian();
                trial[j] = anchor[j] + 0.5 * Utilities::nextGaussian();
            }
            const auto along = [&](double t) {
                Values x(P);
                for (long j = 0; j < P; ++j) x[j] = anchor[j] + t * (trial[j] - anchor[j]);
                return x;
            };
            Values g;
            const auto check = [&](const Values& x, bool gradient) {
                const double L = reference(x, g);
                const double tolerance = 1e-12 * std::max(1.0, std::fabs(L));
                const double value = f.objectiveFunction(x);
                if (!(std::fabs(value - L) <= tolerance)) {
                    ADD_FAILURE() << "D " << D << " K " << K << " value " << value << " against " << L;
                }
                if (gradient) {
                    const Values got = f.evaluateGradient(x);
                    for (long j = 0; j < P; ++j) {
                        EXPECT_NEAR(got[j], g[j], tolerance) << "D " << D << " K " << K << " entry " << j;
                    }
                }
            };
            check(anchor, true);
            check(trial, false);
            check(along(0.25), false);
            check(along(0.6), false);
            check(along(0.25), true);
            check(along(0.1), true);
            // A point off the line after a search that did not take its first point: its pass leaves the
            // gradient to the request that follows.
            Values off = along(0.5);
            off[0] += 0.2;
            check(off, true);
            check(anchor, true);
            // Far out, where the reference class outweighs the others by more than 1e70 in some rows.
            const Values far = along(60.0);
            check(far, true);
            check(along(45.0), false);
        }
}

TEST(MultinomialLogisticRegression, NumericRowsPreparedAsTheFiltersWould) {
    // Numeric predictors without missing values skip the filters' row copies: the prepared data, the
    // header and the means that fill later missing values are those of running the rows through both.
    auto data = wavyClasses();
    auto learner = logistic({});
    learner->buildClassifier(*data);
    NominalToBinary n2b;
    n2b.setInputFormat(*data);
    auto coded = Filter::useFilter(*data, n2b);
    ASSERT_TRUE(coded);
    ReplaceMissingValues rmv;
    rmv.setInputFormat(*coded);
    auto expected = Filter::useFilter(*coded, rmv);
    ASSERT_TRUE(expected);
    const auto prepared = learner->getTransformedData();
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->relationName(), expected->relationName());
    EXPECT_EQ(prepared->classIndex(), expected->classIndex());
    ASSERT_EQ(prepared->numAttributes(), expected->numAttributes());
    for (long a = 0; a < prepared->numAttributes(); ++a)
        EXPECT_EQ(prepared->attributeIndex(a)->name(), expected->attributeIndex(a)->name());
    ASSERT_EQ(prepared->numInstances(), expected->numInstances());
    for (long i = 0; i < prepared->numInstances(); ++i) {
        EXPECT_EQ(prepared->instance(i)->weight(), expected->instance(i)->weight()) << i;
        EXPECT_EQ(prepared->instance(i)->toDoubleArray(), expected->instance(i)->toDoubleArray()) << i;
        EXPECT_EQ(prepared->instance(i)->dataset(), prepared.get());
    }
    // A missing value is filled with the weighted mean of its column.
    auto row = data->instance(5)->copy();
    row->setValue(2, kNaN);
    const auto filled = learner->distributionForInstance(*row);
    rmv.input(*row);
    rmv.batchFinished();
    const auto mean = rmv.output();
    ASSERT_TRUE(filled && mean);
    mean->setDataset(data.get());
    expectNear(*filled, *learner->distributionForInstance(*mean), 1e-15);
    // The caller's rows stay its own.
    data->instance(0)->setValue(0, 99.0);
    EXPECT_NE(prepared->instance(0)->valueIndex(0), 99.0);
}

}  // namespace
}  // namespace norvatek
