#include "bigdata/ClassifierJob.h"

#include "bigdata/BigStats.h"
#include "bigdata/JobPartials.h"
#include "bigdata/Messages.h"
#include "bigdata/ScoringModel.h"
#include "bigdata/SummaryAttributes.h"
#include "bigdata/ZoridClassifierEvaluationMapTask.h"
#include "bigdata/ZoridClassifierEvaluationReduceTask.h"
#include "bigdata/ZoridClassifierMapTask.h"
#include "bigdata/ZoridClassifierReduceTask.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/AggregateableEvaluation.h"
#include "data/DataErrors.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "data/options/Environment.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <fmt/printf.h>


namespace norvatek {

using namespace jobpartials;

namespace {

// The check sum and the size that the system's cksum prints for the bytes: the CRC of polynomial 0x04C11DB7
// over the bytes and then their length (its least significant byte first, as few bytes as it takes),
// complemented.
std::string cksumOf(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000U) != 0 ? (c << 1) ^ 0x04C11DB7U : c << 1;
            entries[i] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0;
    const auto add = [&crc](unsigned char byte) { crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFFU]; };
    for (const char byte : bytes) add(static_cast<unsigned char>(byte));
    for (std::uint64_t n = bytes.size(); n != 0; n >>= 8) add(static_cast<unsigned char>(n & 0xFFU));
    return fmt::format("{} {}", static_cast<std::uint32_t>(~crc), bytes.size());
}

}  // namespace

ClassifierJob::ClassifierJob() { distributedJob("Classifier job", "A classifier trained chunk by chunk"); }
ClassifierJob::~ClassifierJob() = default;

std::vector<Option> ClassifierJob::ownOptions() const {
    auto options = HeaderJob::ownOptions();
    options.push_back(classOptionHelp("last"));
    options.emplace_back("\tEvaluate the combined model on every chunk (only the held-out fold with folds) and write\n"
                         "\tthe metrics to this file.",
                         "evaluation", 1, "-evaluation <file>");
    options.emplace_back("\tFraction of the predictions kept for the areas under the curves (default 1).", "pred-frac", 1,
                         "-pred-frac <fraction>");
    for (auto& option : ZoridClassifierMapTask().listOptions()) options.push_back(std::move(option));
    return options;
}

void ClassifierJob::readJobOptions(std::vector<std::string>& options) {
    const auto fraction = getNumberOption("pred-frac", options, 0.0, 1.0);
    const auto evaluationPath = Utilities::getOption("evaluation", options).value_or("");
    readClassOption(options, "last");
    m_evaluationPath = evaluationPath;
    if (fraction) m_predFrac = *fraction;
}

void ClassifierJob::checkTaskOptions(std::vector<std::string> options) const {
    HeaderJob::checkTaskOptions(options);
    // The training task reads them in every chunk; read here once, a refused value (an unknown learner, a
    // learner's option, a fold past the folds) stops the job before any data is read, with one message.
    ZoridClassifierMapTask().setOptions(options);
}

std::vector<std::string> ClassifierJob::jobOptions() const {
    auto out = classOption();
    if (!m_evaluationPath.empty()) out.push_back("-evaluation " + m_evaluationPath);
    out.push_back(fmt::format("-pred-frac {}", m_predFrac));
    return out;
}

long ClassifierJob::taskSeed(long chunk) const { return static_cast<long>(chunkSeed(1, chunk) >> 33); }

ClassifierJob::Bytes ClassifierJob::mapChunk(int phase, const DataChunk& chunk) {
    if (phase == 0) return HeaderJob::mapChunk(phase, chunk);
    return phase == 1 ? trainChunk(chunk) : evaluateChunk(chunk);
}

