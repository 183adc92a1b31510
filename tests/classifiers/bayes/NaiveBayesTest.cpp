#include "LocaleFree.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/bayes/Messages.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/framework/DataInvariants.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/FoldLearner.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "classifiers/framework/RowBlockPredictor.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <sstream>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

std::string fixture(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/bayes/" + name;
}

// The 14-row nominal weather table, 9 yes and 5 no (make_nb_fixtures.py holds the same rows).
std::shared_ptr<InstancesDataset> weather() {
    auto data = InstancesDataset::create(
        "weather", {Attr::nominal("outlook", {"sunny", "overcast", "rainy"}),
                    Attr::nominal("temperature", {"hot", "mild", "cool"}), Attr::nominal("humidity", {"high", "normal"}),
                    Attr::nominal("windy", {"TRUE", "FALSE"}), Attr::nominal("play", {"yes", "no"})});
    const double rows[14][5] = {{0, 0, 0, 1, 1}, {0, 0, 0, 0, 1}, {1, 0, 0, 1, 0}, {2, 1, 0, 1, 0}, {2, 2, 1, 1, 0},
                                {2, 2, 1, 0, 1}, {1, 2, 1, 0, 0}, {0, 1, 0, 1, 1}, {0, 2, 1, 1, 0}, {2, 1, 1, 1, 0},
                                {0, 1, 1, 0, 0}, {1, 1, 0, 0, 0}, {1, 0, 1, 1, 0}, {2, 1, 0, 0, 1}};
    for (const auto& r : rows) data->add(*Instance::make(1, {r[0], r[1], r[2], r[3], r[4]}));
    data->setClassIndex(4);
    return data;
}

// A numeric CSV whose last column is the class index.
std::shared_ptr<InstancesDataset> numericCsv(const std::string& name, long classes) {
    std::ifstream in(fixture(name));
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<double> row;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(testing::toDouble(field));
        rows.push_back(std::move(row));
    }
    AttributeList attributes;
    for (std::size_t j = 0; j + 1 < rows.at(0).size(); ++j) attributes.push_back(Attr::numeric("x" + std::to_string(j)));
    Strings labels;
    for (long c = 0; c < classes; ++c) labels.push_back("c" + std::to_string(c));
    attributes.push_back(Attr::nominal("class", labels));
    auto data = InstancesDataset::create(name, attributes);
    for (auto& row : rows) data->add(*Instance::make(1, row));
    data->setClassIndex(data->numAttributes() - 1);
    return data;
}

std::vector<double> predictWithoutClass(NaiveBayes& nb, const Instance& row) {
    auto copy = row.copy();
    copy->setDataset(row.dataset());
    copy->setClassMissing();
    return *nb.distributionForInstance(*copy);
}

std::vector<std::vector<double>> allPredictions(NaiveBayes& nb, const InstancesDataset& data) {
    std::vector<std::vector<double>> out;
    for (const auto& row : data.enumerateInstances()) out.push_back(predictWithoutClass(nb, *row));
    return out;
}

void expectNear(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b, double tol) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size());
        for (std::size_t j = 0; j < a[i].size(); ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
    }
}

TEST(NaiveBayes, NominalDistributionsMatchTheCategoricalPeer) {
    registerBayesClasses();
    auto data = weather();
    NaiveBayes nb;
    nb.buildClassifier(*data);
    std::ifstream in(fixture("weather_nb.txt"));
    std::vector<std::vector<double>> expected;
    for (double yes, no; in >> yes >> no;) expected.push_back({yes, no});
    expectNear(allPredictions(nb, *data), expected, 1e-12);

    // A row's own class value is no evidence: with its class present the answer is the same.
    const auto withClass = *nb.distributionForInstance(*data->instance(0));
    EXPECT_NEAR(withClass[1], expected[0][1], 1e-12);
}

TEST(NaiveBayes, ModelTexts) {
    NaiveBayes nb;
    EXPECT_EQ(nb.toString(), "Naive Bayes Classifier: No model built yet.");
    EXPECT_EQ(nb.toStringOriginal(), "Naive Bayes Model: No model built yet.");

    nb.buildClassifier(*weather());
    const std::string table = *nb.toString();
    // A = 12 ("  weight sum"), V = 9 ("12.000000"); priors 10/16 and 6/16 with two decimals, the exact half
    // 0.625 rounded to even.
    const std::string head =
        "Naive Bayes Classifier\n\n"
        "                   Class\n"
        "Attribute            yes        no\n"
        "                   (0.62)    (0.38)\n"
        "=================================== \n"
        "outlook: \n"
        "  sunny          3.000000  4.000000\n";
    EXPECT_EQ(table.substr(0, head.size()), head) << table;
    EXPECT_NE(table.find("  [total]       12.000000  8.000000\n\ntemperature: \n"), std::string::npos) << table;
    EXPECT_EQ(table.find("play: "), std::string::npos);  // the class is no body row

    nb.setDisplayModelInOldFormat(true);
    const std::string old = *nb.toString();
    EXPECT_EQ(old.substr(0, 60), "Naive Bayes Model\n\nClass yes : Prior probability = 0.62\n\nout");
    EXPECT_NE(old.find("play: Discrete Estimator"), std::string::npos) << old;
}

