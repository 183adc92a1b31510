// Options, settings and help texts of the word-vector filter.

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "data/io/Loader.h"
#include "data/options/OptionValues.h"
#include "filters/OptionElements.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/Text.h"
#include "platform/TextLines.h"
#include "text/Messages.h"
#include "text/StringToWordVector.h"
#include "text/WordTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

namespace norvatek {
namespace {

// Turns the word-vector filter's settings into option text and back, and supplies the help shown
// for them. setOptions first reads the values that can be refused, the numbers and the tokenizer,
// and only then calls the setters, while getOptions writes the current settings out again. The
// tokenizer needs most of the work because its value is itself a class name with nested options:
// tokenizerOf takes such a value apart and tokenizerOptionText composes one, so a change to the
// form of either must be matched in the other. The option table serves only the listing, so an
// option added there has no effect until setOptions reads it as well.
struct OptionText {
    // Without the leading dash, in the form the option readers in setOptions look it up; the
    // synopsis is the form a user types.
    const char* name;
    // 0 for a switch that setOptions reads with getFlag, 1 for an option whose value follows its
    // name.
    int arguments;
    const char* synopsis;
    const char* description;
};

// Help data only. Names and defaults are repeated in setOptions, so a changed default (1000 words,
// frequency 1, mode 0) must be changed in both places. The alternative name norm-func, which
// setOptions also accepts, is not listed here.
constexpr OptionText kOptions[] = {
    {"word-count", 0, "-word-count", "\tOutput word counts rather than boolean word presence.\n"},
    {"range-strings", 1, "-range-strings <range>",
     "\tSpecify list of string attributes to convert to words (as Zorid Range).\n\t(default: select all string "
     "attributes)"},
    {"invert", 0, "-invert", "\tInvert matching sense of column indexes."},
    {"prefix", 1, "-prefix <attribute name prefix>",
     "\tSpecify a prefix for the created attribute names.\n\t(default: \"\")"},
    {"word-keep", 1, "-word-keep <number of words to keep>",
     "\tSpecify approximate number of word fields to create.\n\tSurplus words will be discarded..\n \t(default: "
     "1000)"},
    {"prune-rate", 1, "-prune-rate <rate as a percentage of dataset>",
     "\tSpecify the rate (e.g., every 10% of the input dataset) at which to periodically prune the "
     "dictionary.\n \t-prune-rate prunes after creating a full dictionary. You may not have enough memory for "
     "this approach.\n \t(default: no periodic pruning) "},
    {"tft", 0, "-tft",
     "\tTransform the word frequencies into log(1+fij)\n\twhere fij is the frequency of word i in jth "
     "document(instance).\n"},
    {"idft", 0, "-idft",
     "\tTransform each word frequency into:\n \tfij*log(num of Documents/num of documents containing word i)\n "
     "\t  where fij if frequency of word i in jth document(instance)"},
    {"filter-type", 1, "-filter-type <mode>",
     "\tWhether to 0=not normalize/1=normalize all data/2=normalize test data only\n\tto average length of "
     "training documents(default 0=don't normalize)."},
    {"lowercase", 0, "-lowercase", "\tConvert all tokens to lowercase before adding to the dictionary."},
    {"stoplist", 0, "-stoplist", "\tIgnore words that are in the stoplist."},
    {"stemmer", 1, "-stemmer <spec>", "\tThe stemmering algorihtm (classname plus parameters) to use."},
    {"min-freq", 1, "-min-freq <int>", "\tThe minimum term frequency (default = 1)."},
    {"optimize", 0, "-optimize",
     "\tIf this is set, the maximum number of words and the \n\tminimum term frequency is not enforced on a "
     "per-class \n\tbasis but based on the documents in all the classes \n \t(even if a class attribute is "
     "set)."},
    {"stopwords", 1, "-stopwords <file>",
     "\tA file containing stopwords to override the default ones.\n\tUsing this option automatically sets the "
     "flag ('-S') to use the\n \tstoplist if the file exists.\n \tFormat: one stopword per line, lines starting "
     "with '#'\n\tare interpreted as comments and ignored."},
    {"tokenizer", 1, "-tokenizer <spec>",
     "\tThe tokenizing algorihtm (classname plus parameters) to use.\n\t(default: WordTokenizer)"},
};

// An option given with an empty value counts as one not given, so the value_or defaults in
// setOptions cover both cases.
std::optional<std::string> value(const char* name, std::vector<std::string>& options) {
    auto v = Utilities::getOption(name, options);
    if (v && v->empty()) return std::nullopt;
    return v;
}

// A nested option text cut at its double quotes: the class name, then the tokenizer's own options
// (NGramTokenizer"-min 1"-max 3" gives NGramTokenizer, -min 1, -max 3 and an empty piece). The option
// reader for whole option texts would run the quoted options into the class name. Without quotes, or with
// a blank between the class name and the first quote (as getOptions writes the tokenizer's options, each
// element quoted with its escapes where it needs it), the text is a class name followed by its options as
// written on a command line.
std::vector<std::string> optionTextPieces(std::string_view optionText) {
    const std::string_view trimmed = platform::trimBlanks(optionText);
    const auto firstQuote = trimmed.find('"');
    // A blank before the first quote, as in X -a "b c", means ordinary command-line quoting. A
    // quote directly after the name, as in X"-a 1", means the quote is a separator. With a quote
    // at position 0 there is no preceding character to look at, and the text is cut at its quotes,
    // which gives an empty class name.
    if (firstQuote == std::string_view::npos || (firstQuote > 0 && platform::isBlank(trimmed[firstQuote - 1])))
        return optionElements(optionText);
    std::vector<std::string> pieces;
    // The loop ends from inside, after the last piece is stored, so text behind the final quote is
    // kept and a closing quote adds an empty piece. The views point into optionText; the pieces
    // are copies and outlive it.
    for (std::string_view rest = platform::trimBlanks(optionText);;) {
        const auto quote = rest.find('"');
        // When no quote is left, the position is npos and substr takes the whole remainder.
        pieces.emplace_back(platform::trimWhiteSpace(rest.substr(0, quote)));
        if (quote == std::string_view::npos) break;
        rest.remove_prefix(quote + 1);
    }
    return pieces;
}

// The tokenizer a "-tokenizer" value names, with its options. A name that names no tokenizer, or options
// the tokenizer does not take, would leave every text without words: such a value is refused.
std::unique_ptr<ITokenizer> tokenizerOf(const std::string& optionText) {
    // The first piece is the class name, the others are options. The list may be empty for an
    // empty text, hence the check before front() is used.
    auto pieces = optionTextPieces(optionText);
    std::unique_ptr<ITokenizer> tokenizer;
    if (!pieces.empty())
        if (auto made = platform::ClassRegistry::createAs<ITokenizer>(pieces.front())) tokenizer = made->clone();
    // Shows the alert and then throws, so it does not return: the code after a call to it can rely
    // on the condition that was tested.
    const auto refuse = [&] {
        const std::string text = platform::stringWithFormat(datamsg::kIllegalOptionValueText, "tokenizer",
                                                            optionText, textmsg::kExpectedTokenizer);
        platform::alert(datamsg::kIllegalOptionValue, text);
        throw OptionValueError(datamsg::kIllegalOptionValue, text);
    };
    // Also covers an empty list of pieces, since no tokenizer was made then; this has to come
    // before pieces.front() is touched.
    if (!tokenizer) refuse();
    // The class name has done its work. Left in place, it would be taken for an unread option by
    // the check below.
    pieces.front().clear();
    if (dynamic_cast<OptionHandler*>(tokenizer.get())) tokenizer->setOptions(pieces);
    // Any text still left counts as an option the tokenizer did not take. A tokenizer that is no
    // OptionHandler was never offered the pieces, so for it every non-empty option leads to
    // refusal.
    if (std::any_of(pieces.begin(), pieces.end(), [](const std::string& piece) { return !piece.empty(); }))
        refuse();
    return tokenizer;
}

// The tokenizer as a "-tokenizer" value: its class name, then its options as the nested options of the
// learners are written, so that setOptions makes the same tokenizer again. The class name stands alone
// when it alone gives the options back (a tokenizer as made, or as set from its bare name), and for a
// tokenizer that takes no options from its owner.
std::string tokenizerOptionText(const ITokenizer& tokenizer) {
    const std::string name = tokenizer.className();
    if (!dynamic_cast<const OptionHandler*>(&tokenizer)) return name;
    const std::vector<std::string> own = tokenizer.getOptions();
    // A new tokenizer of the same class serves as the yardstick: options equal to its own need not
    // be written.
    const auto fresh = platform::ClassRegistry::createAs<ITokenizer>(name);
    if (own.empty() || !fresh || fresh->getOptions() == own) return name;
    // Second comparison, after setOptions with an empty list, because defaults applied there may
    // differ from the state a tokenizer is made in.
    std::vector<std::string> none;
    fresh->setOptions(none);
    if (fresh->getOptions() == own) return name;
    // The blank after the name matters: it makes optionTextPieces read the rest as command-line
    // elements instead of cutting it at the quotes.
    return name + " " + Utilities::joinOptions(own);
}

}  // namespace

std::vector<Option> StringToWordVector::listOptions() const {
    std::vector<Option> options;
    for (const auto& o : kOptions) options.emplace_back(o.description, o.name, o.arguments, o.synopsis);
    return options;
}

// An option left out returns its setting to the default rather than leaving it alone, so an empty
// list resets range, prefix, counts, switches, stemmer and tokenizer.
void StringToWordVector::setOptions(std::vector<std::string>& options) {
    // The numbers are read first: a refused value leaves every setting as it was.
    const long wordsToKeep = getIntegerOption("word-keep", options, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max())
                                 .value_or(1000);
    // A percentage of the rows; any rate below 1% of them means no periodic pruning.
    const double pruneRate = getNumberOption("prune-rate", options, kAnyNumber.first, 100.0).value_or(-1.0);
    const long minTermFreq = getIntegerOption("min-freq", options, kAnyInteger.first, kAnyInteger.second).value_or(1);
    // The window's name for the normalisation mode is read as the filter's own.
    auto mode = getIntegerOption("filter-type", options, kAnyInteger.first, kAnyInteger.second);
    // Looked up only when filter-type is absent. If both are given, filter-type wins and norm-func
    // is not read here.
    if (!mode) mode = getIntegerOption("norm-func", options, kAnyInteger.first, kAnyInteger.second);
    const auto optionText = value("tokenizer", options);
    // Built before the first setter because tokenizerOf can throw; a refused tokenizer then leaves
    // the filter's settings untouched. It stays in this local until the last line hands it over.
    std::unique_ptr<ITokenizer> tokenizer =
        optionText ? tokenizerOf(*optionText) : std::make_unique<WordTokenizer>();
    setSelectedRange(value("range-strings", options).value_or("first-last"));
    setInvertSelection(Utilities::getFlag("invert", options));
    setAttributeNamePrefix(value("prefix", options).value_or(""));
    setWordsToKeep(wordsToKeep);
    setPeriodicPruning(pruneRate);
    setMinTermFreq(minTermFreq);
    setOutputWordCounts(Utilities::getFlag("word-count", options));
    setTFTransform(Utilities::getFlag("tft", options));
    setIDFTransform(Utilities::getFlag("idft", options));
    setDoNotOperateOnPerClassBasis(Utilities::getFlag("optimize", options));
    SelectedTag selection;
    const long code = mode.value_or(0);
    selection.selectedTag(code, TAGS_FILTER());
    // The mode is set only when the selection really holds the tag asked for. A code without a
    // tag, say 7, raises no error and leaves the earlier mode in force.
    if (selection.getSelectedTag() && selection.getSelectedTag()->getID() == code) setNormalizeDocLength(selection);
    setLowerCaseTokens(Utilities::getFlag("lowercase", options));
    // Must come before setStopwords, which switches the stop list on for an existing file. In the
    // reverse order, a -stopwords option without -stoplist would have its effect undone by the
    // missing flag.
    setUseStoplist(Utilities::getFlag("stoplist", options));
    setStemmer(value("stemmer", options).value_or(""));
    const auto stopwords = value("stopwords", options);
    // Stays without a value when the option is missing, and setStopwords is called even so, so
    // that a location from an earlier call does not simply remain.
    std::optional<std::string> location;
    if (stopwords) location = localPathOf(*stopwords);
    setStopwords(location);
    setTokenizer(std::move(tokenizer));
}

// Each element holds an option's name and value in one string, such as "-word-keep 1000". Switches
// appear only when they are on, which suits setOptions, where a missing flag means false.
std::vector<std::string> StringToWordVector::getOptions() const {
    std::vector<std::string> options;
    options.push_back(platform::stringWithFormat("-range-strings %@ ", getSelectedRange()));
    if (m_invertSelection) options.push_back("-invert");
    std::string prefix = m_Prefix;
    // Only the copy is trimmed, to find out whether anything but blanks and tabs is there. For a
    // prefix of blanks alone, find_first_not_of gives npos, the copy becomes empty and no option
    // is written; otherwise m_Prefix goes out with its leading blanks.
    prefix.erase(0, prefix.find_first_not_of(" \t"));
    if (!prefix.empty()) options.push_back(platform::stringWithFormat("-prefix %@", m_Prefix));
    options.push_back(platform::stringWithFormat("-word-keep %ld", m_WordsToKeep));
    // %f writes six decimals: the unset rate appears as -1.000000 and 12.5 as 12.500000.
    options.push_back(platform::stringWithFormat("-prune-rate %f", m_PeriodicPruningRate));
    if (m_OutputCounts) options.push_back("-word-count");
    if (m_TFTransform) options.push_back("-tft");
    if (m_IDFTransform) options.push_back("-idft");
    options.push_back(platform::stringWithFormat("-filter-type %ld", m_filterType));
    if (getLowerCaseTokens()) options.push_back("-lowercase");
    if (getUseStoplist()) options.push_back("-stoplist");
    options.push_back(platform::stringWithFormat("-stemmer %@", getStemmer().className()));
    options.push_back(platform::stringWithFormat("-min-freq %ld", m_minTermFreq));
    if (m_doNotOperateOnPerClassBasis) options.push_back("-optimize");
    if (m_Stopwords) {
        // With an error code, is_regular_file answers false for an unreadable path instead of
        // throwing. The option is written only for a plain file, so a folder or a location that no
        // longer exists is left out.
        std::error_code ec;
        if (std::filesystem::is_regular_file(*m_Stopwords, ec))
            options.push_back(platform::stringWithFormat("-stopwords %@", *m_Stopwords));
    }
    // Without a tokenizer the option is omitted, and setOptions then chooses a WordTokenizer.
    if (m_Tokenizer) options.push_back(platform::stringWithFormat("-tokenizer %@", tokenizerOptionText(*m_Tokenizer)));
    return options;
}

std::string StringToWordVector::outputWordCountsTipText() {
    return "Output word counts rather than boolean 0 or 1 (indicating presence or absence of a word).";
}
// Describes the same range that -range-strings sets: setAttributeIndices and setSelectedRange both
// write m_SelectedRange.
std::string StringToWordVector::attributeIndicesTipText() {
    return "Specify range of attributes to act on. This is a comma separated list of attribute indices, with "
           "\"first\" and \"last\" valid values. Specify an inclusive range with \"-\". E.g: "
           "\"first-3,5,6-10,last\".";
}
std::string StringToWordVector::invertSelectionTipText() {
    return "Set attribute selection mode. If false, only selected attributes in the range will be worked on; if "
           "true, only non-selected attributes will be processed.";
}
std::string StringToWordVector::attributeNamePrefixTipText() {
    return "Prefix for the created attribute names. (default: \"\")";
}
std::string StringToWordVector::wordsToKeepTipText() {
    return "The number of words (per class if there is a class attribute assigned) to attempt to keep.";
}
std::string StringToWordVector::periodicPruningTipText() {
    return "Specify the rate (x% of the input dataset) at which to periodically prune the dictionary. "
           "wordsToKeep prunes after creating a full dictionary. You may not have enough memory for this "
           "approach.";
}
// A count of 0 stays 0 under this formula, since log(1) is 0, so absent words keep the value 0.
std::string StringToWordVector::TFTransformTipText() {
    return "Sets whether if the word frequencies should be transformed into:\n  log(1+fij) \n where fij is the "
           "frequency of word i in document (instance) j.";
}
// With 100 documents, 10 of them holding the word, a count of 3 becomes 3 ln(10), about 6.91. A
// word found in every document becomes 0, because ln(1) is 0.
std::string StringToWordVector::IDFTransformTipText() {
    return "Sets whether if the word frequencies in a document should be transformed into: \n  fij*log(num of "
           "Docs/num of Docs with word i) \n where fij is the frequency of word i in document (instance) j.";
}
// The setting behind this text has three values, not two: FILTER_NONE (0), FILTER_NORMALIZE_ALL
// (1) and FILTER_NORMALIZE_TEST_ONLY (2).
std::string StringToWordVector::normalizeDocLengthTipText() {
    return "Sets whether if the word frequencies for a document (instance) should be normalized or not.";
}
std::string StringToWordVector::lowerCaseTokensTipText() {
    return "If set then all the word tokens are converted to lower case before being added to the dictionary.";
}
std::string StringToWordVector::doNotOperateOnPerClassBasisTipText() {
    return "If this is set, the maximum number of words and the minimum term frequency is not enforced on a "
           "per-class basis but based on the documents in all the classes (even if a class attribute is set).";
}
std::string StringToWordVector::minTermFreqTipText() {
    return "Sets the minimum term frequency. This is enforced on a per-class basis.";
}
// This switch can also come on without -stoplist, through a stop-word file that exists.
std::string StringToWordVector::useStoplistTipText() {
    return "Ignores all the words that are on the stoplist, if set to true.";
}
std::string StringToWordVector::stemmerTipText() {
    return "The stemming algorithm to use on the words.";
}
std::string StringToWordVector::stopwordsTipText() {
    return "The file containing the stopwords (if this is a directory then the default ones are used).";
}
std::string StringToWordVector::tokenizerTipText() {
    return "The tokenizing algorithm to use on the strings.";
}

}  // namespace norvatek
