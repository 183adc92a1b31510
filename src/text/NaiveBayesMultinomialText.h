#pragma once
// Multinomial naive Bayes on raw text: reads every string attribute of a row itself, cuts it into words
// with its own word tokenizer, cleans, drops stop words and stems them, and counts the words per class
// (weighted by the row). Every word starts in every class at the Laplace count; words that stay rare are
// pruned (periodically and at the end of a training). Classification is in log space with an optional
// document-length normalisation. Other attribute kinds are accepted and ignored.
//
// Word totals per class are doubles, so fractional (normalised or weighted) amounts are never truncated.
// Copies are deep (through the archive, which carries the training header and the word totals), so a
// copy or a decoded model classifies as its source.

#include "text/WordCountMap.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "data/core/Count.h"
#include "text/ITokenizer.h"
#include "text/TokenCleaner.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class NaiveBayesMultinomialText : public AbstractClassifier, public UpdateableClassifier, public Aggregateable {
public:
    // Words in code-point order (UTF-8 keys compare as code points), looked up by hash.
    using WordMap = WordCountMap;

    NaiveBayesMultinomialText();
    NaiveBayesMultinomialText(const NaiveBayesMultinomialText& other);
    NaiveBayesMultinomialText& operator=(const NaiveBayesMultinomialText& other);
    ~NaiveBayesMultinomialText() override;
    std::string className() const override { return "NaiveBayesMultinomialText"; }
    virtual std::string globalInfo() const;

    // ---- Training and classification -------------------------------------------------------------------
    void buildClassifier(const InstancesDataset& data) override;
    void updateClassifier(const Instance& instance) override { updateClassifier(instance, true); }
    void updateClassifier(const Instance& instance, bool updateDictionary);
    // Fills the row's word vector (and the running totals); with the flag on, adds it to the class
    // dictionaries. False when the stop-word file could not be read (the row then gives no words).
    virtual bool tokenizeInstance(const Instance& instance, bool updateDictionary);
    void pruneDictionary(bool force);
    // Nothing (the framework alerts) before a training.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // Drops the model (class counts, word totals, dictionaries) and restarts the row counter at 1.
    void reset();
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    // ---- Settings ---------------------------------------------------------------------------------------
    bool getUseWordFrequencies() const { return m_wordFrequencies; }
    void setUseWordFrequencies(bool value) { m_wordFrequencies = value; }
    bool getLowercaseTokens() const { return m_cleaner.lowerCaseTokens; }
    void setLowercaseTokens(bool value) { m_cleaner.lowerCaseTokens = value; }
    long getPeriodicPruning() const { return m_periodicP; }
    void setPeriodicPruning(long value) { m_periodicP = value; }
    double getMinWordFrequency() const { return m_minWordP; }
    void setMinWordFrequency(double value) { m_minWordP = value; }
    bool getNormalizeDocLength() const { return m_normalize; }
    void setNormalizeDocLength(bool value) { m_normalize = value; }
    double getNorm() const { return m_norm; }
    void setNorm(double value) { m_norm = value; }
    double getLNorm() const { return m_lnorm; }
    void setLNorm(double value) { m_lnorm = value; }
    bool getUseStopList() const { return m_cleaner.useStopList; }
    void setUseStopList(bool value) { m_cleaner.useStopList = value; }
    const std::shared_ptr<ITokenizer>& getTokenizer() const { return m_tokenizer; }
    void setTokenizer(std::shared_ptr<ITokenizer> tokenizer) { m_tokenizer = std::move(tokenizer); }
    const Stemmer& getStemmer() const { return m_cleaner.stemmer(); }
    // "LovinsStemmer", "IteratedLovinsStemmer", "PorterStemmer"; any other name, or none, the empty stemmer.
    void setStemmer(const std::optional<std::string>& className);
    const std::optional<std::string>& getStopwords() const { return m_stopwordsFile; }
    // A path or "file://" location; none means the application-support folder. An existing file switches
    // the stop list on (never off); its words are loaded at the next row, when none were loaded yet.
    void setStopwords(std::optional<std::string> location);

    std::string stemmerTipText() const;
    std::string tokenizerTipText() const;
    std::string useWordFrequenciesTipText() const;
    std::string lowercaseTokensTipText() const;
    std::string periodicPruningTipText() const;
    std::string minWordFrequencyTipText() const;
    std::string normalizeDocLengthTipText() const;
    std::string normTipText() const;
    std::string LNormTipText() const;
    std::string useStopListTipText() const;
    std::string stopwordsTipText() const;

    std::vector<Option> listOptions() const override;
    // The base flags are read too and left out of the leftover check.
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::optional<std::string> toString() const override;

    // ---- Merging models of other processes ---------------------------------------------------------------
    // Classes are matched by the class attribute's name and labels. The word totals are recomputed.
    bool aggregate(const platform::Object& other) override;
    void finalizeAggregation() override;

    // ---- Fields the text window reads ----------------------------------------------------------------------
    const std::shared_ptr<InstancesDataset>& m_dataField() const { return m_data; }
    const std::optional<std::vector<double>>& m_probOfClassField() const { return m_probOfClass; }
    const std::optional<std::vector<double>>& m_wordsPerClassField() const { return m_wordsPerClass; }
    // Class key ("0", "1", ...) -> word -> count; nothing before a training.
    const std::optional<std::map<std::string, WordMap>>& m_probOfWordGivenClass() const { return m_words; }
    const WordMap& m_inputVector() const { return m_input; }
    const WordMap& m_totInputVector() const { return m_totInput; }
    const StopWords& m_stopwordsField() const { return m_cleaner.stopwords(); }
    double m_tField() const { return m_t; }
    long m_numModelsField() const { return m_numModels; }
    const std::string& bigDataSupportURL() const { return m_bigDataSupportURL; }

    // Keyed archive: "ProbOfWordGivenClass", "ProbOfClass", "Stopwords", "StopwordsFile", "Tokenizer",
    // "LowercaseTokens", "Stemmer", "UseStoplist", "PeriodicP", "MinWordP" and "Norm" (doubles; integer
    // archives read), "WordFrequencies", "Normalize", "LNorm", "Leplace", "NumModels"; and the training
    // header "Header" and the word totals "WordsPerClass" (recomputed from the dictionaries when absent).
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    static std::string classKey(long classIndex) { return std::to_string(classIndex); }

