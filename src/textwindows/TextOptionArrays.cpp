/*
 * Turns the state of the text panel's controls, and the settings taken from the options window,
 * into arrays of option strings. The builders share small helpers for norms, stemmer, stop words
 * and tokenizer, which append to the array they are given, so moving a helper call changes the
 * order the receiver sees. Control values are looked up by name on the board, while
 * evaluatorOptions and searchOptions work from an AttributeSelectionSettings alone. Two effects
 * reach beyond the array: wordVectorOptions may switch on the word-count box, and the stop-word
 * helper may show an alert.
 */
#include "textwindows/TextOptionArrays.h"

#include "data/io/Loader.h"
#include "platform/Alert.h"
#include "platform/Text.h"
#include "textwindows/FieldNumbers.h"
#include "textwindows/Messages.h"

#include <filesystem>

namespace norvatek::textoptions {
namespace {

using namespace textwindow;

// The name must be declared on the board. The board is const here, so a mistyped name cannot add a
// control to it.
const TextControl& get(const TextControls& controls, const char* name) { return controls.at(name); }

bool on(const TextControls& controls, const char* name) { return get(controls, name).on; }
// Returns a reference into the board, so it holds while the board lives and the control's text is
// left alone. title gives the caller a string of its own instead.
const std::string& text(const TextControls& controls, const char* name) { return get(controls, name).text; }
std::string title(const TextControls& controls, const char* name) { return get(controls, name).selectedTitle(); }

void appendNorms(const TextControls& controls, OptionArray& options) {
    // normField alone decides for both norms: when it is blank, the pair 1.0 and 2.0 goes out even
    // if lnormField holds a number.
    if (text(controls, "normField").empty()) {
        options.push_back("-norm 1.0");
        options.push_back("-lnorm 2.0");
    } else {
        options.push_back("-norm " + text(controls, "normField"));
        options.push_back("-lnorm " + text(controls, "lnormField"));
    }
}

// The word-count box goes on (with its option) when a frequency transform is asked for.
void needWordCounts(TextControls& controls, OptionArray& options) {
    auto& counts = controls["wordCountButton"];
    // wordVectorOptions has already pushed -word-count when the box was on, so pushing it just
    // when the box was off keeps the option from appearing twice. The box stays on afterwards, and
    // the next build then sends the option at its start.
    if (!counts.on) {
        counts.on = true;
        options.push_back("-word-count");
    }
}

}  // namespace

// A blank field gives an empty string, a "file:" location passes through as typed, and a plain
// path is made absolute against the current directory before it becomes a location.
std::string stopWordsLocation(const TextControls& controls) {
    const std::string& path = text(controls, "stopWordsControl");
    if (path.empty()) return {};
    if (path.starts_with("file:")) return path;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    // The error_code overload reports a failure instead of throwing; the path as typed is used
    // then.
    return fileLocationOf(error ? path : absolute.string());
}

// Titles are compared letter by letter, so a renamed pop-up item must be renamed here too. An
// empty or unknown title ends in EmptyStemmer, so one -stemmer option is sent in each case.
void appendStemmer(const TextControls& controls, OptionArray& options) {
    const std::string stemmer = title(controls, "stemmerPopUp");
    if (stemmer == "Iterated Lovins")
        options.push_back("-stemmer IteratedLovinsStemmer");
    else if (stemmer == "Lovins")
        options.push_back("-stemmer LovinsStemmer");
    else if (stemmer == "Porter")
        options.push_back("-stemmer PorterStemmer");
    else
        options.push_back("-stemmer EmptyStemmer");
}

namespace {
// The user's stop-word file as an option, or nothing (with the alert) when it is not a readable file.
void appendStopWordFile(const TextControls& controls, OptionArray& options) {
    const std::string location = stopWordsLocation(controls);
    // "file:" is five characters long, so a blank field and a bare "file:" both end here without
    // an alert.
    if (location.size() <= 5) return;
    // The path the learners will read: percent escapes decoded.
    const std::string path = localPathOf(location).value_or("");
    std::error_code error;
    // A location that localPathOf could not decode has become an empty path, which does not exist
    // and so leads to the same alert. The error_code overloads keep a failed lookup from throwing.
    if (!std::filesystem::exists(path, error) || std::filesystem::is_directory(path, error)) {
        platform::alert(kDirectoryErrorTitle, kStopWordFileMissingText);
        return;
    }
    // The option carries the location, not the decoded path used for the check:
    // "file:/tmp/my%20list.txt" is tested as "/tmp/my list.txt" but sent with its escape.
    options.push_back("-stopwords " + location);
}
}  // namespace

// ignoreStopListButton gates both options: with it off, ownStopListButton has no effect. When the
// user's file is refused, -stoplist has already been pushed and stays.
void appendStopWords(const TextControls& controls, OptionArray& options) {
    if (!on(controls, "ignoreStopListButton")) return;
    options.push_back("-stoplist");
    if (on(controls, "ownStopListButton")) appendStopWordFile(controls, options);
}

// The model matters for the "N-Gram" title alone. An empty or unknown title falls through to
// WordTokenizer.
void appendTokenizer(const TextControls& controls, TextModel model, OptionArray& options) {
    const std::string tokenizer = title(controls, "tokenizerPopUp");
    if (tokenizer == "Alphabetic") {
        options.push_back("-tokenizer AlphabeticTokenizer");
    } else if (tokenizer == "N-Gram") {
        // This model gets the tokenizer's name without bounds, and the two gram fields are not
        // read.
        if (model == TextModel::NaiveBayesText) {
            options.push_back("-tokenizer NGramTokenizer");
            return;
        }
        // Each bound has its own default, 1 for the minimum and 3 for the maximum, so a minimum of
        // 2 with a blank maximum asks for 2 to 3.
        const std::string& min = text(controls, "minGramField");
        const std::string& max = text(controls, "maxGramField");
        options.push_back("-tokenizer NGramTokenizer\"-min " + (min.empty() ? std::string("1") : min) + "\"-max " +
                          (max.empty() ? std::string("3") : max) + "\"");
    } else {
        options.push_back("-tokenizer WordTokenizer");
    }
}

void appendLearnerOptions(const TextControls& controls, TextModel model, OptionArray& options) {
    if (on(controls, "wordCountButton")) options.push_back("-word-freq");
    const std::string& prune = text(controls, "pruneRateField");
    // Rates below 5 are sent as 0: "4" gives -prune-rate 0 and "5" gives -prune-rate 5. The parsed
    // number serves the test; the text goes out as typed.
    options.push_back(!prune.empty() && fieldInteger(prune) > 4 ? "-prune-rate " + prune : "-prune-rate 0");
    // minFrequencyField counts only without normalization, where a blank field means 3. With
    // normalization the field is not read and the minimum is fixed at 1.
    if (title(controls, "normalizationPopUp") == "Don't Normalize") {
        const std::string& minFrequency = text(controls, "minFrequencyField");
        options.push_back(minFrequency.empty() ? "-min-freq 3" : "-min-freq " + minFrequency);
    } else {
        options.push_back("-normalize");
        appendNorms(controls, options);
        options.push_back("-min-freq 1");
    }
    if (on(controls, "lowerCaseButton")) options.push_back("-lowercase");
    appendStemmer(controls, options);
    appendStopWords(controls, options);
    appendTokenizer(controls, model, options);
}

void appendEvaluationOptions(const TextControls& controls, OptionArray& options) {
    options.push_back("-i");
    options.push_back("-k");
    const std::string& range = text(controls, "rangeField");
    options.push_back(range.empty() ? "-p first-last" : "-p " + range);
    options.push_back("-distribution");
    // Row 0 of the matrix is the percentage split, with 67 for a blank field. For another
    // selection -no-cv is sent, and neither the percentage nor the order box is read.
    if (get(controls, "validationMatrix").selected == 0) {
        const std::string& percentage = text(controls, "pctSplitField");
        options.push_back(percentage.empty() ? "-split-percentage 67" : "-split-percentage " + percentage);
        // The panel shows no seed: its split draws from a fixed one, so that the same settings give the same
        // training texts twice (32, then 33 correct, before).
        if (on(controls, "preserveOrderButton"))
            options.push_back("-preserve-order");
        else
            options.push_back("-s 1");
    } else {
        options.push_back("-no-cv");
    }
}

// The board is not const here because a frequency transform may have to switch the word-count box
// on.
OptionArray wordVectorOptions(TextControls& controls) {
    OptionArray options;
    if (on(controls, "wordCountButton")) options.push_back("-word-count");
    if (const auto& prefix = text(controls, "prefixField"); !prefix.empty()) options.push_back("-prefix " + prefix);
    const std::string& prune = text(controls, "pruneRateField");
    // The threshold is that of the learner builders but the fallback differs: "3" sends 10 here,
    // not 0, while "8" sends 8.
    options.push_back(fieldInteger(prune) < 5 ? "-prune-rate 10" : "-prune-rate " + prune);
    const std::string& keep = text(controls, "wordToKeepField");
    options.push_back(keep.empty() ? "-word-keep 300" : "-word-keep " + keep);
    // With both transform boxes on, IDF wins and -tft is not sent. needWordCounts runs first so
    // that -word-count comes before the transform's option.
    if (on(controls, "IDFTransformButton")) {
        needWordCounts(controls, options);
        options.push_back("-idft");
    } else if (on(controls, "TFTransformButton")) {
        needWordCounts(controls, options);
        options.push_back("-tft");
    }
    const std::string normalization = title(controls, "normalizationPopUp");
    // The title picks the number for -norm-func: 0 for none, 1 for "Normalize All Data", which
    // also adds -normalize, and 2 for another title, an empty one included. The norms are sent
    // with 1 and 2 but not with 0.
    if (normalization == "Don't Normalize") {
        options.push_back("-norm-func 0");
    } else {
        if (normalization == "Normalize All Data") {
            options.push_back("-norm-func 1");
            options.push_back("-normalize");
        } else {
            options.push_back("-norm-func 2");
        }
        appendNorms(controls, options);
    }
    appendTokenizer(controls, TextModel::StringToWordVector, options);
    if (on(controls, "lowerCaseButton")) options.push_back("-lowercase");
    appendStemmer(controls, options);
    // A blank field sends nothing here, where sgdOptions sends -min-freq 3.
    if (const auto& minFrequency = text(controls, "minFrequencyField"); !minFrequency.empty())
        options.push_back("-min-freq " + minFrequency);
    if (on(controls, "optimizeCountButton")) options.push_back("-optimize");
    appendStopWords(controls, options);
    return options;
}

OptionArray sgdOptions(const TextControls& controls) {
    OptionArray options;
    if (on(controls, "wordCountButton")) options.push_back("-word-freq");
    const std::string epochs = title(controls, "iterationsPopUp");
    options.push_back(epochs.empty() ? "-epochs 30" : "-epochs " + epochs);
    const std::string loss = title(controls, "lossFunctionPopUp");
    const char* losses[] = {"Hinge loss (SVM)", "Log loss (logistic regression)", "Squared loss (regression)",
                            "Epsilon-insensitive loss (SVM regression)", "Huber loss (robust regression)"};
    // The position in the list is the number sent, so "Huber loss (robust regression)" gives
    // -loss-function 4 and reordering the list would change the meaning. A title that matches no
    // entry sends no option.
    for (int i = 0; i < 5; ++i)
        if (loss == losses[i]) options.push_back("-loss-function " + std::to_string(i));
    const std::string& rate = text(controls, "learningRateField");
    options.push_back(rate.empty() ? "-learning-rate 0.01" : "-learning-rate " + rate);
    // The regularization rate and the probability box are enabled for this learner, so it reads them.
    if (const auto& lambda = text(controls, "regularizationRateField"); !lambda.empty())
        options.push_back("-lambda " + lambda);
    if (on(controls, "outputProbButton")) options.push_back("-output-probs");
    const std::string& prune = text(controls, "pruneRateField");
    options.push_back(!prune.empty() && fieldInteger(prune) > 4 ? "-prune-rate " + prune : "-prune-rate 0");
    const std::string& minFrequency = text(controls, "minFrequencyField");
    // Unlike in appendLearnerOptions, the minimum frequency comes from its field whether or not
    // normalization is on.
    options.push_back(minFrequency.empty() ? "-min-freq 3" : "-min-freq " + minFrequency);
    if (title(controls, "normalizationPopUp") != "Don't Normalize") {
        options.push_back("-normalize");
        appendNorms(controls, options);
    }
    if (on(controls, "lowerCaseButton")) options.push_back("-lowercase");
    appendStemmer(controls, options);
    options.push_back("-tokenizer WordTokenizer");
    appendStopWordFile(controls, options);
    return options;
}

OptionArray dmnbOptions(const TextControls& controls) {
    OptionArray options;
    if (on(controls, "wordCountButton")) options.push_back("-word-count");
    const std::string iterations = title(controls, "iterationsPopUp");
    // The pop-up's title is the value itself; with nothing selected, 10 is sent.
    options.push_back(iterations.empty() ? "-iterations 10" : "-iterations " + iterations);
    return options;
}

OptionArray directoryOptions(const TextControls& controls) {
    OptionArray options;
    if (on(controls, "fileNameButton")) options.push_back("-F");
    if (on(controls, "retainAttributeButton")) options.push_back("-R");
    if (on(controls, "debugButton")) options.push_back("-D");
    const std::string& folder = text(controls, "directory");
    if (!folder.empty()) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(folder, error);
        // The same treatment as in stopWordsLocation: a "file:" location is kept as typed, and a
        // plain path is made absolute first.
        const std::string url = folder.starts_with("file:") ? folder : fileLocationOf(error ? folder : absolute.string());
        // More than the five characters of "file:" are needed for there to be a folder to send.
        if (url.size() > 5) options.push_back("-dir " + url);
    }
    const std::string charset = title(controls, "characterSetField");
    options.push_back(charset.empty() ? "-charset UTF8" : "-charset " + charset);
    return options;
}

