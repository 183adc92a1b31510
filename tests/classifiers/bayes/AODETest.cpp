// Averaged one-dependence estimators: AODE, AODEsr and WAODE.

#include "classifiers/bayes/AODE.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/bayes/HNB.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

struct Table {
    std::shared_ptr<InstancesDataset> data;
    std::map<std::string, std::vector<std::vector<double>>> expected;
    std::vector<double> mi;
    double mi0 = 0;
};

// make_aode_fixtures.py: 40 rows, attributes of 3, 2, 4 and 2 values, the class (3 values) last or first.
Table readTable(bool classFirst) {
    AttributeList attributes = {Attr::nominal("a", {"a0", "a1", "a2"}), Attr::nominal("b", {"b0", "b1"}),
                                Attr::nominal("c", {"c0", "c1", "c2", "c3"}), Attr::nominal("d", {"d0", "d1"})};
    auto classAttribute = Attr::nominal("class", {"k0", "k1", "k2"});
    if (classFirst)
        attributes.insert(attributes.begin(), classAttribute);
    else
        attributes.push_back(classAttribute);
    Table t;
    t.data = InstancesDataset::create("aode40", attributes);
    t.data->setClassIndex(classFirst ? 0 : 4);
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/bayes/aode40.txt");
    std::string current;
    for (std::string kind; in >> kind;) {
        if (kind == "row") {
            double weight;
            std::vector<double> v(5);
            in >> weight >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
            for (int j = 0; j < 4; ++j)
                if (v[static_cast<std::size_t>(j)] < 0) v[static_cast<std::size_t>(j)] = NAN;
            if (classFirst) std::rotate(v.rbegin(), v.rbegin() + 1, v.rend());
            t.data->add(*Instance::make(weight, v));
        } else if (kind == "case") {
            in >> current;
        } else if (kind == "p") {
            std::vector<double> p(3);
            in >> p[0] >> p[1] >> p[2];
            t.expected[current].push_back(p);
        } else if (kind == "mi") {
            t.mi.resize(4);
            for (auto& m : t.mi) in >> m;
        } else {
            in >> t.mi0;
        }
    }
    return t;
}

std::vector<double> predictHidden(AbstractClassifier& learner, const Instance& row) {
    auto copy = row.copy();
    copy->setDataset(row.dataset());
    copy->setClassMissing();
    return *learner.distributionForInstance(*copy);
}

std::shared_ptr<AbstractClassifier> learnerFor(const std::string& name) {
    auto make = [](const std::string& cls, Strings options) {
        auto learner = AbstractClassifier::forName(cls, options);
        EXPECT_TRUE(learner) << cls;
        return learner;
    };
    if (name == "AODE") return make("AODE", {});
    if (name == "AODE-M-W-2") return make("AODE", {"-M", "-W 2"});
    if (name == "AODE-F-3") return make("AODE", {"-F 3"});
    if (name == "AODEsr-C-4") return make("AODEsr", {"-C 4"});
    if (name == "AODEsr-L-C-4") return make("AODEsr", {"-L", "-C 4"});
    if (name == "AODEsr-M-0.5") return make("AODEsr", {"-M 0.5"});
    return make("WAODE", {});
}

// Every setting, with the class last and first (attribute order does not matter), against the numpy
// reference; copies made through the archive predict the same.
TEST(AODE, DistributionsMatchTheReference) {
    registerBayesClasses();
    for (bool classFirst : {false, true}) {
        const auto t = readTable(classFirst);
        ASSERT_EQ(t.expected.size(), 7u);
        for (const auto& [name, expected] : t.expected) {
            auto learner = learnerFor(name);
            learner->buildClassifier(*t.data);
            auto copy = AbstractClassifier::makeCopy(*learner);
            for (long r = 0; r < t.data->numInstances(); ++r) {
                const auto p = predictHidden(*learner, *t.data->instance(r));
                ASSERT_EQ(p.size(), 3u);
                double sum = 0;
                for (std::size_t c = 0; c < 3; ++c) {
                    EXPECT_NEAR(p[c], expected[static_cast<std::size_t>(r)][c], 1e-12) << name << " row " << r;
                    sum += p[c];
                }
                EXPECT_NEAR(sum, 1.0, 1e-14);
                EXPECT_EQ(predictHidden(*copy, *t.data->instance(r)), p) << name;
            }
        }
    }
}

