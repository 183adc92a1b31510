// Numeric options of the tokenizers and the word-vector filter: read whole and within their domain, or
// refused naming the option and the value, the object keeping its settings.

#include "data/OptionRefusals.h"
#include "text/NGramTokenizer.h"
#include "text/StringToWordVector.h"

#include <gtest/gtest.h>

using namespace norvatek;
using namespace norvatek::testing;

namespace {

TEST(TextOptionValues, NumbersAreReadWholeWithinTheirDomain) {
    const std::string rate = "a finite number from the most negative number to 100 is expected";
    expectRefusals({
        // Leading digits were taken: "7abc" as 7, "1e20" as 1.
        {freshObject<NGramTokenizer>(), "-max 7abc", kAnyWholeNumber},
        {freshObject<CharacterNGramTokenizer>(), "-min 1e20", kAnyWholeNumber},
        {freshObject<StringToWordVector>(), "-word-keep 1e20",
         "a whole number from -2147483648 to 2147483647 is expected"},
        {freshObject<StringToWordVector>(), "-min-freq 3.5", kAnyWholeNumber},
        {freshObject<StringToWordVector>(), "-filter-type 1x", kAnyWholeNumber},
        // A rate that was silently no rate, and one whose count of rows overflowed.
        {freshObject<StringToWordVector>(), "-prune-rate ten", rate},
        {freshObject<StringToWordVector>(), "-prune-rate 1e308", rate},
    });

    StringToWordVector words;
    std::vector<std::string> options{"-word-keep -1", "-prune-rate 12.5", "-min-freq 0", "-filter-type 2"};
    words.setOptions(options);
    EXPECT_EQ(words.getWordsToKeep(), -1);
    EXPECT_EQ(words.getPeriodicPruning(), 12.5);
    EXPECT_EQ(words.getMinTermFreq(), 0);
    EXPECT_EQ(words.getNormalizeDocLength().getSelectedTag()->getID(), 2);
}

}  // namespace
