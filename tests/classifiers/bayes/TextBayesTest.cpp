// Multinomial, complement and hidden naive Bayes.

#include "LocaleFree.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/bayes/HNB.h"
#include "classifiers/bayes/NaiveBayesMultinomial.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

// The directory is a macro that the build must define as a string; it is joined at compile time,
// so the tests do not depend on the folder they are started from.
std::string fixtureFile(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/bayes/" + name;
}

// Word columns come first and the class is last, at index `words`, so a row for documents(2, 2)
// has three values: two counts and a class. A label's text is its own position, so class value 1
// is the label "1".
std::shared_ptr<InstancesDataset> documents(long words, long classes) {
    AttributeList attributes;
    for (long j = 0; j < words; ++j) attributes.push_back(Attr::numeric("w" + std::to_string(j)));
    Strings labels;
    for (long c = 0; c < classes; ++c) labels.push_back(std::to_string(c));
    attributes.push_back(Attr::nominal("class", labels));
    auto data = InstancesDataset::create("docs", attributes);
    data->setClassIndex(words);
    return data;
}

// The first 200 digits: weight, 64 counts, class.
std::shared_ptr<InstancesDataset> digits() {
    auto data = documents(64, 10);
    std::ifstream in(fixtureFile("digits200.csv"));
    for (std::string line; std::getline(in, line);) {
        std::vector<double> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ',');) fields.push_back(testing::toDouble(f));
        // The first field is taken off as the weight; the rest must line up with the attributes of
        // documents(64, 10), which makes 65 values with the class at the end.
        data->add(*Instance::make(fields[0], std::vector<double>(fields.begin() + 1, fields.end())));
    }
    return data;
}

TEST(NaiveBayesMultinomial, WordProbabilitiesAndPriors) {
    // Two words and the class; one document of class 0 holds the first word three times.
    auto data = documents(2, 2);
    data->add(*Instance::make(1, {3, 0, 0}));
    data->add(*Instance::make(1, {0, 0, 1}));
    NaiveBayesMultinomial mnb;
    mnb.buildClassifier(*data);
    // Add-one smoothing over two words: class 0 saw word 0 three times among three words, so (3 +
    // 1) / (3 + 2). Class 1 saw no words, so below it is (0 + 1) / (0 + 2).
    EXPECT_DOUBLE_EQ(mnb.m_probOfWordGivenClassField()[0][0], std::log(4.0 / 5.0));
    EXPECT_DOUBLE_EQ(mnb.m_probOfWordGivenClassField()[1][0], std::log(1.0 / 2.0));
    // A document without words gets the priors.
    const auto empty = *mnb.distributionForInstance(*Instance::make(1, {0, 0, NAN}));
    // With one document per class the smoothed prior is (1 + 1) / (2 + 2). The two zero counts add
    // nothing to either score, so the prior is all that is left.
    EXPECT_DOUBLE_EQ(empty[0], 0.5);

    // A document of weight 0.5 adds 0.5 to the document and the word counts.
    data->add(*Instance::make(0.5, {1, 0, 1}));
    // Training the same object again has to start from fresh counts. Class 1 then holds 1 + 0.5
    // documents out of 2.5, which gives the prior (1.5 + 1) / (2.5 + 2); leftovers from the first
    // build would change it.
    mnb.buildClassifier(*data);
    EXPECT_DOUBLE_EQ(mnb.m_probOfWordGivenClassField()[1][0], std::log(1.5 / 2.5));
    EXPECT_DOUBLE_EQ(mnb.m_probOfClassField()[1], 2.5 / 4.5);

    NaiveBayesMultinomial fresh;
    // 0! and 1! are both 1, so their logarithm must be exactly 0, while 5! = 120 is allowed a
    // rounding error.
    EXPECT_EQ(fresh.lnFactorial(0), 0.0);
    EXPECT_EQ(fresh.lnFactorial(1), 0.0);
    EXPECT_NEAR(fresh.lnFactorial(5), std::log(120.0), 1e-14);
    // An untrained model still prints both headings, with no class or word lines under them, and
    // must not fail on its empty tables.
    EXPECT_EQ(fresh.toString(),
              "The independent probability of a class\n--------------------------------------\n"
              "\nThe probability of a word given the class\n-----------------------------------------\n\t\n");
}

