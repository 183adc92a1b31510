#pragma once
// The option arrays the text-analytics panel builds from its controls just before a run: one option name
// with its value per element ("-prune-rate 10"), in the order the receiving model and the evaluation read
// them. Each builder reads the panel's controls only, so it is tested without running anything.

#include "textwindows/TextControl.h"

#include <optional>
#include <string>
#include <vector>

namespace norvatek {

using OptionArray = std::vector<std::string>;

// The text models whose run builds the options.
enum class TextModel { StringToWordVector, NaiveBayesText, SentimentAnalysis };

// The attribute-selection settings copied from the options window on OK.
struct AttributeSelectionSettings {
    std::string searchAlgorithm, evaluatorModel, directionSearch;
    long sampleSize = 0, numberFolds = 0, maxIterations = 0, numberNeighbors = 0, maxNumberAttributes = 0,
         nonImprovingNodes = 0, numberSelectAttributes = 0;
    double sigmaValue = 0, proportionVariance = 0, threshold = 0;
    std::string startingSetAttributes;
    bool noLocalPredictive = false, missingAsSeparate = false, binarizeNumeric = false, weightNeighbor = false,
         centerAttributes = false, transformBack = false, useTrainingData = false, precomputeCorrelation = false,
         useConservativeForwardSearch = false, useBackwardSearch = false, rankedListAttributes = false,
         crossValidation = false, outputDetails = false;
};

namespace textoptions {

// A stop-word location as the models read it: a "file:" URL of the absolute path (empty for none).
std::string stopWordsLocation(const TextControls& controls);

void appendStemmer(const TextControls& controls, OptionArray& options);
// "-stoplist" when the stop list is on, then the user's stop-word file when that box is on too. A file
// that does not exist or is a folder is named in an alert and left out, so the defaults apply as the
// alert says.
void appendStopWords(const TextControls& controls, OptionArray& options);
void appendTokenizer(const TextControls& controls, TextModel model, OptionArray& options);
// The learner options of the text learner runs (the tokenizer set apart).
void appendLearnerOptions(const TextControls& controls, TextModel model, OptionArray& options);
// The evaluation options appended after the learner read its own.
void appendEvaluationOptions(const TextControls& controls, OptionArray& options);

// The word-vector filter's options. Turns the word-count box on when a frequency transform needs it.
OptionArray wordVectorOptions(TextControls& controls);
// The text gradient-descent learner's options.
OptionArray sgdOptions(const TextControls& controls);
// The discriminative multinomial naive Bayes learner's options.
OptionArray dmnbOptions(const TextControls& controls);
// The options of the text-directory loader for the folder in `directory`.
OptionArray directoryOptions(const TextControls& controls);

// The evaluator's options, or none for an unknown evaluator.
std::optional<OptionArray> evaluatorOptions(const AttributeSelectionSettings& settings);
// The search's options; `numAttributes` is the working dataset's attribute count.
OptionArray searchOptions(const AttributeSelectionSettings& settings, long numAttributes);

}  // namespace textoptions
}  // namespace norvatek
