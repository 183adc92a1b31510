#include "bigdata/HeaderJob.h"

#include "bigdata/BigStats.h"
#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/JobPartials.h"
#include "bigdata/Messages.h"
#include "bigdata/SummaryAttributes.h"
#include "data/DataErrors.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/ParallelFor.h"

#include <nlohmann/json.hpp>

#include <fmt/printf.h>

#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace norvatek {

using namespace jobpartials;

HeaderJob::HeaderJob() { distributedJob("Header job", "Summary statistics of every column, chunk by chunk"); }
HeaderJob::~HeaderJob() = default;

void HeaderJob::setOptions(std::vector<std::string>& options) {
    ChunkedJob::setOptions(options);
    // The options alone: how the input's rows are split is chosen when it is opened.
    CSVToZoridHeaderMapTask reader;
    auto given = taskOptions();
    reader.setOptions(given);
    m_rowReader = std::move(reader);
}

std::vector<Option> HeaderJob::ownOptions() const {
    auto options = CSVToZoridHeaderMapTask().listOptions();
    options.emplace_back("\tCount numeric zeros as missing values in the summary statistics.", "treat-zeros-as-missing",
                         0, "-treat-zeros-as-missing");
    return options;
}

Option HeaderJob::classOptionHelp(const std::string& defaultClass) {
    return Option("\tThe class attribute: a 1-based index, \"first\" or \"last\" (default: " + defaultClass + ").",
                  "class", 1, "-class <index>");
}

void HeaderJob::readJobOptions(std::vector<std::string>& /*options*/) {}

void HeaderJob::checkTaskOptions(std::vector<std::string> options) const {
    CSVToZoridHeaderMapTask().setOptions(options);
}

bool HeaderJob::checkColumns() {
    try {
        refuseOnAlert([this] {
            CSVToZoridHeaderMapTask reader = newHeaderTask();
            reader.initParserOnly(source().names());
            for (const auto& reason : reader.unusableSpecs(source().firstFile()))
                platform::alert(bigdatamsg::kIllegalOption, reason, {"Ok"});
        });
    } catch (const OptionValueError&) {
        return false;
    }
    return true;
}

void HeaderJob::readClassOption(std::vector<std::string>& options, const std::string& defaultClass) {
    std::string text = Utilities::getOption("class", options).value_or(defaultClass);
    // A position is read whole ("1e20" is no position); whether the data have it is known from the header.
    if (!text.empty() && text != "first" && text != "last") integerOptionValue("class", text, 1, kAnyInteger.second);
    m_classIndex = std::move(text);
}

std::vector<std::string> HeaderJob::classOption() const {
    if (m_classIndex.empty()) return {};
    return {"-class " + m_classIndex};
}

CSVToZoridHeaderMapTask HeaderJob::newHeaderTask() const {
    CSVToZoridHeaderMapTask task;
    auto options = taskOptions();
    task.setOptions(options);
    // Every step splits the rows as the input was indexed.
    if (source().isOpen()) task.setChosenSyntax(source().syntax(), source().splitsOnBlanks());
    return task;
}

CSVToZoridHeaderMapTask HeaderJob::rowReaderFor(const DataChunk& chunk) const {
    CSVToZoridHeaderMapTask reader = newHeaderTask();
    reader.initParserOnly(chunk.names);
    return reader;
}

// Through the archive: attributes and value lists of its own, which the chunk's string values may change.
std::shared_ptr<InstancesDataset> HeaderJob::dataHeaderCopy() const {
    return platform::KeyedUnarchiver::unarchiveWithData<InstancesDataset>(m_dataHeaderBytes);
}

std::shared_ptr<InstancesDataset> HeaderJob::summaryHeaderCopy() const {
    return platform::KeyedUnarchiver::unarchiveWithData<InstancesDataset>(m_headerBytes);
}