// scikit-learn MultinomialNB(alpha=1, class_prior=(W_c + 1)/(W + K)) with the row weights as sample weights.
TEST(NaiveBayesMultinomial, DigitsMatchThePeer) {
    registerBayesClasses();
    auto data = digits();
    NaiveBayesMultinomial mnb;
    mnb.buildClassifier(*data);
    std::ifstream in(fixtureFile("digits_mnb.txt"));
    // The copy is made after training, so it has to carry the trained tables and not just the
    // settings.
    auto restored = platform::copyByArchiving<NaiveBayesMultinomial>(mnb);
    for (const auto& row : data->enumerateInstances()) {
        const auto p = *mnb.distributionForInstance(*row);
        const auto q = *restored->distributionForInstance(*row);
        for (std::size_t c = 0; c < p.size(); ++c) {
            // The expected file is one stream of probabilities, row by row and class by class. A
            // value is read for each pair even when the check before it failed, so the stream
            // stays in step with the loops.
            double expected;
            in >> expected;
            EXPECT_NEAR(p[c], expected, 1e-10);
            // The tolerance is only for the other library's numbers. The archived copy must repeat
            // the model's own result exactly.
            EXPECT_EQ(q[c], p[c]);
        }
    }
    EXPECT_EQ(restored->toString(), mnb.toString());

    // A negative count: one alert for the training, counted as it is.
    platform::RecordingAlerts alerts;
    auto negative = documents(2, 2);
    // Six negative values in three rows still have to end in a single alert, so the count below
    // tells one alert per training from one per value or per row.
    for (int i = 0; i < 3; ++i) negative->add(*Instance::make(1, {-1, -2, 0}));
    mnb.buildClassifier(*negative);
    EXPECT_EQ(alerts.count(), 1u);
    EXPECT_TRUE(alerts.contains("Estimator Error", "Numeric attribute values must all be greater or equal to zero."));
}

// Two trained models in one archive, each encoded with the rows it keeps.
struct TwoMultinomialModels : platform::Codable {
    NaiveBayesMultinomial first, second;
    std::string className() const override { return "TwoMultinomialModels"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeObject(&first, "First");
        coder.encodeObject(&second, "Second");
    }
    // Left empty because this type is only ever encoded here: the test reads the archived tree and
    // does not restore the pair.
    void initWithCoder(platform::KeyedUnarchiver&) override {}
};

// The model keeps the training rows that have a class for its archive: every value comes back bit for bit
// (whole counts, a missing value, -0, a count beyond a byte, fractions and values no float holds), with its
// weight and in order, from the model and from its archived copy.
TEST(NaiveBayesMultinomial, KeepsItsTrainingRowsBitForBit) {
    registerBayesClasses();
    // Values are in the order word, word, class. The row without a class sits in the middle of the
    // second case, so the rows after it shift by one place in the kept data. 255 is the largest
    // value a byte holds and 300 is past it; 5e-324 is the smallest positive double and 1e300 is
    // beyond the range of a float.
    const std::vector<std::vector<std::pair<double, std::vector<double>>>> cases = {
        {{1, {0, 3, 0}}, {1, {255, 1, 1}}},
        {{1, {NAN, -0.0, 1}}, {0.5, {300, 2, 0}}, {1, {1, 1, NAN}}, {1, {4, 0, 1}}},
        {{1, {0.1, 1e300, 0}}, {3, {2, 5e-324, 1}}, {1, {1, 1, NAN}}},
    };
    // Comparing with == would not do here: NaN is unequal to itself, and -0.0 equals 0.0, so a
    // lost sign would go unnoticed. The bit patterns show both.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (const auto& rows : cases) {
        auto data = documents(2, 2);
        for (const auto& [weight, values] : rows) data->add(*Instance::make(weight, values));
        TwoMultinomialModels models;
        models.first.buildClassifier(*data);
        models.second.buildClassifier(*data);
        const auto copy = platform::copyByArchiving<NaiveBayesMultinomial>(models.first);
        for (const auto& kept : {models.first.getTransformedData(), copy->getTransformedData()}) {
            ASSERT_TRUE(kept);
            // Counts kept rows only. In the second case the original rows 0, 1 and 3 are compared
            // with the kept rows 0, 1 and 2.
            long k = 0;
            for (const auto& row : data->enumerateInstances()) {
                if (row->classIsMissing()) continue;
                // Has to be an ASSERT and come before the access: it ends the test if a row was
                // dropped, so that instance(k) is not asked for a row past the end.
                ASSERT_LT(k, kept->numInstances());
                const auto& held = *kept->instance(k++);
                // The kept rows must point at the kept dataset and not at the one they were
                // trained from.
                EXPECT_EQ(held.dataset(), kept.get());
                EXPECT_EQ(held.weight(), row->weight());
                for (long a = 0; a < 3; ++a) EXPECT_EQ(bits(held.valueIndex(a)), bits(row->valueIndex(a))) << a;
            }
            // Catches surplus rows, such as one without a class that was kept by mistake; the loop
            // above would not reach it.
            EXPECT_EQ(k, kept->numInstances());
        }
        // Each model's rows are an object of their own in an archive holding both.
        const auto tree = platform::KeyedArchiver::archivedTree(models);
        std::vector<std::string> instances;
        // Picks the two models out of the flat object list by class name and notes what their
        // "Instances" entry holds. Both were trained on the same data, so the entries have to
        // differ even though the rows are equal.
        for (const auto& object : tree["$objects"])
            if (object["$class"].get<std::string>() == "NaiveBayesMultinomial")
                instances.push_back(object["Instances"].dump());
        ASSERT_EQ(instances.size(), 2u);
        EXPECT_NE(instances[0], instances[1]);
    }
}

