// The option arrays the text panel hands to the word-vector filter, the text learners, the classifiers,
// the evaluation, the folder loader and the word selection, built from the panel's controls.

#include "textwindows/TextWindowFixture.h"

#include "textwindows/Messages.h"
#include "textwindows/TextOptionArrays.h"

#include <gmock/gmock.h>

using namespace norvatek;
using namespace norvatek::textoptions;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

namespace {

// Builds each board from a real panel, so the defaults these tests expect, such as "-word-keep
// 300", come from awakeFromNib() and not from the tests. Changing a default there changes the
// expected arrays here.
class TextOptionArraysTest : public norvatek::testing::TextWindowFixture {
protected:
    // The panel's controls after a reset, as the runs find them.
    TextControls controls() {
        // The panel lives only for this call and the board is returned by value, so each test can
        // alter its controls with no window behind them. Two calls give two separate boards, both
        // at their defaults.
        TextProcessController panel;
        panel.awakeFromNib();
        return panel.controls();
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper. The
    // calling test runs on with the old choice, so a mistyped title may bring a second failure in
    // the array below it.
    static void select(TextControls& c, const char* name, const char* title) {
        ASSERT_TRUE(c[name].selectTitle(title)) << name << " " << title;
    }
};

}  // namespace

TEST_F(TextOptionArraysTest, WordVectorOptionsInTheFiltersOrder) {
    auto c = controls();
    c["wordCountButton"].on = true;
    // With both transform boxes on, the array holds "-idft" alone; "-tft" shows only for the
    // second board, where the TF box stands by itself.
    c["TFTransformButton"].on = true;
    c["IDFTransformButton"].on = true;
    // "Normalize All Data" gives "-norm-func 1" and "-normalize". "Normalize Training Data", used
    // below, gives "-norm-func 2" without "-normalize"; the two norm values follow in both cases.
    select(c, "normalizationPopUp", "Normalize All Data");
    select(c, "tokenizerPopUp", "N-Gram");
    c["lowerCaseButton"].on = true;
    select(c, "stemmerPopUp", "Lovins");
    c["minFrequencyField"].text = "5";
    // ElementsAre checks order and completeness, so an added or moved option fails here. The quote
    // marks in the tokenizer entry are part of the expected text.
    EXPECT_THAT(wordVectorOptions(c),
                ElementsAre("-word-count", "-prune-rate 10", "-word-keep 300", "-idft", "-norm-func 1", "-normalize",
                            "-norm 1.0", "-lnorm 2.0", "-tokenizer NGramTokenizer\"-min 1\"-max 3\"", "-lowercase",
                            "-stemmer LovinsStemmer", "-min-freq 5"));

    // A transform asks for word counts: the box goes on and the option comes first.
    auto d = controls();
    d["TFTransformButton"].on = true;
    select(d, "normalizationPopUp", "Normalize Training Data");
    d["normField"].text = "3";
    d["lnormField"].text = "1";
    d["prefixField"].text = "w_";
    d["pruneRateField"].text = "7";
    d["wordToKeepField"].text = "50";
    d["optimizeCountButton"].on = true;
    EXPECT_THAT(wordVectorOptions(d),
                ElementsAre("-prefix w_", "-prune-rate 7", "-word-keep 50", "-word-count", "-tft", "-norm-func 2",
                            "-norm 3", "-lnorm 1", "-tokenizer WordTokenizer", "-stemmer LovinsStemmer", "-optimize"));
    // The builder writes to the board it is given: the box was off before the call above. Hand it
    // a copy if the controls must stay as they were.
    EXPECT_TRUE(d["wordCountButton"].on);
}

TEST_F(TextOptionArraysTest, PruneRatesAndNormalizationOfTheLearners) {
    struct Case {
        const char* prune;
        const char* learner;
        const char* wordVector;
    };
    // The cases stand on both sides of the step: an empty field and 4 fall back to 0 for the
    // learner but to 10 for the word vectors, while 5 reaches both unchanged.
    const Case cases[] = {{"", "-prune-rate 0", "-prune-rate 10"},
                          {"4", "-prune-rate 0", "-prune-rate 10"},
                          {"5", "-prune-rate 5", "-prune-rate 5"}};
    for (const auto& k : cases) {
        // A fresh board for each case, because wordVectorOptions may switch controls on and would
        // carry that into the next case.
        auto c = controls();
        c["pruneRateField"].text = k.prune;
        OptionArray learner;
        appendLearnerOptions(c, TextModel::NaiveBayesText, learner);
        EXPECT_THAT(learner, Contains(k.learner)) << k.prune;
        EXPECT_THAT(wordVectorOptions(c), Contains(k.wordVector)) << k.prune;
    }

    auto c = controls();
    select(c, "normalizationPopUp", "Normalize Training Data");
    // The two learners treat this field differently: NaiveBayesText yields "-min-freq 1" in spite
    // of the 9, and SentimentAnalysis passes the 9 on.
    c["minFrequencyField"].text = "9";
    c["wordCountButton"].on = true;
    select(c, "tokenizerPopUp", "N-Gram");
    OptionArray nb;
    appendLearnerOptions(c, TextModel::NaiveBayesText, nb);
    // The word-count box becomes "-word-freq" for a learner, not "-word-count". Normalizing the
    // training data does give "-normalize" here, unlike in the word-vector array, and the N-Gram
    // tokenizer comes without its range.
    EXPECT_THAT(nb, ElementsAre("-word-freq", "-prune-rate 0", "-normalize", "-norm 1.0", "-lnorm 2.0", "-min-freq 1",
                                "-stemmer LovinsStemmer", "-tokenizer NGramTokenizer"));
    select(c, "normalizationPopUp", "Don't Normalize");
    OptionArray sentiment;
    appendLearnerOptions(c, TextModel::SentimentAnalysis, sentiment);
    // "Don't Normalize" removes "-normalize" and both norm values together, and this learner's
    // N-Gram tokenizer carries its range from 1 to 3.
    EXPECT_THAT(sentiment, ElementsAre("-word-freq", "-prune-rate 0", "-min-freq 9", "-stemmer LovinsStemmer",
                                       "-tokenizer NGramTokenizer\"-min 1\"-max 3\""));
}

TEST_F(TextOptionArraysTest, EvaluationOptionsFollowTheValidationRow) {
    auto c = controls();
    // Row 1 ends in "-no-cv" and drops the preserve-order box although it is on. The untouched
    // range field gives "first-last".
    c["validationMatrix"].selected = 1;
    c["preserveOrderButton"].on = true;
    OptionArray options;
    appendEvaluationOptions(c, options);
    EXPECT_THAT(options, ElementsAre("-i", "-k", "-p first-last", "-distribution", "-no-cv"));

    // Row 0 asks for a percentage split, 67 by default, and only now does the preserve-order box,
    // still on from above, add its option.
    c["validationMatrix"].selected = 0;
    c["rangeField"].text = "1-3";
    // The array is used again, and ElementsAre matches its whole content, so anything left from
    // row 1 would fail the check.
    options.clear();
    appendEvaluationOptions(c, options);
    EXPECT_THAT(options,
                ElementsAre("-i", "-k", "-p 1-3", "-distribution", "-split-percentage 67", "-preserve-order"));
}

TEST_F(TextOptionArraysTest, ClassifierOptions) {
    auto c = controls();
    select(c, "lossFunctionPopUp", "Huber loss (robust regression)");
    select(c, "normalizationPopUp", "Don't Normalize");
    select(c, "iterationsPopUp", "50");
    c["regularizationRateField"].text = "0.0001";
    c["outputProbButton"].on = true;
    // The iterations choice becomes "-epochs" here and "-iterations" in dmnbOptions. The untouched
    // learning rate gives 0.01, and the typed lambda is passed on as written.
    EXPECT_THAT(sgdOptions(c),
                ElementsAre("-epochs 50", "-loss-function 4", "-learning-rate 0.01", "-lambda 0.0001",
                            "-output-probs", "-prune-rate 0", "-min-freq 3", "-stemmer LovinsStemmer",
                            "-tokenizer WordTokenizer"));
    c["learningRateField"].text = "0.05";
    select(c, "normalizationPopUp", "Normalize All Data");
    const auto sgd = sgdOptions(c);
    EXPECT_THAT(sgd, Contains("-learning-rate 0.05"));
    EXPECT_THAT(sgd, Contains("-normalize"));

    c["wordCountButton"].on = true;
    EXPECT_THAT(dmnbOptions(c), ElementsAre("-word-count", "-iterations 50"));
    // An index of -1 means nothing is chosen; the builder then falls back to 10 iterations instead
    // of reading an item.
    c["iterationsPopUp"].selected = -1;
    EXPECT_THAT(dmnbOptions(c), ElementsAre("-word-count", "-iterations 10"));
}

TEST_F(TextOptionArraysTest, StopWordsOnlyWithTheStopListAndAnExistingFile) {
    auto c = controls();
    const auto words = root() / "stop.txt";
    writeFile(words, "the\n");
    c["ownStopListButton"].on = true;
    c["stopWordsControl"].text = words.string();
    OptionArray none;
    appendStopWords(c, none);
    EXPECT_TRUE(none.empty()) << "the own list counts only with the stop list on";

    // Despite its name, switching this box on is what adds "-stoplist"; the own list is looked at
    // only then.
    c["ignoreStopListButton"].on = true;
    OptionArray with;
    appendStopWords(c, with);
    // The expected URL uses the path as it stands, so the test relies on a root() without
    // characters that a URL would escape.
    EXPECT_THAT(with, ElementsAre("-stoplist", "-stopwords file://" + words.string()));

    // The control may hold a file URL, its blanks written "%20": the file it names is the one used. A path
    // with a "%" of its own becomes a URL that names that path again.
    const auto spaced = root() / "my stop.txt";
    writeFile(spaced, "the\n");
    c["stopWordsControl"].text = "file://" + root().string() + "/my%20stop.txt";
    OptionArray escaped;
    appendStopWords(c, escaped);
    EXPECT_THAT(escaped, ElementsAre("-stoplist", "-stopwords file://" + root().string() + "/my%20stop.txt"));
    const auto percent = root() / "100%.txt";
    writeFile(percent, "the\n");
    c["stopWordsControl"].text = percent.string();
    // "%25" is the URL escape for "%", so "100%25.txt" reads back as "100%.txt". Left unescaped,
    // the sign would look like the start of an escape.
    EXPECT_EQ(stopWordsLocation(c), "file://" + root().string() + "/100%25.txt");
    OptionArray literal;
    appendStopWords(c, literal);
    EXPECT_THAT(literal, ElementsAre("-stoplist", "-stopwords file://" + root().string() + "/100%25.txt"));

    // A folder in place of the file: named in an alert and left out, so the defaults apply as it says.
    c["stopWordsControl"].text = root().string();
    OptionArray folder;
    appendStopWords(c, folder);
    EXPECT_THAT(folder, ElementsAre("-stoplist"));
    EXPECT_TRUE(alerts().contains(textwindow::kDirectoryErrorTitle, textwindow::kStopWordFileMissingText));
    // The classifier's array follows the same rule: a folder named as the stop-word file puts no
    // "-stopwords" entry in it.
    EXPECT_THAT(sgdOptions(c), Not(Contains(::testing::StartsWith("-stopwords"))));
}

TEST_F(TextOptionArraysTest, FolderLoaderOptions) {
    auto c = controls();
    c["directory"].text = "/data/corpus";
    c["fileNameButton"].on = true;
    // With no character set chosen the loader is given UTF8, so "-charset" is present either way.
    c["characterSetField"].selected = -1;
    EXPECT_THAT(directoryOptions(c), ElementsAre("-F", "-dir file:///data/corpus", "-charset UTF8"));
    c["characterSetField"].selectTitle("ISO-8859-1");
    // Debug is switched on before retain, yet "-R" comes before "-D": the builder's order is fixed
    // and does not follow the clicks.
    c["debugButton"].on = true;
    c["retainAttributeButton"].on = true;
    EXPECT_THAT(directoryOptions(c),
                ElementsAre("-F", "-R", "-D", "-dir file:///data/corpus", "-charset ISO-8859-1"));
}

TEST_F(TextOptionArraysTest, SelectionOptions) {
    AttributeSelectionSettings s;
    s.searchAlgorithm = "Ranker";
    s.numberSelectAttributes = 0;
    s.threshold = -1.5;
    // A count of 0 becomes the second argument less one, here 101 - 1 = 100, whereas the 7 set
    // below is kept. "-P " stays in the array even with no starting set.
    EXPECT_THAT(searchOptions(s, 101), ElementsAre("-P ", "-T -1.500000", "-N 100"));
    s.numberSelectAttributes = 7;
    s.searchAlgorithm = "Greedy Stepwise";
    s.useBackwardSearch = true;
    s.rankedListAttributes = true;
    EXPECT_THAT(searchOptions(s, 101), ElementsAre("-B", "-R", "-P ", "-T -1.500000", "-N 7"));
    // The settings still hold the backward search, ranked list, threshold and count of 7 from
    // above. Best First uses none of them, and its "-N" is the number of non-improving nodes, 5.
    s.searchAlgorithm = "Best First";
    s.nonImprovingNodes = 5;
    s.startingSetAttributes = "1,2";
    for (const auto& [direction, option] : {std::pair{"Backward", "-D 0"}, std::pair{"Forward", "-D 1"},
                                            std::pair{"Bi-directional", "-D 2"}}) {
        s.directionSearch = direction;
        EXPECT_THAT(searchOptions(s, 10), ElementsAre("-P 1,2", option, "-N 5"));
    }

    struct Case {
        const char* evaluator;
        std::vector<std::string> options;
    };
    // One filled record serves all the evaluators, which shows that each takes only its own
    // settings. The same letter can differ between them: "-M" stands bare for Gain Ratio but
    // carries the sample size, -1, for Relief Attribute.
    AttributeSelectionSettings e;
    e.numberFolds = 10;
    e.sampleSize = -1;
    e.sigmaValue = 2;
    e.proportionVariance = 0.95;
    e.missingAsSeparate = true;
    e.useTrainingData = true;
    const Case cases[] = {
        {"CFS Subset", {"-M", "-L"}},
        {"Correlation Attribute", {}},
        {"Gain Ratio", {"-M"}},
        {"Info Gain Attribute", {"-M"}},
        {"One R", {"-F 10", "-D 1"}},
        {"Principal Components", {"-R 0.950000", "-A -1"}},
        {"Relief Attribute", {"-M -1", "-K 10", "-A 2.000000"}},
    };
    for (const auto& k : cases) {
        e.evaluatorModel = k.evaluator;
        const auto options = evaluatorOptions(e);
        // An evaluator without options, such as Correlation Attribute, still returns an array,
        // though an empty one. The check also guards the dereference below.
        ASSERT_TRUE(options) << k.evaluator;
        EXPECT_THAT(*options, ElementsAreArray(k.options)) << k.evaluator;
    }
    // A model the builder does not handle returns no array at all, so callers can tell it from one
    // that needs no options and must test the result before using it.
    e.evaluatorModel = "Wrapper";
    EXPECT_FALSE(evaluatorOptions(e));
}
