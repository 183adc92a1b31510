#pragma once
// Everything one run of the mixture library needs, read from its keyword input file: sizes, data (and
// weights), numbers of clusters, model types, criteria, strategies, known partitions and the settings of
// the cross-validation criteria. Keywords are found in any letter case, anywhere in the file; values are
// case-sensitive. Finalising merges duplicate rows of binary data and checks the whole input.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <vector>

#include "segmentation/mixlib/MXLStrategy.h"

namespace norvatek {

class MXLInput {
public:
    MXLInput();
    // The input of one learning block of the double cross-validation (finalised at once; one CV criterion).
    MXLInput(const MXLInput& source, const MXLCVBlock& block);

    // Merges duplicate binary rows per strategy and number of clusters, then verifies; once only.
    void finalize();
    // Raises 123, 91, 88, 101, 121, 111, 118, 109, 57, 112, 110, 7 or the strategy codes.
    bool verify();

    std::int64_t nbSample = 0;
    std::int32_t pbDimension = 0;
    std::shared_ptr<MXLData> data;
    // Binary data: merged data, correspondence and merged known partitions per [strategy][cluster entry].
    std::vector<std::vector<std::shared_ptr<MXLData>>> tabBinaryReducedData;
    std::vector<std::vector<std::vector<std::int64_t>>> tabCorrespondence;
    std::vector<std::vector<std::shared_ptr<MXLPartition>>> tabReducedKnownPartition;
    std::vector<std::shared_ptr<MXLPartition>> tabKnownPartition;
    std::vector<std::int32_t> tabNbCluster;
    std::vector<MXLCriterionKind> tabCriterionType{MXLCriterionKind::BIC};
    std::vector<std::shared_ptr<MXLModelType>> tabModelType;
    std::vector<std::shared_ptr<MXLStrategyType>> tabStrategyType;
    std::vector<std::int32_t> nbModality;
    bool binaryDataType = false;
    std::int64_t numberOfCVBlocks = 10;
    MXLCVInitBlocksKind CVinitBlocks = MXLCVInitBlocksKind::CV_RANDOM;
    MXLDCVInitBlocksKind DCVinitBlocks = MXLDCVInitBlocksKind::DCV_RANDOM;
    std::int32_t numberOfDCVBlocks = 10;
    bool finalized = false;

    // Setters for programs that build an input without a file. A position outside its list raises the
    // setter's code (124 to 143); all but the last five clear `finalized`.
    void setCriterionTypes(std::vector<MXLCriterionKind> kinds);
    void setCriterionType(MXLCriterionKind kind, std::int32_t position);
    void insertCriterionType(MXLCriterionKind kind, std::int32_t position);
    void removeCriterionType(std::int32_t position);
    void setModelTypes(std::vector<MXLModelType> types);
    void setModelType(MXLModelKind name, std::int32_t position);
    void insertModelType(MXLModelKind name, std::int32_t position);
    void removeModelType(std::int32_t position);
    void setStrategyTypes(std::vector<std::shared_ptr<MXLStrategyType>> types);
    // The count must equal the number of cluster counts (92).
    void setKnownPartitions(const std::vector<MXLPartition>& partitions);
    void setKnownPartition(const std::string& fileName, std::int32_t position);
    void insertKnownPartition(const std::string& fileName, std::int32_t position);
    void removeKnownPartition(std::int32_t position, bool countDown);
    void setStrategyInitKind(std::int32_t position, MXLStrategyInitKind kind);
    void setStrategyInitParameterFile(std::int32_t position, const std::string& fileName, std::int32_t entry);
    void setStrategyInitPartitionFile(std::int32_t position, const std::string& fileName, std::int32_t entry);
    void setStrategyAlgoKind(std::int32_t position, MXLAlgoKind kind, std::int32_t algoPosition);
    void removeStrategyAlgo(std::int32_t position, std::int32_t algoPosition);
    void insertStrategyAlgo(std::int32_t position, MXLAlgoKind kind, std::int32_t algoPosition);
    void setStrategyAlgoStopRule(std::int32_t position, MXLStopRuleKind rule, std::int32_t algoPosition);
    void setStrategyAlgoIteration(std::int32_t position, std::int32_t algoPosition, std::int32_t count);
    void setStrategyAlgoEpsilon(std::int32_t position, std::int32_t algoPosition, double value);
    void setSubDimensionEqual(std::int32_t position, std::int32_t value);
    void setSubDimensionFree(std::int32_t position, std::int32_t value, std::int32_t cluster);

    std::int32_t nbKnownPartition = 0;

    std::int32_t nbNbCluster() const { return static_cast<std::int32_t>(tabNbCluster.size()); }
    std::int32_t nbStrategyType() const { return static_cast<std::int32_t>(tabStrategyType.size()); }
    std::int32_t nbModelType() const { return static_cast<std::int32_t>(tabModelType.size()); }
    std::int32_t nbCriterionType() const { return static_cast<std::int32_t>(tabCriterionType.size()); }
    bool hasCriterion(MXLCriterionKind kind) const;
};

// A dump of the input for diagnostics (sizes, lists, settings, partitions, strategies, data).
std::ostream& operator<<(std::ostream& stream, const MXLInput& input);

// Reads the keyword file from the stream into the input and finalises it. Relative data, weight and
// partition file names are taken from `folder`. A data or weight file name runs to the end of its line.
std::istream& readMXLInput(std::istream& stream, MXLInput& input, const std::filesystem::path& folder = {});

class MXLInputControler {
public:
    explicit MXLInputControler(MXLInput& input) : input(&input) {}
    // Raises 31 when the file cannot be opened.
    void readInputFile(const std::filesystem::path& path);

    MXLInput* input;
};

}  // namespace norvatek