// The word log probabilities and each document's distribution are the very numbers of adding the counts
// one by one and scoring each class in a pass of its own (value x log probability, the class and missing
// values left out, in the row's order), for every number of classes, whole counts of weight 1 or
// fractional and weighted ones, and the class among the words.
TEST(NaiveBayesMultinomial, EveryClassScoredAsInItsOwnPass) {
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (const long classes : {1L, 2L, 3L, 5L, 8L, 9L})
        for (const bool whole : {true, false}) {
            constexpr long kWords = 37, kClassAt = 11;
            AttributeList attributes;
            Strings labels;
            for (long c = 0; c < classes; ++c) labels.push_back(std::to_string(c));
            // Runs to kWords inclusive: 37 words and the class make 38 attributes. The class at
            // position 11 splits the words, so code that takes the class to be last would read the
            // wrong columns.
            for (long j = 0; j <= kWords; ++j)
                attributes.push_back(j == kClassAt ? Attr::nominal("class", labels) : Attr::numeric("w" + std::to_string(j)));
            auto data = InstancesDataset::create("docs", attributes);
            data->setClassIndex(kClassAt);
            // The seed is set anew for each combination, so the data is the same on every run and
            // a failure can be repeated.
            std::uint64_t state = 7;
            const auto next = [&state](std::uint64_t n) {
                // Unsigned overflow wraps by definition, which this generator relies on. The upper
                // bits are used because the low bits of such a sequence repeat after short
                // periods.
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                return (state >> 33) % n;
            };
            for (long r = 0; r < 60; ++r) {
                std::vector<double> values(kWords + 1);
                // Whole counts are mostly 0 to 2, with about one in four drawn from 0 to 255. The
                // others are multiples of 1/7, which mostly have no exact double, so a different
                // order of adding can show in the last bits.
                for (auto& v : values) v = whole ? static_cast<double>(next(4) == 0 ? next(256) : next(3)) : next(50) / 7.0;
                // Overwrites the random number drawn for the class column. Taking the classes in
                // turn over 60 rows gives even nine classes at least six rows each.
                values[kClassAt] = static_cast<double>(r % classes);
                // The weights 1, 1.25 and 1.5 are exact in binary, so the weights themselves bring
                // in no rounding error.
                data->add(*Instance::make(whole ? 1.0 : 1.0 + static_cast<double>(next(3)) / 4.0, values));
            }
            NaiveBayesMultinomial mnb;
            mnb.buildClassifier(*data);

            // Starting at 1.0 is the add-one smoothing. It has to be the starting value and not be
            // added at the end, since floating-point sums depend on their order and the results
            // are compared bit for bit.
            std::vector<std::vector<double>> logs(static_cast<std::size_t>(classes), std::vector<double>(kWords + 1, 1.0));
            std::vector<double> words(static_cast<std::size_t>(classes), 0.0);
            for (const auto& row : data->enumerateInstances()) {
                const auto c = static_cast<std::size_t>(row->classValue());
                for (long a = 0; a <= kWords; ++a) {
                    if (a == kClassAt) continue;
                    words[c] += row->valueIndex(a) * row->weight();
                    logs[c][static_cast<std::size_t>(a)] += row->valueIndex(a) * row->weight();
                }
            }
            for (std::size_t c = 0; c < logs.size(); ++c)
                for (long a = 0; a <= kWords; ++a) {
                    auto& p = logs[c][static_cast<std::size_t>(a)];
                    // 38 attributes less the class leave 37 words in the denominator, so a word
                    // unseen in a class with 100 counted words gets log(1 / 137). The class column
                    // is checked as well: its count stays at the initial 1.
                    p = std::log(p / (static_cast<double>(kWords + 1) + words[c] - 1.0));
                    EXPECT_EQ(bits(mnb.m_probOfWordGivenClassField()[c][static_cast<std::size_t>(a)]), bits(p))
                        << classes << " classes, word " << a;
                }

            // A separate list of rows: the two extra queries added to it do not become part of the
            // training data.
            auto queries = data->enumerateInstances();
            // With every value missing, each score is 0 and the result comes down to the
            // normalised priors.
            queries.push_back(Instance::make(1, std::vector<double>(kWords + 1, NAN)));
            queries.push_back(Instance::make(1, std::vector<double>(kWords + 1, 2.5)));
            // One missing word among present ones must be skipped without turning the whole score
            // into NaN. The class slot of this row holds 2.5, which must not count as a word
            // either.
            queries.back()->setValue(3, NAN);
            for (const auto& row : queries) {
                std::vector<double> scores(static_cast<std::size_t>(classes));
                for (long c = 0; c < classes; ++c) {
                    double score = 0.0;
                    for (long a = 0; a <= kWords; ++a)
                        if (a != kClassAt && !std::isnan(row->valueIndex(a)))
                            score += row->valueIndex(a) * logs[static_cast<std::size_t>(c)][static_cast<std::size_t>(a)];
                    scores[static_cast<std::size_t>(c)] = score;
                }
                // Subtracting the largest score keeps exp from underflowing. A single count of 255
                // at a log probability of -3.6 already gives -918, and exp(-918) is 0 in a double.
                // After the shift the best class has exp(0) = 1, so the sum cannot vanish.
                const double largest = *std::max_element(scores.begin(), scores.end());
                std::vector<double> expected(scores.size());
                double sum = 0.0;
                // Stores the unnormalised value and adds it to the sum in one statement. The
                // division by the sum comes last, in the comparison, because another order could
                // round differently.
                for (std::size_t c = 0; c < scores.size(); ++c)
                    sum += expected[c] = mnb.m_probOfClassField()[c] * std::exp(scores[c] - largest);
                const auto p = *mnb.distributionForInstance(*row);
                ASSERT_EQ(p.size(), expected.size());
                for (std::size_t c = 0; c < p.size(); ++c) EXPECT_EQ(bits(p[c]), bits(expected[c] / sum)) << classes;
            }
        }
}

