/*
 * Derives the F-measure, the two-class confusion matrix and a one-line text from the four counts,
 * reading the rates through the header's getters.
 */
#include "classifiers/framework/TwoClassStats.h"

#include "classifiers/framework/ConfusionMatrix.h"
#include "platform/Text.h"

namespace norvatek {

double TwoClassStats::getFMeasure() const {
    const double precision = getPrecision();
    const double recall = getRecall();
    // The harmonic mean; precision 0.5 and recall 1 give 1 / 1.5, about 0.67.
    return precision + recall == 0 ? 0.0 : 2 * precision * recall / (precision + recall);
}

ConfusionMatrix TwoClassStats::getConfusionMatrix() const {
    ConfusionMatrix matrix({CATEGORY_NAMES[0], CATEGORY_NAMES[1]});
    // Index 0 is the negative class in both directions, following CATEGORY_NAMES.
    matrix.setElement(0, 0, m_TrueNeg);
    matrix.setElement(0, 1, m_FalsePos);
    matrix.setElement(1, 0, m_FalseNeg);
    matrix.setElement(1, 1, m_TruePos);
    return matrix;
}

std::string TwoClassStats::toString() const {
    std::string text;
    for (double value : {m_TruePos, m_FalseNeg, m_TrueNeg, m_FalsePos, getFalsePositiveRate(),
                         getTruePositiveRate(), getPrecision(), getRecall(), getFMeasure(), getFallout()})
        text += platform::stringWithFormat("%lf ", value);
    return text;
}

}  // namespace norvatek
