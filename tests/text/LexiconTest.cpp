/*
 * Checks the built-in word lists and the TokenCleaner that uses them to turn raw tokens into
 * dictionary words. A list is filled by its own call, such as stopwords() or negwords(), before it
 * is read. The cleaner then trims, lower-cases, stems and filters a token as its settings ask, and
 * tags opinion words as positive or negative. Its dictionary pass and its conversion pass must
 * agree on the word for a token, which the later tests check on single tokens and on the review
 * corpus.
 */
#include "TextTestSupport.h"

#include "text/NGramTokenizer.h"
#include "text/PorterStemmer.h"
#include "text/TokenCleaner.h"
#include "text/WordList.h"
#include "text/WordTokenizer.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <set>

namespace norvatek::testing {
namespace {

using Strings = std::vector<std::string>;

// Counts entries, not marks: an entry that holds the mark twice still adds one.
std::size_t countWith(const std::vector<std::u16string>& entries, char16_t mark) {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.find(mark) != e.npos; }));
}

// Both strings are case-folded before the comparison, and the result is negative, zero or positive
// as with strcmp. The status must start as U_ZERO_ERROR because ICU functions return at once when
// handed a failure code.
int compareIgnoringCase(const std::u16string& a, const std::u16string& b) {
    UErrorCode status = U_ZERO_ERROR;
    return u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()),
                            U_FOLD_CASE_DEFAULT, &status);
}

// The sizes and shapes of the built-in tables catch copying slips.
TEST(BuiltInLists, Counts) {
    StopWords stop;
    stop.stopwords();
    const auto& s = stop.entries();
    EXPECT_EQ(s.size(), 846u);
    // The list keeps its repeats: 846 entries less the second "a's" and the second "c's" leave 844
    // distinct ones. Removing duplicates while filling would break the count above and the one for
    // elements() below.
    EXPECT_EQ(std::set<std::u16string>(s.begin(), s.end()).size(), 844u);
    EXPECT_EQ(std::count(s.begin(), s.end(), u"a's"), 2);
    EXPECT_EQ(std::count(s.begin(), s.end(), u"c's"), 2);
    EXPECT_EQ(countWith(s, u'\''), 63u);
    EXPECT_EQ(countWith(s, u'`'), 46u);
    EXPECT_EQ(countWith(s, u'\u2019'), 44u);
    EXPECT_EQ(stop.elements().size(), 846u);

    PosWords pos;
    pos.poswords();
    NegWords neg;
    neg.negwords();
    EXPECT_EQ(pos.size(), 2006u);
    EXPECT_EQ(neg.size(), 4783u);
    EXPECT_EQ(fromUnits(pos.entries().front()), "a+");
    EXPECT_EQ(fromUnits(pos.entries().back()), "zippy");
    EXPECT_EQ(fromUnits(neg.entries().front()), "2-faced");
    EXPECT_EQ(fromUnits(neg.entries().back()), "zombie");
    // These two entries are kept just as stored, one with the replacement character U+FFFD in it
    // and one in capitals. Both matter for lookups, which compare against the stored spelling.
    EXPECT_EQ(std::count(neg.entries().begin(), neg.entries().end(), u"na\uFFFDve"), 1);
    EXPECT_EQ(std::count(neg.entries().begin(), neg.entries().end(), u"FALSE"), 1);

    PosIdioms posIdioms;
    posIdioms.poswords();
    NegIdioms negIdioms;
    negIdioms.negwords();
    struct IdiomCase {
        // The list is held by reference, so the idiom lists have to outlive the table of cases.
        const WordList& list;
        std::size_t size;
        std::string first, last;
        std::size_t withCapitals;
    };
    const std::vector<IdiomCase> idioms = {{posIdioms, 209, "ace a test", "wonders will never cease", 4},
                                           {negIdioms, 346, "a moot point", "yoke around neck", 2}};
    for (const auto& c : idioms) {
        const auto& e = c.list.entries();
        EXPECT_EQ(e.size(), c.size);
        EXPECT_EQ(fromUnits(e.front()), c.first);
        EXPECT_EQ(fromUnits(e.back()), c.last);
        // An entry has capitals if lower-casing changes it.
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(
                      e.begin(), e.end(), [](const auto& x) { return lowerCaseUnits(x) != x; })),
                  c.withCapitals);
        // Strictly ascending order also rules out two neighbours that differ in case alone, which
        // a plain sorted check would let through.
        for (std::size_t i = 1; i < e.size(); ++i)
            EXPECT_LT(compareIgnoringCase(e[i - 1], e[i]), 0) << fromUnits(e[i]);
    }
    // No idiom lies inside another, of either list, and the lists share none.
    std::vector<std::u16string> all = posIdioms.entries();
    all.insert(all.end(), negIdioms.entries().begin(), negIdioms.entries().end());
    // Entries are told apart by address, not by text, so an idiom present twice is caught as lying
    // inside its twin. Both orders of a pair come up, which is why one find per step is enough.
    // The 209 and 346 idioms make 555 entries.
    for (const auto& a : all)
        for (const auto& b : all)
            if (&a != &b) {
                EXPECT_EQ(a.find(b), std::u16string::npos) << fromUnits(b) << " in " << fromUnits(a);
            }
    // elements() has an order of its own: entries() starts with "a moot point", but here the
    // capital F comes first, as it does in code unit order.
    EXPECT_EQ(negIdioms.elements().front(), "Freudian slip");

    // Filling again drops what was added.
    posIdioms.add("extra");
    posIdioms.poswords();
    EXPECT_EQ(posIdioms.size(), 209u);
}

