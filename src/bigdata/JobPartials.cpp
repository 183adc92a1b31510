/*
 * Turns partial results into bytes and back, with a JSON document encoded as CBOR in between.
 * Archived objects and t-digests are embedded as binary values, while an evaluation is spelled out
 * figure by figure. Writer and reader come in pairs that must agree on keys and element order:
 * digests with encodedDigestsFrom, and evaluation with evaluationFrom, which goes through
 * DecodedEvaluation::restore. toBytes and fromBytes wrap the finished document.
 */
#include "bigdata/JobPartials.h"

#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/TDigest.h"
#include "classifiers/framework/AggregateableEvaluation.h"
#include "data/core/InstancesDataset.h"

#include <nlohmann/json.hpp>

namespace norvatek::jobpartials {
namespace {

// An absent list becomes null and an empty one an empty array, so numbersFrom can tell the two
// apart.
Json numbers(const std::optional<std::vector<double>>& values) {
    return values ? Json(*values) : Json();
}

std::optional<std::vector<double>> numbersFrom(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return value.get<std::vector<double>>();
}

// An evaluation whose counts are set from outside, as a partial result read back.
class DecodedEvaluation : public AggregateableEvaluationWithPriors {
public:
    // Reads the keys that evaluation writes, so a figure added to one must be added to the other.
    // Each key is required: at throws on a missing one, which leaves the object partly restored.
    void restore(const Json& v) {
        m_Correct_ = v.at("correct");
        m_Incorrect_ = v.at("incorrect");
        m_Unclassified_ = v.at("unclassified");
        m_MissingClass_ = v.at("missingClass");
        m_WithClass_ = v.at("withClass");
        m_ConfusionMatrix_ = v.at("confusion").get<std::vector<double>>();
        m_ClassPriors_ = numbersFrom(v.at("priors"));
        m_ClassPriorsSum_ = v.at("priorsSum");
        m_NoPriors_ = v.at("noPriors");
        m_TotalCost_ = v.at("totalCost");
        m_SumErr_ = v.at("sumErr");
        m_SumAbsErr_ = v.at("sumAbsErr");
        setM_SumSqrErr(v.at("sumSqrErr").get<double>());
        m_SumClass_ = v.at("sumClass");
        m_SumSqrClass_ = v.at("sumSqrClass");
        m_SumPredicted_ = v.at("sumPredicted");
        m_SumSqrPredicted_ = v.at("sumSqrPredicted");
        m_SumClassPredicted_ = v.at("sumClassPredicted");
        m_SumPriorAbsErr_ = v.at("sumPriorAbsErr");
        setM_SumPriorSqrErr(v.at("sumPriorSqrErr").get<double>());
        m_SumKBInfo_ = v.at("sumKBInfo");
        m_MarginCounts_ = numbersFrom(v.at("margins"));
        m_ComplexityStatisticsAvailable_ = v.at("complexity");
        m_CoverageStatisticsAvailable_ = v.at("coverage");
        setM_SumPriorEntropy(v.at("sumPriorEntropy"));
        setM_SumSchemeEntropy(v.at("sumSchemeEntropy"));
        m_TotalSizeOfRegions_ = v.at("sizeOfRegions");
        m_TotalCoverage_ = v.at("totalCoverage");
        m_MinTarget_ = v.at("minTarget");
        m_MaxTarget_ = v.at("maxTarget");
        // Null means that no predictions were kept, while an empty array restores a list that is
        // present but empty.
        m_Predictions_.reset();
        if (!v.at("predictions").is_null()) {
            m_Predictions_.emplace();
            // Each entry is stored as actual, weight, distribution, but the constructor takes the
            // distribution before the weight, hence the index order 0, 2, 1.
            for (const auto& p : v.at("predictions"))
                m_Predictions_->emplace_back(p.at(0).get<double>(), p.at(2).get<std::vector<double>>(),
                                             p.at(1).get<double>());
        }
    }
};

}  // namespace

Bytes toBytes(const Json& document) {
    // Written into room this thread keeps from one partial to the next, then copied once at its size: a
    // partial written into a list of its own grows it by doubling, copying its bytes each time into memory
    // never written before (a chunk's header with quartiles is some 130 KB, a fault every 4 KB).
    thread_local Bytes scratch;
    // to_cbor appends to its output, so the previous partial has to go first; clear drops the
    // bytes but keeps the capacity for reuse.
    scratch.clear();
    Json::to_cbor(document, scratch);
    Bytes bytes(scratch.begin(), scratch.end());
    constexpr std::size_t kKept = std::size_t{1} << 20;
    // One large partial must not pin its memory to the thread for good: above 1 MiB the buffer is
    // swapped with an empty one, since clear alone would not release it.
    if (scratch.capacity() > kKept) Bytes().swap(scratch);
    return bytes;
}

// Bytes that are not exactly one CBOR document, whether cut short or with extra bytes behind it,
// surface as an ArchiveError. Only the parsing is covered: a key or type that a caller misses
// later still throws the JSON library's own exception.
Json fromBytes(const Bytes& bytes) {
    try {
        return Json::from_cbor(bytes);
    } catch (const Json::exception& error) {
        throw platform::ArchiveError(std::string("Damaged partial result: ") + error.what());
    }
}

// A binary value is written as one CBOR byte string; a plain vector of bytes would become an array
// with every byte encoded as a number.
Json archived(const platform::Codable& object) { return Json::binary(platform::KeyedArchiver::archivedData(object)); }

// Maps each name to the digest's serialized bytes, with its gen stored beside them. Every pointer
// is dereferenced, so the map must hold no null.
Json digests(const std::map<std::string, std::shared_ptr<TDigest>>& estimators) {
    Json out = Json::object();
    for (const auto& [name, digest] : estimators) {
        std::vector<std::uint8_t> bytes;
        digest->asBytes(bytes);
        out[name] = {{"gen", digest->gen()}, {"bytes", Json::binary(std::move(bytes))}};
    }
    return out;
}

// Leaves the digests in their encoded form and only copies the bytes out of the document, so the
// result stays valid after the JSON value is gone.
std::map<std::string, EncodedTDigest> encodedDigestsFrom(const Json& value) {
    std::map<std::string, EncodedTDigest> out;
    for (const auto& [name, entry] : value.items()) {
        const auto& binary = entry.at("bytes").get_binary();
        out[name] = {std::vector<std::uint8_t>(binary.begin(), binary.end()), entry.at("gen").get<std::int64_t>()};
    }
    return out;
}

Json evaluation(const Evaluation& e) {
    std::vector<double> confusion;
    // The matrix is flattened row by row, the layout restore assigns back: rows 5, 1 and 2, 7
    // become 5, 1, 2, 7. Without a matrix the list stays empty.
    if (const auto counts = e.confusionMatrix())
        for (const auto& row : *counts) confusion.insert(confusion.end(), row.begin(), row.end());
    // Stays null unless the evaluation holds a prediction list, which is what restore checks for.
    Json predictions;
    if (e.predictions()) {
        predictions = Json::array();
        for (const auto& p : *e.predictions()) predictions.push_back(Json::array({p.actual(), p.weight(), p.distribution()}));
    }
    return {{"correct", e.correct()},
            {"incorrect", e.incorrect()},
            {"unclassified", e.unclassified()},
            {"missingClass", e.m_MissingClass()},
            {"withClass", e.m_WithClass()},
            {"confusion", confusion},
            {"priors", numbers(e.m_ClassPriors())},
            {"priorsSum", e.m_ClassPriorsSum()},
            {"noPriors", e.m_NoPriors()},
            {"totalCost", e.totalCost()},
            {"sumErr", e.m_SumErr()},
            {"sumAbsErr", e.m_SumAbsErr()},
            {"sumSqrErr", e.m_SumSqrErr()},
            {"sumClass", e.m_SumClass()},
            {"sumSqrClass", e.m_SumSqrClass()},
            {"sumPredicted", e.m_SumPredicted()},
            {"sumSqrPredicted", e.m_SumSqrPredicted()},
            {"sumClassPredicted", e.m_SumClassPredicted()},
            {"sumPriorAbsErr", e.m_SumPriorAbsErr()},
            {"sumPriorSqrErr", e.m_SumPriorSqrErr()},
            {"sumKBInfo", e.sumKBInfo()},
            {"margins", numbers(e.m_MarginCounts())},
            {"complexity", e.m_ComplexityStatisticsAvailable()},
            {"coverage", e.m_CoverageStatisticsAvailable()},
            {"sumPriorEntropy", e.m_SumPriorEntropy()},
            {"sumSchemeEntropy", e.m_SumSchemeEntropy()},
            {"sizeOfRegions", e.m_TotalSizeOfRegions()},
            {"totalCoverage", e.m_TotalCoverage()},
            {"minTarget", e.m_MinTarget()},
            {"maxTarget", e.m_MaxTarget()},
            {"predictions", predictions}};
}

std::shared_ptr<Evaluation> evaluationFrom(const Json& value, const InstancesDataset& header) {
    auto e = std::make_shared<DecodedEvaluation>();
    // The setup from the header comes first, so that the figures restored from the partial are
    // written last and stand.
    e->evaluation(header);
    e->restore(value);
    return e;
}

}  // namespace norvatek::jobpartials
