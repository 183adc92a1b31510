/*
 * Checks how the tokenizer kinds split texts, how options change the result, and what clones and
 * archived copies retain. A text is loaded with tokenize and then read with hasMoreElements and
 * nextElement until nothing is left, which tokensOf does in one call. Table-driven tests build
 * their tokenizer by name through make, while the others create one directly to reach members of
 * the concrete class. Tests that look a kind up by name or decode an archive call
 * registerTextClasses first.
 */
#include "TextTestSupport.h"

#include "data/options/OptionHandler.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"
#include "text/NGramTokenizer.h"
#include "text/TextClasses.h"
#include "text/Tokenizer.h"
#include "text/WordTokenizer.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace norvatek::testing {
namespace {

using Tokens = std::vector<std::string>;

// Builds a tokenizer from its registered name. The object from the registry is cloned so that the
// caller is the sole owner, and options is taken by value because setOptions removes the entries
// it reads. className has to be a registered kind: createAs gives null for an unknown name, and
// the clone call dereferences its result.
std::unique_ptr<ITokenizer> make(const std::string& className, std::vector<std::string> options = {}) {
    registerTextClasses();
    auto object = platform::ClassRegistry::createAs<ITokenizer>(className);
    auto tokenizer = object->clone();
    tokenizer->setOptions(options);
    return tokenizer;
}

// One table row. Tokens compares element by element, so the order of the expected tokens counts as
// well as their content.
struct TokenCase {
    std::string kind;
    std::vector<std::string> options;
    std::string text;
    Tokens expected;
};

TEST(Tokenizers, TokensOfEachKind) {
    // Word n-grams come largest size first, their words joined by two spaces: four words under the
    // default sizes 3 to 1 give 2 + 3 + 4 = 9 tokens. Character n-grams go start by start,
    // shortest first, and treat a blank as a character. With a maximum of 2 below a minimum of 3
    // the word kind gives nothing, while the character kind gives the pieces of length 3.
    const std::vector<TokenCase> cases = {
        {"WordTokenizer", {}, "Hello, world!", {"Hello", "world"}},
        // Letters and digits never split; "&", "-" and U+2019 do; "=" does not.
        {"WordTokenizer", {}, "coffee 2012 Q&A e-mail don\u2019t x=y na\u00efve",
         {"coffee", "2012", "Q", "A", "e", "mail", "don", "t", "x=y", "na\u00efve"}},
        {"WordTokenizer", {}, " ,;\u00a0\u2014\t\n\u3000!", {}},
        {"WordTokenizer", {}, "", {}},
        // Neither unit of a character beyond the basic plane is a delimiter; the grave accent, U+2018, the
        // en dash and the ellipsis are not delimiters either.
        {"WordTokenizer", {}, "\U0001F600good\U0001F600 `a` \u2018b\u2013c\u2026", {"\U0001F600good\U0001F600", "`a`", "\u2018b\u2013c\u2026"}},
        {"NGramTokenizer", {}, "the quick brown fox",
         {"the  quick  brown", "quick  brown  fox", "the  quick", "quick  brown", "brown  fox", "the", "quick",
          "brown", "fox"}},
        // Fewer words than the largest size: the longest n-gram is the whole text.
        {"NGramTokenizer", {}, "the quick", {"the  quick", "the", "quick"}},
        {"NGramTokenizer", {}, "solo", {"solo"}},
        {"NGramTokenizer", {"-max 2", "-min 2"}, "a b c", {"a  b", "b  c"}},
        {"NGramTokenizer", {"-max 1"}, "it's a (test)", {"it", "s", "a", "test"}},
        {"NGramTokenizer", {"-max 2", "-min 3"}, "a b c d", {}},
        {"CharacterNGramTokenizer", {}, "abcd", {"a", "ab", "abc", "b", "bc", "bcd", "c", "cd", "d"}},
        {"CharacterNGramTokenizer", {}, "ab", {"a", "ab", "b"}},
        {"CharacterNGramTokenizer", {"-max 2", "-min 3"}, "abcd", {"abc", "bcd"}},
        {"CharacterNGramTokenizer", {"-max 2"}, "a b", {"a", "a ", " ", " b", "b"}},
        {"AlphabeticTokenizer", {}, "R2-D2 rocks!", {"R", "D", "rocks"}},
        {"AlphabeticTokenizer", {}, "na\u00efve caf\u00e9", {"na", "ve", "caf"}},
        {"Tokenizer", {}, "anything at all", {}},
    };
    for (const auto& c : cases) {
        // A new tokenizer for each row keeps the options and scan position of one row out of the
        // next.
        auto tokenizer = make(c.kind, c.options);
        EXPECT_EQ(tokensOf(*tokenizer, c.text), c.expected) << c.kind << " on \"" << c.text << "\"";
    }
}

TEST(Tokenizers, NothingBeforeTheFirstText) {
    for (const char* kind : {"Tokenizer", "AlphabeticTokenizer", "WordTokenizer", "NGramTokenizer",
                             "CharacterNGramTokenizer"})
        EXPECT_FALSE(make(kind)->hasMoreElements()) << kind;
}

// countTokens counts the pieces between delimiters, empty ones included, so it can exceed the
// number of tokens. "Hello, world!" is cut at the comma, the blank and the exclamation mark into
// Hello, an empty piece, world and another empty piece, which makes 4. Likewise an empty text
// counts 1, whereas a tokenizer that has no text yet counts 0.
TEST(WordTokenizer, CountTokensCountsThePiecesOfTheUnreadText) {
    WordTokenizer tokenizer;
    EXPECT_EQ(tokenizer.countTokens(), 0);
    EXPECT_FALSE(tokenizer.remainder());
    struct Case {
        std::string text;
        std::int64_t count;
    };
    for (const auto& c : std::vector<Case>{{"Hello, world!", 4}, {"", 1}, {"one", 1}, {",,", 3}, {"a\u00a0b", 2}}) {
        tokenizer.tokenize(c.text);
        EXPECT_EQ(tokenizer.countTokens(), c.count) << c.text;
    }
    // After a token the scan rests on the next one, so the count covers the rest only.
    tokenizer.tokenize("Hello, world!");
    EXPECT_EQ(*tokenizer.nextElement(), "Hello");
    EXPECT_EQ(*tokenizer.remainder(), "world!");
    EXPECT_EQ(tokenizer.countTokens(), 2);
    EXPECT_EQ(*tokenizer.nextElement(), "world");
    // The empty piece behind the exclamation mark still counts although it is no token, so a count
    // of 1 and no more elements go together.
    EXPECT_EQ(tokenizer.countTokens(), 1);
    EXPECT_FALSE(tokenizer.hasMoreElements());
}

// The reference tokens and counts are those of Python's re.split with the delimiters written out
// (tests/fixtures/text/make_token_reference.py).
TEST(WordTokenizer, ReviewCorpusMatchesTheReferenceSplit) {
    const auto reference = nlohmann::json::parse(readWhole(fixturePath("reviews_tokens.json")));
    const auto names = reviewNames();
    // A differing number of reviews ends the test here, before any name is looked up in the
    // reference.
    ASSERT_EQ(names.size(), reference.size());
    WordTokenizer tokenizer;
    for (const auto& name : names) {
        const std::string text = readWhole(fixturePath("reviews/" + name));
        tokenizer.tokenize(text);
        // The count has to be taken before tokensOf, which scans to the end. tokensOf loads the
        // text again and so starts from its beginning.
        EXPECT_EQ(tokenizer.countTokens(), reference[name]["count"].get<std::int64_t>()) << name;
        EXPECT_EQ(tokensOf(tokenizer, text), reference[name]["tokens"].get<Tokens>()) << name;
    }
}

TEST(AlphabeticTokenizer, AskingPastTheLastTokenAlertsAndGivesNothing) {
    platform::RecordingAlerts alerts;
    AlphabeticTokenizer tokenizer;
    tokenizer.tokenize("ok 42");
    EXPECT_EQ(*tokenizer.nextElement(), "ok");
    // The second call passes the blank and the digits of "42" without meeting a letter, so it
    // gives nothing and raises one alert. The position ends at 5, the length of "ok 42".
    EXPECT_FALSE(tokenizer.nextElement());
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last(), (platform::AlertRequest{"Alphabetic scanning error", "No more tokens remaining", {"OK"}}));
    EXPECT_EQ(tokenizer.m_CurrentPos(), 5);
}