TEST(AODE, SubsumptionMarksAndMutualInformation) {
    registerBayesClasses();
    const auto t = readTable(false);
    AODEsr sr;
    sr.setCriticalValue(4);
    sr.buildClassifier(*t.data);
    // Value b1 comes only with a0: where both are present, the generalization a0 is marked by b.
    long marked = 0;
    for (const auto& row : t.data->enumerateInstances()) {
        std::vector<long> slots;
        for (long a = 0; a < 5; ++a) slots.push_back(sr.counts().slotOf(*row, a, false));
        const auto marks = sr.subsumptionMarks(slots);
        if (marks[0] == 1) ++marked;
    }
    EXPECT_GT(marked, 0);

    WAODE waode;
    waode.buildClassifier(*t.data);
    for (std::size_t a = 0; a < 4; ++a) EXPECT_NEAR(waode.m_mutualInformationField()[a], t.mi[a], 1e-14);
    EXPECT_NEAR(waode.m_mutualInformationField()[0], t.mi0, 1e-12);  // scikit-learn's mutual_info_score / ln 2
    EXPECT_EQ(waode.toString(), "WAODE Classifier\nModel built successfully.\n");
    waode.setInternals(true);
    EXPECT_EQ(waode.toString()->rfind("WAODE Classifier\nMutual information of attributes with class attribute:\n1.a:0.592699\n", 0), 0u);

    // Attributes that tell nothing about the class: equal weights, no NaN.
    auto flat = InstancesDataset::create("flat", {Attr::nominal("x", {"p", "q"}), Attr::nominal("c", {"y", "n"})});
    flat->setClassIndex(1);
    for (double x : {0.0, 1.0})
        for (double c : {0.0, 1.0}) flat->add(*Instance::make(1, {x, c}));
    WAODE none;
    none.buildClassifier(*flat);
    EXPECT_EQ(none.m_mutualInformationField()[0], 0.0);
    const auto p = predictHidden(none, *flat->instance(0));
    EXPECT_NEAR(p[0], 0.5, 1e-15);
    EXPECT_NEAR(p[1], 0.5, 1e-15);
}