bool HeaderJob::headerReady() {
    m_dataHeader = CSVToZoridHeaderReduceTask::stripSummaryAtts(m_header);
    const long n = m_dataHeader->numAttributes();
    long index = -1;
    if (m_classIndex == "first") {
        index = 0;
    } else if (m_classIndex == "last") {
        index = n - 1;
    } else if (!m_classIndex.empty()) {
        // Only now is it known how many columns there are: a position past them is refused, not dropped.
        try {
            index = integerOptionValue("class", m_classIndex, 1, n) - 1;
        } catch (const OptionValueError&) {
            return false;
        }
    }
    if (m_dataHeader == m_header) m_dataHeader = InstancesDataset::createFrom(*m_header);
    m_dataHeader->setClassIndex(index);
    if (index < n) m_header->setClassIndex(index);
    m_dataHeaderBytes = platform::KeyedArchiver::archivedData(*m_dataHeader);
    m_headerBytes = platform::KeyedArchiver::archivedData(*m_header);
    return true;
}

HeaderJob::Bytes HeaderJob::mapChunk(int /*phase*/, const DataChunk& chunk) {
    CSVToZoridHeaderMapTask task = newHeaderTask();
    if (!m_decidedKinds.empty()) {
        // The columns whose kind all chunks decided are read as that kind in every chunk.
        std::string nominal = task.getNominalAttributes(), string = task.getStringAttributes();
        for (std::size_t c = 0; c < chunk.names.size(); ++c) {
            const auto decided = m_decidedKinds.find(chunk.names[c]);
            if (decided == m_decidedKinds.end()) continue;
            std::string& range = decided->second == CSVToZoridHeaderMapTask::STRING ? string : nominal;
            range += (range.empty() ? "" : ",") + std::to_string(c + 1);
        }
        task.setNominalAttributes(nominal);
        task.setStringAttributes(string);
    }
    task.setSeed(static_cast<std::int64_t>(chunkSeed(0, chunk.index) >> 1));
    const std::optional<std::vector<std::string>> names = chunk.names;
    for (std::size_t r = 0; r < chunk.rows.size(); ++r) {
        if (r < chunk.lines.size()) task.setLine(chunk.lines[r]);
        try {
            task.processRow(chunk.rows[r], names);
        } catch (const ParseError&) {
            // The task has said why; the row is left out and the chunk goes on.
        } catch (const UnreadableFieldError& error) {
            // The CSV loader refuses such a file, and so does the job, naming the line.
            throw std::runtime_error(fmt::sprintf("%s, line %ld: %s", chunk.file, chunk.lines[r], error.what()));
        }
    }
    Json partial = Json::object();
    // Each numeric column's count, sum and missing weight as doubles: the header carries them as text. Then
    // its mean and squared deviations about it, from which the reduce combines the spread of the chunks.
    Json exact = Json::object();
    for (const auto& [name, stats] : task.summaryStats())
        if (const auto* numeric = std::get_if<NumericStats>(&stats)) {
            const auto& m = numeric->getStats();
            const auto figure = [](double value) { return std::isnan(value) ? 0.0 : value; };
            exact[name] = Json::array({figure(m[summary::COUNT]), figure(m[summary::SUM]), figure(m[summary::MISSING])});
            if (const auto& moments = numeric->moments(); moments && moments->count == m[summary::COUNT]) {
                exact[name].push_back(moments->mean);
                exact[name].push_back(moments->m2);
            }
        }
    partial["exact"] = std::move(exact);
    // The columns of numbers that hold a text, or either: another chunk may hold the other.
    Json mixed = Json::array();
    const auto& texts = task.textsAmongNumbers();
    for (std::size_t c = 0; c < texts.size() && c < task.attributeNames().size(); ++c)
        if (texts[c].free && (texts[c].number || texts[c].line > 0))
            mixed.push_back({task.attributeNames()[c], texts[c].number, texts[c].text, chunk.file,
                             texts[c].line, task.attributeTypes()[c]});
    partial["textsAmongNumbers"] = std::move(mixed);
    Json marks = Json::array();
    const auto& markLines = task.missingMarkLines();
    for (std::size_t c = 0; c < markLines.size() && c < task.attributeNames().size(); ++c)
        if (markLines[c] > 0) marks.push_back({task.attributeNames()[c], chunk.file, markLines[c]});
    partial["missingMarks"] = std::move(marks);
    partial["otherLength"] = task.rowsOfOtherLength();
    partial["unreadable"] = task.parsingErrors();
    if (task.getComputeQuartilesAsPartOfSummaryStats()) {
        const auto holder = task.getHeaderAndQuantileEstimators();
        partial["header"] = archived(*holder.getHeader());
        if (holder.estimators()) partial["digests"] = digests(*holder.estimators());
    } else {
        partial["header"] = archived(*task.getHeader());
    }
    return toBytes(partial);
}

