/*
 * Checks DMNBtext, a classifier that learns from word counts, through its answers, its report and
 * the numbers held in its two-class parts. The tests fill small tables by hand, set options, build
 * the model and then read distributionForInstance and toString; the options set beforehand decide
 * how training runs. Expected values come from a worked example, a stored reference or a second
 * model trained on equivalent data. Where two models must do the same arithmetic the comparison is
 * exact, while decimal constants and stored distributions get a small tolerance.
 */
#include "TextTestSupport.h"

#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "text/DMNBtext.h"
#include "text/TextClasses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace norvatek::testing {
namespace {

using Attr = AttributeProperties;

// Word attributes word0.. and a nominal class with the given labels, last.
std::shared_ptr<InstancesDataset> wordTable(long words, std::vector<std::string> labels) {
    // The class column sits at index words, right after the last word, so a row for this table
    // needs words + 1 values with the label's position at the end. With two words, {1, 0, 0} is
    // word0 once, no word1 and the first label.
    AttributeList attributes;
    for (long j = 0; j < words; ++j) attributes.push_back(Attr::numeric("word" + std::to_string(j)));
    attributes.push_back(Attr::nominal("class", std::move(labels)));
    auto data = InstancesDataset::create("words", attributes);
    data->setClassIndex(words);
    return data;
}

TEST(DMNBtext, WorkedExampleAndBounds) {
    auto data = wordTable(2, {"yes", "no"});
    data->add(*Instance::make(1.0, {1, 0, 0}));
    DMNBtext model;
    model.buildClassifier(*data);
    const auto& binary = *model.m_binaryClassifiersField()[0];
    // An unlearned model gives both classes 0.5, so the single row adds half a count to the first
    // one. With three attributes the word totals start at trunc(3 ln 3) = 3 and the class totals
    // at 1, which gives ln(3.5/3) and ln(1.5/1) below. The count of word0 starts at ln 3 = 1.0986
    // on both sides and ends at 1.5986 on the first: ln(1.5986/1.0986) = 0.375088. word1 does not
    // occur, so its two sides stay equal and its coefficient is exactly 0.
    EXPECT_NEAR(binary.m_coefficientField()[0], 0.37508811, 5e-9);
    EXPECT_EQ(binary.m_coefficientField()[1], 0.0);
    EXPECT_NEAR(binary.m_wordRatioField(), std::log(3.5 / 3), 1e-15);
    EXPECT_NEAR(binary.m_classRatioField(), std::log(1.5), 1e-15);
    // The log-odds are the class ratio plus the coefficient of word0 less the word ratio: 0.405465
    // + 0.375088 - 0.154151 = 0.626402. The logistic function turns that into 1 / (1 +
    // exp(-0.626402)) = 0.651673.
    EXPECT_NEAR((*model.distributionForInstance(*data->instance(0)))[0], 0.65167330, 5e-9);

    // 1000 attributes: the word totals start at trunc(1000 ln 1000) = 6907.
    auto wide = wordTable(999, {"a", "b"});
    // The table has no rows and initClassifier is called directly, so the totals read here are the
    // starting values before any training. The class column counts too: 999 words and the class
    // make the 1000 attributes.
    DNBBinary init;
    init.initClassifier(*wide);
    EXPECT_EQ(init.m_wordsPerClassField()[0], 6907.0);
    EXPECT_EQ(init.m_wordsPerClassField()[1], 6907.0);

    // Log-odds past 709 give (1, 0): word-count mode, a huge count of a discriminative word.
    DMNBtext counts;
    std::vector<std::string> options{"-iterations 5", "-word-count"};
    counts.setOptions(options);
    counts.buildClassifier(*data);
    // The class of this row is missing, so the answer has to come from the words. The comparison
    // is exact: an overflowing exponential must end in a plain 1 and 0, not in a NaN or a tiny
    // remainder.
    auto huge = wordTable(2, {"yes", "no"});
    huge->add(*Instance::make(1.0, {1e6, 0, NAN}));
    EXPECT_EQ(*counts.distributionForInstance(*huge->instance(0)), (std::vector<double>{1.0, 0.0}));

    // Options: "-iterations 5" alone switches word counts off.
    options = {"-iterations 5"};
    // setOptions replaces the earlier settings instead of adding to them, so an option left out of
    // the new list goes back to off.
    counts.setOptions(options);
    EXPECT_EQ(counts.getOptions(), (std::vector<std::string>{"-iterations 5"}));
    // Untrained: nothing.
    EXPECT_FALSE(DMNBtext().distributionForInstance(*data->instance(0)));
}

TEST(DMNBtext, MatchesReferenceOfTheRules) {
    // Distributions from make_dmnb.py: 3 passes, 3 classes (one against the rest, soft maximum) and 2.
    const auto reference = nlohmann::json::parse(readWhole(fixturePath("dmnb_reference.json")));
    for (const auto& key : {"k3_presence", "k3_counts", "k2_presence", "k2_counts"}) {
        const bool three = std::string(key).starts_with("k3");
        auto data = three ? wordTable(4, {"a", "b", "c"}) : wordTable(4, {"a", "b"});
        // A stored row holds the word values, the class position and the weight, in that order,
        // and null becomes NAN, a missing value. For two labels the class is capped at 1, so
        // classes 0, 1, 2 turn into 0, 1, 1 and the same rows serve both tables without a position
        // outside the label list.
        for (const auto& row : reference["rows"]) {
            std::vector<double> values;
            for (const auto& v : row[0]) values.push_back(v.is_null() ? NAN : v.get<double>());
            values.push_back(row[1].is_null() ? NAN : std::min(row[1].get<double>(), three ? 2.0 : 1.0));
            data->add(*Instance::make(row[2].get<double>(), values));
        }
        DMNBtext model;
        std::vector<std::string> options{"-iterations 3"};
        if (std::string(key).ends_with("counts")) options.push_back("-word-count");
        model.setOptions(options);
        model.buildClassifier(*data);
        // The reference is indexed by row position, so the rows must be predicted in the order in
        // which they were added. The sizes are asserted first because the inner loop reads both
        // vectors with one index.
        for (long r = 0; r < data->numInstances(); ++r) {
            const auto p = *model.distributionForInstance(*data->instance(r));
            const auto expected = reference[key][static_cast<std::size_t>(r)].get<std::vector<double>>();
            ASSERT_EQ(p.size(), expected.size());
            for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], expected[i], 1e-12) << key << " row " << r;
        }
    }
}

