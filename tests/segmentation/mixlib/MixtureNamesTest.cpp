/*
 * Exercises the helpers around the mixture models: the random source, the texts and parsers of the
 * enumerations, the printouts, a checked power, the index sort, the weighted draw and the model
 * type read from a stream. Refused input shows up as a raised error, which codeOf turns into a
 * number, with 0 meaning that nothing was raised. The random source keeps its state between calls,
 * so the tests that draw from it set the state first to get repeatable values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <sstream>

#include "segmentation/mixlib/MXLModelType.h"
#include "segmentation/mixlib/MixlibTestSupport.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {
namespace {

using testing::codeOf;

// The state is set once per reference list and the draws then run on from it, so both the values
// and their order must match.
TEST(MixtureRandom, SequencesMatchTheCipherScript) {
    // mixlib_reference.py: the first five draws from two states.
    const auto reference = testing::loadReference("mixlib_reference.txt");
    const struct {
        std::uint32_t w0, w1;
        const char* key;
    } states[] = {{123456789u, 987654321u, "tea_123456789_987654321"}, {1u, 2u, "tea_1_2"}};
    for (const auto& state : states) {
        setMixtureRandomState(state.w0, state.w1);
        for (double expected : reference.at(state.key))
            EXPECT_DOUBLE_EQ(mixtureRandom(), expected) << state.key;
    }
}

TEST(MixtureRandom, NeverReturnsOne) {
    // This state enciphers to (2^32 - 1, 2^32 - 1), where the output formula rounds to exactly 1.
    const auto edge = testing::loadReference("mixlib_reference.txt").at("tea_edge_state");
    setMixtureRandomState(static_cast<std::uint32_t>(edge[0]), static_cast<std::uint32_t>(edge[1]));
    // Compared exactly on purpose: 1.0 is the very next double, and EXPECT_DOUBLE_EQ, which allows
    // a few units in the last place, would accept it.
    EXPECT_EQ(mixtureRandom(), std::nextafter(1.0, 0.0));
}

TEST(MixtureNames, EnumerationTexts) {
    // The leading blank belongs to the expected texts of kinds 8 and 9; 21 and 53 have none.
    EXPECT_EQ(modelKindText(static_cast<MXLModelKind>(8)), " Gaussian_pk_L_B");
    EXPECT_EQ(modelKindText(static_cast<MXLModelKind>(9)), " Gaussian_pk_Lk_B");
    EXPECT_EQ(modelKindText(static_cast<MXLModelKind>(21)), "Gaussian_pk_Lk_C");
    EXPECT_EQ(modelKindText(static_cast<MXLModelKind>(53)), "Binary_pk_Ekjh");
    EXPECT_EQ(modelKindText(MXLModelKind::UNKNOWN_MODEL_TYPE), "UNKNOWN_MODEL_TYPE");
    // A value just past 53 raises 12, while UNKNOWN_MODEL_TYPE above still has a text.
    EXPECT_EQ(codeOf([] { modelKindText(static_cast<MXLModelKind>(54)); }), 12);
    EXPECT_EQ(criterionKindText(static_cast<MXLCriterionKind>(5)), "");
    EXPECT_EQ(strategyInitKindText(MXLStrategyInitKind::UNKNOWN_STRATEGY_INIT), "");
    EXPECT_EQ(algoKindText(MXLAlgoKind::UNKNOWN_ALGO_TYPE), "UNKNOWN_ALGO_TYPE");
    EXPECT_EQ(keywordText(MXLKeywordKind::DCVinitBlocks), "DCVinitBlocks");

    // The calls below share this stream, and a refused word is consumed too: "bic" fails with 7
    // and the next read then gets "BIC". Changing the order of the calls or of the words shifts
    // all later results.
    std::istringstream words("bic BIC DIAG CV_RANDOM DCV_RANDOM diag");
    EXPECT_EQ(codeOf([&] { readCriterionKind(words); }), 7);  // values are case-sensitive
    EXPECT_EQ(readCriterionKind(words), MXLCriterionKind::BIC);
    EXPECT_EQ(readCVInitBlocks(words), MXLCVInitBlocksKind::DIAG);
    EXPECT_EQ(codeOf([&] { readDCVInitBlocks(words); }), 14);  // CV_RANDOM is no DCV block formation
    EXPECT_EQ(readDCVInitBlocks(words), MXLDCVInitBlocksKind::DCV_RANDOM);
    EXPECT_EQ(codeOf([&] { readCVInitBlocks(words); }), 13);
}

TEST(MixtureNames, MoveToKeywordInAnyCase) {
    // The search skips "NbLines 3", matches despite the different case and stops right behind the
    // keyword, so the next extraction yields its value.
    std::istringstream upper("NbLines 3\nDATAFILE a.txt\n");
    moveToKeyword(upper, "DataFile");
    std::string next;
    upper >> next;
    EXPECT_EQ(next, "a.txt");

    std::istringstream lower("nblines 3 datafile b.txt");
    moveToKeyword(lower, "DataFile");
    // A clear end-of-file flag is how a caller can tell that the keyword was found.
    EXPECT_FALSE(lower.eof());

    // The keyword as the very last word, with nothing after it, is not found.
    std::istringstream last("NbLines 3 DataFile");
    moveToKeyword(last, "DataFile");
    EXPECT_TRUE(last.eof());
}

TEST(MixtureNames, ReadNameList) {
    // Names are separated by semicolons and may contain blanks, with a run of blanks reduced to
    // one. The list ends at a keyword, handed back in next, or at the end of the input, which
    // leaves next empty. The number of names must equal count: with 2 expected, "a;b;c" and "a"
    // are both refused, as is the empty first name of ";a;b".
    const struct {
        const char* text;
        std::size_t count;
        std::vector<std::string> names;  // empty: refused with 28
        const char* next;
    } cases[] = {
        {"my   data.txt\nPartitionFile x", 1, {"my data.txt"}, "PartitionFile"},
        {"a ; b NbModel", 2, {"a", "b"}, "NbModel"},
        {"a b;c", 2, {"a b", "c"}, ""},
        {";a;b", 2, {}, ""},
        {"a;b;c NbModel", 2, {}, ""},
        {"a NbModel", 2, {}, ""},
        {"NbModel", 1, {}, ""},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        // The size of the vector tells the reader how many names to expect.
        std::vector<std::string> names(c.count);
        std::string next;
        const int code = codeOf([&] { readNameList(in, names, next); });
        // After a refusal just the code is checked; the contents of names and next are left open.
        if (c.names.empty()) {
            EXPECT_EQ(code, 28) << c.text;
        } else {
            EXPECT_EQ(code, 0) << c.text;
            EXPECT_EQ(names, c.names) << c.text;
            EXPECT_EQ(next, c.next) << c.text;
        }
    }
}

TEST(MixtureNames, PrintoutsAndPaddedNames) {
    std::ostringstream title;
    printModelTitle(title, static_cast<MXLModelKind>(8));
    // The second blank after the colon comes from the leading blank in the text of kind 8; the
    // title of Gaussian_p_L_C below has a single one.
    EXPECT_EQ(title.str(), "\t\t\tModel Type : Gaussian Diagonal Model :  pk_L_B\n\t\t\t----------\n\n");
    std::ostringstream general;
    printModelTitle(general, MXLModelKind::Gaussian_p_L_C);
    EXPECT_EQ(general.str(), "\t\t\tModel Type : Gaussian Ellipsoidal Model : p_L_C\n\t\t\t----------\n\n");

    // The padded width is not one constant: it is 14 in several families, 15 for some binary
    // models and 17 to 19 for the high-dimensional ones listed here.
    const struct {
        int model;
        std::size_t width;
        const char* letter;
    } widths[] = {{0, 14, "S"},  {26, 14, "G"}, {28, 19, "H"}, {29, 18, "H"}, {30, 17, "H"}, {36, 18, "H"},
                  {43, 17, "H"}, {44, 14, "B"}, {48, 15, "B"}, {53, 15, "B"}, {7, 14, "D"}};
    for (const auto& w : widths) {
        std::ostringstream padded, letter;
        printPaddedModelName(static_cast<MXLModelKind>(w.model), padded);
        modelFamilyLetter(static_cast<MXLModelKind>(w.model), letter);
        EXPECT_EQ(padded.str().size(), w.width) << w.model;
        EXPECT_EQ(letter.str(), w.letter) << w.model;
    }
    std::ostringstream padded;
    printPaddedModelName(MXLModelKind::Gaussian_HD_p_AkjBkQkD, padded);
    // 13 characters of name and 4 blanks make the width of 17.
    EXPECT_EQ(padded.str(), "HD_p_AkjBkQkD    ");
    EXPECT_EQ(codeOf([] {
                  std::ostringstream out;
                  printPaddedModelName(MXLModelKind::UNKNOWN_MODEL_TYPE, out);
              }),
              78);

    std::ostringstream entry;
    // A value-initialised setting is printed, so this pins the defaults as well as the layout.
    printAlgorithmEntry(entry, MXLAlgoSetting{});
    EXPECT_EQ(entry.str(),
              "\t  Type : EM\n\t  Stopping rule : NBITERATION_EPSILON\n\t  Number of iterations : 200\n"
              "\t  Set tolerance (xml criterion) : 0.0001\n");
}

TEST(MixtureNames, GuardedPow) {
    // The first argument is the code expected back when the power comes out as 0.
    EXPECT_EQ(codeOf([] { guardedPow(61, 0.0, 0.5); }), 61);
    EXPECT_EQ(codeOf([] { guardedPow(61, 1e-200, 2.0); }), 61);  // underflows to 0
    // A tiny base alone is not refused: 1e-300 to the power 0.001 is 10 to the power -0.3, about
    // 0.501. A result that is not a number, as in the next check, is passed through without an
    // error.
    EXPECT_NEAR(guardedPow(61, 1e-300, 0.001), 0.501187, 1e-6);
    EXPECT_TRUE(std::isnan(guardedPow(61, -2.0, 0.5)));
}

TEST(MixtureNames, QuickSortWithIndexKeepsPairs) {
    // 16 and 17 lie on either side of the size up to which the selection sort is used; 1 covers
    // the range with a single element.
    for (std::size_t n : {1u, 16u, 17u, 40u, 1000u}) {
        std::vector<double> values(n);
        std::vector<std::int64_t> indices(n);
        setMixtureRandomState(7, 11);
        // Rounding down to whole numbers from 0 to 9 forces many equal values in the larger
        // arrays.
        for (std::size_t i = 0; i < n; ++i) values[i] = std::floor(mixtureRandom() * 10.0);
        const std::vector<double> original = values;
        std::iota(indices.begin(), indices.end(), 0);
        // The last bound is inclusive, hence n - 1.
        quickSortWithIndex(values, indices, 0, static_cast<std::int64_t>(n) - 1);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << n;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(original[static_cast<std::size_t>(indices[i])], values[i]);
        // With equal values, a repeated index could still pass the pair check above. Sorting the
        // indices and comparing them with 0 to n - 1 proves that none was lost or doubled.
        std::vector<std::int64_t> sorted = indices;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(sorted[i], static_cast<std::int64_t>(i));
    }
    // Up to 16 values the selection sort keeps equal values in their first-found order.
    std::vector<double> ties = {2, 1, 2, 1};
    std::vector<std::int64_t> index = {0, 1, 2, 3};
    quickSortWithIndex(ties, index, 0, 3);
    // Swapping the smallest value forward turns 2 1 2 1 into 1 2 2 1 and then 1 1 2 2. The first 2
    // is moved to the back on the way, so index 0 ends behind index 2.
    EXPECT_EQ(index, (std::vector<std::int64_t>{1, 3, 2, 0}));
}

TEST(MixtureNames, WeightedDrawTakesEachIndexOnce) {
    std::vector<unsigned char> available = {1, 1, 1, 1};
    const std::vector<double> weights = {0, 3, 1, 2};
    setMixtureRandomState(3, 5);
    std::vector<std::int64_t> drawn;
    // The total stays at 6.0, the sum of all the weights, although indices are used up between the
    // draws.
    for (int k = 0; k < 3; ++k) drawn.push_back(drawWeightedIndex(available, weights, 6.0));
    // The order of the draws depends on the random state, so only the set of indices is compared.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::int64_t>{1, 2, 3}));  // the weight-0 index is never drawn
    // A drawn index has its flag cleared by the call, which keeps it from being taken again.
    EXPECT_EQ(available, (std::vector<unsigned char>{1, 0, 0, 0}));
}

// Returns the model even when reading raises, so that a test can look at what was stored before
// the error; the code goes out through the pointer.
MXLModelType readModel(const std::string& text, int nbCluster, int* code) {
    MXLModelType model;
    std::istringstream in(text);
    *code = codeOf([&] { model.read(in, nbCluster); });
    return model;
}

TEST(MXLModelType, ReadEntries) {
    int code = 0;
    readModel("gaussian_pk_lk_c", 0, &code);
    EXPECT_EQ(code, 12);
    auto model = readModel("Gaussian_HD_p_AkBkQkDk subDimensionEqual 3", 2, &code);
    EXPECT_EQ(code, 121);
    // The name is stored before the sub dimension keyword is refused, so it survives error 121.
    EXPECT_EQ(model.name, MXLModelKind::Gaussian_HD_p_AkBkQkDk);
    // The keyword is accepted in any case and is followed by one value per cluster, here two.
    model = readModel("Gaussian_HD_p_AkBkQkDk SUBDIMENSIONFREE 2 3", 2, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(model.subDimensionFree, (std::vector<std::int32_t>{2, 3}));
    // The equal form takes a single value for all three clusters and leaves the free list unset.
    model = readModel("Gaussian_HD_pk_AkBQkD subdimensionEqual 4", 3, &code);
    EXPECT_EQ(static_cast<int>(model.name), 43);
    EXPECT_EQ(model.subDimensionEqual, 4);
    EXPECT_FALSE(model.subDimensionFree.has_value());
    model = readModel("Binary_pk_E", 0, &code);
    EXPECT_EQ(static_cast<int>(model.name), 49);
    EXPECT_TRUE(hasFreeProportions(model.name));
    model = readModel("Binary_p_Ekjh", 0, &code);
    EXPECT_EQ(static_cast<int>(model.name), 48);
    EXPECT_FALSE(hasFreeProportions(model.name));

    MXLModelType withoutList(MXLModelKind::Gaussian_HD_p_AkjBkQkDk, 3);
    // Copying a model that has no list must keep it absent and not create an empty one.
    EXPECT_FALSE(MXLModelType(withoutList).subDimensionFree.has_value());
    std::ostringstream printed;
    printed << MXLModelType();
    EXPECT_EQ(printed.str(), "Gaussian_pk_Lk_C\n");
}

TEST(MXLModelType, FamiliesAndTwins) {
    for (int value = 0; value < kModelKindCount; ++value) {
        const auto kind = static_cast<MXLModelKind>(value);
        // The predicates add up as 0 or 1, so a sum of 1 means that the kind belongs to exactly
        // one family; 0 would be a gap and 2 an overlap.
        const int families = isSphericalModel(kind) + isDiagonalModel(kind) + isGeneralModel(kind) +
                             isHighDimensionalModel(kind) + isBinaryModel(kind);
        EXPECT_EQ(families, 1) << value;
        EXPECT_EQ(modelKindFromName(modelKindName(kind)), kind);
        // The pk names carry free proportions, and only they.
        EXPECT_EQ(hasFreeProportions(kind), modelKindName(kind).find("_pk_") != std::string_view::npos)
            << value;
    }
    // Free sub dimensions go with names ending in Dk; a final D stands for one shared value.
    EXPECT_TRUE(hasFreeSubDimensions(MXLModelKind::Gaussian_HD_pk_AkBkQkDk));
    EXPECT_FALSE(hasFreeSubDimensions(MXLModelKind::Gaussian_HD_pk_AkjBkQkD));
}

}  // namespace
}  // namespace norvatek
