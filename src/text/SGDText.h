#pragma once
// A two-class linear model learnt by stochastic gradient descent straight from the string attributes:
// hinge loss (a linear support vector machine, optionally calibrated into probabilities by a logistic
// model of the margin) or log loss (logistic regression). Class value 0 is the negative class, any other
// the positive one. The model is a word dictionary (weighted count and coefficient per word), grown during
// the first epoch; words enter with the coefficient 1. Pruning keeps words frequent enough and with a
// coefficient large enough.
//
// The weight decay of every update shrinks all coefficients: it is kept as one scale factor beside the
// stored coefficients, so an update costs the row's words, not the dictionary's size. The words are
// numbered in one word table and the entries are an array indexed by number; the ordered dictionary is
// built from it when asked for.

#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/MultipleClassifiersCombiner.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "data/core/Count.h"
#include "data/options/Tag.h"
#include "text/TextWordSettings.h"
#include "text/WordCountMap.h"
#include "text/WordTable.h"
#include "text/WordTokenizer.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace norvatek {

class SGD;

class SGDText : public RandomizableMultipleClassifiersCombiner,
                public UpdateableClassifier,
                public Aggregateable,
                public TextWordSettings {
public:
    static constexpr long HINGE = 0, LOGLOSS = 1;
    // The loss tags: keys 1 to 5, IDs 0 to 4 (the same set as the numeric learner's).
    static const std::shared_ptr<const TagSet>& TAGS_SELECTION();
    // Words in code-point order; m_count the weighted count, m_weight the coefficient.
    using Dictionary = WordCountMap;

    SGDText();
    SGDText(const SGDText& other);
    SGDText& operator=(const SGDText& other);
    ~SGDText() override;
    std::string className() const override { return "SGDText"; }
    static std::string globalInfo();

    // ---- Training and classification -------------------------------------------------------------------
    void buildClassifier(const InstancesDataset& data) override;
    // m_epochs passes over the rows in their order; the dictionary grows in the first. False when stopped.
    bool train(const InstancesDataset& data);
    void updateClassifier(const Instance& instance) override { updateClassifier(instance, true); }
    void updateClassifier(const Instance& instance, bool updateDictionary);
    // False (after the alert) when the stop-word file cannot be read; the row then gives no words.
    bool tokenizeInstance(const Instance& instance, bool updateDictionary);
    // The score of a word map: amounts (optionally scaled to the norm) times the coefficients of the words
    // that count (frequent enough, coefficient large enough).
    double dotProd(const Dictionary& words) const;
    double svmOutput() const;
    double dloss(double z) const;
    void pruneDictionary(bool force);
    void initializeSVMProbs(const InstancesDataset& data);
    // Two entries; without a calibration model the hinge answer.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    void reset();
    // The dictionary with the decay applied to its coefficients; nothing before a build.
    std::optional<Dictionary> getDictionary() const;
    long getDictionarySize() const;
    double bias() const { return m_bias; }
    void setBias(double bias) { m_bias = bias; }
    void batchFinished() { pruneDictionary(true); }

    // ---- Merging models of other processes (sum, then the mean at finalizeAggregation) -------------------
    bool aggregate(const platform::Object& other) override;
    void finalizeAggregation() override;

    // ---- Settings ---------------------------------------------------------------------------------------
    void setLossFunction(const SelectedTag& selection);
    SelectedTag getLossFunction() const;
    bool getOutputProbsForSVM() const { return m_fitLogistic; }
    void setOutputProbsForSVM(bool value) { m_fitLogistic = value; }
    double getLearningRate() const { return m_learningRate; }
    void setLearningRate(double value) { m_learningRate = value; }
    double getLambda() const { return m_lambda; }
    void setLambda(double value) { m_lambda = value; }
    long getEpochs() const { return m_epochs; }
    void setEpochs(long value) { m_epochs = value; }
    // The word and cleaning settings are TextWordSettings'.
    double getMinAbsoluteCoefficientValue() const { return m_minAbsCoefficient; }
    void setMinAbsoluteCoefficientValue(double value) { m_minAbsCoefficient = value; }
    // A path or "file://" location; none leaves the setting. The file is read once, at the next row.
    void setStopwordsHandler(const std::optional<std::string>& location);
    const std::optional<std::string>& getStopwords() const { return m_stopwordsFile; }
    const StopWords& getStopwordsHandler() const { return m_cleaner.stopwords(); }
    const WordTokenizer& getTokenizer() const { return m_tokenizer; }
    void setTokenizer(const WordTokenizer& tokenizer) {
        m_tokenizer = tokenizer;
        forgetTokens();
    }
    long m_lossField() const { return m_loss; }
    double m_tField() const { return m_t; }

    static std::string lossFunctionTipText();
    static std::string outputProbsForSVMTipText();
    static std::string learningRateTipText();
    static std::string lambdaTipText();
    static std::string epochsTipText();
    static std::string useWordFrequenciesTipText();
    static std::string periodicPruningTipText();
    static std::string minWordFrequencyTipText();
    static std::string minAbsoluteCoefficientValueTipText();
    static std::string normalizeDocLengthTipText();
    static std::string normTipText();
    static std::string LNormTipText();
    static std::string lowercaseTokensTipText();
    static std::string stopwordsHandlerTipText();
    static std::string tokenizerTipText();
    static std::string stemmerTipText();

    std::vector<Option> listOptions() const override;
    // The base flags are read too and left out of the leftover check.
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::optional<std::string> toString() const override;

    // The keys of the settings and the model ("m_periodicP" ... "Normalize"); the dictionary keeps counts
    // and coefficients; the calibration flag and the stop-word file are archived too ("m_fitLogistic",
    // "m_stopwordsFile").
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    using Id = WordTable::Id;
    // A word of the row being processed: its number, count (and the weight an archive may carry).
    struct RowWord {
        Id id;
        double count;
        double weight;
    };
    using Row = std::vector<RowWord>;
    double coefficient(const Count& entry) const { return entry.m_weight * m_scale; }
    bool counts(const Count& entry) const;
    // The dictionary entry of a word number, or none when the dictionary lacks the word.
    const Count* entryOf(Id id) const { return id < m_inDictionary.size() && m_inDictionary[id] ? &m_entries[id] : nullptr; }
    // Grows the entry arrays to the word table's size.
    void fitToWords();
    // Adds a word map's entries to the dictionary (entries new to it start at zero).
    void addToDictionary(const Dictionary& words);
    // The row's words as a word map; the row from a word map.
    Dictionary rowWords() const;
    void setRow(const Dictionary& words);
    // The score of the row being processed (as dotProd of its words).
    double rowScore() const;
    // A row's words looked up in the dictionary: the entry's number (npos for a word not in it), the amount
    // the score takes (scaled to the norm when normalising) and the amount the step takes.
    struct ResolvedWord {
        Id entry;
        double scoreAmount;
        double stepAmount;
    };
    using Resolved = std::vector<ResolvedWord>;
    // Appends the row's words, looked up, to out.
    void resolve(const Row& row, Resolved& out);
    // Whether a row takes part in training: it has a dataset with a class, and its class value.
    static bool learns(const Instance& instance);
    // The gradient step of one row of this class value (and the calibration model's update).
    void step(const Instance& instance, std::span<const ResolvedWord> words, double classValue);
    // Moves the scale into the stored coefficients.
    void foldScale();
    bool ensureStopList();
    // Empties the token table (the tokenizer, the stop list or the cleaning settings changed).
    void forgetTokens() {
        m_tokens.clear();
        m_tokenWords.clear();
    }

    double m_minAbsCoefficient = 0.001;
    // Stored coefficients; the real ones are these times m_scale. The entries of words numbered in the
    // word table, with whether the dictionary holds each word; no dictionary before a build.
    bool m_hasDictionary = false;
    WordTable m_vocabulary;
    std::vector<Count> m_entries;
    std::vector<char> m_inDictionary;
    double m_scale = 1.0;
    bool m_stopListReady = false;
    WordTokenizer m_tokenizer;
    double m_lambda = 0.0001;
    double m_learningRate = 0.01;
    double m_t = 0;
    double m_bias = 0;
    double m_numInstances = 0;
    std::shared_ptr<InstancesDataset> m_data;
    long m_epochs = 30;
    Row m_inputVector;  // in word order
    // Tokens met (their UTF-16 units as bytes), numbered, and the number of each one's word (npos: the
    // cleaning drops it), valid for the cleaning settings m_tokenState names.
    WordTable m_tokens;
    std::vector<Id> m_tokenWords;
    std::string m_tokenState;
    std::shared_ptr<SGD> m_svmProbs;
    bool m_fitLogistic = false;
    std::shared_ptr<InstancesDataset> m_fitLogisticStructure;
    long m_loss = HINGE;
    long m_numModels = 0;
    std::optional<std::string> m_stopwordsFile;
};

}  // namespace norvatek
