#pragma once
// Multinomial naive Bayes for documents given as word-count vectors: every numeric attribute is a word,
// every value its (weighted) number of occurrences. Word counts per class and class counts are
// Laplace-smoothed; a document scores the sum of its counts times the log probabilities of its words.
// Counts are real-valued, so weighted or fractional word vectors add what they hold.
//
// A. McCallum, K. Nigam, A comparison of event models for naive Bayes text classification. AAAI-98
// Workshop on Learning for Text Categorization (1998).

#include "classifiers/framework/AbstractClassifier.h"

#include <memory>
#include <vector>

namespace norvatek {

class NaiveBayesMultinomial : public AbstractClassifier {
public:
    std::string className() const override { return "NaiveBayesMultinomial"; }
    static std::string globalInfo();

    // Rows with a missing class are left out (the caller's data is not changed). A negative count is
    // alerted once per training and counted as it is.
    void buildClassifier(const InstancesDataset& data) override;
    // The class priors times exp(score - the largest score), normalised. Missing counts count nothing.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // Sum over the row's word values of value x log P(word | class).
    double probOfDocGivenClass(const Instance& instance, long classIndex) const;
    // ln(n!), from a cache grown as far as asked.
    double lnFactorial(long n);
    std::optional<std::string> toString() const override;
    // The training rows with a class, as the archive holds them (a dataset of its own on every call).
    std::shared_ptr<InstancesDataset> getTransformedData() const override;

    const std::vector<std::vector<double>>& m_probOfWordGivenClassField() const { return m_probOfWordGivenClass; }
    const std::vector<double>& m_probOfClassField() const { return m_probOfClass; }

    // Keyed archive: "ProbOfWordGivenClass", "ProbOfClass", "HeaderInfo", "LnFactorialCache",
    // "NumClasses", "NumAttributes", "Instances".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // No model, as before any training.
    void dropModel();

    std::vector<std::vector<double>> m_probOfWordGivenClass;
    std::vector<double> m_probOfClass;
    long m_numAttributes = 0;
    long m_numClasses = 0;
    std::vector<double> m_lnFactorialCache{0.0, 0.0};
    std::shared_ptr<InstancesDataset> m_headerInfo;
    // The training rows: as read from an archive, or, for rows whose values and lengths a compact copy can
    // hold, nothing and that copy in their place.
    std::shared_ptr<InstancesDataset> m_Instances;
    struct TrainingRows;
    std::shared_ptr<const TrainingRows> m_trainingRows;
    // m_probOfWordGivenClass by word, the classes of a word side by side (padded to whole vectors), so that
    // a document is scored for every class in one pass over its values.
    std::vector<double> m_wordClassLogs;
    std::size_t m_classLanes = 0;
    void layOutWordLogs();
};

// Complement naive Bayes: each class weighs a word by the log of its smoothed share among the counts of
// all other classes, and a document goes to the class whose weighted sum is the smallest. Counts are
// real-valued.
//
// J. D. M. Rennie, L. Shih, J. Teevan, D. R. Karger, Tackling the poor assumptions of naive Bayes text
// classifiers. ICML 2003.
class ComplementNaiveBayes : public AbstractClassifier {
public:
    std::string className() const override { return "ComplementNaiveBayes"; }
    static std::string globalInfo();

    // A negative count stops the training with one alert and leaves the learner untrained.
    void buildClassifier(const InstancesDataset& data) override;
    // The class of the smallest score (the first on ties); before training an alert and class 0.
    double classifyInstance(const Instance& instance) override;
    std::optional<std::string> toString() const override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    // Options "-N" and "-S <smoothing>", without the base's.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    bool getNormalizeWordWeights() const { return m_normalizeWordWeights; }
    void setNormalizeWordWeights(bool value) { m_normalizeWordWeights = value; }
    double getSmoothingParameter() const { return smoothingParameter; }
    void setSmoothingParameter(double value) { smoothingParameter = value; }
    static std::string normalizeWordWeightsTipText();
    static std::string smoothingParameterTipText();

    const std::optional<std::vector<std::vector<double>>>& wordWeightsField() const { return wordWeights; }

    // Keyed archive: "WordWeights", "SmoothingParameter", "NormalizedWordWeights", "NumClasses", "Header",
    // "Instances".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::optional<std::vector<std::vector<double>>> wordWeights;
    double smoothingParameter = 1.0;
    bool m_normalizeWordWeights = false;
    long numClasses = 0;
    std::shared_ptr<InstancesDataset> header;
    std::shared_ptr<InstancesDataset> m_Instances;
};

}  // namespace norvatek