TEST(ComplementNaiveBayes, WordWeights) {
    auto data = documents(2, 2);
    data->add(*Instance::make(1, {2, 0, 0}));
    data->add(*Instance::make(1, {0, 1, 1}));
    ComplementNaiveBayes cnb;
    EXPECT_EQ(cnb.toString(), "The classifier hasn't been built yet.");
    cnb.buildClassifier(*data);
    const auto& w = *cnb.wordWeightsField();
    // A weight is taken from the other classes. Of three words in all, class 0 has two, so word 0
    // gives (2 - 2 + 1) / (3 - 2 + 2) = 1/3 and word 1 gives (1 - 0 + 1) / 3. For class 1 the
    // denominator is 3 - 1 + 2 = 4.
    EXPECT_DOUBLE_EQ(w[0][0], std::log(1.0 / 3.0));
    EXPECT_DOUBLE_EQ(w[0][1], std::log(2.0 / 3.0));
    EXPECT_DOUBLE_EQ(w[1][0], std::log(3.0 / 4.0));
    EXPECT_DOUBLE_EQ(w[1][1], std::log(1.0 / 4.0));
    // The class keeps a slot in the table so that attribute positions stay valid; its weight is 0.
    EXPECT_EQ(w[0][2], 0.0);
    // The lowest score wins: word 0 scores log(1/3) = -1.10 for class 0 and log(3/4) = -0.29 for
    // class 1, so the answer is class 0.
    EXPECT_EQ(cnb.classifyInstance(*Instance::make(1, {1, 0, NAN})), 0.0);

    cnb.setNormalizeWordWeights(true);
    cnb.buildClassifier(*data);
    // Normalising makes the absolute weights of a class add up to 1. Without it those of class 0
    // add up to 1.10 + 0.41 = 1.50.
    for (const auto& row : *cnb.wordWeightsField()) EXPECT_NEAR(std::fabs(row[0]) + std::fabs(row[1]), 1.0, 1e-15);

    // Weight 0.5 moves the totals by 0.5.
    data->add(*Instance::make(0.5, {1, 0, 1}));
    // The setting outlasts a build, so it must be switched off before the plain logarithm can be
    // compared again.
    cnb.setNormalizeWordWeights(false);
    cnb.buildClassifier(*data);
    EXPECT_DOUBLE_EQ((*cnb.wordWeightsField())[0][0], std::log((2.5 - 2 + 1) / (3.5 - 2 + 2)));

    // A negative count: one alert, nothing half-built.
    platform::RecordingAlerts alerts;
    data->add(*Instance::make(1, {-1, 0, 0}));
    data->add(*Instance::make(1, {-1, 0, 0}));
    cnb.buildClassifier(*data);
    EXPECT_EQ(alerts.count(), 1u);
    // The weights of the earlier, successful build must be gone too; otherwise the model would go
    // on answering from data it was not last trained on.
    EXPECT_FALSE(cnb.wordWeightsField());
    EXPECT_EQ(cnb.classifyInstance(*data->instance(0)), 0.0);
    EXPECT_TRUE(alerts.contains("Complement Naive Bayes Estimators Error",
                                "Error. The classifier has not been built properly."));
}