// Two classes of 3 and 2 characters, one attribute of 7 with values of 5: the label width is raised by
// "  weight sum" to 12, so L = 14 and body labels are 15 wide.
TEST(NaiveBayes, TableWidths) {
    auto data = InstancesDataset::create("w", {Attr::nominal("outlook", {"sunny", "rainy"}), Attr::nominal("c", {"yes", "no"})});
    data->setClassIndex(1);
    data->add(*Instance::make(1, {0, 0}));
    NaiveBayes nb;
    nb.buildClassifier(*data);
    std::istringstream lines(*nb.toString());
    Strings all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_GE(all.size(), 8u);
    EXPECT_EQ(all[3].find("yes"), 14u + 9u - 3u);  // 14 characters, then "yes" right-aligned in V + 1 = 9
    EXPECT_EQ(all[7].substr(0, 15), "  sunny        ");
    EXPECT_EQ(all[5].size(), 14u + 1u + 2u * 9u + 1u);  // the "=" line and its trailing blank
    EXPECT_EQ(all[5].find_first_not_of('='), 33u);

    // The width of a normal estimator's cells: 6 + the integer part of log10 of the larger of |mean| and
    // the precision (the class row's counts keep it at least 8).
    for (const auto& [value, width] : std::vector<std::pair<double, std::size_t>>{{12345.6, 10}, {1234567.8, 12}}) {
        auto numeric = InstancesDataset::create("n", {Attr::numeric("x"), Attr::nominal("c", {"a", "b"})});
        numeric->setClassIndex(1);
        numeric->add(*Instance::make(1, {value, 0}));
        numeric->add(*Instance::make(1, {value, 1}));
        NaiveBayes model;
        model.buildClassifier(*numeric);
        std::istringstream text(*model.toString());
        std::string line;
        while (std::getline(text, line) && line.rfind("  precision", 0) != 0) {}
        EXPECT_EQ(line.size(), 14u + 1u + 2u * (width + 1)) << line;
    }
}

TEST(NaiveBayes, NumericPrecision) {
    struct Case {
        std::vector<double> values;
        double precision;
    };
    const std::vector<Case> cases = {
        {{1, 2, 2, 4}, 1.5}, {{3, 3, 3}, 0.01}, {{7}, 0.01}, {{}, 0.01}, {{NAN, 5, NAN, 1}, 4.0},
        // Signs mixed, -0 equal to 0: the distinct values -300, 0, 0.5, 2.
        {{2, -300, 0.5, -0.0, 0.0, -300, 0.5}, 302.0 / 3},
        // Six values, two past whole fours: the distinct -1, 0.25, 3, 5, 9.
        {{5, -1, 3, -1, 0.25, 9}, 2.5}};
    // Shuffled values that share their leading bits in crowds (1 + k 1e-13) or in pairs (1 + k 1e-6):
    // the mean gap summed over the values in ascending order, whatever way they were sorted.
    std::vector<Case> generated;
    for (const double step : {1e-13, 1e-6}) {
        Case c;
        for (int i = 0; i < 3000; ++i) c.values.push_back(1 + ((i * 7919) % 3000) * step);
        auto sorted = c.values;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (std::size_t i = 1; i < sorted.size(); ++i) sum += sorted[i] - sorted[i - 1];
        c.precision = sum / 2999;
        generated.push_back(c);
    }
    for (const auto& c : cases) generated.push_back(c);
    for (const auto& c : generated) {
        auto data = InstancesDataset::create("p", {Attr::numeric("x"), Attr::nominal("c", {"a", "b"})});
        data->setClassIndex(1);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            data->add(*Instance::make(1, {c.values[i], static_cast<double>(i % 2)}));
        // No rows at all start the stream of the updateable learner; the batch learner refuses them.
        NaiveBayesUpdateable updateable;
        NaiveBayes batch;
        NaiveBayes& nb = c.values.empty() ? updateable : batch;
        nb.buildClassifier(*data);
        ASSERT_FALSE(nb.trainingFailed());
        for (const auto& e : nb.m_DistributionsField()[0])
            EXPECT_EQ(dynamic_cast<const NormalEstimator&>(*e).getPrecision(), c.precision);
    }
}

// The mean gap of a list's distinct present values, summed in ascending order one gap at a time.
double referencePrecision(std::vector<double> values) {
    std::erase_if(values, [](double v) { return std::isnan(v); });
    std::sort(values.begin(), values.end());
    double sum = 0;
    long steps = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1]) {
            sum += values[i] - values[i - 1];
            ++steps;
        }
    return steps > 0 ? sum / static_cast<double>(steps) : NaiveBayes::DEFAULT_NUM_PRECISION;
}

