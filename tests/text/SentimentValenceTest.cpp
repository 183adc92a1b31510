/*
 * Pins the numbers, word records and edge cases of a rule-based sentiment scorer. A text goes into
 * sentiment(), which returns five rounded scores as strings and leaves the words it recorded in
 * m_inputVector, while the positive, negative and stock lists and the totals grow from text to
 * text. The lexicon path and the exchange keys are static, so the fixture and the tests set them
 * before scoring and put them back afterwards. make_lex_dict() comes before scoring wherever the
 * listed tokens matter.
 */
#include "TextTestSupport.h"

#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/DecimalSeparator.h"
#include "platform/KeyedArchive.h"
#include "text/SentimentValence.h"
#include "text/TextClasses.h"

#include <unicode/locid.h>
#include <nlohmann/json.hpp>

#include <clocale>

namespace norvatek::testing {
namespace {

using Scores = std::map<std::string, std::string>;
using Strings = std::vector<std::string>;

// The expected values are strings because the scorer returns text: a compound of 0.4404 must read
// "0.44", with no trailing zero, and a whole 1 must read "1".
Scores scores(const std::string& negative, const std::string& neutral, const std::string& positive,
              const std::string& compound, const std::string& sentiment) {
    return {{"negative", negative},
            {"neutral", neutral},
            {"positive", positive},
            {"compound", compound},
            {"sentiment", sentiment}};
}

// The lexicon of the examples: good 1.9, bad -2.5, great 3.1, fun 2.3, bomb -1, blow -1, and two entries
// without a plain number ("meh" holds the text "0.5 at best", "nil" no valence).
class SentimentValenceTest : public ::testing::Test {
protected:
    void SetUp() override { SentimentValence::setLexiconFile(fixturePath("valence_lexicon.plist")); }
    // The path is static and would outlast the test. Clearing it brings back the built lexicon,
    // also after a test that pointed it at a missing file.
    void TearDown() override { SentimentValence::setLexiconFile(std::nullopt); }