TEST(DMNBtext, NominalAndDateAttributesAreNoWordCounts) {
    // The same word counts with a nominal and a date attribute put among the words: the extra columns
    // hold a label's position and a time, no counts, and must not change a single answer or the report.
    const std::vector<std::vector<double>> words{{2, 0, 1}, {0, 3, 0}, {1, 1, 0},
                                                 {0, 0, 4}, {3, 0, 0}, {0, 2, 2}};
    const std::vector<double> classes{0, 1, 0, 2, 0, 1};
    const std::vector<double> colours{2, 1, 0, 2, 1, 2};
    const std::vector<double> dates{1.6e12, 1.7e12, 1.5e12, 1.65e12, 1.61e12, 1.72e12};
    for (const bool binary : {false, true}) {
        const std::vector<std::string> labels =
            binary ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"a", "b", "c"};
        auto plain = wordTable(3, labels);
        AttributeList attributes{Attr::numeric("word0"), Attr::nominal("colour", {"red", "green", "blue"}),
                                 Attr::numeric("word1"), Attr::date("seen"),
                                 Attr::numeric("word2"), Attr::nominal("class", labels)};
        // This table has six attributes where the plain one has four. Starting totals grow with
        // the attribute count (4 ln 4 truncates to 5, 6 ln 6 to 10), so equal answers require that
        // the two extra columns are left out of that count as well, not merely skipped when words
        // are added up.
        auto mixed = InstancesDataset::create("words", attributes);
        mixed->setClassIndex(5);
        for (std::size_t r = 0; r < words.size(); ++r) {
            // With two labels the third class joins the second, so the class column becomes 0, 1,
            // 0, 1, 0, 1 and stays within the labels.
            const double c = binary ? std::min(classes[r], 1.0) : classes[r];
            const auto& w = words[r];
            plain->add(*Instance::make(1.0, {w[0], w[1], w[2], c}));
            mixed->add(*Instance::make(1.0, {w[0], colours[r], w[1], dates[r], w[2], c}));
        }
        for (const bool counts : {false, true}) {
            std::vector<std::string> options{"-iterations 3"};
            if (counts) options.push_back("-word-count");
            DMNBtext onWords;
            DMNBtext onMixed;
            // Each model gets its own list, so nothing setOptions does to the one it is handed can
            // reach the other model.
            auto copy = options;
            onWords.setOptions(options);
            onMixed.setOptions(copy);
            onWords.buildClassifier(*plain);
            {
                // One word naming both, of the kinds it takes (it named string attributes alone, as a learner
                // of "numeric and nominal attributes").
                platform::RecordingAlerts alerts;
                onMixed.buildClassifier(*mixed);
                ASSERT_EQ(alerts.count(), 1u);
                EXPECT_EQ(alerts.last().informativeText,
                          "DMNBtext leaves out the attributes \"colour\", \"seen\": it counts words in plain numeric "
                          "attributes only (a nominal label, a date, a string or a relation is no count).");
            }
            // Rows are compared for exact equality: both models must add the same numbers in the
            // same order, and even a rounding difference would show that an extra column took
            // part.
            for (long r = 0; r < plain->numInstances(); ++r)
                EXPECT_EQ(*onMixed.distributionForInstance(*mixed->instance(r)),
                          *onWords.distributionForInstance(*plain->instance(r)))
                    << "binary " << binary << " counts " << counts << " row " << r;
            EXPECT_EQ(*onMixed.toString(), *onWords.toString())
                << "binary " << binary << " counts " << counts;
        }
    }
}