TEST(NaiveBayes, PrecisionsOfManyValuesAreThoseOfASortedWalk) {
    // Shapes of a few thousand values, as a column before the last numeric one and as the last (whose sort
    // also gives the learning order), against std::sort and the walk gap by gap: the precision's bits must
    // be the walk's, since every value is rounded to it. Rows of weight 0 hold values far outside the
    // others and count as removed. (Magnitudes stay within what a normal density's squares can hold.)
    std::uint64_t state = 7;
    const auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    constexpr int kRows = 5000;
    const std::vector<std::pair<std::string, std::function<double(int)>>> shapes = {
        {"uniform", [&](int) { return uniform(); }},
        {"duplicates", [&](int) { return std::floor(uniform() * 20) / 4; }},
        {"one value crowding the rest", [&](int i) { return i % 5 == 0 ? uniform() : 0.5; }},
        {"around zero", [&](int i) { return i % 7 == 0 ? (i % 2 ? 0.0 : -0.0) : (uniform() - 0.5) * 1e-3; }},
        {"magnitudes 1e-140 to 1e140",
         [&](int) { return (uniform() < 0.5 ? -1 : 1) * std::pow(10.0, 280 * uniform() - 140); }},
        {"lognormal", [&](int) { return std::exp(4 * (uniform() + uniform() + uniform() - 1.5)); }},
        {"crowds among far values", [&](int i) { return i % 1000 == 0 ? 1e12 * uniform() : 1 + uniform() * 1e-9; }},
        {"missing values", [&](int i) { return i % 3 == 0 ? NAN : uniform() * 100 - 50; }},
        {"one present value", [&](int i) { return i == 17 ? 3.5 : NAN; }},
        {"all equal", [&](int) { return -2.25; }},
        {"two values", [&](int i) { return i % 2 ? -1e100 : 1e-100; }},
    };
    for (const auto& [name, draw] : shapes) {
        auto data = InstancesDataset::create("s", {Attr::numeric("a"), Attr::numeric("b"), Attr::nominal("c", {"x", "y"})});
        data->setClassIndex(2);
        std::vector<double> a, b;
        for (int i = 0; i < kRows; ++i) {
            a.push_back(draw(i));
            b.push_back(draw(i));
            data->add(*Instance::make(1, {a.back(), b.back(), static_cast<double>(i % 2)}));
            if (i % 9 == 0) data->add(*Instance::make(0, {-1e250, 1e250, 0}));
        }
        NaiveBayes nb;
        nb.buildClassifier(*data);
        ASSERT_FALSE(nb.trainingFailed()) << name;
        for (const auto& [k, values] : {std::pair{0, &a}, {1, &b}})
            for (const auto& e : nb.m_DistributionsField()[static_cast<std::size_t>(k)])
                EXPECT_EQ(std::bit_cast<std::uint64_t>(dynamic_cast<const NormalEstimator&>(*e).getPrecision()),
                          std::bit_cast<std::uint64_t>(referencePrecision(*values)))
                    << name << " attribute " << k;
    }
}

TEST(NaiveBayes, BatchBuildLearnsEveryRowInTheOrderOfTheLastNumericSort) {
    // Ties, missing values and unequal weights: every estimator must hold exactly what addValue gives
    // when fed the rows of a copy sorted by the last numeric attribute, whether that attribute has ties
    // (y) or distinct values only (x).
    for (const bool tiesLast : {true, false}) {
        auto data = InstancesDataset::create("t", {Attr::numeric("a"), Attr::numeric("b"), Attr::nominal("c", {"a", "b"})});
        data->setClassIndex(2);
        for (int i = 0; i < 300; ++i) {
            const double x = i % 7 == 0 ? NAN : std::sin(i * 0.37) * 5;
            const double y = i % 11 == 0 ? NAN : std::round(std::cos(i * 0.91) * 8) / 4;
            data->add(*Instance::make(0.5 + (i % 5) * 0.25,
                                      {tiesLast ? x : y, tiesLast ? y : x, static_cast<double>((i * 7) % 3 == 0)}));
        }
        NaiveBayes nb;
        nb.buildClassifier(*data);
        auto sorted = data->copy();
        sorted->sort(1);
        for (long k = 0; k < 2; ++k)
            for (long c = 0; c < 2; ++c) {
                const auto& built = dynamic_cast<const NormalEstimator&>(*nb.m_DistributionsField()[k][c]);
                NormalEstimator expected(built.getPrecision());
                for (const auto& row : sorted->enumerateInstances())
                    if (row->classValue() == c) expected.addValue(row->valueIndex(k), row->weight());
                EXPECT_EQ(built.getMean(), expected.getMean()) << k << c << tiesLast;
                EXPECT_EQ(built.getStdDev(), expected.getStdDev()) << k << c << tiesLast;
                EXPECT_EQ(built.getSumOfValuesSq(), expected.getSumOfValuesSq()) << k << c << tiesLast;
                EXPECT_EQ(built.getSumOfWeights(), expected.getSumOfWeights()) << k << c << tiesLast;
            }
    }
}