TEST(Tokenizers, SizeOptions) {
    struct Case {
        std::vector<std::string> options;
        std::int64_t max, min;
    };
    // A maximum below 1 is raised to 1, as 0 and -4 show. Without options the sizes are 3 and 1.
    const std::vector<Case> cases = {
        {{}, 3, 1},           {{"-max 0"}, 1, 1},        {{"-max -4"}, 1, 1},
        {{"-max 5", "-min 2"}, 5, 2},
    };
    for (const auto& c : cases) {
        NGramTokenizer words;
        CharacterNGramTokenizer characters;
        words.setNGramMaxSize(9);  // an absent option brings back the default
        // setOptions takes what it reads out of the array, so each kind gets its own copy. With a
        // shared one the second kind would find it empty and use the defaults.
        auto a = c.options, b = c.options;
        words.setOptions(a);
        characters.setOptions(b);
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(words.getNGramMaxSize(), c.max);
        EXPECT_EQ(words.getNGramMinSize(), c.min);
        EXPECT_EQ(characters.getNGramMaxSize(), c.max);
        EXPECT_EQ(characters.getNGramMinSize(), c.min);
        EXPECT_EQ(words.getOptions(), (Tokens{"-max " + std::to_string(c.max), "-min " + std::to_string(c.min)}));
    }
    // A "-max" without a value is malformed: alerted, left in the array, the default applies.
    platform::RecordingAlerts alerts;
    NGramTokenizer words;
    std::vector<std::string> options = {"-max"};
    words.setOptions(options);
    EXPECT_TRUE(alerts.contains("Malformed Option!"));
    EXPECT_EQ(options.size(), 1u);
    EXPECT_EQ(words.getNGramMaxSize(), 3);
}

