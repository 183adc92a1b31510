/*
 * Checks the Porter stemmer in two ways: against fixed tables of stems and region starts, and
 * against libstemmer's English stemmer over the system word list. The tables pin single rules and
 * edge cases, so a failure there points at a rule, while the word list catches interactions that
 * no table names. The comparison needs the word list installed and tolerates one pattern of
 * difference, whose number of words is fixed too.
 */
#include "text/PorterStemmer.h"
#include "text/TextUnits.h"

#include <gtest/gtest.h>
#include <libstemmer.h>

#include <cctype>
#include <fstream>
#include <map>

namespace norvatek::testing {
namespace {

TEST(PorterStemmer, Stems) {
    // Close pairs separate the rules: "gaps" loses its s but "gas" keeps it, since the only vowel
    // stands right before the s; "hopping" drops ing and one p, while "hoping" leaves the short
    // "hop" and gains an e. Case is kept ("Running" gives "Run"), except that a leading Y comes
    // out lower-case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"caresses", "caress"}, {"ponies", "poni"},   {"ties", "tie"},       {"cries", "cri"},
        {"cats", "cat"},        {"gas", "gas"},       {"this", "this"},      {"gaps", "gap"},
        {"kiwis", "kiwi"},      {"agreed", "agre"},   {"feed", "feed"},      {"plastered", "plaster"},
        {"hopping", "hop"},     {"hoping", "hope"},   {"hoped", "hope"},     {"filing", "file"},
        {"falling", "fall"},    {"aged", "age"},      {"cry", "cri"},        {"fly", "fli"},
        {"say", "say"},         {"by", "by"},         {"happy", "happi"},    {"happily", "happili"},
        {"quickly", "quick"},   {"warmly", "warm"},   {"cleanly", "clean"},  {"commonly", "common"},
        {"relational", "relat"}, {"rational", "ration"}, {"generalization", "general"},
        {"formative", "format"}, {"beautifully", "beauti"}, {"controllable", "control"},
        {"replacement", "replac"}, {"adoption", "adopt"}, {"hopeful", "hope"}, {"generously", "generous"},
        {"communism", "communism"}, {"arsenal", "arsenal"}, {"skies", "sky"}, {"dying", "die"},
        {"news", "news"},       {"onlyness", "only"}, {"innings", "inning"}, {"proceeds", "proceed"},
        {"cat's", "cat"},       {"'cats", "cat"},     {"dogs'", "dog"},      {"<s>", "<s>"},
        {"</s>", "</s>"},       {"YES", "yES"},       {"Running", "Run"},    {"ab", "ab"},
        {"sky", "sky"},         {"only", "onli"},     {"bias", "bias"},
    };
    PorterStemmer porter;
    for (const auto& [word, stem] : cases) EXPECT_EQ(porter.stem(word), stem) << word;
    EXPECT_EQ(porter.stem(std::string(40, 'x')), std::string(35, 'x'));
    // The cut counts units: 20 characters beyond the basic plane are 40 units, cut to 35.
    std::u16string wide;
    // Each pass appends a surrogate pair. The odd limit of 35 splits a pair, so the result is
    // measured in units and not converted to UTF-8.
    for (int i = 0; i < 20; ++i) wide += u"\U0001D400";
    EXPECT_EQ(porter.stemUnits(wide).size(), 35u);
}

TEST(PorterStemmer, Regions) {
    PorterStemmer porter;
    struct Case {
        std::u16string word;
        std::size_t r1, r2;
    };
    // A region starts after the first non-vowel that follows a vowel, and R2 applies this again
    // from R1: in "beautiful" the t at 4 gives 5, then the f at 6 gives 7. A start equal to the
    // word's length means an empty region, as for "beau". "generously" and "communism" start R1
    // after "gener" and "commun", where the plain rule would give 3.
    for (const auto& c : std::vector<Case>{{u"beautiful", 5, 7},
                                           {u"beauty", 5, 6},
                                           {u"beau", 4, 4},
                                           {u"animadversion", 2, 4},
                                           {u"sprinkled", 5, 9},
                                           {u"eucharist", 3, 6},
                                           {u"generously", 5, 8},
                                           {u"communism", 6, 8}}) {
        const auto r1 = porter.getStartR1(c.word);
        EXPECT_EQ(r1, c.r1) << fromUnits(c.word);
        EXPECT_EQ(porter.getStartR2(c.word, r1), c.r2) << fromUnits(c.word);
    }
}

std::string snowball(sb_stemmer* stemmer, const std::string& word) {
    const sb_symbol* out =
        sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(word.data()), static_cast<int>(word.size()));
    // The result buffer belongs to the stemmer and the next call reuses it, hence the copy.
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(sb_stemmer_length(stemmer)));
}

// Every lower-case ASCII word of the system word list (Debian wamerican) stems as the Snowball English
// stemmer of libstemmer stems it, but where this stemmer keeps w an ordinary non-vowel in the short-syllable
// test (later revisions of the algorithm exclude it): there, after "ed" or "ing" is removed from a stem
// ending in a vowel and w ("thawed", "showings"), ours appends the e that the short-syllable rule asks for.
TEST(PorterStemmer, AgreesWithSnowballEnglishOnTheWordList) {
    std::ifstream list("/usr/share/dict/american-english");
    ASSERT_TRUE(list) << "the word list of the wamerican package is missing";
    sb_stemmer* stemmer = sb_stemmer_new("english", "UTF_8");
    ASSERT_NE(stemmer, nullptr);
    PorterStemmer porter;
    std::map<std::string, std::pair<std::string, std::string>> differences;
    std::size_t words = 0;
    for (std::string word; std::getline(list, word);) {
        // all_of holds for an empty line, so that is tested separately.
        if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            continue;
        ++words;
        const std::string ours = porter.stem(word), theirs = snowball(stemmer, word);
        if (ours != theirs) differences[word] = {ours, theirs};
    }
    sb_stemmer_delete(stemmer);
    EXPECT_GT(words, 60000u);
    for (const auto& [word, stems] : differences) {
        const auto& [ours, theirs] = stems;
        // Accepted: "thaw" from Snowball against "thawe" here.
        if (!theirs.ends_with('w') || ours != theirs + "e")
            ADD_FAILURE() << word << ": ours " << ours << ", snowball " << theirs;
    }
    // Fewer differences fail as well as more, so another edition of the word list can change this
    // number.
    EXPECT_EQ(differences.size(), 94u);
}

}  // namespace
}  // namespace norvatek::testing