TEST(AODE, OptionsTextsAndRefusals) {
    registerBayesClasses();
    platform::RecordingAlerts alerts;
    AODE aode;
    Strings options = {"-F 1", "-M", "-W 5"};
    aode.setOptions(options);
    EXPECT_EQ(aode.getOptions(), (Strings{"-F 1", "-M", "-W 5"}));
    Strings laplaceWeight = {"-W 5"};
    aode.setOptions(laplaceWeight);
    EXPECT_TRUE(alerts.contains("Aggregating One-Dependence Estimators Error",
                                "Can't use Laplace AND m-estimate weight. Choose one."));
    EXPECT_EQ(aode.getWeight(), 5);
    aode.setUseMEstimates(true);
    aode.setWeight(0);
    EXPECT_EQ(aode.getWeight(), 1);
    EXPECT_EQ(aode.toString(), "The AODE Classifier: No model built yet.\n");

    AODEsr sr;
    EXPECT_EQ(sr.getOptions(), (Strings{"-F 1", "-M 1.000000", "-C 50"}));
    Strings half = {"-M 0.5"};
    sr.setOptions(half);
    EXPECT_EQ(sr.getMestWeight(), 0.5);
    EXPECT_EQ(sr.toString(), "The AODEsr Classifier: No model built yet.");

    // Untrained learners alert and give nothing; a numeric attribute is refused with one alert.
    alerts.clear();
    const auto t = readTable(false);
    EXPECT_FALSE(sr.distributionForInstance(*t.data->instance(0)));
    EXPECT_TRUE(alerts.contains("Aggregating One-Dependence Estimators with Subsumption Resolution"));
    alerts.clear();
    EXPECT_FALSE(AbstractClassifier::makeCopy(sr)->distributionForInstance(*t.data->instance(0)));
    EXPECT_EQ(alerts.count(), 1u);
    alerts.clear();
    auto numeric = InstancesDataset::create("n", {Attr::numeric("x"), Attr::nominal("c", {"y", "n"})});
    numeric->setClassIndex(1);
    numeric->add(*Instance::make(1, {0.5, 0}));
    for (auto learner : {std::shared_ptr<AbstractClassifier>(std::make_shared<AODE>()),
                         std::shared_ptr<AbstractClassifier>(std::make_shared<AODEsr>()),
                         std::shared_ptr<AbstractClassifier>(std::make_shared<WAODE>())}) {
        learner->buildClassifier(*numeric);
        EXPECT_FALSE(learner->toString()->find("No model built yet") == std::string::npos) << learner->className();
    }
    EXPECT_EQ(alerts.count(), 3u);

    // Two attributes of 10^4 values: the count tables would exceed the cap, so each learner refuses them
    // before allocating anything.
    alerts.clear();
    Strings many;
    for (int v = 0; v < 10000; ++v) many.push_back("v" + std::to_string(v));
    auto wide = InstancesDataset::create(
        "wide", {Attr::nominal("a", many), Attr::nominal("b", many), Attr::nominal("c", {"y", "n"})});
    wide->setClassIndex(2);
    wide->add(*Instance::make(1, {0, 1, 0}));
    for (auto learner : {std::shared_ptr<AbstractClassifier>(std::make_shared<AODE>()),
                         std::shared_ptr<AbstractClassifier>(std::make_shared<AODEsr>()),
                         std::shared_ptr<AbstractClassifier>(std::make_shared<WAODE>()),
                         std::shared_ptr<AbstractClassifier>(std::make_shared<HNB>())}) {
        learner->buildClassifier(*wide);
        EXPECT_NE(alerts.last().informativeText.find("The count tables would hold"), std::string::npos)
            << learner->className();
    }
    EXPECT_EQ(alerts.count(), 4u);

    AODE trained;
    trained.buildClassifier(*t.data);
    const std::string text = *trained.toString();
    EXPECT_EQ(text.rfind("The AODE Classifier\nClass k0: Prior probability = ", 0), 0u) << text;
    EXPECT_NE(text.find("Dataset: aode40\nInstances: 40\nAttributes: 5\nFrequency limit for superParents: 1\n"
                        "Correction: laplace\n"),
              std::string::npos);
}

// A numeric class is refused with one alert and leaves no counts: the refused learner kept counts laid out on
// a header it did not keep, and its archive was refused ("CountsNumAttributes").
TEST(AODE, ARefusedNumericClassLeavesALearnerThatReadsBack) {
    registerBayesClasses();
    auto data = InstancesDataset::create("n", {Attr::nominal("a", {"x", "y"}), Attr::numeric("c")});
    data->setClassIndex(1);
    data->add(*Instance::make(1, {0, 0.5}));
    data->add(*Instance::make(1, {1, 1.5}));
    for (auto learner : {std::shared_ptr<AbstractClassifier>(std::make_shared<AODE>()),
                         std::shared_ptr<AbstractClassifier>(std::make_shared<AODEsr>())}) {
        SCOPED_TRACE(learner->className());
        platform::RecordingAlerts alerts;
        learner->buildClassifier(*data);
        EXPECT_TRUE(learner->trainingFailed());
        EXPECT_EQ(alerts.count(), 1u);
        std::shared_ptr<AbstractClassifier> copy;
        try {
            copy = platform::copyByArchiving(*learner);
        } catch (const std::exception& error) {
            FAIL() << "the refused learner's archive was refused: " << error.what();
        }
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->toString(), learner->toString());
        EXPECT_FALSE(copy->distributionForInstance(*data->instance(0)));
    }
}

