#pragma once
// The partial results of the map tasks as bytes, so that a job gives the same result whether its chunks
// are mapped in this process or by other processes: every partial goes through these encodings on
// either road. Headers and models travel as keyed archives, t-digests in their verbose byte form and
// evaluations as their counts and sums; all of it inside a CBOR document.

#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class AggregateableEvaluationWithPriors;
class Evaluation;
class InstancesDataset;
class TDigest;
struct EncodedTDigest;

namespace jobpartials {

using Bytes = std::vector<std::uint8_t>;
using Json = platform::Json;

Bytes toBytes(const Json& document);
// Throws platform::ArchiveError for bytes that are not such a document.
Json fromBytes(const Bytes& bytes);

Json archived(const platform::Codable& object);
template <typename T>
std::shared_ptr<T> unarchived(const Json& value) {
    const auto& binary = value.get_binary();
    return platform::KeyedUnarchiver::unarchiveWithData<T>(std::span<const std::uint8_t>(binary.data(), binary.size()));
}

Json digests(const std::map<std::string, std::shared_ptr<TDigest>>& estimators);
// The digests as they travelled, rebuilt only when the reduce fetches them.
std::map<std::string, EncodedTDigest> encodedDigestsFrom(const Json& value);

// The counts, sums, confusion counts, margins and kept predictions of an evaluation.
Json evaluation(const Evaluation& evaluation);
// An evaluation set up for the header with those counts and sums, ready to be merged.
std::shared_ptr<Evaluation> evaluationFrom(const Json& value, const InstancesDataset& header);

}  // namespace jobpartials
}  // namespace norvatek