// None means an unknown evaluator, while an empty array is a valid answer: "Gain Ratio" with
// missingAsSeparate off gives one. The letters belong to the evaluator, so -M is a bare flag for
// "Info Gain Attribute" but carries the sample size for "Relief Attribute".
std::optional<OptionArray> evaluatorOptions(const AttributeSelectionSettings& s) {
    OptionArray options;
    const std::string& e = s.evaluatorModel;
    // The format writes six decimals, so 0.95 goes out as "0.950000".
    const auto real = [](double value) { return platform::stringWithFormat("%lf", value); };
    if (e == "CFS Subset") {
        if (s.missingAsSeparate) options.push_back("-M");
        if (!s.noLocalPredictive) options.push_back("-L");
        if (s.precomputeCorrelation) options.push_back("-Z");
        if (s.outputDetails) options.push_back("-D");
    } else if (e == "Correlation Attribute") {
        if (s.outputDetails) options.push_back("-D");
    } else if (e == "Gain Ratio") {
        if (s.missingAsSeparate) options.push_back("-M");
    } else if (e == "Info Gain Attribute") {
        if (s.missingAsSeparate) options.push_back("-M");
        if (s.binarizeNumeric) options.push_back("-B");
    } else if (e == "One R") {
        options.push_back(platform::stringWithFormat("-F %ld", s.numberFolds));
        if (s.useTrainingData) options.push_back(platform::stringWithFormat("-D %d", 1));
    } else if (e == "Principal Components") {
        if (s.centerAttributes) options.push_back("-C");
        options.push_back("-R " + real(s.proportionVariance));
        if (s.transformBack) options.push_back("-O");
        // A limit below 1, such as the starting value 0, is sent as -1.
        options.push_back(s.maxNumberAttributes >= 1 ? platform::stringWithFormat("-A %ld", s.maxNumberAttributes)
                                                     : std::string("-A -1"));
    } else if (e == "Relief Attribute") {
        options.push_back(platform::stringWithFormat("-M %ld", s.sampleSize));
        options.push_back(platform::stringWithFormat("-K %ld", s.numberFolds));
        options.push_back("-A " + real(s.sigmaValue));
    } else {
        return std::nullopt;
    }
    return options;
}