// R's Titanic table as 2201 rows: AODE's 10-fold accuracy is no worse than the categorical naive Bayes
// peer's (0.778285, make_titanic_reference.py) by more than a point.
// Two classes over `attributes` nominal attributes of `values` values, 30 rows, every attribute telling the
// class: class 0 takes the lower values, class 1 the upper ones, each class's values spread alike (value v of
// class 0 as often as value values - 1 - v of class 1, at the attribute half the attributes further on). With
// a few hundred attributes the product of one probability per attribute is below the smallest double.
std::shared_ptr<InstancesDataset> wideData(long attributes, long values) {
    AttributeList list;
    std::vector<std::string> labels;
    for (long v = 0; v < values; ++v) labels.push_back("v" + std::to_string(v));
    for (long a = 0; a < attributes; ++a) list.push_back(Attr::nominal("a" + std::to_string(a), labels));
    list.push_back(Attr::nominal("class", {"no", "yes"}));
    auto data = InstancesDataset::create("wide", list);
    data->setClassIndex(attributes);
    const long span = values - values / 2;  // each class's values (the middle one shared when odd)
    for (long r = 0; r < 30; ++r) {
        const long c = r % 2;
        std::vector<double> row;
        for (long a = 0; a < attributes; ++a) {
            const long u = (r / 2 + a) % span;
            row.push_back(static_cast<double>(c == 0 ? u : values - 1 - u));
        }
        row.push_back(static_cast<double>(c));
        data->add(*Instance::make(1.0, row));
    }
    return data;
}

// A row of the wide data's header whose first half of attributes holds class 0's values and second half their
// mirrors of class 1: by the symmetry of the data the two classes are equally likely.
std::shared_ptr<Instance> evenRow(const InstancesDataset& data, long values) {
    const long attributes = data.numAttributes() - 1;
    const long span = values - values / 2;
    std::vector<double> row;
    for (long a = 0; a < attributes; ++a)
        row.push_back(static_cast<double>(a < attributes / 2 ? a % span : values - 1 - a % span));
    row.push_back(Instance::missingValue());
    auto out = Instance::make(1.0, row);
    out->setDataset(const_cast<InstancesDataset*>(&data));
    return out;
}

