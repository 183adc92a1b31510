#pragma once
// The classifier job: the header step, then one classifier map task per chunk (each told how many map
// tasks run through "total.num.maps"), whose models the classifier reduce task combines in chunk order;
// with -evaluation, a last step evaluates the combined model on every chunk (only the held-out fold when
// folds are used, drawn from the same seed as the training of that chunk) and merges the evaluations.
// The result file is the scoring model (the model with its training header) as a keyed archive; the
// evaluation file holds the one-row metrics dataset in the native format, after a comment line that names
// the model it belongs to (the check sum and size cksum prints for it).
//
// Options: those of the header job, -class <index> (default: last), -evaluation <file>,
// -pred-frac <fraction of predictions kept for the curve areas, default 1>, and those of the classifier
// map task (-W, -force-batch, -force-vote, -use-sampling, -sample-size, -filter, -fold-number,
// -total-folds, and the classifier's options after "--").

#include "bigdata/HeaderJob.h"

#include <memory>
#include <optional>
#include <vector>

namespace norvatek {

class AbstractClassifier;
class InstancesDataset;

class ClassifierJob : public HeaderJob {
public:
    ClassifierJob();
    ~ClassifierJob() override;

    int numPhases() const override { return m_evaluationPath.empty() ? 2 : 3; }
    Bytes mapChunk(int phase, const DataChunk& chunk) override;
    bool reducePhase(int phase, const std::vector<Bytes>& partials) override;
    std::vector<ResultFile> results() const override;
    std::vector<std::pair<std::string, std::string>> outputPaths() const override;
    std::string title() const override { return "Classifier job"; }
    // The header step's report, and the chunk whose model the combined model leaves out, if any.
    std::string runReport() const override;

    const std::shared_ptr<AbstractClassifier>& model() const { return m_model; }
    const std::shared_ptr<InstancesDataset>& metrics() const { return m_metrics; }
    const std::vector<long>& discarded() const { return m_discarded; }
    // The seed that the training and the evaluation of one chunk share.
    long taskSeed(long chunk) const;

protected:
    std::vector<Option> ownOptions() const override;
    void readJobOptions(std::vector<std::string>& options) override;
    std::vector<std::string> jobOptions() const override;
    void checkTaskOptions(std::vector<std::string> options) const override;
    // The learner's own options follow "--".
    bool takesNestedOptions() const override { return true; }
    // Filters are applied in the order given.
    std::vector<std::string> repeatableOptions() const override {
        auto names = HeaderJob::repeatableOptions();
        names.emplace_back("filter");
        return names;
    }

private:
    Bytes trainChunk(const DataChunk& chunk);
    Bytes evaluateChunk(const DataChunk& chunk);
    // The class counts of the merged header (nominal: weight per label; numeric: the sum), and their total.
    std::optional<std::vector<double>> classPriors(double& count) const;

    std::string m_evaluationPath;
    double m_predFrac = 1.0;
    std::shared_ptr<AbstractClassifier> m_model;
    std::vector<std::uint8_t> m_modelBytes;
    bool m_incremental = false;
    std::vector<long> m_discarded;
    std::string m_leftOut;
    std::shared_ptr<InstancesDataset> m_metrics;
};

}  // namespace norvatek