TEST(Tokenizers, DelimiterOption) {
    NGramTokenizer grams;
    std::vector<std::string> options = {"-delimiters ;", "-max 1"};
    grams.setOptions(options);  // the n-gram kinds do not read "-delimiters"
    EXPECT_EQ(options, Tokens{"-delimiters ;"});
    // The qualified call runs the base class's option reading, which does know "-delimiters". The
    // maximum of 1 read before stays in force: under the default of 3, "a b;c" would also give a
    // gram joining both words.
    grams.CharacterDelimitedTokenizer::setOptions(options);
    EXPECT_EQ(tokensOf(grams, "a b;c"), (Tokens{"a b", "c"}));

    // The option's value is read with its escapes; the default is the 14 characters without white space.
    WordTokenizer words;
    // The literal holds a backslash and a t, two characters that the option reading turns into one
    // tab.
    std::vector<std::string> tabOnly = {"-delimiters \\t"};
    words.setOptions(tabOnly);
    EXPECT_EQ(fromUnits(words.getDelimiters().members()), "\t");
    // Reading an empty array replaces the tab-only set with the default one.
    std::vector<std::string> none;
    words.setOptions(none);
    EXPECT_EQ(words.getDelimiters(), CharacterSet::fromText(toUnits(" \r\n\t.,;:'\"()?!")));
    // getOptions writes the set so that setOptions reads it back.
    auto written = words.getOptions();
    WordTokenizer other;
    other.setOptions(written);
    EXPECT_EQ(other.getDelimiters(), words.getDelimiters());
    // Word splitting never uses that set.
    EXPECT_EQ(tokensOf(words, "a\u2014b"), (Tokens{"a", "b"}));

    // A new separator set changes what a separator is, not the delimiters built at creation.
    words.setSeparatorCharactersSet("=");
    EXPECT_EQ(words.getSeparatorCharactersSet(), "=");
    EXPECT_EQ(tokensOf(words, "x=y z"), (Tokens{"x=y", "z"}));
}

