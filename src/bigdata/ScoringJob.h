#pragma once
// The scoring job: the header step over the incoming data, then one scoring task per chunk that applies
// the model of a classifier job's result file (its model and training header) to every row. The result
// file is a CSV text: the prediction labels (or "prediction" for a numeric class), then one line of the
// model's distribution per incoming row, in row order ("?" where the model gives none).
//
// Options: those of the header job (for reading the incoming data) and -model <file>.

#include "bigdata/HeaderJob.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {

class ScoringModel;

class ScoringJob : public HeaderJob {
public:
    ScoringJob();
    ~ScoringJob() override;

    int numPhases() const override { return 2; }
    Bytes mapChunk(int phase, const DataChunk& chunk) override;
    bool reducePhase(int phase, const std::vector<Bytes>& partials) override;
    std::vector<ResultFile> results() const override;
    std::string title() const override { return "Scoring job"; }
    // The incoming data, and the model's file.
    std::vector<std::pair<std::string, std::string>> inputPaths() const override {
        auto paths = HeaderJob::inputPaths();
        paths.emplace_back("-model", m_modelPath);
        return paths;
    }
    // The header step's report, the model attributes the incoming data cannot fill and the labels of the
    // incoming data the model never saw (scored as missing values).
    std::string runReport() const override;

    // One line per model attribute that the incoming data cannot fill, with the reason.
    const std::string& missingMismatchInfo() const { return m_missingMismatch; }

protected:
    std::vector<Option> ownOptions() const override;
    void readJobOptions(std::vector<std::string>& options) override;
    std::vector<std::string> jobOptions() const override { return {"-model " + m_modelPath}; }

private:
    std::string m_modelPath;
    std::vector<std::uint8_t> m_modelBytes;
    std::string m_labels;
    std::string m_missingMismatch;
    std::string m_unseenLabels;
    std::string m_scores;
};

}  // namespace norvatek
