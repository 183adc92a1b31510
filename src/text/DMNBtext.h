#pragma once
// Discriminative multinomial naive Bayes for word-count rows (every numeric attribute a word): the
// word and class counts grow not by plain frequencies but by how much the current model still fails to
// predict a row's class, over a set number of passes. k classes are split into one-against-the-rest
// models; with two classes the first decides alone, with more their log-odds are the scores of one soft
// maximum.
//
// J. Su, H. Zhang, C. X. Ling, S. Matwin, Discriminative parameter learning for Bayesian networks.
// ICML 2008.

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/UpdateableClassifier.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

// One class (the target, side 0) against the rest (side 1).
class DNBBinary : public platform::Codable {
public:
    std::string className() const override { return "DNBBinary"; }
    void setTargetClass(long targetClass) { m_targetClass = targetClass; }
    long getTargetClass() const { return m_targetClass; }
    // Smoothing ln N for every word of both sides; every row then gets log-odds 0.
    void initClassifier(const InstancesDataset& data);
    // Adds to the row's own side its weight times the probability the model gives the other side.
    void updateClassifier(const Instance& instance);
    double getLogProbForTargetClass(const Instance& instance) const;
    // (target, rest); log-odds above 709 give (1, 0).
    std::array<double, 2> distributionForInstance(const Instance& instance) const;
    std::string toString() const;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    const std::vector<double>& m_coefficientField() const { return m_coefficient; }
    const std::array<double, 2>& m_wordsPerClassField() const { return m_wordsPerClass; }
    double m_wordRatioField() const { return m_wordRatio; }
    double m_classRatioField() const { return m_classRatio; }

    long m_NumIterations = 0;
    bool m_MultinomialWord = false;
    long m_numClasses = 0;
    std::shared_ptr<InstancesDataset> m_headerInfo;

private:
    long m_targetClass = -1;
    long m_classIndex = -1;
    long m_numAttributes = 0;
    std::array<std::vector<double>, 2> m_perWordPerClass;
    std::array<double, 2> m_wordsPerClass{0, 0};
    std::array<double, 2> m_classDistribution{0, 0};
    std::vector<double> m_coefficient;
    double m_wordRatio = 0;
    double m_classRatio = 0;
    double m_WordLaplace = 1.0;
    // Per attribute: whether it counts words (numeric, not date). A nominal, string or relational attribute
    // holds positions in its list and a date holds a time, which are no counts; they are left out. Worked out
    // from the header.
    std::vector<bool> m_countsWords;
    void findWordAttributes();
    bool countsWords(long j) const {
        return j >= static_cast<long>(m_countsWords.size()) || m_countsWords[static_cast<std::size_t>(j)];
    }
};

class DMNBtext : public AbstractClassifier, public UpdateableClassifier {
public:
    std::string className() const override { return "DMNBtext"; }
    static std::string globalInfo();

    // Rows with a missing class are left out; the passes run over the rest in order.
    void buildClassifier(const InstancesDataset& data) override;
    void updateClassifier(const Instance& instance) override;
    // Nothing (the framework alerts) before a build with class values.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    std::optional<std::string> toString() const override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    // "-iterations <iterations>", "-word-count".
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    long getNumIterations() const { return m_NumIterations; }
    void setNumIterations(long value) { m_NumIterations = value; }
    bool getMultinomialWord() const { return m_MultinomialWord; }
    void setMultinomialWord(bool value) { m_MultinomialWord = value; }
    static std::string numIterationsTipText();
    static std::string multinomialWordTipText();

    const std::vector<std::shared_ptr<DNBBinary>>& m_binaryClassifiersField() const { return m_binaryClassifiers; }
    long m_numClassesField() const { return m_numClasses; }

    // "NumInterations", "MultinomialWord", "NumClasses", "HeaderInfo", "BinaryClassifiers", "Instances".
    // Copies (through the archive) are deep: they share no model with their source.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long m_NumIterations = 1;
    bool m_MultinomialWord = false;
    long m_numClasses = -1;
    std::shared_ptr<InstancesDataset> m_headerInfo;
    std::vector<std::shared_ptr<DNBBinary>> m_binaryClassifiers;
    std::shared_ptr<InstancesDataset> m_Instances;
};

}  // namespace norvatek