bool HeaderJob::reducePhase(int phase, const std::vector<Bytes>& partials) {
    // The partials are read on the reduce's cores (each on its own), then added up in chunk order.
    struct Read {
        std::int64_t otherLength = 0, unreadable = 0;
        std::shared_ptr<InstancesDataset> header;
        std::optional<std::map<std::string, EncodedTDigest>> digests;
        Json exact;
        Json mixed;
        Json marks;
    };
    std::vector<Read> read;
    const auto readAll = [&](const std::vector<Bytes>& from) {
        read.assign(from.size(), {});
        platform::parallelForInOrder(0, static_cast<long>(from.size()), reduceCores(), [&](long k) {
            const Json partial = fromBytes(from[static_cast<std::size_t>(k)]);
            Read& into = read[static_cast<std::size_t>(k)];
            into.otherLength = partial.value("otherLength", std::int64_t{0});
            into.unreadable = partial.value("unreadable", std::int64_t{0});
            into.header = unarchived<InstancesDataset>(partial.at("header"));
            if (partial.contains("digests")) into.digests = encodedDigestsFrom(partial.at("digests"));
            if (partial.contains("exact")) into.exact = partial.at("exact");
            if (partial.contains("textsAmongNumbers")) into.mixed = partial.at("textsAmongNumbers");
            if (partial.contains("missingMarks")) into.marks = partial.at("missingMarks");
        });
    };
    m_decidedKinds.clear();
    readAll(partials);
    // Of each column: whether a chunk holds a number, and the first text that is none, in chunk order; and
    // the kind one chunk of all rows would give it (a chunk's first value decides its kind, and numbers
    // followed by a text make a string column).
    struct Mixed {
        bool number = false;
        std::optional<std::tuple<std::string, std::string, long>> text;  // text, file, line
        int kind = CSVToZoridHeaderMapTask::UNDETERMINED;
    };
    std::vector<std::string> mixedOrder;
    std::map<std::string, Mixed> mixed;
    for (const auto& partial : read) {
        if (!partial.mixed.is_array()) continue;
        for (const auto& column : partial.mixed) {
            const auto name = column.at(0).get<std::string>();
            auto [it, fresh] = mixed.try_emplace(name);
            if (fresh) mixedOrder.push_back(name);
            Mixed& into = it->second;
            into.number = into.number || column.at(1).get<bool>();
            if (!into.text && column.at(4).get<long>() > 0)
                into.text.emplace(column.at(2).get<std::string>(), column.at(3).get<std::string>(),
                                  column.at(4).get<long>());
            const int kind =
                column.size() > 5 ? column.at(5).get<int>() : CSVToZoridHeaderMapTask::UNDETERMINED;
            if (into.kind == CSVToZoridHeaderMapTask::UNDETERMINED)
                into.kind = kind;
            else if (into.kind == CSVToZoridHeaderMapTask::NUMERIC &&
                     kind != CSVToZoridHeaderMapTask::NUMERIC &&
                     kind != CSVToZoridHeaderMapTask::UNDETERMINED)
                into.kind = CSVToZoridHeaderMapTask::STRING;
        }
    }
    // A column of numbers and texts is read again in every chunk as the kind decided from all of them: each
    // chunk alone would decide by its own first value, and chunks of numbers would drop out of a column that
    // other chunks made nominal.
    for (const auto& [name, column] : mixed)
        if (column.number && column.text &&
            (column.kind == CSVToZoridHeaderMapTask::NOMINAL ||
             column.kind == CSVToZoridHeaderMapTask::STRING))
            m_decidedKinds.emplace(name, column.kind);
    if (!m_decidedKinds.empty()) {
        std::vector<long> chunks(partials.size());
        std::iota(chunks.begin(), chunks.end(), 0L);
        // The chunks' messages were said in the first reading.
        const auto again =
            mapChunks(*this, phase, chunks, reduceCores(), reduceCores(), [this] { return stopAsked(); }, {});
        for (std::size_t k = 0; k < chunks.size(); ++k)
            if (!again.failures[k].empty()) {
                platform::alert(bigdatamsg::kJobError,
                                fmt::sprintf(bigdatamsg::kChunkFailed, static_cast<long>(k) + 1, title(),
                                             again.failures[k]),
                                {"Ok"});
                return false;
            }
        if (again.stopped) return false;
        readAll(again.partials);
    }
    std::vector<HeaderAndQuantileDataHolder> holders;
    std::vector<CSVToZoridHeaderReduceTask::Header> headers;
    bool quartiles = false;
    m_rowsOfOtherLength = m_unreadableRows = 0;
    m_exact.clear();
    CSVToZoridHeaderReduceTask::ColumnMoments moments;
    for (auto& partial : read) {
        if (stopAsked()) return false;
        auto& chunkMoments = moments.emplace_back();
        // Added up in chunk order, so that every run gives the same bits.
        if (partial.exact.is_object())
            for (const auto& [name, figures] : partial.exact.items()) {
                ExactColumn& column = m_exact[name];
                column.count += figures.at(0).get<double>();
                column.sum += figures.at(1).get<double>();
                column.missing += figures.at(2).get<double>();
                if (figures.size() >= 5 && figures.at(0).get<double>() > 0)
                    chunkMoments.emplace(
                        name, NumericStats::Moments{figures.at(0).get<double>(), figures.at(3).get<double>(),
                                                    figures.at(4).get<double>()});
            }
        m_rowsOfOtherLength += partial.otherLength;
        m_unreadableRows += partial.unreadable;
        if (partial.digests) {
            quartiles = true;
            holders.emplace_back(partial.header, std::move(*partial.digests));
        } else {
            holders.emplace_back(partial.header, std::map<std::string, std::shared_ptr<TDigest>>{});
        }
        headers.push_back(std::move(partial.header));
    }
    CSVToZoridHeaderReduceTask reduce;
    m_header = quartiles ? reduce.aggregateHeadersAndQuartiles(holders, reduceCores(), moments)
                         : reduce.aggregate(headers, moments);
    // Every row left out (each has said why): a header without columns would pass for a summary.
    if (m_header && m_header->numAttributes() == 0) {
        platform::alert(bigdatamsg::kJobError, fmt::sprintf(bigdatamsg::kNoRowRead, getInput()), {"Ok"});
        return false;
    }
    if (!m_header || !headerReady()) return false;
    noteColumnsWithoutQuartiles();
    // A column of numbers with a text among them (a peer's "NA") is no column of numbers: said once, a line
    // per column, with how to read the text as missing.
    std::string said;
    for (const auto& name : mixedOrder) {
        const Mixed& column = mixed.at(name);
        const auto attribute = m_dataHeader->attributeName(name);
        if (!column.number || !column.text || !attribute || attribute->isNumeric()) continue;
        const auto& [text, file, line] = *column.text;
        said += (said.empty() ? "" : "\n") +
                fmt::sprintf(bigdatamsg::kTextAmongNumbers, name, text, file, line,
                             attribute->isString() ? "string" : "nominal", text);
    }
    // A column of labels holding "NA", what other programs write for a missing value: said too, as the CSV
    // loader says it, after the columns of numbers.
    std::map<std::string, std::pair<std::string, long>> marks;  // file and line of the first, by column
    for (const auto& partial : read)
        if (partial.marks.is_array())
            for (const auto& mark : partial.marks)
                marks.try_emplace(mark.at(0).get<std::string>(), mark.at(1).get<std::string>(), mark.at(2).get<long>());
    std::string labels;
    for (long c = 0; c < m_dataHeader->numAttributes(); ++c) {
        const auto& attribute = m_dataHeader->attributeIndex(c);
        const auto mark = marks.find(attribute->name());
        if (mark == marks.end() || attribute->isNumeric()) continue;
        if (const auto column = mixed.find(attribute->name()); column != mixed.end() && column->second.number) continue;
        const char* text = CSVToZoridHeaderMapTask::kMissingMark;
        labels += (labels.empty() ? "" : "\n") + fmt::sprintf(bigdatamsg::kMissingMarkAmongLabels, attribute->name(),
                                                                text, mark->second.first, mark->second.second,
                                                                text, text);
    }
    if (!labels.empty())
        platform::alert(bigdatamsg::kColumnsReadAsLabelsTitle, said.empty() ? labels : said + "\n" + labels, {"Ok"});
    else if (!said.empty())
        platform::alert(bigdatamsg::kTextsAmongNumbersTitle, said, {"Ok"});
    return true;
}

