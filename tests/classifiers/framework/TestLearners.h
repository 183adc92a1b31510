#pragma once
// Small learners for the evaluation tests. Their answers come from a table keyed by the row's first
// attribute (a row id), so a test decides what each row is predicted; every training run is logged (rows
// and class counts), so a test sees what each copy was trained on.

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norvatek::testing {

struct TrainingRun {
    long rows = 0;
    std::vector<double> classCounts;  // nominal class: weight per class value
};

class TableLearner : public AbstractClassifier {
public:
    // Row id -> distribution (nominal class) or {value} (numeric class). A missing id gives nothing.
    static std::map<double, std::vector<double>>& table() {
        static std::map<double, std::vector<double>> t;
        return t;
    }
    static std::vector<TrainingRun>& runs() {
        static std::vector<TrainingRun> r;
        return r;
    }
    // The number of coefficients the learner reports (none below 0).
    static long& coefficients() {
        static long q = -1;
        return q;
    }
    static void reset() {
        table().clear();
        runs().clear();
        coefficients() = -1;
    }
    static void registerClass() { platform::ClassRegistry::add<TableLearner>(); }

    std::string className() const override { return "TableLearner"; }
    void buildClassifier(const InstancesDataset& data) override {
        TrainingRun run;
        run.rows = data.numInstances();
        const auto cls = data.classAttribute();
        if (cls && cls->isNominal()) {
            run.classCounts.assign(static_cast<std::size_t>(cls->numValues()), 0.0);
            for (const auto& row : data.enumerateInstances())
                if (!std::isnan(row->classValue()))
                    run.classCounts[static_cast<std::size_t>(row->classValue())] += row->weight();
        }
        runs().push_back(run);
        m_Trained = true;
    }
    std::optional<std::vector<double>> distributionForInstance(const Instance& row) override {
        const auto found = table().find(row.valueIndex(0));
        if (found == table().end()) return std::nullopt;
        return found->second;
    }
    double classifyInstance(const Instance& row) override {
        const auto cls = row.classAttribute();
        if (cls && cls->isNominal()) return AbstractClassifier::classifyInstance(row);
        const auto found = table().find(row.valueIndex(0));
        return found == table().end() ? NAN : found->second.at(0);
    }
    std::optional<std::vector<double>> getCoefficients() const override {
        if (coefficients() < 0) return std::nullopt;
        return std::vector<double>(static_cast<std::size_t>(coefficients()), 1.0);
    }
    std::optional<std::string> toString() const override {
        return m_Trained ? std::string("TableLearner model")
                         : std::string("TableLearner: No model built yet.");
    }
    bool trained() const { return m_Trained; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeBool(m_Trained, "Trained");
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override { m_Trained = coder.decodeBool("Trained"); }

private:
    bool m_Trained = false;
};

// A learner that answers one fixed distribution for every row (a numeric class: its first entry); the
// distribution travels with copies.
class ConstantLearner : public AbstractClassifier {
public:
    ConstantLearner() = default;
    explicit ConstantLearner(std::vector<double> distribution) : m_Distribution(std::move(distribution)) {}
    static void registerClass() { platform::ClassRegistry::add<ConstantLearner>(); }

    std::string className() const override { return "ConstantLearner"; }
    std::optional<std::vector<double>> distributionForInstance(const Instance& /*row*/) override {
        return m_Distribution;
    }
    double classifyInstance(const Instance& row) override {
        const auto cls = row.classAttribute();
        if (cls && cls->isNominal()) return AbstractClassifier::classifyInstance(row);
        return m_Distribution.empty() ? NAN : m_Distribution[0];
    }
    std::optional<std::string> toString() const override { return std::string("ConstantLearner"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeDoubles(m_Distribution, "Distribution");
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override {
        m_Distribution = coder.decodeDoubles("Distribution");
    }

private:
    std::vector<double> m_Distribution;
};

// A learner of the class counts (each class starting at 0) that merges with others of its kind and
// learns row by row.
class CountLearner : public AbstractClassifier, public Aggregateable, public UpdateableClassifier {
public:
    static void registerClass() { platform::ClassRegistry::add<CountLearner>(); }
    std::string className() const override { return "CountLearner"; }
    void buildClassifier(const InstancesDataset& data) override {
        m_Counts.assign(static_cast<std::size_t>(std::max(data.numClasses(), 1L)), 0.0);
        for (const auto& row : data.enumerateInstances()) updateClassifier(*row);
    }
    void updateClassifier(const Instance& row) override {
        const double c = row.classValue();
        if (!std::isnan(c) && static_cast<std::size_t>(c) < m_Counts.size())
            m_Counts[static_cast<std::size_t>(c)] += row.weight();
    }
    std::optional<std::vector<double>> distributionForInstance(const Instance& /*row*/) override {
        return m_Counts;
    }
    bool aggregate(const platform::Object& other) override {
        const auto* counts = dynamic_cast<const CountLearner*>(&other);
        if (!counts || counts->m_Counts.size() != m_Counts.size()) return false;
        for (std::size_t i = 0; i < m_Counts.size(); ++i) m_Counts[i] += counts->m_Counts[i];
        return true;
    }
    void finalizeAggregation() override {}
    const std::vector<double>& counts() const { return m_Counts; }
    std::optional<std::string> toString() const override { return std::string("CountLearner"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeDoubles(m_Counts, "Counts");
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override {
        m_Counts = coder.decodeDoubles("Counts");
    }

private:
    std::vector<double> m_Counts;
};

}  // namespace norvatek::testing