TEST(NaiveBayes, FoldTrainingsTakeTheFoldsOwnPrecisions) {
    // A training told its cross-validation fold gives the model of its rows alone: ties, missing values,
    // rows without a class, unequal weights, a last attribute with ties or with distinct values (which
    // give the learning order of every fold at once), an infinite value in another attribute; and rows
    // that are not the fold's (another fold's, often as many rows and values) are learnt as they are.
    for (const auto& [distinctLast, infiniteA] : {std::pair{false, false}, {true, false}, {true, true}}) {
        auto data = InstancesDataset::create("f", {Attr::numeric("a"), Attr::numeric("b"), Attr::numeric("i"),
                                                   Attr::nominal("c", {"a", "b", "c"})});
        data->setClassIndex(3);
        for (int i = 0; i < 210; ++i) {
            const double a = infiniteA && i == 17 ? INFINITY : std::sin(i * 0.37) * 5;
            const double b = i % 7 == 0 ? NAN : std::round(std::cos(i * 0.91) * 8) / 4;
            const double last = distinctLast ? std::cos(i * 1.3) * 3 : i % 13;
            data->add(*Instance::make(0.5 + (i % 5) * 0.25, {a, b, last, i % 30 == 0 ? NAN : i % 3}));
        }
        for (const long numFolds : {3L, 10L}) {
            const CrossValidationFolds folds(*data, numFolds, data->numInstances());
            for (long fold = 0; fold < numFolds; ++fold)
                for (const long rowsOf : {fold, (fold + 1) % numFolds}) {
                    const auto train = data->trainCVRandListing(numFolds, rowsOf);
                    NaiveBayes told, plain;
                    told.beforeFold(folds, fold);
                    told.buildClassifier(*train);
                    plain.buildClassifier(*train);
                    // An infinite value among the rows learnt refuses the attribute either way.
                    ASSERT_EQ(told.m_DistributionsField().empty(), plain.m_DistributionsField().empty())
                        << numFolds << fold << rowsOf;
                    if (plain.m_DistributionsField().empty()) continue;
                    for (long k = 0; k < 3; ++k)
                        for (long c = 0; c < 3; ++c) {
                            const auto& a =
                                dynamic_cast<const NormalEstimator&>(*told.m_DistributionsField()[k][c]);
                            const auto& b =
                                dynamic_cast<const NormalEstimator&>(*plain.m_DistributionsField()[k][c]);
                            EXPECT_EQ(a.getPrecision(), b.getPrecision())
                                << numFolds << fold << rowsOf << k << c;
                            EXPECT_EQ(a.getMean(), b.getMean()) << numFolds << fold << rowsOf << k << c;
                            EXPECT_EQ(a.getStdDev(), b.getStdDev()) << numFolds << fold << rowsOf << k << c;
                            EXPECT_EQ(a.getSumOfWeights(), b.getSumOfWeights())
                                << numFolds << fold << rowsOf << k << c;
                        }
                    EXPECT_EQ(told.m_ClassDistributionField()->counts(),
                              plain.m_ClassDistributionField()->counts());
                }
        }
    }
}

