#pragma once
// The word-vector filter: replaces the string attributes of a dataset by one numeric attribute per word.
// The dictionary comes from the first batch (per class value unless told otherwise), with the words to
// keep and the minimum frequency; every row, of the first batch and later ones, becomes presence or
// counts of the dictionary words, optionally transformed (ln(1 + f), f ln(N / D)) and scaled to the
// first batch's average document length. The dictionary pass also gathers per-class statistics of the
// words and of the opinion-lexicon hits, reported by toString.

#include "data/options/Range.h"
#include "data/options/Tag.h"
#include "filters/Filter.h"
#include "platform/JsonValue.h"
#include "text/ITokenizer.h"
#include "text/TokenCleaner.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvatek {

class StringToWordVector : public Filter {
public:
    static constexpr long FILTER_NONE = 0, FILTER_NORMALIZE_ALL = 1, FILTER_NORMALIZE_TEST_ONLY = 2;
    static const std::shared_ptr<const TagSet>& TAGS_FILTER();
    // Words in code-point order (UTF-8 keys compare as code points).
    using WordWeights = std::map<std::string, double>;

    StringToWordVector();
    ~StringToWordVector() override;
    std::string className() const override { return "StringToWordVector"; }
    std::string globalInfo() const override;

    // ---- Filter protocol ----------------------------------------------------------------------------
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    // Besides the base's fields, the settings and what the first batch taught (the dictionary, the
    // document counts and the average document length): a filter read back converts every row as the
    // filter it was written from (a model trained through it, copied or sent between the steps of a job,
    // predicts as before), and the word statistics the report prints, so that a copy reports the same.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;

    // ---- Dictionary and conversion --------------------------------------------------------------------
    void determineSelectedRange();
    // False, after the alert, when the stop-word file cannot be read.
    bool determineDictionary();
    // Appends the converted (not yet normalised) row; answers the number of copied attributes.
    long convertInstancewoDocNorm(const Instance& instance, std::vector<std::shared_ptr<Instance>>& out);
    // The converted values of the row written into `values` (as long as the output format, zeros).
    void convertValues(const Instance& instance, std::span<double> values);
    // Scales the word values to the average document length; throws NormalizeError when it is unset.
    void normalizeInstance(Instance& instance, long firstWord) const;
    // Ascending Shell sort with the gaps 1, 4, 13, 40, ...
    static void sortArray(std::vector<long>& array);
    // The first word (in word order) whose stem this is, from the stem table; nothing without one.
    std::optional<std::string> getFirstStemKey(const std::string& stem) const;

    // ---- Report ---------------------------------------------------------------------------------------
    // Made on a copy of the statistics, so every report on the same statistics is the same; publishes
    // the reduced word maps and the network.
    std::string toString();

    // ---- Options ----------------------------------------------------------------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    bool getOutputWordCounts() const { return m_OutputCounts; }
    void setOutputWordCounts(bool value) { m_OutputCounts = value; }
    std::string getSelectedRange() const { return m_SelectedRange.getRanges(); }
    void setSelectedRange(std::string_view range) { m_SelectedRange.setRanges(range); }
    std::string getAttributeIndices() const { return m_SelectedRange.getRanges(); }
    void setAttributeIndices(std::string_view range) { m_SelectedRange.setRanges(range); }
    void setAttributeIndicesArray(const std::vector<long>& indices);
    bool getInvertSelection() const { return m_invertSelection; }
    void setInvertSelection(bool value);
    const std::string& getAttributeNamePrefix() const { return m_Prefix; }
    void setAttributeNamePrefix(std::string prefix) { m_Prefix = std::move(prefix); }
    long getWordsToKeep() const { return m_WordsToKeep; }
    void setWordsToKeep(long value) { m_WordsToKeep = value; }
    double getPeriodicPruning() const { return m_PeriodicPruningRate; }
    void setPeriodicPruning(double value) { m_PeriodicPruningRate = value; }
    bool getTFTransform() const { return m_TFTransform; }
    void setTFTransform(bool value) { m_TFTransform = value; }
    bool getIDFTransform() const { return m_IDFTransform; }
    void setIDFTransform(bool value) { m_IDFTransform = value; }
    SelectedTag getNormalizeDocLength() const;
    // Taken only for a selection of TAGS_FILTER.
    void setNormalizeDocLength(const SelectedTag& selection);
    bool getLowerCaseTokens() const { return m_cleaner.lowerCaseTokens; }
    void setLowerCaseTokens(bool value) { m_cleaner.lowerCaseTokens = value; }
    bool getDoNotOperateOnPerClassBasis() const { return m_doNotOperateOnPerClassBasis; }
    void setDoNotOperateOnPerClassBasis(bool value) { m_doNotOperateOnPerClassBasis = value; }
    long getMinTermFreq() const { return m_minTermFreq; }
    void setMinTermFreq(long value) { m_minTermFreq = value; }
    bool getUseStoplist() const { return m_cleaner.useStopList; }
    void setUseStoplist(bool value) { m_cleaner.useStopList = value; }
    const Stemmer& getStemmer() const { return m_cleaner.stemmer(); }
    // "LovinsStemmer", "IteratedLovinsStemmer", "PorterStemmer"; anything else the empty stemmer.
    void setStemmer(std::string_view className);
    const std::optional<std::string>& getStopwords() const { return m_Stopwords; }
    // Switches the stop list on when the location names an existing plain file.
    void setStopwords(std::optional<std::string> location);
    ITokenizer* getTokenizer() const { return m_Tokenizer.get(); }
    void setTokenizer(std::unique_ptr<ITokenizer> tokenizer) { m_Tokenizer = std::move(tokenizer); }

