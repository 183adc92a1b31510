#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"
#include "platform/TextLines.h"
#include "text/LovinsStemmer.h"
#include "text/TextClasses.h"
#include "text/TextUnits.h"
#include "TextTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace norvatek::testing {
namespace {

struct StemCase {
    std::string word;
    std::string lovins;
    std::string iterated;
};

TEST(LovinsStemmer, Stems) {
    const std::vector<StemCase> cases = {
        {"nationality", "nat", "nat"},          // ionality, condition A
        {"The", "th", "th"},
        {"AB", "ab", "AB"},                     // too short: only lower-cased, and not even that when iterated
        {"running", "run", "run"},              // ing under N, then nn undoubled
        {"hopping", "hop", "hop"},
        {"presumption", "presum", "presum"},    // umpt -> um
        {"registration", "register", "register"},  // istr -> ister
        {"diametric", "diameter", "diameter"},  // metr -> meter
        {"john's", "john", "john"},
        {"it's", "it", "it"},
        {"running ", "running", "run"},         // the blank blocks every ending and is trimmed at recoding
        {"godsend", "godsens", "god"},          // godsens, godsen, gods, god
        {"suspend", "suspens", "susp"},
        {"x-rays", "x-ray", "x-r"},             // s under W; then y (B) and a (A)
        {"na\u00efvely", "na\u00efv", "na\u00efv"},  // ely under E
        {"abcdefghijk", "abcdefghijk", "abcdefghijk"},
        {"the", "th", "th"},
        {"gas", "ga", "ga"},
        {"NATIONAL", "nat", "nat"},              // lower-cased before the endings are looked up
        {"", "", ""},
    };
    LovinsStemmer lovins;
    IteratedLovinsStemmer iterated;
    for (const auto& c : cases) {
        EXPECT_EQ(lovins.stem(c.word), c.lovins) << c.word;
        EXPECT_EQ(iterated.stem(c.word), c.iterated) << c.word;
    }
}

// Conditions that only a rarer ending reaches, each with a stem that meets it and one that does not.
TEST(LovinsStemmer, ConditionsDecideAndShorterEndingsAreTried) {
    LovinsStemmer lovins;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sensible", "sens"},    // ible, A
        {"rationally", "rat"},   // ationally would leave one unit; ionally (A) is next
        {"feminine", "femin"},   // ine under M (stem does not end in a, c, e or m)
        {"famine", "famin"},     // ine fails M ("fam" ends in m); e (A) is removed instead
        {"singing", "sing"},     // ing under N with a stem of 4
        {"sing", "sing"},        // "s" of 1 would be too short a stem
        {"conditionary", "condition"},  // ionary is no ending; ary under F
        {"metallic", "metal"},   // allic under BB fails for "met": ic is removed instead
    };
    for (const auto& [word, stem] : cases) EXPECT_EQ(lovins.stem(word), stem) << word;
}

// 3,160 words (made by make_lovins_words.py) with the stems both stemmers gave them when every pass of the
// iterated stemmer worked on a copy of the word: passes made in place give the same stems.
TEST(LovinsStemmer, StemsOfTheWordTable) {
    LovinsStemmer lovins;
    IteratedLovinsStemmer iterated;
    std::size_t words = 0;
    const std::string table = readWhole(fixturePath("lovins_stems.tsv"));
    for (std::string_view line : platform::splitLines(table)) {
        if (line.empty() || line.starts_with('#')) continue;
        const auto first = line.find('\t'), second = line.find('\t', first + 1);
        ASSERT_NE(second, std::string_view::npos) << line;
        const std::string word(line.substr(0, first));
        EXPECT_EQ(lovins.stem(word), line.substr(first + 1, second - first - 1)) << word;
        EXPECT_EQ(iterated.stem(word), line.substr(second + 1)) << word;
        ++words;
    }
    EXPECT_EQ(words, 3161u);
}