TEST(NaiveBayes, ManyAttributesStillSumToOne) {
    AttributeList attributes;
    for (int j = 0; j < 200; ++j) attributes.push_back(Attr::numeric("x" + std::to_string(j)));
    attributes.push_back(Attr::nominal("c", {"a", "b", "c"}));
    auto data = InstancesDataset::create("wide", attributes);
    data->setClassIndex(200);
    for (int i = 0; i < 30; ++i) {
        std::vector<double> row;
        for (int j = 0; j < 200; ++j) row.push_back(std::sin(i * 1.7 + j * 0.3) * (1 + i % 3) + j);
        row.push_back(i % 3);
        data->add(*Instance::make(1, row));
    }
    NaiveBayes nb;
    nb.buildClassifier(*data);
    for (const auto& p : allPredictions(nb, *data)) {
        double sum = 0;
        for (double x : p) sum += x;
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
}

// Bit patterns, so that -0 and NaN compare as what they are.
std::vector<std::uint64_t> bitsOf(std::span<const double> values) {
    std::vector<std::uint64_t> bits;
    for (const double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
    return bits;
}

// The distribution as the estimators give it one cell at a time: the prior, then per present attribute
// and class the estimator's probability (raised to the attribute's weight, at least 1e-75), rescaled by
// 1e75 when every class fell below 1e-75, normalized.
std::vector<double> productOfEstimators(const NaiveBayes& nb, const Instance& row) {
    const auto& table = nb.m_DistributionsField();
    const auto header = nb.getTransformedData();
    const auto classes = static_cast<std::size_t>(nb.m_NumClassesField());
    std::vector<double> p(classes);
    for (std::size_t c = 0; c < classes; ++c) p[c] = nb.m_ClassDistributionField()->getProbability(static_cast<double>(c));
    for (long k = 0; k < static_cast<long>(table.size()); ++k) {
        if (k == header->classIndex() || row.isMissing(k)) continue;
        double largest = 0;
        for (std::size_t c = 0; c < classes; ++c) {
            double factor = std::pow(table[static_cast<std::size_t>(k)][c]->getProbability(row.valueIndex(k)),
                                     header->attributeIndex(k)->weight());
            p[c] *= std::isnan(factor) || factor < 1e-75 ? 1e-75 : factor;
            largest = std::max(largest, p[c]);
        }
        if (largest > 0 && largest < 1e-75)
            for (auto& x : p) x *= 1e75;
    }
    double sum = 0;
    for (double x : p) sum += x;
    for (auto& x : p) x /= sum;
    return p;
}

TEST(NaiveBayes, PredictionAgreesWithTheEstimatorsOneCellAtATime) {
    // Numeric attributes whose values reach every formula of the cumulative probability (near the mean,
    // beyond 1 and beyond 8 standard deviations, far enough for exactly 0 and 1), missing values, a
    // nominal attribute, an attribute of weight 2, and enough attributes for the rescaling. The model is
    // asked before and after rows are added to it and after it is built again on other rows.
    AttributeList attributes;
    for (int j = 0; j < 40; ++j) attributes.push_back(Attr::numeric("x" + std::to_string(j)));
    attributes.push_back(Attr::nominal("n", {"u", "v", "w"}));
    attributes.push_back(Attr::nominal("c", {"a", "b", "c"}));
    auto data = InstancesDataset::create("cells", attributes);
    data->setClassIndex(41);
    data->attributeIndex(3)->setWeight(2.0);
    auto row = [](int i) {
        std::vector<double> values;
        for (int j = 0; j < 40; ++j)
            values.push_back((i + j) % 13 == 0 ? NAN : (i % 3) * (1 + j % 4) + std::sin(i * 0.7 + j) * (j % 5 + 0.5));
        values.push_back(i % 3 == 1 ? NAN : i % 3);
        values.push_back(i % 3);
        return values;
    };
    for (int i = 0; i < 90; ++i) data->add(*Instance::make(1 + i % 2, row(i)));
    auto queries = InstancesDataset::createFrom(*data, 0);
    for (int i = 0; i < 60; ++i) {
        auto values = row(i * 7 + 1);
        for (int j = 0; j < 40; ++j) values[static_cast<std::size_t>(j)] *= i % 4 == 0 ? 1 + i : i % 4 == 1 ? -3 : 1;
        if (i % 5 == 0) values[7] = 1e6;
        queries->add(*Instance::make(1, values));
    }
    // A model whose attributes are normal or nominal sums the logarithms of the factors (times the
    // attributes' weights), the masses worked out side by side: a density m deviations out moves by m^2
    // times the rounding of m, and 40 of them leave 1e-11 relative here. The product, for its part, can take
    // a class 1e-150 below the others through the subnormal numbers (the largest score can fall to 1e-150
    // before it is taken up by 1e75), where it loses its digits or all of it; the sum of logarithms does not.
    auto expectAgreement = [&](NaiveBayes& nb, const InstancesDataset& asked) {
        for (const auto& q : asked.enumerateInstances()) {
            const auto got = *nb.distributionForInstance(*q);
            const auto expected = productOfEstimators(nb, *q);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t c = 0; c < got.size(); ++c) {
                EXPECT_NEAR(got[c], expected[c], expected[c] >= 1e-150 ? 1e-11 * expected[c] : 1e-150) << c;
            }
        }
    };
    NaiveBayes nb;
    nb.buildClassifier(*data);
    expectAgreement(nb, *queries);
    for (int i = 200; i < 230; ++i) nb.updateClassifier(*Instance::make(1, row(i)));
    expectAgreement(nb, *queries);
    auto fewer = InstancesDataset::createFrom(*data, 0);
    for (int i = 0; i < 30; ++i) fewer->add(*data->instance(i));
    nb.buildClassifier(*fewer);
    expectAgreement(nb, *queries);

    // Other weights (0: the factor 1 whatever the mass), then without the nominal attribute too.
    for (const double weight : {0.0, 0.5, 1.0}) {
        data->attributeIndex(3)->setWeight(weight);
        NaiveBayes mixed;
        mixed.buildClassifier(*data);
        expectAgreement(mixed, *queries);
    }
    data->deleteAttributeAt(40);
    queries->deleteAttributeAt(40);
    NaiveBayes normal;
    normal.buildClassifier(*data);
    expectAgreement(normal, *queries);
}

// A value nine deviations above a class's mean is as likely as one nine below it: with both cumulative
// probabilities of the interval above the mean rounding to 1, the class nearer the value had a mass of 0
// there (taken up to 1e-75) and lost to the farther one, below whose mean the value lay.
TEST(NaiveBayes, AValueFarAboveAClassMeanCountsAsMuchAsOneAsFarBelowIt) {
    auto data = InstancesDataset::create("tails", {Attr::numeric("x"), Attr::nominal("c", {"low", "high"})});
    data->setClassIndex(1);
    for (int i = 0; i <= 100; ++i) {
        const double v = -1.7 + 0.034 * i;
        data->add(*Instance::make(1, {v, 0}));
        data->add(*Instance::make(1, {v + 20.0, 1}));
    }
    NaiveBayes nb;
    nb.buildClassifier(*data);
    auto queries = InstancesDataset::createFrom(*data, 0);
    queries->add(*Instance::make(1, {9.9, NAN}));
    queries->add(*Instance::make(1, {10.1, NAN}));
    const auto& rows = queries->enumerateInstances();
    const auto low = *nb.distributionForInstance(*rows[0]);
    const auto high = *nb.distributionForInstance(*rows[1]);
    EXPECT_GT(low[0], 0.8);
    EXPECT_GT(high[1], 0.8);
    std::vector<double> block(4);
    const Instance* both[] = {rows[0].get(), rows[1].get()};
    EXPECT_EQ(nb.distributionsForRows(both, block.data()), 2u);
    EXPECT_EQ(bitsOf(block), bitsOf(std::vector<double>{low[0], low[1], high[0], high[1]}));
}

TEST(NaiveBayes, BlocksOfRowsAnswerAsRowByRow) {
    // Every configuration (normal densities, kernels, discretized, row by row; two to five classes; the
    // block path and the models it leaves to the row-by-row one), on rows with missing values,
    // weighted rows, an attribute of weight 2 in some, the class in the middle, values beyond 8 standard
    // deviations and far enough for masses of exactly 0, and more rows than one block. The evaluation
    // records for each row the very distribution the row-by-row path gives.
    registerBayesClasses();
    struct Case {
        const char* name;
        int classes;
        bool kernel, discretize, updateable, missing, weighted, attributeWeight, nominal = false;
    };
    const Case cases[] = {{"normal, 3 classes", 3, false, false, false, false, false, false},
                          {"normal, 2 classes, weighted rows", 2, false, false, false, false, true, false},
                          {"normal, 4 classes, missing values", 4, false, false, false, true, true, false},
                          {"normal, 5 classes", 5, false, false, false, false, false, false},
                          {"normal, attribute weight 2", 3, false, false, false, false, false, true},
                          {"normal and nominal, missing values", 3, false, false, false, true, true, false, true},
                          {"kernels", 3, true, false, false, true, true, false},
                          {"discretized", 3, false, true, false, true, false, false},
                          {"row by row", 3, false, false, true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttributeList attributes;
        for (int j = 0; j < 7; ++j)
            attributes.push_back(c.nominal && j == 6 ? Attr::nominal("n", {"u", "v", "w", "z"})
                                                     : Attr::numeric("x" + std::to_string(j)));
        Strings labels;
        for (int k = 0; k < c.classes; ++k) labels.push_back("c" + std::to_string(k));
        attributes.insert(attributes.begin() + 3, Attr::nominal("class", labels));
        auto data = InstancesDataset::create("blocks", attributes);
        data->setClassIndex(3);
        if (c.attributeWeight) data->attributeIndex(5)->setWeight(2.0);
        auto row = [&](int i, bool query) {
            std::vector<double> values;
            const int k = i % c.classes;
            for (int j = 0; j < 7; ++j) {
                double v = k * (1 + j % 3) + std::sin(i * 1.3 + j) * (j % 4 + 0.5);
                if (query && i % 17 == 3) v = 40.0 * (j - 3);
                if (query && i % 29 == 5 && j == 2) v = 1e6;
                if (c.nominal && j == 6) v = (i * 7 + k) % (query ? 4 : 3);  // "z" only asked, never learnt
                if (c.missing && (i + j) % 11 == 0) v = NAN;
                values.push_back(v);
            }
            values.insert(values.begin() + 3, static_cast<double>(k));
            return values;
        };
        for (int i = 0; i < 150; ++i) data->add(*Instance::make(c.weighted ? 1 + i % 3 : 1, row(i, false)));
        std::shared_ptr<NaiveBayes> nb =
            c.updateable ? std::make_shared<NaiveBayesUpdateable>() : std::make_shared<NaiveBayes>();
        nb->setUseKernelEstimator(c.kernel);
        nb->setUseSupervisedDiscretization(c.discretize);
        nb->buildClassifier(*data);
        auto queries = InstancesDataset::createFrom(*data, 0);
        for (int i = 0; i < 200; ++i) queries->add(*Instance::make(1, row(i + 1000, true)));
        const auto& rows = queries->enumerateInstances();

        std::vector<std::vector<std::uint64_t>> expected;
        for (const auto& q : rows) expected.push_back(bitsOf(*nb->distributionForInstance(*q)));
        std::vector<std::vector<std::uint64_t>> got(rows.size());
        std::size_t visited = 0;
        forEachDistribution(
            *nb, rows.size(), [&](std::size_t i) -> const Instance& { return *rows[i]; },
            [&](std::size_t i, std::span<const double> distribution) {
                if (i == visited) got[i] = bitsOf(distribution);
                ++visited;
            },
            [](std::size_t) {});
        EXPECT_EQ(visited, rows.size());
        EXPECT_EQ(got, expected);
        // The usual model answers whole blocks of rows itself, missing values, weights and all.
        if (!c.kernel && !c.discretize) {
            std::vector<const Instance*> block;
            for (std::size_t i = 0; i < RowBlockPredictor::kBlockRows; ++i) block.push_back(rows[i].get());
            std::vector<double> out(block.size() * static_cast<std::size_t>(c.classes));
            EXPECT_EQ(nb->distributionsForRows(block, out.data()), block.size());
        }

        Evaluation evaluation;
        evaluation.evaluation(*data);
        evaluation.evaluateModelClassifier(*nb, *queries, nullptr);
        ASSERT_TRUE(evaluation.predictions().has_value());
        const auto& recorded = *evaluation.predictions();
        ASSERT_EQ(recorded.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(bitsOf(recorded[i].distribution()), expected[i]) << i;
        }
    }
}

TEST(NaiveBayes, EachAnswerFollowsTheRowsAddedBeforeIt) {
    // Every attribute numeric and present, so the answers take the quick path; each row fed moves the
    // means and spreads, and the answer after it must come from the moved ones.
    AttributeList attributes = {Attr::numeric("x"), Attr::numeric("y"), Attr::nominal("c", {"a", "b"})};
    auto data = InstancesDataset::create("fed", attributes);
    data->setClassIndex(2);
    NaiveBayesUpdateable nb;
    nb.buildClassifier(*data);
    const auto query = Instance::make(1, {0.4, 1.1, 0.0});
    query->setDataset(data.get());
    for (int i = 0; i < 12; ++i) {
        const auto row = Instance::make(1, {0.3 * i + (i % 2), std::cos(i) * 2, static_cast<double>(i % 2)});
        row->setDataset(data.get());
        nb.updateClassifier(*row);
        const auto got = *nb.distributionForInstance(*query);
        const auto expected = productOfEstimators(nb, *query);
        ASSERT_EQ(got.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) EXPECT_NEAR(got[c], expected[c], 1e-12 * expected[c]) << i << ", " << c;
    }
}

double trainingAccuracy(NaiveBayes& nb, const InstancesDataset& data) {
    long right = 0;
    for (const auto& row : data.enumerateInstances()) {
        const auto p = predictWithoutClass(nb, *row);
        right += static_cast<long>(std::max_element(p.begin(), p.end()) - p.begin()) == static_cast<long>(row->classValue());
    }
    return static_cast<double>(right) / static_cast<double>(data.numInstances());
}

TEST(NaiveBayes, NumericAccuracyNearTheGaussianPeer) {
    std::ifstream in(fixture("gaussian_accuracy.txt"));
    std::map<std::string, double> peer;
    for (std::string name; in >> name;) in >> peer[name];
    const std::vector<std::pair<std::string, long>> sets = {{"iris", 3}, {"breast_cancer", 2}};
    for (const auto& [name, classes] : sets) {
        auto data = numericCsv(name + ".csv", classes);
        NaiveBayes nb;
        nb.buildClassifier(*data);
        EXPECT_NEAR(trainingAccuracy(nb, *data), peer.at(name), 0.02) << name;
    }
}

// Iris with its measurements scaled by 10^k is classified as iris is: a spread counted only above an absolute
// 1e-10, so every density of iris x 1e-10 kept the width precision / 6 (127 rows of 150 right instead of
// 144); a value half way between two points of its grid rounded one way on the data and the other way scaled;
// a kernel's precision could not go below 1e-6. Values whose squared deviations leave the range of numbers
// are refused, naming the attribute.
TEST(NaiveBayes, ScaledDataGivesTheSameModelOrIsRefusedNamingTheScale) {
    registerBayesClasses();  // the scaled models are copied through their archives
    const auto iris = numericCsv("iris.csv", 3);
    for (const bool kernel : {false, true})
        norvatek::testing::expectRescaledOrRefused(kernel ? "kernel naive Bayes" : "naive Bayes", [kernel](const InstancesDataset&) {
            auto nb = std::make_shared<NaiveBayes>();
            nb->setUseKernelEstimator(kernel);
            return nb;
        }, *iris);
    const struct {
        int power;
        const char* refusal;
    } cases[] = {{300, bayesmsg::kSpreadOverflows}, {-300, bayesmsg::kSpreadUnderflows}};
    for (const auto& c : cases) {
        platform::RecordingAlerts alerts;
        NaiveBayes nb;
        nb.buildClassifier(*norvatek::testing::scaledData(*iris, c.power));
        EXPECT_TRUE(nb.trainingFailed());
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().informativeText, platform::stringWithFormat(c.refusal, "x0"));
    }
}

TEST(NaiveBayes, RefusesAttributeWeightsBelowZeroOrNotFinite) {
    // Each attribute's probabilities are raised to its weight: -1 raised a probability of 0 (the row's x2
    // lies 10^6 spreads from every mean) to an infinite score and the distribution to NaN. Such a weight is
    // refused when the model is trained or a row is added to it; 0 and 2 train.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::string rule = ": an attribute's weight must be a finite number of at least 0.";
    const std::vector<std::pair<double, std::string>> cases = {
        {-1.0, "is below 0"}, {-inf, "is not a finite number"}, {inf, "is not a finite number"},
        {nan, "is not a finite number"}, {0.0, ""}, {2.0, ""}};
    for (const auto& [weight, fault] : cases) {
        SCOPED_TRACE(weight);
        const std::string text = "The weight of the attribute \"x2\" " + fault + rule;
        auto data = numericCsv("iris.csv", 3);
        auto far = data->instance(0)->copy();
        far->setDataset(data.get());
        far->setValue(2, 1e6);
        data->attributeIndex(2)->setWeight(weight);
        platform::RecordingAlerts alerts;
        for (bool kernel : {false, true}) {
            NaiveBayes nb;
            nb.setUseKernelEstimator(kernel);
            nb.buildClassifier(*data);
            EXPECT_EQ(nb.trainingFailed(), !fault.empty());
            const auto p = *nb.distributionForInstance(*far);
            if (fault.empty()) {
                ASSERT_EQ(p.size(), 3u);
                for (double x : p) EXPECT_TRUE(std::isfinite(x));
            } else {
                EXPECT_TRUE(p.empty());
                EXPECT_TRUE(alerts.contains("Naive Bayes Error", text)) << alerts.last().informativeText;
            }
        }
        // Set once the updateable model is trained: the row is left out.
        data->attributeIndex(2)->setWeight(1.0);
        NaiveBayesUpdateable updateable;
        updateable.buildClassifier(*InstancesDataset::createFrom(*data, 0));
        data->attributeIndex(2)->setWeight(weight);
        alerts.clear();
        updateable.updateClassifier(*data->instance(0));
        EXPECT_EQ(updateable.m_ClassDistributionField()->getSumOfCounts(), fault.empty() ? 4.0 : 3.0);
        EXPECT_EQ(alerts.contains("Naive Bayes Error", text), !fault.empty());
    }
}

TEST(NaiveBayes, UpdatesAggregatesAndCopies) {
    registerBayesClasses();
    auto data = weather();
    NaiveBayes batch;
    batch.buildClassifier(*data);

    // Built on the empty header, then fed the rows: the same prior and counts.
    NaiveBayesUpdateable updateable;
    updateable.buildClassifier(*InstancesDataset::createFrom(*data, 0));
    for (const auto& row : data->enumerateInstances()) updateable.updateClassifier(*row);
    expectNear(allPredictions(updateable, *data), allPredictions(batch, *data), 1e-15);

    // Two halves aggregated: one model on all rows.
    auto first = InstancesDataset::createFrom(*data, 0), second = InstancesDataset::createFrom(*data, 0);
    for (long i = 0; i < data->numInstances(); ++i) (i < 6 ? first : second)->add(*data->instance(i));
    NaiveBayes a, b;
    a.buildClassifier(*first);
    b.buildClassifier(*second);
    EXPECT_TRUE(a.aggregate(b));
    expectNear(allPredictions(a, *data), allPredictions(batch, *data), 1e-15);

    // Numeric, at equal precision (each half holds the values 0 to 9).
    auto numeric = InstancesDataset::create("n", {Attr::numeric("x"), Attr::nominal("c", {"a", "b"})});
    numeric->setClassIndex(1);
    auto lower = InstancesDataset::createFrom(*numeric, 0), upper = InstancesDataset::createFrom(*numeric, 0);
    for (int i = 0; i < 20; ++i) {
        const auto row = Instance::make(1 + i % 3, {static_cast<double>(i % 10), static_cast<double>((i / 3) % 2)});
        numeric->add(*row);
        (i < 10 ? lower : upper)->add(*row);
    }
    for (bool kernel : {false, true}) {
        NaiveBayes all, l, u;
        for (auto* m : {&all, &l, &u}) m->setUseKernelEstimator(kernel);
        all.buildClassifier(*numeric);
        l.buildClassifier(*lower);
        u.buildClassifier(*upper);
        // Asked before: the aggregated model must not answer from what it had laid out for that.
        allPredictions(l, *numeric);
        ASSERT_TRUE(l.aggregate(u));
        expectNear(allPredictions(l, *numeric), allPredictions(all, *numeric), 1e-12);
    }

    // Refusals change nothing.
    platform::RecordingAlerts alerts;
    NaiveBayes discretized;
    discretized.setUseSupervisedDiscretization(true);
    discretized.buildClassifier(*data);
    const auto before = allPredictions(a, *data);
    EXPECT_FALSE(a.aggregate(discretized));
    EXPECT_TRUE(alerts.contains("Naive Bayes Exception",
                                "Unable to aggregate when supervised discretization has been turned on"));
    NaiveBayes other;
    other.buildClassifier(*numeric);
    EXPECT_FALSE(a.aggregate(other));
    EXPECT_EQ(alerts.last().title, "Naive Bayes Exception");
    EXPECT_EQ(alerts.last().informativeText.rfind("Can't aggregate - data headers don't match: ", 0), 0u);
    expectNear(allPredictions(a, *data), before, 0);

    // Updating a copy leaves its source alone.
    auto copy = std::dynamic_pointer_cast<NaiveBayes>(AbstractClassifier::makeCopy(updateable));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->className(), "NaiveBayesUpdateable");
    for (int i = 0; i < 5; ++i) copy->updateClassifier(*data->instance(0));
    expectNear(allPredictions(updateable, *data), allPredictions(batch, *data), 1e-15);
}