// A nominal attribute is the position of its label (which follows the order the rows first show the labels
// in) and a date is a time in milliseconds: neither is a count of a word. Both word counters leave them out,
// naming them in one alert, and answer as on the word counts alone. Read as counts, the label positions of
// nominal iris made the model change with the order of the rows, and a date's milliseconds swamped every word.
TEST(WordCounters, LeaveOutLabelsAndDatesWithOneWord) {
    registerBayesClasses();
    const auto words = digits();
    // The new columns go into a copy, so `words` stays the plain reference with the same documents
    // in the same order. They are put in front, which moves every word by two positions.
    auto mixed = words->copy();
    mixed->insertAttributeAt(*Attr::nominal("kind", {"late", "early"}), 0);
    mixed->insertAttributeAt(*Attr::date("when", "yyyy-MM-dd"), 1);
    for (long r = 0; r < mixed->numInstances(); ++r) {
        mixed->instance(r)->setValue(0, static_cast<double>(r % 2));
        // Dates one day apart, in milliseconds.
        mixed->instance(r)->setValue(1, 1.7e12 + 86400000.0 * static_cast<double>(r));
    }
    for (const std::string name : {"NaiveBayesMultinomial", "ComplementNaiveBayes"}) {
        SCOPED_TRACE(name);
        // The reference model is trained before the recorder exists, so the alert count below
        // concerns the training on the mixed data alone.
        auto plain = AbstractClassifier::forName(name, {});
        auto learner = AbstractClassifier::forName(name, {});
        plain->buildClassifier(*words);
        platform::RecordingAlerts alerts;
        learner->buildClassifier(*mixed);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().informativeText,
                  name + " leaves out the attributes \"kind\", \"when\": it counts words in plain numeric attributes "
                         "only (a nominal label, a date, a string or a relation is no count).");
        for (long r = 0; r < words->numInstances(); ++r) {
            const auto expected = *plain->distributionForInstance(*words->instance(r));
            const auto got = *learner->distributionForInstance(*mixed->instance(r));
            ASSERT_EQ(got.size(), expected.size());
            // ASSERT stops at the first difference; a real mismatch would otherwise be reported
            // for hundreds of row and class pairs.
            for (std::size_t c = 0; c < got.size(); ++c) ASSERT_NEAR(got[c], expected[c], 1e-12) << "row " << r;
        }
        // The copy is made through the base class and has to remember which columns to leave out,
        // since it is given the mixed row with its label and date.
        const auto copy = platform::copyByArchiving(*learner);
        EXPECT_EQ(*copy->distributionForInstance(*mixed->instance(5)), *learner->distributionForInstance(*mixed->instance(5)));
    }
}

