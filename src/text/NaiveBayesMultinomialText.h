#pragma once
// Multinomial naive Bayes on raw text: reads every string attribute of a row itself, cuts it into words
// with its own word tokenizer, cleans, drops stop words and stems them, and counts the words per class
// (weighted by the row). Every word starts in every class at the Laplace count; words that stay rare are
// pruned (periodically and at the end of a training). Classification is in log space with an optional
// document-length normalisation. Other attribute kinds are accepted and ignored.
//
// Word totals per class are doubles, so fractional (normalised or weighted) amounts are never truncated.
// The words live in one numbered word table; the running totals and the per-class counts are arrays
// indexed by a word's number (a row costs one lookup per distinct word). The ordered word maps that the
// report, the archive and the text window read are views built from the arrays when asked for.
// Copies are deep (through the archive, which carries the training header and the word totals), so a
// copy or a decoded model classifies as its source.

#include "text/WordCountMap.h"
#include "text/WordTable.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "data/core/Count.h"
#include "text/ITokenizer.h"
#include "text/TextWordSettings.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class NaiveBayesMultinomialText : public AbstractClassifier,
                                  public UpdateableClassifier,
                                  public Aggregateable,
                                  public TextWordSettings {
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
    // The word and cleaning settings are TextWordSettings'.
    bool getUseStopList() const { return m_cleaner.useStopList; }
    void setUseStopList(bool value) { m_cleaner.useStopList = value; }
    const std::shared_ptr<ITokenizer>& getTokenizer() const { return m_tokenizer; }
    void setTokenizer(std::shared_ptr<ITokenizer> tokenizer) { m_tokenizer = std::move(tokenizer); }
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
    // Class key ("0", "1", ...) -> word -> count; nothing before a training. Views of the counts, valid
    // until the model next changes.
    const std::optional<std::map<std::string, WordMap>>& m_probOfWordGivenClass() const;
    const WordMap& m_inputVector() const;
    const WordMap& m_totInputVector() const;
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
    using Id = WordTable::Id;
    // Counts the admitted words of a row (in any order) in the row and in the running totals.
    void addWords(const std::vector<std::string>& words, double weight);
    // Empties the row's words.
    void clearRow();
    // Adds the weight to the word's count in the row; true when the row did not hold the word.
    bool addToRow(std::string_view word, double weight);
    // Adds the weight to the word's running total; true when the totals did not hold the word.
    bool addToTotals(std::string_view word, double weight);
    void clearTotals();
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
    // Whether any class dictionary holds the word.
    bool isKnown(Id id) const;

    // The word counts: number of class slots, the per-class dictionaries laid out as id * slots + class.
    struct RowWord {
        Id id;
        double count;
    };
    // Grows the arrays to the word table's size.
    void fitToWords();
    // Lays the class arrays out for at least this many classes; dictionaries kept under keys that become
    // class slots move into them.
    void ensureClassSlots(std::size_t classes);
    // The class slot a dictionary key names ("0", "1", ... below the number of slots), or none.
    std::optional<std::size_t> slotOfKey(const std::string& key) const;
    // The dictionary of a key filled from a word map (counts added to the existing ones).
    void addDictionary(const std::string& key, const WordMap& words);
    // The row's words in word order.
    const std::vector<RowWord>& sortedRow();
    void modelChanged() { m_wordsViewStale = true; }

    std::shared_ptr<InstancesDataset> m_data;
    std::shared_ptr<InstancesDataset> m_Instances;
    std::optional<std::vector<double>> m_probOfClass;
    std::optional<std::vector<double>> m_wordsPerClass;
    std::string m_bigDataSupportURL;
    WordTable m_vocabulary;           // every word met (rows, dictionaries); numbers never change
    std::vector<double> m_total;      // running total per word
    std::vector<char> m_inTotal;      // whether the totals hold the word
    bool m_hasWords = false;          // the class dictionaries exist (after a training or a decode)
    std::size_t m_classSlots = 0;
    std::vector<char> m_hasDictionary;      // per class slot
    std::vector<double> m_classCount;       // word * slots + class
    std::vector<char> m_inClass;            // word * slots + class: the dictionary holds the word
    std::map<std::string, WordMap> m_otherDictionaries;  // archived under keys that name no class slot
    std::vector<RowWord> m_row;
    bool m_rowSorted = true;
    mutable std::optional<std::map<std::string, WordMap>> m_wordsView;
    mutable WordMap m_totalsView;
    mutable WordMap m_rowView;
    mutable bool m_wordsViewStale = true;
    mutable bool m_totalsViewStale = true;
    mutable bool m_rowViewStale = true;
    bool m_stopwordsLoaded = false;
    std::optional<std::string> m_stopwordsFile;
    std::shared_ptr<ITokenizer> m_tokenizer;
    double m_leplace = 1.0;
    double m_t = 0;
    long m_numModels = 0;
    bool m_finalized = false;
};

}  // namespace norvatek