TEST(NaiveBayes, OptionsAndArchives) {
    registerBayesClasses();
    platform::RecordingAlerts alerts;
    NaiveBayes nb;
    nb.setUseKernelEstimator(true);
    // Refused options leave the learner as it was, the base's flags too.
    Strings both = {"-K", "-D", "-O", "-output-debug-info", "-do-not-check-capabilities"};
    nb.setOptions(both);
    EXPECT_TRUE(alerts.contains("Naive Bayes Error", "Can't use both kernel density estimation and discretization!"));
    EXPECT_EQ(nb.getOptions(), Strings{"-K"});

    alerts.clear();
    for (const Strings& options : {Strings{"-D", "-O"}, Strings{"-K"}, Strings{}, Strings{"-output-debug-info", "-K"}}) {
        NaiveBayes first;
        auto copy = options;
        first.setOptions(copy);
        auto written = first.getOptions();
        NaiveBayes second;
        second.setOptions(written);
        EXPECT_EQ(second.getOptions(), first.getOptions());
    }
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;

    // Setters: the later one wins; the updateable learner refuses discretization.
    nb.setUseSupervisedDiscretization(true);
    EXPECT_FALSE(nb.getUseKernelEstimator());
    NaiveBayesUpdateable updateable;
    updateable.setUseSupervisedDiscretization(true);
    EXPECT_TRUE(alerts.contains("Naive Bayes Model Error", "Can't use discretization in NaiveBayesUpdateable!"));
    EXPECT_FALSE(updateable.getUseSupervisedDiscretization());

    // Archived trained learners restore and predict the same.
    auto iris = numericCsv("iris.csv", 3);
    for (int mode = 0; mode < 3; ++mode) {
        NaiveBayes trained;
        trained.setUseKernelEstimator(mode == 1);
        trained.setUseSupervisedDiscretization(mode == 2);
        trained.buildClassifier(*iris);
        auto restored = platform::copyByArchiving<NaiveBayes>(trained);
        expectNear(allPredictions(*restored, *iris), allPredictions(trained, *iris), 0);
        EXPECT_EQ(restored->toString(), trained.toString());
    }
}

}  // namespace
}  // namespace norvatek