protected:
    // Counts the admitted words of a row (in any order) in the row and in the running totals.
    void addWords(const std::vector<std::string>& words, double weight);
    // The dictionary update of one row of the given class from m_inputVector.
    void updateDictionaries(const Instance& instance);
    // The class labels of the training header, for merging and reports.
    std::vector<std::string> classLabels() const;
    // Recomputes the per-class word totals from the dictionaries.
    void recomputeWordTotals();
    // The name the report starts with when nothing is trained.
    virtual std::string reportName() const { return "NaiveBayesMultinomialText"; }
    // Loads the stop-word file once; false after the alert when it cannot be read.
    bool ensureStopList();
    const CharacterSet& separators() const;
    // The amount one word of the row contributes (count or presence; scaled when normalising).
    double amountOf(double count, double length) const;
    double documentLength(bool knownOnly) const;
    bool isKnown(const std::string& word) const;

    std::shared_ptr<InstancesDataset> m_data;
    std::shared_ptr<InstancesDataset> m_Instances;
    std::optional<std::vector<double>> m_probOfClass;
    std::optional<std::vector<double>> m_wordsPerClass;
    std::optional<std::map<std::string, WordMap>> m_words;
    std::string m_bigDataSupportURL;
    WordMap m_input;
    WordMap m_totInput;
    TokenCleaner m_cleaner;
    bool m_stopwordsLoaded = false;
    std::optional<std::string> m_stopwordsFile;
    std::shared_ptr<ITokenizer> m_tokenizer;
    long m_periodicP = 0;
    double m_minWordP = 3.0;
    bool m_wordFrequencies = false;
    bool m_normalize = false;
    double m_norm = 1.0;
    double m_lnorm = 2.0;
    double m_leplace = 1.0;
    double m_t = 0;
    long m_numModels = 0;
    bool m_finalized = false;
};

}  // namespace norvatek