ClassifierJob::Bytes ClassifierJob::trainChunk(const DataChunk& chunk) {
    const CSVToZoridHeaderMapTask reader = rowReaderFor(chunk);
    const auto header = dataHeaderCopy();
    ZoridClassifierMapTask task;
    auto env = std::make_shared<Environment>();
    env->addVariable(ZoridClassifierMapTask::TOTAL_NUMBER_OF_MAPS, std::to_string(source().numChunks()));
    task.setEnvironment(env);
    auto options = taskOptions();
    task.setOptions(options);
    task.setSeed(std::to_string(taskSeed(chunk.index)));
    Json partial = {{"count", 0}, {"incremental", task.isIncremental()}};
    if (!task.setup(*header)) {
        // A learner that refused the chunk's header has said why; the job fails as for a failed training.
        // Any other refusal (a filter the learner cannot take) holds for every chunk: the job fails on it
        // without a word more.
        if (task.getClassifier() && task.getClassifier()->trainingFailed()) partial["failedChunk"] = chunk.index;
        else partial["refused"] = true;
        return toBytes(partial);
    }
    for (const auto& row : chunk.rows) {
        try {
            task.processInstance(*DistributedJob::parseInstance(row, reader, header, false));
        } catch (const ParseError&) {
            // The reader has said why; the row is left out.
        }
    }
    // A training that failed, or rows too few for the folds, have said why; the chunk brings no model, and
    // the job none.
    if (!task.finalizeTask() || task.getClassifier()->trainingFailed()) {
        partial["failedChunk"] = chunk.index;
        return toBytes(partial);
    }
    partial["model"] = archived(*task.getClassifier());
    partial["count"] = task.getNumTrainingInstances();
    partial["incremental"] = task.isIncremental();
    return toBytes(partial);
}

bool ClassifierJob::reducePhase(int phase, const std::vector<Bytes>& partials) {
    if (phase == 0) return HeaderJob::reducePhase(phase, partials);
    if (phase == 2) {
        std::vector<std::shared_ptr<Evaluation>> evaluations;
        const auto header = dataHeaderCopy();
        for (const auto& bytes : partials) {
            const Json partial = fromBytes(bytes);
            if (partial.contains("evaluation")) evaluations.push_back(evaluationFrom(partial.at("evaluation"), *header));
        }
        const auto merged = ZoridClassifierEvaluationReduceTask().aggregate(evaluations);
        if (!merged) return false;
        m_metrics = ZoridClassifierEvaluationReduceTask::evaluationResultsToInstances(*merged);
        return true;
    }
    std::vector<std::shared_ptr<AbstractClassifier>> models;
    std::vector<long> counts, chunks;
    for (std::size_t k = 0; k < partials.size(); ++k) {
        const Json partial = fromBytes(partials[k]);
        if (partial.contains("failedChunk")) {
            platform::alert(bigdatamsg::kJobError,
                            fmt::sprintf(bigdatamsg::kChunkTrainingFailed, partial.at("failedChunk").get<long>() + 1),
                            {"Ok"});
            return false;
        }
        // A chunk whose set-up was refused has said why: a model trained without what was asked for
        // (a filter left out) would be no answer.
        if (partial.contains("refused")) return false;
        if (!partial.contains("model")) continue;
        models.push_back(unarchived<AbstractClassifier>(partial.at("model")));
        counts.push_back(partial.at("count").get<long>());
        chunks.push_back(static_cast<long>(k));
        m_incremental = partial.at("incremental").get<bool>();
    }
    ZoridClassifierMapTask settings;
    auto options = taskOptions();
    settings.setOptions(options);
    ZoridClassifierReduceTask reduce;
    m_model = reduce.aggregate(models, counts, settings.getForceVotedEnsembleCreation());
    m_discarded = reduce.getDiscarded();
    // The reduce leaves out the first model of the fewest rows when they are too few; which one, and why,
    // is said: the evaluation still counts that chunk's rows.
    m_leftOut.clear();
    if (!m_discarded.empty()) {
        const auto at = std::find(counts.begin(), counts.end(), m_discarded.front()) - counts.begin();
        m_leftOut = fmt::sprintf(bigdatamsg::kModelLeftOut, chunks[static_cast<std::size_t>(at)] + 1,
                                 m_discarded.front(), *std::max_element(counts.begin(), counts.end()));
    }
    if (!m_model) return false;
    m_modelBytes = platform::KeyedArchiver::archivedData(*m_model);
    return true;
}

