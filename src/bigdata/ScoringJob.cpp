#include "bigdata/ScoringJob.h"

#include "bigdata/JobPartials.h"
#include "bigdata/Messages.h"
#include "bigdata/ScoringModel.h"
#include "bigdata/ZoridScoringMapTask.h"
#include "data/DataErrors.h"
#include "data/core/InstancesDataset.h"
#include "data/core/LabelOrder.h"
#include "data/core/Utilities.h"
#include "data/io/CSVSaver.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>
#include <fmt/printf.h>
#include <fmt/ranges.h>

namespace norvatek {

using namespace jobpartials;

namespace {

std::string scoreLine(const std::optional<std::vector<double>>& distribution) {
    if (!distribution) return "?\n";
    return fmt::format("{}\n", fmt::join(*distribution, ","));
}

}  // namespace

ScoringJob::ScoringJob() { distributedJob("Scoring job", "A trained model applied to every incoming row"); }
ScoringJob::~ScoringJob() = default;

std::vector<Option> ScoringJob::ownOptions() const {
    auto options = HeaderJob::ownOptions();
    options.emplace_back("\tThe result file of a classifier job: the model and its training header.", "model", 1,
                         "-model <file>");
    return options;
}

void ScoringJob::readJobOptions(std::vector<std::string>& options) {
    m_modelPath = Utilities::getOption("model", options).value_or("");
}

ScoringJob::Bytes ScoringJob::mapChunk(int phase, const DataChunk& chunk) {
    if (phase == 0) return HeaderJob::mapChunk(phase, chunk);
    const CSVToZoridHeaderMapTask reader = rowReaderFor(chunk);
    const auto incoming = dataHeaderCopy();
    const auto scoring = platform::KeyedUnarchiver::unarchiveWithData<ScoringModel>(m_modelBytes);
    ZoridScoringMapTask task;
    std::string lines;
    if (!task.setModel(scoring->getModel(), scoring->getHeader(), incoming)) return toBytes(Json{{"lines", lines}});
    const bool batches = task.isBatchPredictor();
    for (const auto& row : chunk.rows) {
        std::shared_ptr<Instance> parsed;
        try {
            parsed = DistributedJob::parseInstance(row, reader, incoming, false);
        } catch (const ParseError&) {
            lines += "?\n";  // the reader has said why; the row keeps its place
            continue;
        }
        if (!batches) {
            lines += scoreLine(task.processInstance(*parsed));
        } else if (const auto scored = task.processInstanceBatchPredictor(*parsed)) {
            for (const auto& distribution : *scored) lines += scoreLine(distribution);
        }
    }
    if (batches)
        if (const auto rest = task.finalizeBatchPrediction())
            for (const auto& distribution : *rest) lines += scoreLine(distribution);
    return toBytes(Json{{"lines", lines}});
}

bool ScoringJob::reducePhase(int phase, const std::vector<Bytes>& partials) {
    if (phase == 0) {
        if (!HeaderJob::reducePhase(phase, partials)) return false;
        const auto text = platform::readTextFile(m_modelPath);
        std::shared_ptr<ScoringModel> scoring;
        try {
            if (text) scoring = platform::KeyedUnarchiver::unarchiveWithData<ScoringModel>(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
        } catch (const platform::ArchiveError&) {
            scoring.reset();
        }
        if (!scoring || !scoring->getModel() || !scoring->getHeader()) {
            platform::alert(bigdatamsg::kJobError, fmt::sprintf(bigdatamsg::kNoModelFile, m_modelPath), {"Ok"});
            return false;
        }
        m_modelBytes = platform::KeyedArchiver::archivedData(*scoring);
        // The matching is the same for every chunk: it is made and reported once. Data that leave most of
        // the model's attributes empty (the alert says so) would only be scored from what the model
        // guesses for missing values: the job stops there.
        ZoridScoringMapTask probe;
        try {
            refuseOnAlert([&] {
                if (!probe.setModel(scoring->getModel(), scoring->getHeader(), dataHeaderCopy()))
                    throw OptionValueError(bigdatamsg::kScoringMapError, bigdatamsg::kNoHeaders);
            });
        } catch (const OptionValueError&) {
            return false;
        }
        m_missingMismatch = probe.getMissingMismatchAttributeInfo();
        // A row is rebuilt in the model's header label by label text, whatever order the incoming files list
        // the labels in; a label the model never saw is a missing value, and the report names it.
        // The class is not read from the incoming rows.
        m_unseenLabels.clear();
        const auto& model = *scoring->getHeader();
        const std::string classNamed = model.classIndex() >= 0 ? model.attributeIndex(model.classIndex())->name() : "";
        for (const auto& [attribute, label] : unseenLabels(model, *dataHeaderCopy()))
            if (attribute != classNamed)
                m_unseenLabels +=
                    fmt::format("{}\"{}\" of \"{}\"", m_unseenLabels.empty() ? "" : ", ", label, attribute);
        const auto labels = probe.getPredictionLabels();
        // The labels as the CSV saver writes names, so that a label holding a separator stays one field.
        m_labels.clear();
        for (const auto& label : labels ? *labels : std::vector<std::string>{"prediction"})
            m_labels += (m_labels.empty() ? "" : ",") + CSVSaver::textField(label);
        m_labels += "\n";
        return true;
    }
    m_scores.clear();
    for (const auto& bytes : partials) m_scores += fromBytes(bytes).at("lines").get<std::string>();
    return true;
}

std::string ScoringJob::runReport() const {
    std::string report = HeaderJob::runReport();
    if (!m_unseenLabels.empty())
        report += (report.empty() ? "" : " ") + fmt::sprintf(bigdatamsg::kUnseenLabels, m_unseenLabels);
    if (m_missingMismatch.empty()) return report;
    std::string unfilled = m_missingMismatch;
    if (unfilled.ends_with('\n')) unfilled.pop_back();
    for (auto at = unfilled.find('\n'); at != std::string::npos; at = unfilled.find('\n', at)) unfilled.replace(at, 1, "; ");
    return report + (report.empty() ? "" : " ") + fmt::sprintf(bigdatamsg::kUnfilledAttributes, unfilled);
}

std::vector<ChunkedJob::ResultFile> ScoringJob::results() const {
    return {{getOutput(), m_labels + m_scores, nullptr}};
}

}  // namespace norvatek
