#pragma once
// The four weighted counts of one two-class split (the positive class against all others) with the
// rates derived from them. Every rate answers 0 when its denominator is 0.

#include <array>
#include <string>

namespace norvatek {

class ConfusionMatrix;

class TwoClassStats {
public:
    // The class names of the two-class confusion matrix.
    static constexpr std::array<const char*, 2> CATEGORY_NAMES = {"negative", "positive"};

    TwoClassStats() = default;
    void twoClassStats(double tp, double fp, double tn, double fn) {
        m_TruePos = tp;
        m_FalsePos = fp;
        m_TrueNeg = tn;
        m_FalseNeg = fn;
    }

    void setTruePositive(double value) { m_TruePos = value; }
    void setFalsePositive(double value) { m_FalsePos = value; }
    void setTrueNegative(double value) { m_TrueNeg = value; }
    void setFalseNegative(double value) { m_FalseNeg = value; }
    double getTruePositive() const { return m_TruePos; }
    double getFalsePositive() const { return m_FalsePos; }
    double getTrueNegative() const { return m_TrueNeg; }
    double getFalseNegative() const { return m_FalseNeg; }

    double getTruePositiveRate() const { return ratio(m_TruePos, m_TruePos + m_FalseNeg); }
    double getFalsePositiveRate() const { return ratio(m_FalsePos, m_FalsePos + m_TrueNeg); }
    double getPrecision() const { return ratio(m_TruePos, m_TruePos + m_FalsePos); }
    double getRecall() const { return getTruePositiveRate(); }
    double getFMeasure() const;
    // The share of false positives among the rows predicted positive.
    double getFallout() const { return ratio(m_FalsePos, m_TruePos + m_FalsePos); }

    // 2 x 2, rows the actual class, columns the predicted class, "negative" first.
    ConfusionMatrix getConfusionMatrix() const;
    // TP, FN, TN, FP, the FP rate, TP rate, precision, recall, F-measure and fallout, each "%lf ".
    std::string toString() const;

private:
    static double ratio(double numerator, double denominator) {
        return denominator == 0 ? 0.0 : numerator / denominator;
    }

    double m_TruePos = 0.0;
    double m_FalsePos = 0.0;
    double m_TrueNeg = 0.0;
    double m_FalseNeg = 0.0;
};

}  // namespace norvatek