std::optional<HeaderJob::ExactColumn> HeaderJob::exactFigures(const std::string& name) const {
    if (!m_dataHeader) return std::nullopt;
    const auto column = m_dataHeader->attributeName(name);
    if (!column || !column->isNumeric()) return std::nullopt;
    const auto it = m_exact.find(name);
    return it == m_exact.end() ? ExactColumn{} : it->second;
}

void HeaderJob::noteColumnsWithoutQuartiles() {
    m_withoutQuartiles.clear();
    if (!m_rowReader.getComputeQuartilesAsPartOfSummaryStats()) return;
    const auto add = [](std::string& list, const std::string& name) { list += (list.empty() ? "" : ", ") + name; };
    for (long i = 0; i < m_dataHeader->numAttributes(); ++i) {
        const auto& column = m_dataHeader->attributeIndex(i);
        if (!column->isNumeric()) continue;
        const auto s = m_header->attributeName(summary::summaryName(column->name()));
        if (!s) continue;
        bool quartiles = false;
        for (long k = 0; k < s->numValues(); ++k)
            quartiles = quartiles || (s->value(k).starts_with("firstQuartile_") &&
                                      !std::isnan(summary::valueFromAttribute(s.get(), "firstQuartile")));
        // An infinite value is missing here as in every summary: a column of none but such values has none.
        if (!quartiles && !(summary::valueFromAttribute(s.get(), "count") > 0)) add(m_withoutQuartiles, column->name());
    }
}

std::string HeaderJob::runReport() const {
    std::string report;
    if (m_rowsOfOtherLength > 0)
        report += fmt::sprintf(bigdatamsg::kRowsOfOtherLength, static_cast<long>(m_rowsOfOtherLength));
    if (m_unreadableRows > 0)
        report += (report.empty() ? "" : " ") +
                  fmt::sprintf(bigdatamsg::kUnreadableRows, static_cast<long>(m_unreadableRows));
    if (!m_withoutQuartiles.empty())
        report += (report.empty() ? "" : " ") + fmt::sprintf(bigdatamsg::kNoQuartiles, m_withoutQuartiles);
    return report;
}

std::vector<ChunkedJob::ResultFile> HeaderJob::results() const {
    return {{getOutput(), m_header->toString() + "\n", m_header}};
}

}  // namespace norvatek