// ComplementNB(alpha=s, norm=n) predicts the same classes (its argmax is our argmin).
TEST(ComplementNaiveBayes, DigitsMatchThePeer) {
    registerBayesClasses();
    auto data = digits();
    std::ifstream in(fixtureFile("digits_cnb.txt"));
    // A line of the file is one setting: the smoothing, the flag for normalising, then one
    // predicted class for each row in dataset order.
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        double smoothing;
        int norm;
        words >> smoothing >> norm;
        ComplementNaiveBayes cnb;
        // The switch and its value travel as one string, not as two entries.
        Strings options = {"-S " + testing::fixedText(smoothing)};
        if (norm) options.push_back("-N");
        cnb.setOptions(options);
        cnb.buildClassifier(*data);
        auto restored = platform::copyByArchiving<ComplementNaiveBayes>(cnb);
        EXPECT_EQ(restored->getSmoothingParameter(), smoothing);
        for (const auto& row : data->enumerateInstances()) {
            double expected;
            words >> expected;
            // The start of the line is printed on failure to tell which setting was being tested.
            EXPECT_EQ(cnb.classifyInstance(*row), expected) << line.substr(0, 6);
            EXPECT_EQ(restored->classifyInstance(*row), expected);
        }
    }
    ComplementNaiveBayes cnb;
    // No option, a bare "-S" and "-S " with nothing after it all leave the smoothing at 1. Only
    // the last list has two entries, which is what the size check below uses to expect 0.25.
    for (const Strings& options : {Strings{}, Strings{"-S"}, Strings{"-S "}, Strings{"-N", "-S 0.25"}}) {
        auto copy = options;
        cnb.setOptions(copy);
        EXPECT_EQ(cnb.getSmoothingParameter(), options.size() == 2 ? 0.25 : 1.0);
    }
    // Depends on the last list of the loop still being in force; the smoothing is written out with
    // six decimals.
    EXPECT_EQ(cnb.getOptions(), (Strings{"-N", "-S 0.250000"}));
}

// Reads training rows and queries from one file. `expected` and `queries` grow together, so the
// same index in both belongs to one query; both pointers must be valid.
std::shared_ptr<InstancesDataset> hnbTable(bool classFirst, std::vector<std::vector<double>>* expected,
                                           std::vector<std::vector<double>>* queries, bool unitWeights = false) {
    auto classAttribute = Attr::nominal("class", {"k0", "k1", "k2"});
    AttributeList attributes = {Attr::nominal("a0", {"x", "y"}), classAttribute, Attr::nominal("a1", {"p", "q", "r"}),
                                Attr::nominal("a2", {"u", "v"})};
    // Moves the class to the front. The same swap has to be made on the training rows and the
    // queries below, or their values would land under the wrong attributes.
    if (classFirst) std::swap(attributes[0], attributes[1]);
    auto data = InstancesDataset::create("hnb", attributes);
    data->setClassIndex(classFirst ? 0 : 1);
    std::ifstream in(fixtureFile("hnb30.txt"));
    // A negative number in the file stands for a missing value.
    auto missing = [](double v) { return v < 0 ? NAN : v; };
    for (std::string kind; in >> kind;) {
        if (kind == "row") {
            double weight, a0, c, a1, a2;
            in >> weight >> a0 >> c >> a1 >> a2;
            std::vector<double> row = {a0, c, a1, a2};
            if (classFirst) std::swap(row[0], row[1]);
            data->add(*Instance::make(unitWeights ? 1 : weight, row));
        } else {
            double a0, a1, a2;
            std::vector<double> p(3);
            in >> a0 >> a1 >> a2 >> p[0] >> p[1] >> p[2];
            // The class slot of a query is missing, so the model cannot read the answer from the
            // row.
            std::vector<double> row = {missing(a0), NAN, missing(a1), missing(a2)};
            if (classFirst) std::swap(row[0], row[1]);
            queries->push_back(row);
            expected->push_back(p);
        }
    }
    return data;
}

