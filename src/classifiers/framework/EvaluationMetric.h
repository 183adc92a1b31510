#pragma once
// The plug-in metric protocol of evaluation. No plug-in metric exists: getPluginMetrics answers none, so
// an evaluation reports only its built-in metrics. The defaults below are what a plug-in would override.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Evaluation;
class Instance;

class AbstractEvaluationMetric {
public:
    virtual ~AbstractEvaluationMetric() = default;

    // The available plug-in metrics: none.
    static std::optional<std::vector<std::shared_ptr<AbstractEvaluationMetric>>> getPluginMetrics() {
        return std::nullopt;
    }
    void setBaseEvaluation(Evaluation* evaluation) { m_baseEvaluation = evaluation; }
    virtual bool appliesToNominalClass() const { return false; }
    virtual bool appliesToNumericClass() const { return false; }
    virtual std::optional<std::string> getMetricName() const { return std::nullopt; }
    virtual std::optional<std::string> getMetricDescription() const { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> getStatisticNames() const { return std::nullopt; }
    virtual double getStatistic(const std::string& /*name*/) const { return 0.0; }
    virtual bool statisticIsMaximisable(const std::string& /*name*/) const { return true; }
    virtual std::string className() const { return "AbstractEvaluationMetric"; }

protected:
    Evaluation* m_baseEvaluation = nullptr;  // the evaluation reported on (not owned)
};

// The per-class kind of plug-in metric.
class InformationRetrievalEvaluationMetric : public AbstractEvaluationMetric {
public:
    virtual void updateStatsForClassifier(const std::vector<double>& /*distribution*/,
                                          const Instance& /*row*/) {}
    virtual double getStatistic(const std::string& /*name*/, long /*classIndex*/) const { return 0.0; }
    virtual double getClassWeightedAverageStatistic(const std::string& /*name*/) const { return 0.0; }
    using AbstractEvaluationMetric::getStatistic;
    std::string className() const override { return "InformationRetrievalEvaluationMetric"; }
};

}  // namespace norvatek