TEST(BuiltInLists, Membership) {
    StopWords stop;
    stop.stopwords();
    PosWords pos;
    pos.poswords();
    NegWords neg;
    neg.negwords();
    PosIdioms posIdioms;
    posIdioms.poswords();
    NegIdioms negIdioms;
    negIdioms.negwords();
    struct Case {
        const WordList& list;
        std::string probe;
        bool member;
    };
    // The probe is lower-cased and the stored entry is not. "THE" therefore finds "the", while an
    // entry with a capital, such as "FALSE" or the Cheshire cat idiom, is not found under any
    // spelling. Apostrophes, hyphens and accents are compared as they are, so a variant is a
    // member just when the list holds that very form: "aren't" is there with three marks,
    // "haven't" with one.
    const std::vector<Case> cases = {
        {stop, "haven't", true},          {stop, "haven\u2019t", false}, {stop, "haven`t", false},
        {stop, "aren't", true},           {stop, "aren\u2019t", true},   {stop, "aren`t", true},
        {stop, "THE", true},              {stop, "good", false},          {stop, "inc.", true},
        {neg, "false", false},            {neg, "False", false},          {neg, "FALSE", false},
        {neg, "naive", true},             {neg, "na\u00efve", false},     {neg, "na\uFFFDve", true},
        {pos, "envious", true},           {neg, "envious", true},         {pos, "A+", true},
        {posIdioms, "Ace A Test", true},  {posIdioms, "grin like a cheshire cat", false},
        {posIdioms, "grin like a Cheshire cat", false},
        {negIdioms, "catch 22", true},    {negIdioms, "catch-22", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.list.is(c.probe), c.member) << c.list.className() << " " << c.probe;
    // On this object isPosword looks in the object's own entries, so true here means that the text
    // is a negative idiom.
    EXPECT_TRUE(negIdioms.isPosword("catch 22"));
}

// The cleaner takes over the stemmer, and a null one leaves words unstemmed.
TokenCleaner cleaner(bool lowerCase, bool stopList, std::unique_ptr<Stemmer> stemmer = nullptr) {
    TokenCleaner c;
    c.lowerCaseTokens = lowerCase;
    c.useStopList = stopList;
    c.setStemmer(std::move(stemmer));
    return c;
}

TEST(TokenCleaner, AdmissionAndCleaning) {
    struct Case {
        std::u16string token;
        bool lowerCase, stopList;
        std::optional<std::u16string> word;  // the same in both passes
    };
    const std::vector<Case> cases = {
        {u"2023", true, false, std::nullopt},
        {u"\u0661\u0662\u0663", true, false, std::nullopt},  // Arabic-Indic digits are digits too
        {u"3rd", true, false, u"3rd"},
        {u"ab", true, false, std::nullopt},
        {u"(good)", true, false, u"good"},
        {u"...", true, false, std::nullopt},
        {u"The", false, true, std::nullopt},  // the stop test ignores case
        {u"The", false, false, u"The"},
        {u"Good", false, false, u"Good"},
        {u"it's", true, false, u"it s"},      // the apostrophe becomes a space in both passes
        {u"a@b%c", true, false, u"a b c"},
        {u"\"quoted\"", true, false, u"quoted"},
        {u"\U0001F600good\U0001F600", true, false, u"good"},  // whole code points are trimmed
        {u"\U0001D400\U0001D401\U0001D402", true, false, u"\U0001D400\U0001D401\U0001D402"},  // six units, letters
        {u"\u0130stanbul", true, false, u"i\u0307stanbul"},  // full lower-casing
    };
    for (const auto& c : cases) {
        auto tc = cleaner(c.lowerCase, c.stopList);
        const auto dictionary = tc.dictionaryWord(c.token);
        EXPECT_EQ(dictionary ? std::optional(dictionary->word) : std::nullopt, c.word) << fromUnits(c.token);
        // A case with the stop list on states the answer of the dictionary pass alone.
        if (!c.stopList) {
            EXPECT_EQ(tc.conversionWord(c.token), c.word) << fromUnits(c.token);
        }
    }
}

TEST(TokenCleaner, LexiconHits) {
    using Hit = TokenCleaner::Hit;
    {
        // Without lower-casing the word keeps its capital, yet the lexicon test still finds it, so
        // the hit does not depend on that setting.
        auto tc = cleaner(false, true);
        const auto good = tc.dictionaryWord(u"Good");
        ASSERT_TRUE(good);
        EXPECT_EQ(good->word, u"Good");
        EXPECT_EQ(good->hit, Hit::Positive);
        EXPECT_EQ(tc.dictionaryWord(u"envious")->hit, Hit::Positive);  // in both lexicons
        EXPECT_EQ(tc.dictionaryWord(u"awful")->hit, Hit::Negative);
        EXPECT_EQ(tc.dictionaryWord(u"table")->hit, Hit::None);
    }
    {
        // "amazing" stems to "amaz", which no lexicon holds: the unstemmed form makes the hit and the
        // stem is listed. A word hit again in the same pass is listed once; a new pass lists it again.
        auto tc = cleaner(true, false, std::make_unique<PorterStemmer>());
        for (const auto* token : {u"amazing", u"Amazing", u"dreadful", u"amazing"}) tc.dictionaryWord(token);
        EXPECT_EQ(tc.m_posVector(), std::vector<std::u16string>{u"amaz"});
        EXPECT_EQ(tc.m_negVector(), std::vector<std::u16string>{u"dread"});
        // A new pass forgets which words were already hit but keeps the vectors, so the same stem
        // is appended a second time.
        tc.beginDictionaryPass();
        tc.dictionaryWord(u"amazing");
        EXPECT_EQ(tc.m_posVector(), (std::vector<std::u16string>{u"amaz", u"amaz"}));
    }
    // The opinion words that are stop words are never tagged while the stop list is on.
    auto on = cleaner(true, true), off = cleaner(true, false);
    // Counts the overlap so that the loop cannot pass by finding no such word. It counts per list
    // entry, so a word held by both lists would add two.
    std::size_t both = 0;
    for (const auto* list : {&on.poswords().entries(), &on.negwords().entries()})
        for (const auto& word : *list) {
            if (!on.stopwords().isUnits(word)) continue;
            ++both;
            EXPECT_FALSE(on.dictionaryWord(word)) << fromUnits(word);
            // The same word must be tagged once the stop list is off, which shows that the stop
            // test, and not a failed lexicon lookup, held it back.
            EXPECT_NE(off.dictionaryWord(word)->hit, Hit::None) << fromUnits(word);
        }
    EXPECT_EQ(both, 29u);
}

// Every dictionary word of a character n-gram tokenization of the corpus is the word the conversion pass
// gives for the same token, so each later receives its counts.
TEST(TokenCleaner, BothPassesGiveOneWordPerToken) {
    auto tc = cleaner(true, false, std::make_unique<PorterStemmer>());
    CharacterNGramTokenizer grams;
    grams.setNGramMaxSize(6);
    WordTokenizer words;
    std::size_t compared = 0;
    for (const auto& name : reviewNames()) {
        const std::string text = readWhole(fixturePath("reviews/" + name));
        // The casts give both pointers one type, which the braced list needs for its element type
        // to be deduced.
        for (ITokenizer* tokenizer : {static_cast<ITokenizer*>(&grams), static_cast<ITokenizer*>(&words)}) {
            tokenizer->tokenize(text);
            for (const auto& token : tokenizer->remainingTokens()) {
                const auto dictionary = tc.dictionaryWord(token);
                // Refused tokens are compared as well: if one pass drops a token, the other must
                // drop it too.
                EXPECT_EQ(dictionary ? std::optional(dictionary->word) : std::nullopt, tc.conversionWord(token))
                    << fromUnits(token);
                compared += dictionary ? 1 : 0;
            }
        }
    }
    // Tokens refused by both passes are not counted, so the agreement has to rest on more than a
    // thousand real words.
    EXPECT_GT(compared, 1000u);
}

TEST(TokenCleaner, LearnersLowerCaseFirstAndTestTheStem) {
    // learnerWord is the path for learners that clean tokens themselves: it takes the separators
    // as an argument and returns the finished word or nothing. A token made of separators leaves
    // nothing behind, and an inner apostrophe becomes a space, as in the other passes.
    auto tc = cleaner(true, true, std::make_unique<PorterStemmer>());
    const auto& separators = WordTokenizer::defaultSeparators();
    EXPECT_EQ(tc.learnerWord(u"Running", separators), u"run");
    EXPECT_FALSE(tc.learnerWord(u"THE", separators));
    EXPECT_FALSE(tc.learnerWord(u"Becomes", separators));  // the stem "becom" is no stop word, the token is
    EXPECT_FALSE(tc.learnerWord(u"<<>>", separators));
    EXPECT_EQ(tc.learnerWord(u"don't", separators), u"don t");
    // The setting is read at each call, so the same cleaner now accepts the word it refused above.
    tc.useStopList = false;
    EXPECT_EQ(tc.learnerWord(u"THE", separators), u"the");
}

}  // namespace
}  // namespace norvatek::testing