// Hundreds of nominal attributes: every learner answers each training row with its class (a distribution of
// numbers summing to 1), the row that holds as much evidence for either class with one half each, and runs
// through the evaluation driver. The products of the attributes' probabilities, multiplied out, fell below
// the smallest double for every class, and prediction raised "Cannot normalize array.".
TEST(AODE, HundredsOfNominalAttributes) {
    registerBayesClasses();
    const struct {
        long attributes, values;
        bool throughDriver;  // the driver trains three times: once, on the smaller tables, is enough
    } shapes[] = {{400, 10, false}, {700, 3, true}};
    for (const auto& shape : shapes) {
        const auto data = wideData(shape.attributes, shape.values);
        ASSERT_EQ(data->attributeIndex(2)->numValues(), shape.values);
        for (const char* name : {"AODE", "AODEsr", "WAODE", "HNB"}) {
            SCOPED_TRACE(std::string(name) + " on " + std::to_string(shape.attributes) + " attributes of " +
                         std::to_string(shape.values) + " values");
            platform::RecordingAlerts alerts;
            Strings none;
            auto learner = AbstractClassifier::forName(name, none);
            ASSERT_TRUE(learner);
            learner->buildClassifier(*data);
            ASSERT_FALSE(learner->trainingFailed()) << (alerts.empty() ? "" : alerts.last().informativeText);
            for (long r = 0; r < data->numInstances(); ++r) {
                std::vector<double> p;
                ASSERT_NO_THROW(p = predictHidden(*learner, *data->instance(r))) << "row " << r;
                ASSERT_EQ(p.size(), 2u);
                EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1])) << "row " << r;
                EXPECT_NEAR(p[0] + p[1], 1.0, 1e-12) << "row " << r;
                EXPECT_GT(p[static_cast<std::size_t>(data->instance(r)->classValue())], 0.99) << "row " << r;
            }
            std::optional<std::vector<double>> even;
            ASSERT_NO_THROW(even = learner->distributionForInstance(*evenRow(*data, shape.values)));
            ASSERT_TRUE(even && even->size() == 2u);
            EXPECT_NEAR((*even)[0], 0.5, 1e-9);
            EXPECT_NEAR((*even)[1], 0.5, 1e-9);
            EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
            if (!shape.throughDriver) continue;
            std::string report;
            // Through the evaluation driver, a learner as the windows hand it over: untrained (the driver and
            // each fold copy it before training; a trained one carries its tables into every copy).
            auto fresh = AbstractClassifier::forName(name, none);
            ASSERT_NO_THROW(report = AbstractClassifier().runClassifier(*fresh, data->copy(), {"-x 2", "-s 1"}));
            const auto line = report.find("Correctly Classified Observations or Entities :");
            ASSERT_NE(line, std::string::npos) << report;
            const std::string correct = report.substr(line, report.find('\n', line) - line);
            EXPECT_NE(correct.find(" 30.0000"), std::string::npos) << correct;
            EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
        }
    }
}

TEST(AODE, TitanicCrossValidation) {
    const char* cells =
        "0 0 0 0 0;1 0 0 0 0;2 0 0 0 35;3 0 0 0 0;0 1 0 0 0;1 1 0 0 0;2 1 0 0 17;3 1 0 0 0;0 0 1 0 118;"
        "1 0 1 0 154;2 0 1 0 387;3 0 1 0 670;0 1 1 0 4;1 1 1 0 13;2 1 1 0 89;3 1 1 0 3;0 0 0 1 5;1 0 0 1 11;"
        "2 0 0 1 13;3 0 0 1 0;0 1 0 1 1;1 1 0 1 13;2 1 0 1 14;3 1 0 1 0;0 0 1 1 57;1 0 1 1 14;2 0 1 1 75;"
        "3 0 1 1 192;0 1 1 1 140;1 1 1 1 80;2 1 1 1 76;3 1 1 1 20";
    auto data = InstancesDataset::create(
        "titanic", {Attr::nominal("Class", {"1st", "2nd", "3rd", "Crew"}), Attr::nominal("Sex", {"Male", "Female"}),
                    Attr::nominal("Age", {"Child", "Adult"}), Attr::nominal("Survived", {"No", "Yes"})});
    data->setClassIndex(3);
    std::stringstream table(cells);
    for (std::string cell; std::getline(table, cell, ';');) {
        std::istringstream f(cell);
        double c, s, a, y;
        long k;
        f >> c >> s >> a >> y >> k;
        for (long i = 0; i < k; ++i) data->add(*Instance::make(1, {c, s, a, y}));
    }
    ASSERT_EQ(data->numInstances(), 2201);
    platform::random::seed(7);
    data->randomize();
    data->stratify(10);
    long right = 0;
    for (long fold = 0; fold < 10; ++fold) {
        AODE aode;
        aode.buildClassifier(*data->trainCV(10, fold));
        const auto test = data->testCV(10, fold);
        for (const auto& row : test->enumerateInstances()) {
            const auto p = predictHidden(aode, *row);
            right += (p[1] > p[0] ? 1.0 : 0.0) == row->classValue();
        }
    }
    EXPECT_GE(static_cast<double>(right) / 2201.0, 0.778285 - 0.01);
}

}  // namespace
}  // namespace norvatek