    // Gives a scorer with its token list filled. Without make_lex_dict() the check for a listed
    // word before an idiom finds nothing, and some scores change.
    static std::unique_ptr<SentimentValence> scorer() {
        auto s = std::make_unique<SentimentValence>();
        s->make_lex_dict();
        return s;
    }
};

TEST_F(SentimentValenceTest, ExamplesOfTheRules) {
    // One text with its five scores and the one record to check. The amount is kept without sign:
    // "bad" is recorded as 2.5, and "not good" as 1.9 * 0.74.
    struct Case {
        std::string text;
        Scores expected;
        std::string key;  // the record key of the scored word ("" when nothing is recorded)
        double amount;    // its amount in the text's word counts
    };
    const double good = 1.9f;  // the lexicon's valences are single precision
    // Compound is s / sqrt(s * s + 15), so "good" gives 1.9 / sqrt(18.61) = 0.44. For the shares a
    // scored word weighs its valence plus 1 and a neutral word 1: "GOOD movie" has 2.633 + 1
    // against 1, hence 0.784 and 0.216. Around "but" the valences are halved before and taken 1.5
    // times after, so 0.95 - 3.75 = -2.8 gives -0.586. The last score is (positive - negative) /
    // (positive + negative) before rounding: (1.95 - 4.75) / 6.7 = -0.418.
    const std::vector<Case> cases = {
        {"good", scores("0", "0", "1", "0.44", "1"), "good", good},
        {"good!!!", scores("0", "0", "1", "0.583", "1"), "good", good},
        {"good good", scores("0", "0", "1", "0.7", "1"), "good", 2 * good},
        {"GOOD movie", scores("0", "0.216", "0.784", "0.562", "1"), "GOOD", good + 0.733},
        {"The movie was extremely good", scores("0", "0.556", "0.444", "0.493", "1"), "extremely good",
         good + 0.293},
        {"The movie was EXTREMELY good", scores("0", "0.505", "0.495", "0.603", "1"), "EXTREMELY good",
         good + 1.026},
        {"not good", scores("0.706", "0.294", "0", "-0.341", "-1"), "good", good * 0.74},
        {"The movie wasn't good", scores("0.445", "0.555", "0", "-0.341", "-1"), "good", good * 0.74},
        // A typographic apostrophe does not negate.
        {"The movie wasn\u2019t good", scores("0", "0.508", "0.492", "0.44", "1"), "good", good},
        {"The movie was good, but the ending was bad", scores("0.347", "0.511", "0.142", "-0.586", "-0.418"),
         "bad", 2.5},
        {"never so good", scores("0", "0.318", "0.682", "0.647", "1"), "so good", (good + 0.293) * 1.5},
        {"least good", scores("0.706", "0.294", "0", "-0.341", "-1"), "good", good * 0.74},
        {"at least good", scores("0", "0.408", "0.592", "0.44", "1"), "good", good},
        {"this movie is the bomb", scores("0", "0.5", "0.5", "0.612", "1"), "bomb", 3},
        {"the bomb", scores("0.667", "0.333", "0", "-0.25", "-1"), "bomb", 1},
        {"kind of fun", scores("0", "0.377", "0.623", "0.511", "1"), "fun", 2.3f},
        {"What a movie??", scores("0", "1", "0", "0", "0"), "", 0},
        {"great??? movie", scores("0", "0.177", "0.823", "0.685", "1"), "great", 3.1f},
        // Both tokens lack lower-case letters: no mixed case, no capitals increment.
        {"GOOD 10", scores("0", "0.256", "0.744", "0.44", "1"), "good", good},
        {"they really did blow smoke", scores("0.429", "0.571", "0", "-0.459", "-1"), "really blow", 2},
        {"", scores("0", "0", "0", "0", "0"), "", 0},
        {"a b ! ?", scores("0", "0", "0", "0", "0"), "", 0},
    };
    // One scorer serves the whole table, so the exact amounts below also show that the word counts
    // start afresh with each text.
    auto s = scorer();
    for (const auto& c : cases) {
        EXPECT_EQ(s->sentiment(c.text), c.expected) << c.text;
        const auto& words = s->m_inputVector();
        if (c.key.empty()) {
            EXPECT_TRUE(words.empty()) << c.text;
            continue;
        }
        // A missing key has to end the test here, since at() on the next line would throw.
        ASSERT_TRUE(words.count(c.key)) << c.text;
        EXPECT_NEAR(words.at(c.key).m_count, c.amount, 1e-6) << c.text;
    }
}

TEST_F(SentimentValenceTest, WordStatistics) {
    auto s = scorer();
    s->sentiment("good");
    // The tolerance is tight enough to need 1.9f: the single-precision value differs from the
    // double 1.9 by about 2e-8.
    EXPECT_NEAR(s->m_inputVector().at("+POSITIVE+").m_count, 1.9f, 1e-15);
    s->sentiment("not good");
    EXPECT_NEAR(s->m_inputVector().at("-NEGATIVE-").m_count, 1.9f * 0.74, 1e-12);
    s->sentiment("good but not good");
    EXPECT_EQ(s->m_posVector(), (Strings{"good", "good"}));  // once per text that records it
    EXPECT_EQ(s->m_negVector(), (Strings{"good"}));
    // The three texts add 1.9, 1.9 * 0.74 and 2 * 1.9, which makes 3 * 1.9 + 1.9 * 0.74.
    EXPECT_NEAR(s->m_totInputVector().at("good").m_count, 3 * 1.9f + 1.9f * 0.74, 1e-6);

    // Stock symbols and indices are counted as they are written, each listed once.
    const auto stocks = SentimentAnalysis::stockKeys();
    // Both key sets are static, so they are saved here and restored at the end for the tests that
    // run later.
    const auto indices = SentimentAnalysis::indexKeys();
    SentimentAnalysis::setExchangeKeys({"aapl"}, {"nasdaq"});
    s->sentiment("aapl up on nasdaq, aapl good AAPL");
    // "AAPL" is not counted with "aapl": the key is matched by its exact letters, which leaves two
    // hits.
    EXPECT_EQ(s->m_inputVector().at("aapl").m_count, 2.0);
    EXPECT_EQ(s->m_stockVector(), Strings{"aapl"});
    EXPECT_EQ(s->m_MKTIndexVector(), Strings{"nasdaq"});
    EXPECT_EQ(s->m_totInputVector().at("*STOCK*").m_count, 2.0);
    SentimentAnalysis::setExchangeKeys(stocks, indices);
}

// Scores of an independent script of the same rules (make_valence.py) on the same lexicon.
TEST_F(SentimentValenceTest, MatchesTheReferenceScript) {
    const auto reference = nlohmann::json::parse(readWhole(fixturePath("valence_reference.json")));
    auto s = scorer();
    // Keeps the loop from passing on an empty or shortened reference file.
    ASSERT_GT(reference["sentences"].size(), 40u);
    for (const auto& sentence : reference["sentences"])
        EXPECT_EQ(s->sentiment(sentence["text"].get<std::string>()), sentence["scores"].get<Scores>())
            << sentence["text"];
}

TEST_F(SentimentValenceTest, ListedTokensAndMissingLexicon) {
    // A listed word three places before keeps the idioms from applying; before make_lex_dict nothing is
    // listed.
    SentimentValence unlisted;
    // 4.9 / sqrt(4.9 * 4.9 + 15) = 0.785 with the idiom's 3 for "bomb". With "good" listed, the
    // plain -1 stays and 0.9 / sqrt(0.81 + 15) = 0.226.
    EXPECT_EQ(unlisted.sentiment("good is the bomb")["compound"], "0.785");   // 1.9 and 3
    EXPECT_EQ(scorer()->sentiment("good is the bomb")["compound"], "0.226");  // 1.9 and -1

    platform::RecordingAlerts alerts;
    SentimentValence::setLexiconFile(fixturePath("no-such-lexicon.plist"));
    SentimentValence missing;
    EXPECT_FALSE(missing.lexiconDict());
    missing.make_lex_dict();
    // One alert in total, although the dictionary was asked for before make_lex_dict() as well.
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Missing Lexicon file", "Please check the Lexicon file path", {"OK"}}));
    // With no lexicon no word has a valence, so both words are neutral and the neutral share is 1.
    EXPECT_EQ(missing.sentiment("good movie"), scores("0", "1", "0", "0", "0"));
    EXPECT_TRUE(missing.LEXICONS().empty());
}

TEST_F(SentimentValenceTest, TextsHaveADecimalPointInEveryLocale) {
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    platform::DecimalSeparatorScope comma(",");
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the ICU default is set either way
    // An EXPECT, not an ASSERT: a failure must still reach the lines below that restore the
    // process-wide locales.
    EXPECT_EQ(scorer()->sentiment("good")["compound"], "0.44");
    std::setlocale(LC_NUMERIC, "C");
    icu::Locale::setDefault(before, status);
}

TEST_F(SentimentValenceTest, WordRules) {
    struct Negation {
        Strings words;
        bool includeNT, expected;
    };
    // The words are compared as written, so "NOT" does not negate. "isn't" is in the list itself,
    // while "mayn't" is caught only by the "n't" test that includeNT turns on. "least" negates
    // when it follows a word other than "at"; alone it does not.
    for (const auto& c : std::vector<Negation>{{{"not"}, false, true},
                                               {{"NOT"}, true, false},
                                               {{"isn't"}, false, true},
                                               {{"mayn't"}, false, false},
                                               {{"mayn't"}, true, true},
                                               {{"mayn\u2019t"}, true, false},
                                               {{"good", "least"}, true, true},
                                               {{"at", "least"}, true, false},
                                               {{"least"}, true, false}}) {
        Strings negations;
        EXPECT_EQ(SentimentValence::negated(c.words, &negations, c.includeNT), c.expected) << c.words.back();
        // The second argument receives the full list of negating words, not the matches, so its
        // size is the same whatever the outcome. It is a new vector in each round.
        EXPECT_EQ(negations.size(), 59u);
    }
    // The step follows the sign of the valence: "VERY" before -1 gives -0.293 and, for its
    // capitals in a mixed-case text, another -0.733, both away from zero. "slightly" before 2 goes
    // the other way, towards zero.
    EXPECT_DOUBLE_EQ(SentimentValence::scalar_inc_dec("VERY", -1, true), -0.293 - 0.733);
    EXPECT_DOUBLE_EQ(SentimentValence::scalar_inc_dec("slightly", 2, false), -0.293);
    EXPECT_EQ(SentimentValence::scalar_inc_dec("movie", 2, true), 0.0);
    EXPECT_TRUE(SentimentValence::isALLCAP_differential({"GOOD", "movie"}));
    EXPECT_FALSE(SentimentValence::isALLCAP_differential({"GOOD", "10"}));
    // A second argument of 0 stands for the usual 15: 1 / sqrt(1 + 15) = 1 / 4.
    EXPECT_DOUBLE_EQ(SentimentValence::normalize(1, 0), 1 / 4.0);
    // The pattern is a regular expression that has to cover the whole word, which rules out
    // "goods". An invalid one such as "(" matches nothing, not even itself.
    EXPECT_EQ(SentimentValence::wildCardMatch("go+d", {"good", "god", "goods", "gd"}),
              (Strings{"good", "god"}));
    EXPECT_TRUE(SentimentValence::wildCardMatch("(", {"("}).empty());
}

TEST_F(SentimentValenceTest, CopiesAndTheBuiltLexicon) {
    registerTextClasses();
    auto s = scorer();
    s->sentiment("good");
    // A copy is a lexicon sentiment learner; an archived scorer comes back as a scorer.
    const auto copy = s->clone();
    EXPECT_EQ(copy->className(), "SentimentAnalysis");
    // Checks the real type of the copy as well as the name it reports.
    EXPECT_EQ(dynamic_cast<SentimentValence*>(copy.get()), nullptr);
    EXPECT_EQ(copy->m_posVector(), s->m_posVector());
    EXPECT_EQ(platform::copyByArchiving<platform::Codable>(*s)->className(), "SentimentValence");

    // The lexicon the build writes from the opinion words: +2 and -2, a word of both lists positive.
    SentimentValence::setLexiconFile(std::nullopt);
    SentimentValence built;
    ASSERT_TRUE(built.lexiconDict());
    const auto& valence = built.lexiconDict()->valence;
    // The three words found in both lists are entered once, which leaves 6786.
    EXPECT_EQ(valence.size(), 2006u + 4783u - 3u);
    for (const auto& [word, v] : std::vector<std::pair<std::string, float>>{{"good", 2},
                                                                            {"a+", 2},
                                                                            {"bad", -2},
                                                                            {"envious", 2},
                                                                            {"false", -2},
                                                                            {"na\u00efve", -2},
                                                                            {"naive", -2}})
        EXPECT_EQ(valence.at(word), v) << word;
    built.make_lex_dict();
    // "good" is 2 here, not the fixture's 1.9: 2 / sqrt(4 + 15) = 0.459.
    EXPECT_EQ(built.sentiment("a good film")["compound"], "0.459");
}

}  // namespace
}  // namespace norvatek::testing