TEST(Tokenizers, TokenizeWithOptions) {
    registerTextClasses();
    NGramTokenizer grams;
    // The option is read first and the remaining entries are taken as texts. With at most 2 words
    // per gram, "a b c" gives two pairs and then three single words, and the empty entry adds
    // nothing.
    std::vector<std::string> options = {"-max 2", "a b c", ""};
    EXPECT_EQ(Tokenizer::tokenize(grams, options), (Tokens{"a  b", "b  c", "a", "b", "c"}));

    Tokenizer runner;
    WordTokenizer words;
    // The tokens of all texts are joined by single line breaks, so the empty text in the middle
    // leaves no blank line.
    std::vector<std::string> texts = {"Hello, world!", "", "again"};
    runner.runTokenizer(words, texts);
    EXPECT_EQ(runner.outputString(), "Hello\nworld\nagain");
    // A run that yields no token leaves the earlier output in place.
    std::vector<std::string> empty = {""};
    runner.runTokenizer(words, empty);
    EXPECT_EQ(runner.outputString(), "Hello\nworld\nagain");
}

TEST(WordTokenizer, CopiesResumeAloneAndDecodedOnesNeedAText) {
    WordTokenizer source;
    source.tokenize("one two three");
    EXPECT_EQ(*source.nextElement(), "one");
    // The clone takes along the loaded text and the scan position, so it continues at "two". From
    // then on the two scans are independent: reading from one does not move the other.
    auto copy = source.clone();
    EXPECT_EQ(*copy->nextElement(), "two");
    EXPECT_EQ(*source.nextElement(), "two");
    EXPECT_EQ(*copy->nextElement(), "three");
    EXPECT_EQ(*source.nextElement(), "three");

    registerTextClasses();
    source.setSeparatorCharactersSet(",");
    // Archiving carries the settings but not the text, so the decoded tokenizer has nothing to
    // give and counts 0 until tokenize is called.
    auto decoded = platform::copyByArchiving<WordTokenizer>(source);
    EXPECT_FALSE(decoded->hasMoreElements());
    EXPECT_EQ(decoded->countTokens(), 0);
    EXPECT_EQ(decoded->separatorCharactersSet(), source.separatorCharactersSet());
    EXPECT_EQ(decoded->delimiters(), source.delimiters());
    EXPECT_EQ(tokensOf(*decoded, "a\u2014b c"), (Tokens{"a", "b", "c"}));
    // A round trip alone would not notice a key renamed in both writing and reading, so the key
    // names are checked in the raw tree.
    const auto tree = platform::KeyedArchiver::archivedTree(source);
    const auto& object = tree["$objects"][0];
    EXPECT_EQ(object["Tokenizer"], "");
    EXPECT_TRUE(object.contains("Delimiters"));
    EXPECT_TRUE(object.contains("Separator"));
}

TEST(Tokenizers, KindsByNameAndTheOptionHandlerFamily) {
    registerTextClasses();
    for (const char* kind : {"Tokenizer", "AlphabeticTokenizer", "WordTokenizer", "NGramTokenizer"})
        EXPECT_TRUE(std::dynamic_pointer_cast<OptionHandler>(platform::ClassRegistry::create(kind))) << kind;
    // The character kind has setOptions too but is no OptionHandler, so code that finds kinds with
    // options by this cast passes it over.
    EXPECT_FALSE(std::dynamic_pointer_cast<OptionHandler>(platform::ClassRegistry::create("CharacterNGramTokenizer")));
    EXPECT_FALSE(platform::ClassRegistry::createAs<ITokenizer>("NoSuchTokenizer"));
    // The settings survive archiving for the kinds that have any.
    NGramTokenizer grams;
    // With both sizes at 2 only pairs come out. Had the settings been lost, the defaults would add
    // "a  b  c" and the single words.
    grams.setNGramMaxSize(2);
    grams.setNGramMinSize(2);
    auto decoded = platform::copyByArchiving<NGramTokenizer>(grams);
    EXPECT_EQ(tokensOf(*decoded, "a b c"), (Tokens{"a  b", "b  c"}));
}

}  // namespace
}  // namespace norvatek::testing