    static std::string outputWordCountsTipText();
    static std::string attributeIndicesTipText();
    static std::string invertSelectionTipText();
    static std::string attributeNamePrefixTipText();
    static std::string wordsToKeepTipText();
    static std::string periodicPruningTipText();
    static std::string TFTransformTipText();
    static std::string IDFTransformTipText();
    static std::string normalizeDocLengthTipText();
    static std::string lowerCaseTokensTipText();
    static std::string doNotOperateOnPerClassBasisTipText();
    static std::string minTermFreqTipText();
    static std::string useStoplistTipText();
    static std::string stemmerTipText();
    static std::string stopwordsTipText();
    static std::string tokenizerTipText();

    // ---- What the text window reads ---------------------------------------------------------------------
    const std::map<std::string, long>& m_DictionaryField() const { return m_Dictionary; }
    const std::optional<std::map<std::string, long>>& m_Count() const { return m_CountField; }
    const std::vector<long>& m_DocsCountsField() const { return m_DocsCounts; }
    double m_AvgDocLengthField() const { return m_AvgDocLength; }
    long m_NumInstancesField() const { return m_NumInstances; }
    const std::optional<std::vector<double>>& m_probOfClass() const { return m_probOfClassField; }
    // Per class key ("0", "1", ...): after a report the reduced maps it printed, before it the statistics.
    const std::map<std::string, WordWeights>& m_probOfWordGivenClass() const { return m_published; }
    const nlohmann::ordered_json& m_netDict() const { return m_netDictField; }
    const std::vector<std::u16string>& m_posVector() const { return m_cleaner.m_posVector(); }
    const std::vector<std::u16string>& m_negVector() const { return m_cleaner.m_negVector(); }
    // The stem table (word -> stem): the "StemDictionaryEnglish" resource, read once per process, unless
    // another is set.
    void setStemWords(std::map<std::string, std::string> stemWords);
    // Words and stems of a property list of that shape (dictionary of word to stem); empty when the file
    // is missing or not such a list.
    static std::map<std::string, std::string> readStemTable(const std::string& path);

private:
    bool perClass() const;
    // The report's statistics from an archive (none when it holds none).
    void decodeStatistics(platform::KeyedUnarchiver& coder);
    long numDictionaries() const;
    void resetStatistics();
    void takeInStatistics(const Instance& row);
    void convertFirstBatch();
    struct RowBlock;
    struct TokenColumns;
    // convertValues, the dictionary column of each token met before taken from `known` (none: no such table).
    void convertValues(const Instance& instance, std::span<double> values, TokenColumns* known);

    // Settings.
    long m_filterType = FILTER_NONE;
    Range m_SelectedRange{"first-last"};
    bool m_invertSelection = false;
    bool m_OutputCounts = false;
    std::string m_Prefix;
    long m_WordsToKeep = 1000;
    double m_PeriodicPruningRate = -1.0;
    bool m_TFTransform = false;
    bool m_IDFTransform = false;
    long m_minTermFreq = 1;
    bool m_doNotOperateOnPerClassBasis = false;
    std::optional<std::string> m_Stopwords = std::string("Documents");
    std::unique_ptr<ITokenizer> m_Tokenizer;
    TokenCleaner m_cleaner;

    // State of the first batch.
    std::map<std::string, long> m_Dictionary;
    std::unordered_map<std::string, long> m_DictionaryIndex;  // the same words, for the lookup per token
    std::vector<long> m_DocsCounts;
    std::vector<long> m_wordsOfRow;  // convertValues' scratch: the word columns the row holds
    long m_NumInstances = -1;
    double m_AvgDocLength = -1.0;
    long m_firstWord = 0;
    std::optional<std::map<std::string, long>> m_CountField;
    std::optional<std::vector<double>> m_probOfClassField;
    std::vector<WordWeights> m_statistics;
    std::map<std::string, WordWeights> m_published;
    // The statistics of the last dictionary pass are in m_published (one map per class key), not yet in
    // m_statistics: a pass makes them once, and only a report needs them twice.
    bool m_statisticsPublished = false;
    platform::JsonValue m_netDictField;
    struct StemTable {
        std::map<std::string, std::string> stems;
        std::multimap<std::string, std::string> wordsByStem;  // words of one stem in word order
    };
    static std::shared_ptr<const StemTable> builtInStemTable();
    std::shared_ptr<const StemTable> m_StemWordsEnglish;  // none: the built-in table
};

}  // namespace norvatek
