#pragma once
// Conditional estimators learn how one variable (the data value) is distributed given the value of
// another (the given value) from weighted (data, given) pairs. Each kind is named by two letters, the
// model of the data value first and the model of the given value second: D discrete (symbols, whole
// indices passed as doubles), K kernel, N normal. Most are compositions of the density estimators:
// one sub-estimator per given symbol, one per data symbol combined by Bayes' rule, or a two-dimensional
// model that hands out a one-dimensional estimator for a given value.
//
// Symbols outside the range an estimator was set up for (and missing symbols) are ignored when added
// and give probability 0.

#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/Estimator.h"
#include "platform/Text.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class ConditionalEstimator {
public:
    virtual ~ConditionalEstimator() = default;

    // Adds one weighted pair; the base adds nothing.
    virtual void addValue(double /*data*/, double /*given*/, double /*weight*/) {}
    // The one-dimensional estimator of the data value for the given value; the base answers nothing.
    virtual std::shared_ptr<Estimator> getEstimator(double /*given*/) { return nullptr; }
    // getProbability(data) of getEstimator(given); 0 without an estimator.
    virtual double getProbability(double data, double given) {
        const auto estimator = getEstimator(given);
        return estimator ? estimator->getProbability(data) : 0.0;
    }
    virtual std::string toString() const { return " "; }

protected:
    // The sub-estimator at a symbol's position, or nothing outside the list.
    template <typename T>
    static std::shared_ptr<T> at(const std::vector<std::shared_ptr<T>>& estimators, double symbol) {
        if (!(symbol > -1.0) || !(symbol < static_cast<double>(estimators.size()))) return nullptr;
        return estimators[static_cast<std::size_t>(symbol)];
    }

    // Bayes' rule over data symbols: a discrete estimator whose symbol i has the weight
    // P(i) p_i(given), P from the symbol weights and p_i the sub-estimator of symbol i.
    template <typename T>
    static std::shared_ptr<Estimator> bayesRule(const std::vector<std::shared_ptr<T>>& estimators,
                                                const DiscreteEstimator& weights, double given) {
        auto result = std::make_shared<DiscreteEstimator>(static_cast<long>(estimators.size()), false);
        for (std::size_t i = 0; i < estimators.size(); ++i) {
            const double symbol = static_cast<double>(i);
            result->addValue(symbol, weights.getProbability(symbol) * estimators[i]->getProbability(given));
        }
        return result;
    }

    // The heading (with the number of sub-estimators) and one line per sub-estimator, labelled by the
    // format (its position and text).
    template <typename T>
    static std::string subEstimatorsText(std::string_view heading, std::string_view lineFormat,
                                         const std::vector<std::shared_ptr<T>>& estimators) {
        std::string text = platform::stringWithFormat(heading, static_cast<long>(estimators.size()));
        for (std::size_t i = 0; i < estimators.size(); ++i)
            text += platform::stringWithFormat(lineFormat, static_cast<long>(i), estimators[i]->toString());
        return text;
    }
};

}  // namespace norvatek
