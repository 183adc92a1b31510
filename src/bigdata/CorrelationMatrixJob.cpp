/*
 * Builds a correlation or covariance matrix from chunked rows in two phases. Phase 0 is the
 * inherited header step; phase 1 takes its column means and counts from the merged header, so the
 * order matters. In phase 1 mapChunk works on locals alone and returns its deviation sums as
 * bytes, while reducePhase regroups those partials by matrix row, has
 * CorrelationMatrixRowReduceTask finish each row and stores it in m_matrix. results prints
 * m_matrix and m_names, so it has something to show only after that reduce.
 */
#include "bigdata/CorrelationMatrixJob.h"

#include "bigdata/CorrelationMatrixMapTask.h"
#include "bigdata/CorrelationMatrixRowReduceTask.h"
#include "bigdata/JobPartials.h"
#include "bigdata/SummaryAttributes.h"
#include "data/DataErrors.h"
#include "data/core/InstancesDataset.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <limits>

namespace norvatek {

using namespace jobpartials;

CorrelationMatrixJob::CorrelationMatrixJob() {
    distributedJob("Correlation job", "Correlation or covariance matrix of the numeric columns");
}

// The map task's flags are listed by a throwaway task, so the job's help and the parsing in
// CorrelationMatrixMapTask::setOptions draw on one class.
std::vector<Option> CorrelationMatrixJob::ownOptions() const {
    auto options = HeaderJob::ownOptions();
    options.push_back(classOptionHelp("none"));
    for (auto& option : CorrelationMatrixMapTask().listOptions()) options.push_back(std::move(option));
    return options;
}

void CorrelationMatrixJob::readJobOptions(std::vector<std::string>& options) { readClassOption(options, ""); }

// A column without exact figures gets NaN rather than 0: a mean of 0 would give plausible but
// false sums, while NaN spreads to each sum that a present value of the column enters. Such a
// column still takes its slot, because setMeans ignores a vector whose length differs from the
// attribute count.
std::vector<double> CorrelationMatrixJob::exactMeans(const InstancesDataset& training) const {
    std::vector<double> means;
    for (long i = 0; i < training.numAttributes(); ++i) {
        const auto figures = exactFigures(training.attributeIndex(i)->name());
        means.push_back(figures ? figures->mean() : std::numeric_limits<double>::quiet_NaN());
    }
    return means;
}

CorrelationMatrixJob::Bytes CorrelationMatrixJob::mapChunk(int phase, const DataChunk& chunk) {
    if (phase == 0) return HeaderJob::mapChunk(phase, chunk);
    const CSVToZoridHeaderMapTask reader = rowReaderFor(chunk);
    // Rows are parsed against the full data header, non-numeric columns included, since
    // processInstance picks the numeric ones by their position in the whole row.
    const auto rows = dataHeaderCopy();
    CorrelationMatrixMapTask task;
    auto options = taskOptions();
    task.setOptions(options);
    Json partial = {{"sums", Json::array()}, {"counts", Json::array()}};
    task.setTreatZerosAsMissing(nameReader()->getTreatZerosAsMissing());
    // A refused set-up (one numeric column) holds for every chunk and has said why.
    if (!task.setup(*summaryHeaderCopy())) return toBytes(Json{{"refused", true}});
    // Must follow setup, which creates the training header and would overwrite means set earlier
    // with those of the summary attributes.
    task.setMeans(exactMeans(*task.trainingHeader()));
    for (const auto& row : chunk.rows) {
        try {
            task.processInstance(*DistributedJob::parseInstance(row, reader, rows, false));
        } catch (const ParseError&) {
            // The reader has said why; the row is left out.
        }
    }
    // The lower triangle, row by row: the only part a map task fills.
    for (std::size_t i = 0; i < task.getMatrix().size(); ++i) {
        // Row i carries i + 1 sums, so three attributes send 1, 2 and 3 values.
        const auto& sums = task.getMatrix()[i];
        partial["sums"].push_back(std::vector<double>(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(i + 1)));
    }
    // Stays empty when missing values are replaced by the mean; reducePhase tests for that before
    // it indexes the counts.
    for (const auto& counts : task.getCoOccurrenceCounts()) partial["counts"].push_back(counts);
    return toBytes(partial);
}

bool CorrelationMatrixJob::reducePhase(int phase, const std::vector<Bytes>& partials) {
    if (phase == 0) return HeaderJob::reducePhase(phase, partials);
    CorrelationMatrixMapTask settings;
    auto options = taskOptions();
    settings.setOptions(options);
    const auto summary = summaryHeaderCopy();
    // The same selection rule as in the map task's setup, so n and the attribute order agree with
    // the rows of the partials.
    const auto training = CorrelationMatrixMapTask::trainingHeaderFor(*dataHeaderCopy(), !settings.getKeepClassAttributeIfSet());
    if (!training) return false;
    const long n = training->header->numAttributes();
    // Indexed by matrix row first and by chunk second, the reverse of how the partials arrive,
    // because aggregate takes one row from all chunks at a time.
    std::vector<std::vector<std::vector<double>>> sums(static_cast<std::size_t>(n));
    std::vector<std::vector<std::vector<long>>> counts(static_cast<std::size_t>(n));
    for (const auto& bytes : partials) {
        if (stopAsked()) return false;
        const Json partial = fromBytes(bytes);
        // A chunk whose set-up was refused has said why: the job fails on it without a word more.
        if (partial.contains("refused")) return false;
        if (static_cast<long>(partial.at("sums").size()) != n) continue;
        for (long k = 0; k < n; ++k) {
            sums[static_cast<std::size_t>(k)].push_back(partial.at("sums").at(static_cast<std::size_t>(k)));
            if (!partial.at("counts").empty())
                counts[static_cast<std::size_t>(k)].push_back(partial.at("counts").at(static_cast<std::size_t>(k)));
        }
    }
    // Standard deviations from the deviation sums of this pass (the diagonal) and the columns' counts, to
    // full precision: the summary labels round them to six decimals.
    std::vector<double> deviations(static_cast<std::size_t>(n), std::numeric_limits<double>::quiet_NaN());
    for (long i = 0; i < n; ++i) {
        double squares = 0;
        for (const auto& chunk : sums[static_cast<std::size_t>(i)]) squares += chunk[static_cast<std::size_t>(i)];
        const auto figures = exactFigures(training->header->attributeIndex(i)->name());
        const double count = figures ? figures->count : 0;
        // Sample deviation: squares adding up to 36 over 10 values give sqrt(36 / 9) = 2. Below
        // two values the NaN stays, and aggregate then makes the column's off-diagonal
        // correlations NaN.
        if (count > 1) deviations[static_cast<std::size_t>(i)] = std::sqrt(squares / (count - 1));
    }
    CorrelationMatrixRowReduceTask reduce;
    m_matrix.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (long k = 0; k < n; ++k) {
        if (stopAsked()) return false;
        const auto row = reduce.aggregate(k, sums[static_cast<std::size_t>(k)],
                                          settings.getIgnoreMissingValues() ? &counts[static_cast<std::size_t>(k)] : nullptr,
                                          summary, !settings.getIgnoreMissingValues(), settings.getCovariance(),
                                          !settings.getKeepClassAttributeIfSet(), &deviations);
        if (!row) return false;
        // Row k is complete only up to its diagonal, so each element is stored twice: element 0 of
        // row 2 goes to [2][0] and [0][2].
        for (long i = 0; i <= k && i < static_cast<long>(row->size()); ++i) {
            m_matrix[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = (*row)[static_cast<std::size_t>(i)];
            m_matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = (*row)[static_cast<std::size_t>(i)];
        }
    }
    m_names.clear();
    for (long i = 0; i < n; ++i) m_names.push_back(training->header->attributeIndex(i)->name());
    return true;
}

std::vector<ChunkedJob::ResultFile> CorrelationMatrixJob::results() const {
    std::string text = "% " + fmt::format("{}", fmt::join(m_names, ", ")) + "\n% Rows\tColumns\n";
    text += fmt::format("{}\t{}\n% Matrix elements\n", m_matrix.size(), m_matrix.size());
    for (const auto& row : m_matrix) {
        // A stopped run writes nothing: the text is not finished for nothing.
        if (stopAsked()) return {};
        // The default format prints the shortest digits that read back as the same double. A tab
        // follows each value, the last of a row included.
        for (double value : row) text += fmt::format("{}\t", value);
        text += "\n";
    }
    return {{getOutput(), text, nullptr}};
}

}  // namespace norvatek