std::string ClassifierJob::runReport() const {
    const std::string report = HeaderJob::runReport();
    if (m_leftOut.empty()) return report;
    return report + (report.empty() ? "" : " ") + m_leftOut;
}

std::optional<std::vector<double>> ClassifierJob::classPriors(double& count) const {
    const auto& data = dataHeader();
    if (data->classIndex() < 0) return std::nullopt;
    const auto& target = data->attributeIndex(data->classIndex());
    const auto s = m_header->attributeName(summary::summaryName(target->name()));
    if (!s) return std::nullopt;
    if (target->isNominal()) {
        const auto stats = NominalStats::attributeToStats(*s);
        if (!stats) return std::nullopt;
        std::vector<double> priors;
        count = 0;
        for (long i = 0; i < target->numValues(); ++i) {
            priors.push_back(stats->getWeight(target->value(i)));
            count += priors.back();
        }
        return priors;
    }
    // The class's sum and count in full precision, not as the header's labels print them.
    const auto figures = exactFigures(target->name());
    if (!figures) return std::nullopt;
    count = figures->count;
    return std::vector<double>{figures->sum};
}

ClassifierJob::Bytes ClassifierJob::evaluateChunk(const DataChunk& chunk) {
    const CSVToZoridHeaderMapTask reader = rowReaderFor(chunk);
    const auto header = dataHeaderCopy();
    ZoridClassifierMapTask settings;
    auto options = taskOptions();
    settings.setOptions(options);
    ZoridClassifierEvaluationMapTask task;
    task.setClassifier(platform::KeyedUnarchiver::unarchiveWithData<AbstractClassifier>(m_modelBytes));
    task.setTotalNumFolds(settings.getTotalNumFolds());
    task.setFoldNumber(settings.getFoldNumber());
    // Rows held out of a batch training were drawn by the shuffle, which the evaluation repeats.
    task.setBatchTrainedIncremental(!m_incremental);
    double count = -1;
    const auto priors = classPriors(count);
    if (!task.setup(*header, priors, count, taskSeed(chunk.index), m_predFrac)) return toBytes(Json::object());
    for (const auto& row : chunk.rows) {
        try {
            task.processInstance(*DistributedJob::parseInstance(row, reader, header, false));
        } catch (const ParseError&) {
            // The reader has said why; the row is left out.
        }
    }
    task.finalizeTask();
    return toBytes(Json{{"evaluation", evaluation(*task.getEvaluation())}});
}

std::vector<ChunkedJob::ResultFile> ClassifierJob::results() const {
    ClassifierScoringModel scoring;
    scoring.setHeader(dataHeader());
    scoring.setModel(m_model);
    const auto bytes = platform::KeyedArchiver::archivedData(scoring);
    std::vector<ResultFile> files{{getOutput(), std::string(bytes.begin(), bytes.end()), nullptr}};
    // The two files are renamed into place one after the other: the evaluation names the model it belongs
    // to, so that a pair a kill between the renames left mixed shows as one.
    if (m_metrics)
        files.push_back({m_evaluationPath,
                         fmt::sprintf(bigdatamsg::kEvaluationOfModel, cksumOf(files.front().bytes)) +
                             "\n" + m_metrics->toString() + "\n",
                         nullptr});
    return files;
}

std::vector<std::pair<std::string, std::string>> ClassifierJob::outputPaths() const {
    auto paths = HeaderJob::outputPaths();
    if (!m_evaluationPath.empty()) paths.emplace_back("-evaluation", m_evaluationPath);
    return paths;
}

}  // namespace norvatek
