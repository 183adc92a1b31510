/*
 * Records a class distribution with the actual class and derives the predicted class and the
 * margin from it. The predicted class is stored, so updatePredicted has to follow each change of
 * the distribution, as it does in nominalPrediction. The two static makers build distributions
 * from a class or a class count alone.
 */
#include "classifiers/framework/NominalPrediction.h"

#include "classifiers/framework/Messages.h"
#include "classifiers/framework/PlainNumber.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

void NominalPrediction::nominalPrediction(double actual, const std::vector<double>* distribution,
                                          double weight) {
    if (distribution == nullptr) {
        platform::alert(classifiermsg::kNominalPredictionTitle, classifiermsg::kNullDistribution);
        return;
    }
    m_Actual = actual;
    m_Distribution = *distribution;
    m_Weight = weight;
    updatePredicted();
}

double NominalPrediction::margin() const {
    if (std::isnan(m_Actual) || std::isnan(m_Predicted)) return MISSING_VALUE;
    const auto actual = static_cast<std::size_t>(m_Actual);
    // For probabilities 0.2, 0.5, 0.3 the margin is 0.2 - 0.5 = -0.3 if class 0 is actual and 0.5
    // - 0.3 = 0.2 if class 1 is.
    double best = 0.0;
    for (std::size_t i = 0; i < m_Distribution.size(); ++i)
        if (i != actual && m_Distribution[i] > best) best = m_Distribution[i];
    return (actual < m_Distribution.size() ? m_Distribution[actual] : 0.0) - best;
}

std::vector<double> NominalPrediction::makeDistribution(double predictedClass, long numClasses) {
    std::vector<double> distribution(static_cast<std::size_t>(std::max(numClasses, 0L)), 0.0);
    // A missing or out-of-range class leaves every entry 0.
    if (!std::isnan(predictedClass) && predictedClass >= 0 &&
        predictedClass < static_cast<double>(numClasses))
        distribution[static_cast<std::size_t>(predictedClass)] = 1.0;
    return distribution;
}

std::vector<double> NominalPrediction::makeUniformDistribution(long numClasses) {
    const long n = std::max(numClasses, 0L);
    // With no classes the quotient is infinite, but no entry takes it.
    return std::vector<double>(static_cast<std::size_t>(n), 1.0 / static_cast<double>(n));
}

void NominalPrediction::updatePredicted() {
    long predicted = -1;
    double best = 0.0;
    for (std::size_t i = 0; i < m_Distribution.size(); ++i) {
        // The strict comparison keeps the first of equals: 0.4, 0.4, 0.2 predicts class 0. Zeros
        // and NaN never pass, so a distribution of only those predicts a missing class.
        if (m_Distribution[i] > best) {
            best = m_Distribution[i];
            predicted = static_cast<long>(i);
        }
    }
    m_Predicted = predicted < 0 ? MISSING_VALUE : static_cast<double>(predicted);
}

std::string NominalPrediction::toString() const {
    std::string text = platform::stringWithFormat("NOM: %f %f  %f", m_Actual, m_Predicted, m_Weight);
    for (double p : m_Distribution) text += " " + plainNumber(p);
    return text;
}

}  // namespace norvatek