TEST(HNB, MatchesTheModelFormulas) {
    registerBayesClasses();
    for (bool classFirst : {false, true}) {
        for (bool unitWeights : {false, true}) {
            std::vector<std::vector<double>> expected, queries;
            // The expected numbers are the same for the file's weights and for unit weights, so
            // this model has to ignore instance weights.
            auto data = hnbTable(classFirst, &expected, &queries, unitWeights);
            HNB hnb;
            hnb.buildClassifier(*data);
            if (!classFirst) {
                // Start of each attribute's values in one joint numbering: a0 has two values from
                // 0, the class gets -1, a1 has three from 2 and a2 two from 5, which makes 7 in
                // all.
                EXPECT_EQ(hnb.m_StartAttIndexField(), (std::vector<long>{0, -1, 2, 5}));
                EXPECT_EQ(hnb.m_TotalAttValuesField(), 7);
            }
            auto restored = platform::copyByArchiving<HNB>(hnb);
            for (std::size_t q = 0; q < queries.size(); ++q) {
                const auto row = Instance::make(1, queries[q]);
                // The query is tied to the dataset's attributes without being added to its rows.
                // The pointer is a plain one, so `data` has to outlive the row.
                row->setDataset(data.get());
                const auto p = *hnb.distributionForInstance(*row);
                for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[q][c], 1e-12) << q;
                EXPECT_EQ(*restored->distributionForInstance(*row), p);
                EXPECT_NEAR(p[0] + p[1] + p[2], 1.0, 1e-15);
            }
        }
    }
}

TEST(HNB, StartsMutualInformationAndRefusals) {
    // Two attributes of 2 and 3 values around the class: starts 0, -1, 2 and 5 values in all.
    auto data = InstancesDataset::create(
        "s", {Attr::nominal("a", {"x", "y"}), Attr::nominal("c", {"0", "1"}), Attr::nominal("b", {"p", "q", "r"})});
    data->setClassIndex(1);
    // Within each class the two attributes are independent.
    for (double c : {0.0, 1.0})
        for (double a : {0.0, 1.0})
            for (double b : {0.0, 1.0, 2.0}) data->add(*Instance::make(1, {a, c, b}));
    HNB hnb;
    EXPECT_EQ(hnb.toString(), "HNB (Hidden Naive Bayes)");
    hnb.buildClassifier(*data);
    EXPECT_EQ(hnb.m_StartAttIndexField(), (std::vector<long>{0, -1, 2}));
    EXPECT_EQ(hnb.m_TotalAttValuesField(), 5);
    // The twelve rows hold each combination once, so within a class P(a, b) = 1/6 = 1/2 x 1/3. The
    // logarithm of the ratio is 0 and so is the information, whichever attribute is named first.
    EXPECT_NEAR(hnb.condiMutualInfo(0, 2), 0.0, 1e-15);
    EXPECT_NEAR(hnb.condiMutualInfo(2, 0), 0.0, 1e-15);
    // A tiny numerator gives 0 instead of a logarithm near -21, so that almost empty cells do not
    // upset the sums.
    EXPECT_EQ(HNB::log2(5e-7, 1.0), 0.0);
    EXPECT_EQ(hnb.toString(), "HNB (Hidden Naive Bayes)");

    platform::RecordingAlerts alerts;
    auto numeric = InstancesDataset::create("n", {Attr::numeric("x"), Attr::nominal("c", {"0", "1"})});
    numeric->setClassIndex(1);
    numeric->add(*Instance::make(1, {0.5, 0}));
    HNB refused;
    refused.buildClassifier(*numeric);
    EXPECT_TRUE(alerts.contains("Hidden Naive Bayes Error"));
    // After a refusal the answer is an empty distribution, not a null result, so callers must
    // check the size before they index it.
    EXPECT_EQ(refused.distributionForInstance(*numeric->instance(0))->size(), 0u);
}

}  // namespace
}  // namespace norvatek