// Words of 100,000 units that lose a few units a pass, so that the iterated stemmer makes tens of thousands
// of passes (the stems as the copying stemmer gave them, after 7 s each; now a few milliseconds).
TEST(LovinsStemmer, IteratedStemOfALongWord) {
    struct LongWord {
        std::string head;
        std::string piece;
        std::string stem;
    };
    const std::vector<LongWord> cases = {
        {"", "a", "aa"},           {"god", "send", "god"}, {"nation", "alize", "nat"},
        {"x", "ss", "xs"},         {"r", "ationally", "rat"}, {"b", "ing", "bing"},
    };
    IteratedLovinsStemmer iterated;
    for (const auto& c : cases) {
        std::string word = c.head;
        while (word.size() < 100000) word += c.piece;
        EXPECT_EQ(iterated.stem(word), c.stem) << c.head << " + " << c.piece;
    }
}

TEST(LovinsStemmer, RecodingRulesApplyInOrder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"believ", "belief"}, {"conduct", "conduc"}, {"consumpt", "consum"}, {"absorpt", "absorp"},
        {"recurs", "recur"},  {"resolv", "resolut"}, {"angul", "angl"},      {"regul", "regl"},
        {"popul", "popl"},    {"foul", "foul"},      {"index", "indic"},     {"apex", "apic"},
        {"vortex", "vortic"}, {"lux", "luc"},        {"persuad", "persuas"}, {"evad", "evas"},
        {"decid", "decis"},   {"collid", "collis"},  {"expand", "expans"},   {"respond", "respons"},
        {"allud", "allus"},   {"extrud", "extrus"},  {"adher", "adhes"},     {"cipher", "cipher"},
        {"other", "other"},   {"admit", "admis"},    {"command", "command"}, {"convert", "convers"},
        {"compet", "compes"}, {"planet", "planet"},  {"analyt", "analys"},   {"analyz", "analys"},
        {"transcend", "transcens"}, {"ascend", "ascens"}, {"embedd", "embed"},
    };
    for (const auto& [word, recoded] : cases)
        EXPECT_EQ(fromUnits(LovinsStemmer::recodeEnding(toUnits(word))), recoded) << word;
}

TEST(LovinsStemmer, StemString) {
    LovinsStemmer lovins;
    EXPECT_EQ(lovins.stemString("Running dogs, barking"), "run dog, bark");
    EXPECT_EQ(lovins.stemString("'tis"), "'ti");
    EXPECT_EQ(lovins.stemString("john's cats!"), "john cat!");
    IteratedLovinsStemmer iterated;
    EXPECT_EQ(iterated.stemString("godsend, godsend"), "god, god");
}

TEST(Stemmers, DescriptionsCopiesAndArchives) {
    registerTextClasses();
    EmptyStemmer empty;
    EXPECT_EQ(empty.stem("The"), "The");
    EXPECT_EQ(*empty.globalInfo(), "A dummy stemmer that performs no stemming at all.");
    LovinsStemmer lovins;
    const std::string info = lovins.getTechnicalInformation();
    EXPECT_TRUE(info.starts_with("AUTHOR: "));
    EXPECT_TRUE(info.ends_with("YEAR: 1968\nTITLE: Development of a stemming algorithm\n"
                               "JOURNAL: Mechanical Translation and Computational Linguistics\nVOLUME: 11\n"
                               "PAGES: 22-31\n"));
    EXPECT_EQ(*lovins.globalInfo(), "A stemmer based on the Lovins stemmer. See the following: " + info + "\n");
    IteratedLovinsStemmer iterated;
    EXPECT_TRUE(iterated.globalInfo()->starts_with("An iterated version of the Lovins stemmer."));
    EXPECT_EQ(iterated.toString(), "IteratedLovinsStemmer");

    for (const char* name : {"EmptyStemmer", "LovinsStemmer", "IteratedLovinsStemmer", "PorterStemmer"}) {
        auto stemmer = Stemmer::forName(name);
        ASSERT_TRUE(stemmer) << name;
        auto copy = stemmer->clone();
        auto decoded = platform::copyByArchiving<Stemmer>(*stemmer);
        EXPECT_EQ(copy->className(), name);
        EXPECT_EQ(decoded->className(), name);
        for (const char* word : {"nationality", "godsend", "Running"}) {
            EXPECT_EQ(copy->stem(word), stemmer->stem(word));
            EXPECT_EQ(decoded->stem(word), stemmer->stem(word));
        }
        EXPECT_EQ(platform::KeyedArchiver::archivedTree(*stemmer)["$objects"][0].size(), 1u);  // the class only
    }
    EXPECT_FALSE(Stemmer::forName("WordTokenizer"));
}

}  // namespace
}  // namespace norvatek::testing