// An unknown search gives an empty array, not none as evaluatorOptions does, so the caller cannot
// tell it apart by the type.
OptionArray searchOptions(const AttributeSelectionSettings& s, long numAttributes) {
    OptionArray options;
    // The three options that "Ranker" and "Greedy Stepwise" have in common. A selection count
    // below 1 becomes one less than the dataset's attributes: 20 attributes give -N 19.
    const auto ranked = [&] {
        options.push_back("-P " + s.startingSetAttributes);
        options.push_back(platform::stringWithFormat("-T %lf", s.threshold));
        options.push_back(platform::stringWithFormat(
            "-N %ld", s.numberSelectAttributes < 1 ? numAttributes - 1 : s.numberSelectAttributes));
    };
    if (s.searchAlgorithm == "Ranker") {
        ranked();
    } else if (s.searchAlgorithm == "Greedy Stepwise") {
        if (s.useConservativeForwardSearch) options.push_back("-C");
        if (s.useBackwardSearch) options.push_back("-B");
        if (s.rankedListAttributes) options.push_back("-R");
        ranked();
    } else if (s.searchAlgorithm == "Best First") {
        options.push_back("-P " + s.startingSetAttributes);
        // A direction other than "Backward" or "Forward", an empty one included, is sent as 2.
        options.push_back(s.directionSearch == "Backward"  ? "-D 0"
                          : s.directionSearch == "Forward" ? "-D 1"
                                                           : "-D 2");
        // For this search -N carries the non-improving nodes, not the number of attributes to
        // select as in ranked.
        options.push_back(platform::stringWithFormat("-N %ld", s.nonImprovingNodes));
    }
    return options;
}

}  // namespace norvatek::textoptions