TEST(DMNBtext, ReportArchiveAndCopies) {
    registerTextClasses();
    auto data = wordTable(2, {"a", "b", "c"});
    data->add(*Instance::make(1.0, {1, 0, 0}));
    data->add(*Instance::make(1.0, {0, 2, 1}));
    // Zero passes still build the three one-against-the-rest parts, so each is reported with
    // coefficients of 0. A model that was not built at all, as in the first check below, reports
    // the heading alone. Words with equal coefficients stay in attribute order.
    DMNBtext untrained;
    std::vector<std::string> zero{"-iterations 0"};
    untrained.setOptions(zero);
    untrained.buildClassifier(*data);
    const std::string head =
        "The log ratio of two conditional probabilities of a word w_i: log(p(w_i)|+)/p(w_i)|-)) in descending order "
        "based on their absolute values\nCan be used to measure the discriminative power of each word.\n";
    EXPECT_EQ(*DMNBtext().toString(), head);
    EXPECT_EQ(*untrained.toString(), head + "0 against the rest of the classes\n\nword0: 0\nword1: 0\n\n" +
                                         "1 against the rest of the classes\n\nword0: 0\nword1: 0\n\n" +
                                         "2 against the rest of the classes\n\nword0: 0\nword1: 0\n\n");

    DMNBtext model;
    model.buildClassifier(*data);
    // Largest absolute coefficient first.
    const auto report = *model.toString();
    // word1 stands ahead of word0 here although it is the later attribute, so the order comes from
    // the size of the coefficients. The search text spans the heading and the first word to pin
    // that position.
    EXPECT_NE(report.find("1 against the rest of the classes\n\nword1: "), std::string::npos) << report;
    auto copy = std::dynamic_pointer_cast<DMNBtext>(AbstractClassifier::makeCopy(model));
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy->toString(), report);
    EXPECT_EQ(*copy->distributionForInstance(*data->instance(0)), *model.distributionForInstance(*data->instance(0)));
    // Copies are deep: training the copy leaves the source as it was.
    copy->updateClassifier(*data->instance(1));
    EXPECT_EQ(*model.toString(), report);
    // The copy must really have learned from the extra row; otherwise the unchanged source above
    // would prove nothing about shared state.
    EXPECT_NE(*copy->toString(), report);
}

}  // namespace
}  // namespace norvatek::testing
