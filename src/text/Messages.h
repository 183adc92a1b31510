/*
 * Supplies the fixed English wording that tokenizers, stemmers, the word-vector filter and the
 * text learners show, so that no wording sits in their logic. The constants are inline, which lets
 * several source files include this header without clashing definitions. Some entries are complete
 * texts and are returned as they stand, while those holding %@ or %ld are templates that must
 * first go through a formatter such as platform::stringWithFormat. The order and type of the
 * placeholders are thus a contract with the calling code: rewording a template must keep both, or
 * the callers must change with it.
 */
#pragma once
// Texts of the text-analytics code shown to users: alerts, descriptions and option help.

namespace norvatek::textmsg {

// ---- Tokenizers --------------------------------------------------------------------------------------
inline constexpr const char* kAlphabeticScanningError = "Alphabetic scanning error";
inline constexpr const char* kNoMoreTokens = "No more tokens remaining";

inline constexpr const char* kAlphabeticTokenizerInfo =
    "Alphabetic string tokenizer, tokens are to be formed only from contiguous alphabetic sequences.";
inline constexpr const char* kWordTokenizerInfo = "A simple tokenizer to tokenize the strings.";
inline constexpr const char* kNGramTokenizerInfo = "Splits a string into an n-gram with min and max grams.";
inline constexpr const char* kCharacterNGramTokenizerInfo =
    "Splits a string into all character n-grams it contains based on the given maximum and minimum for n.";

// The single \t and \n are real tabs and a line break that lay out the help, while the doubled
// backslashes print as a visible \r, \n and \t, the form in which a user types them.
inline constexpr const char* kDelimitersHelp =
    "\tThe delimiters to use\n\t(default ' \\r\\n\\t.,;:'\"()?!')";
inline constexpr const char* kDelimitersSynopsis = "-delimiters <value>";
// Backslashes are doubled here too, so the tip shows the escape names and not the control
// characters themselves.
inline constexpr const char* kDelimitersTip =
    "Set of delimiter characters to use in tokenizing (\\r, \\n and \\t can be used for carriage-return, "
    "line-feed and tab)";
// The default quoted here is only text. The value that applies is the fallback of 3 in readSizes
// in NGramTokenizer.cpp, so the two must be changed together.
inline constexpr const char* kNGramMaxHelp = "\tThe maximum number of Ngram (default = 3).";
// Matches the fallback of 1 in readSizes, which serves the word and the character tokenizer alike.
inline constexpr const char* kNGramMinHelp = "\tThe minimum number of Ngram (default = 1).";
// Differs from the word version only in what is counted. The default is the same 3, since both
// tokenizers read their sizes through one function.
inline constexpr const char* kCharNGramMaxHelp = "\tThe maximum number of characters (default = 3).";
inline constexpr const char* kCharNGramMinHelp = "\tThe minimum number of characters (default = 1).";
// Both n-gram tokenizers list this synopsis and the next one, so a change of wording shows up in
// both.
inline constexpr const char* kMaxSynopsis = "-max <integer>";
inline constexpr const char* kMinSynopsis = "-min <integer>";
// Serves as the tip for the largest size in both n-gram tokenizers, whereas the smallest size has
// a separate text for each: kNGramMinTip for words and kCharNGramMinTip for characters.
inline constexpr const char* kNGramMaxTip = "The maximum size of an n-gram.";
inline constexpr const char* kNGramMinTip = "The minimum size of the N-Gram.";
inline constexpr const char* kCharNGramMinTip = "The minimum size of an n-gram.";

// ---- Stemmers ----------------------------------------------------------------------------------------
inline constexpr const char* kEmptyStemmerInfo = "A dummy stemmer that performs no stemming at all.";
// %@ takes the citation from getTechnicalInformation(). That text already ends in a line break, so
// the finished description ends in two.
inline constexpr const char* kLovinsStemmerInfo = "A stemmer based on the Lovins stemmer. See the following: %@\n";
// Takes the same citation as the plain stemmer's text. The limit of 2 it states mirrors the size
// check in IteratedLovinsStemmer::stemUnits, which returns such short words untouched.
inline constexpr const char* kIteratedLovinsStemmerInfo =
    "An iterated version of the Lovins stemmer. It stems the word (in case it's longer than 2 characters) "
    "until it no further changes.\n\n For more information about the Lovins stemmer see the following: %@\n";
// The adjacent literals join into one string, so each line needs its own \n. The text is passed as
// an argument to the two templates above and is not itself read as a format.
inline constexpr const char* kLovinsTechnicalInformation =
    "AUTHOR: Julie Beth Lovins\n"
    "YEAR: 1968\n"
    "TITLE: Development of a stemming algorithm\n"
    "JOURNAL: Mechanical Translation and Computational Linguistics\n"
    "VOLUME: 11\n"
    "PAGES: 22-31\n";

// ---- Word lists --------------------------------------------------------------------------------------
inline constexpr const char* kWordListError = "Word List Error";
// Takes two texts in this order: the list, then the reason for the failure. Swapped arguments
// would still format without complaint and give a misleading message.
inline constexpr const char* kWordListUnreadable = "The word list \"%@\" could not be read: %@";
// Takes the list alone, with no reason after it, unlike the messages for reading and saving.
inline constexpr const char* kWordListNotUtf8 = "The word list \"%@\" is not UTF-8 text.";
inline constexpr const char* kWordListUnwritable = "The word list \"%@\" could not be saved: %@";

// ---- Word-vector filter ------------------------------------------------------------------------------
inline constexpr const char* kSourceDataError = "Source data error";
inline constexpr const char* kNoInputFormat = "No imput instance format defined";
inline constexpr const char* kStopwordsDictionaryError = "Stopwords Dictionary error";
inline constexpr const char* kNormalizeError = "Normalize Error";
inline constexpr const char* kAverageLengthNotSet = "Average document length not set.";
inline constexpr const char* kBuildingDictionary = "Building the word dictionary...";
// %ld expects a long, so a count held in another integer type has to be cast first, as sizeOptions
// in NGramTokenizer.cpp does with its 64-bit sizes.
inline constexpr const char* kDictionaryBuilt = "The word dictionary is built: %ld words";
inline constexpr const char* kDictionaryStopped = "Stopped: no word dictionary was built.";
// Completes "The option -tokenizer cannot take the value %@: %@." of a tokenizer text that cannot be read.
inline constexpr const char* kExpectedTokenizer =
    "expected the class name of a tokenizer (WordTokenizer, AlphabeticTokenizer, NGramTokenizer, "
    "CharacterNGramTokenizer) followed by the options it takes, each between double quotes, as in "
    "NGramTokenizer\"-min 1\"-max 3\"";
inline constexpr const char* kSparsePlaceholder = "Use for Sparse Value";
inline constexpr const char* kStringToWordVectorInfo =
    "Converts String attributes into a set of attributes representing word occurrence (depending on the "
    "tokenizer) information from the text contained in the strings. The set of words (attributes) is "
    "determined by the first batch filtered (typically training data).";

// ---- Text learners -----------------------------------------------------------------------------------
inline constexpr const char* kEstimatorError = "Estimator Error";
inline constexpr const char* kNaiveBayesTextInfo =
    "Multinomial naive bayes for text data. Operates directly (and only) on String attributes. Other types of "
    "input attributes are accepted but ignored during training and classification";
inline constexpr const char* kTrainingTextModel = "Training the text model...";
// The part done comes first and the total second: 200 and 1000 read as "the first 200 of 1000
// rows". Both are longs, so the compiler cannot notice a swap.
inline constexpr const char* kTrainingStopped = "Stopped: the text model holds the first %ld of %ld rows.";
inline constexpr const char* kPassesStopped = "Stopped: the text model holds %ld of %ld passes.";
inline constexpr const char* kDMNBInfo =
    "Class for building and using a Discriminative Multinomial Naive Bayes classifier. The core equation for "
    "this classifier:\n\n P[Ci|D] = (P[D|Ci] x P[Ci]) / P[D] (Bayes rule)\n\n where Ci is class i and D is a "
    "document.";
// Same argument order as the messages for rows and passes: epochs completed, then epochs planned.
inline constexpr const char* kEpochsStopped = "Stopped: the text model holds %ld of %ld epochs.";
inline constexpr const char* kSGDTextError = "SGD Text Error";
// The learner's name, the class's name, its number of values.
inline constexpr const char* kSGDTextTwoClasses =
    "%@ learns a nominal class of two values; the class \"%@\" has %ld values.";
inline constexpr const char* kSGDTextInfo =
    "Implements stochastic gradient descent for learning  a linear binary class SVM or binary class logistic "
    "regression on text data. Operates directly (and only) on String attributes. Other types of input attributes "
    "are accepted but ignored during training and classification.";
inline constexpr const char* kPositiveWordsFileError = "Positive Words File Error";
inline constexpr const char* kEnterPositiveWordsPath = "Please enter the path of the positive words";
inline constexpr const char* kNegativeWordsFileError = "Negative Words File Error";
inline constexpr const char* kEnterNegativeWordsPath = "Please enter the path of the negative words";
// The four aggregation texts cover different states: a model already finalized, no model built
// yet, headers whose class attributes differ, and finalizing before anything was aggregated.
inline constexpr const char* kAlreadyAggregated = "Can't aggregate further - model has already been aggregated and finalized";
inline constexpr const char* kNoModelToAggregate = "No model built yet, can't aggregate";
inline constexpr const char* kClassAttributeMismatch = "Can't aggregate - class attribute in data headers does not match";
inline constexpr const char* kNothingAggregated = "Unable to finalize aggregation - haven't seen any models to aggregate";

}  // namespace norvatek::textmsg
