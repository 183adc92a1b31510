#pragma once
// One recorded prediction of a nominal class: the class distribution the learner gave, the actual class,
// the predicted class (the first class of largest probability above 0) and the row's weight. The
// evaluation keeps one per evaluated row; threshold curves and merged evaluations read them.

#include <limits>
#include <string>
#include <vector>

namespace norvatek {

class NominalPrediction {
public:
    static constexpr double MISSING_VALUE = std::numeric_limits<double>::quiet_NaN();

    NominalPrediction() = default;
    NominalPrediction(double actual, std::vector<double> distribution, double weight = 1.0) {
        nominalPrediction(actual, &distribution, weight);
    }

    // Stores the actual class, a copy of the distribution and the weight, then the predicted class;
    // without a distribution: alert, the record keeps its values.
    void nominalPrediction(double actual, const std::vector<double>* distribution, double weight = 1.0);

    const std::vector<double>& distribution() const { return m_Distribution; }
    double actual() const { return m_Actual; }
    double predicted() const { return m_Predicted; }
    double weight() const { return m_Weight; }

    // The actual class's probability minus the largest other probability; missing when either class is.
    double margin() const;
    // 1 at the predicted class, 0 elsewhere (all 0 when it is missing).
    static std::vector<double> makeDistribution(double predictedClass, long numClasses);
    // n entries of 1/n.
    static std::vector<double> makeUniformDistribution(long numClasses);
    void updatePredicted();
    // "NOM: actual predicted  weight" and each probability.
    std::string toString() const;
    static double getNaN() { return MISSING_VALUE; }

private:
    std::vector<double> m_Distribution;
    double m_Actual = MISSING_VALUE;
    double m_Predicted = MISSING_VALUE;
    double m_Weight = 1.0;
};

// A prediction record whose values are all missing.
class Prediction {
public:
    static constexpr double MISSING_VALUE = std::numeric_limits<double>::quiet_NaN();
    double weight() const { return MISSING_VALUE; }
    double actual() const { return MISSING_VALUE; }
    double predicted() const { return MISSING_VALUE; }
};

}  // namespace norvatek
