#pragma once
// The small enumerations and records that the parts of the mixture library share.

#include <cstdint>
#include <vector>

namespace norvatek {

enum class MXLCriterionKind : std::int32_t {
    UNKNOWN_CRITERION_TYPE = -1,
    BIC = 0,
    CV = 1,
    ICL = 2,
    NEC = 3,
    DCV = 4
};

enum class MXLAlgoKind : std::int32_t { UNKNOWN_ALGO_TYPE = -1, MAP = 0, EM = 1, CEM = 2, SEM = 3, M = 4 };

enum class MXLStrategyInitKind : std::int32_t {
    UNKNOWN_STRATEGY_INIT = -1,
    RANDOM = 0,
    USER = 1,
    USER_PARTITION = 2,
    SMALL_EM = 3,
    CEM_INIT = 4,
    SEM_MAX = 5
};

enum class MXLStopRuleKind : std::int32_t {
    NO_STOP_TYPE = -1,
    NBITERATION = 0,
    EPSILON = 1,
    NBITERATION_EPSILON = 2
};

enum class MXLCVInitBlocksKind : std::int32_t { CV_RANDOM = 0, DIAG = 1 };

enum class MXLDCVInitBlocksKind : std::int32_t { DCV_RANDOM = 0, DIAG = 1 };

// The keywords that end a list of names in the input file.
enum class MXLKeywordKind : std::int32_t {
    NbLines = 0,
    PbDimension,
    NbNbCluster,
    ListNbCluster,
    NbModality,
    NbCriterion,
    ListCriterion,
    NbModel,
    ListModel,
    subDimensionEqual,
    subDimensionFree,
    NbStrategy,
    InitType,
    InitFile,
    NbAlgorithm,
    Algorithm,
    PartitionFile,
    DataFile,
    WeightFile,
    nbCVBlocks,
    CVinitBlocks,
    NbDCVBlocks,
    DCVinitBlocks
};
constexpr int kKeywordCount = 23;

// One algorithm of a strategy with its stop rule.
struct MXLAlgoSetting {
    MXLAlgoKind algoKind = MXLAlgoKind::EM;
    MXLStopRuleKind stopRule = MXLStopRuleKind::NBITERATION_EPSILON;
    std::int32_t nbIteration = 200;
    double epsilon = 0.0001;
};

// One sample of a cross-validation block and the part of its weight that lies in the block.
struct MXLWeightedSample {
    std::int64_t sampleIndex = 0;
    double weight = 0.0;
};

// One cross-validation block: its distinct samples in increasing index order and their total weight.
struct MXLCVBlock {
    std::int64_t nbSample = 0;
    double weight = 0.0;
    std::vector<MXLWeightedSample> samples;
};

}  // namespace norvatek
