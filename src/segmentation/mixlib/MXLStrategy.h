#pragma once
// How one fit starts and which algorithms follow the start: the strategy description read from the
// keyword file (initialisation with its user parameters or partitions, the algorithm list) and its
// executable form for one model type and one number of clusters, run as a chain of algorithms.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "segmentation/mixlib/MXLAlgo.h"

namespace norvatek {

class MixtureError;

class MXLStrategyInitType {
public:
    MXLStrategyInitType() = default;
    explicit MXLStrategyInitType(MXLStrategyInitKind kind) : initKind(kind) {}
    // User parameters are shared with the copy; each partition becomes a view of the block's samples when
    // a block is given.
    MXLStrategyInitType(const MXLStrategyInitType& other, const MXLCVBlock* block);

    MXLStrategyInitKind initKind = MXLStrategyInitKind::RANDOM;
    std::vector<std::shared_ptr<MXLParameter>> initParameters;  // one per number of clusters (USER)
    std::vector<std::shared_ptr<MXLPartition>> initPartitions;  // one per number of clusters (USER_PARTITION)
};

class MXLStrategyType {
public:
    MXLStrategyType();
    MXLStrategyType(std::unique_ptr<MXLStrategyInitType> initType, std::vector<MXLAlgoSetting> settings);
    // The settings are shared; the partitions are narrowed to the block when one is given.
    MXLStrategyType(const MXLStrategyType& other, const MXLCVBlock* block);

    // Replaces the initialisation; USER makes one empty user parameter and USER_PARTITION one empty
    // partition per number of clusters.
    void setInitKind(MXLStrategyInitKind kind, const MXLData& data,
                     const std::vector<std::int32_t>& tabNbCluster, const MXLModelType& modelType);
    void setInitParameterFile(const std::string& fileName, std::size_t position);
    void setInitPartitionFile(const std::string& fileName, std::size_t position);
    void setAlgoKind(MXLAlgoKind kind, std::size_t position) { settings()[position].algoKind = kind; }
    void setAlgoStopRule(MXLStopRuleKind rule, std::size_t position) { settings()[position].stopRule = rule; }
    void setAlgoIteration(std::size_t position, std::int32_t count) {
        settings()[position].nbIteration = count;
    }
    void setAlgoEpsilon(std::size_t position, double value) { settings()[position].epsilon = value; }
    void insertAlgo(MXLAlgoKind kind, std::size_t position);
    void removeAlgo(std::size_t position);
    bool firstAlgoIsM() const;
    bool firstAlgoIsMAP() const;
    // Raises 49, 104, 105, 106, 107 or 117; sets M and MAP settings to one iteration (with a warning).
    bool verify();
    // Reads the strategy section of the keyword file (codes 17, 19 to 24, 27 to 29, 42 to 47, 117).
    // Relative file names are taken from `folder`.
    void input(std::istream& stream, const MXLData& data, const std::vector<std::int32_t>& tabNbCluster,
               const MXLModelType& modelType, const std::filesystem::path& folder = {});

    std::vector<MXLAlgoSetting>& settings() { return *algoSettings; }
    const std::vector<MXLAlgoSetting>& settings() const { return *algoSettings; }
    std::int32_t nbAlgo() const { return static_cast<std::int32_t>(algoSettings->size()); }

    std::unique_ptr<MXLStrategyInitType> initType;
    std::shared_ptr<std::vector<MXLAlgoSetting>> algoSettings;
};

std::ostream& operator<<(std::ostream& stream, const MXLStrategyType& strategyType);

// A user parameter of the model's family read from a file: general Gaussian for the eigenvalue
// decomposition models, per-modality binary for the binary ones, high-dimensional for those.
std::shared_ptr<MXLParameter> readUserParameter(std::int32_t nbCluster, const MXLData& data,
                                                const MXLModelType& modelType, const std::string& fileName);

class MXLStrategy {
public:
    MXLStrategy(const MXLStrategyType& strategyType, const MXLModelType& modelType, std::int32_t nbCluster,
                std::shared_ptr<MXLData> data, std::shared_ptr<const MXLPartition> initPartition,
                const MXLPartition* knownPartition, const MXLParameter* initParameter);
    void run();
    MXLModel& getModel() { return algos.back()->getModel(); }

    const MXLStrategyType* strategyType;
    std::vector<std::unique_ptr<MXLAlgo>> algos;
};

// One fit: a strategy applied to one model type with one number of clusters.
class MXLEstimation {
public:
    MXLEstimation(const MXLStrategyType& strategyType, const MXLModelType& modelType, std::int32_t nbCluster,
                  std::shared_ptr<MXLData> data, std::shared_ptr<const MXLPartition> initPartition,
                  const MXLPartition* knownPartition, const MXLParameter* initParameter);
    void run() { strategy->run(); }
    MXLModel& getModel() { return strategy->getModel(); }
    void setErrorType(std::int32_t code) { errorType = code; }
    // The failure's own reason when it names more than its code's message (a component that collapsed
    // onto one point, say), so that a run whose estimations all failed can say why.
    void setError(const MixtureError& error);

    const MXLStrategyType* strategyType;
    std::int32_t nbCluster;
    const MXLModelType* modelType;
    std::unique_ptr<MXLStrategy> strategy;
    std::int32_t errorType = 0;
    std::string errorReason;
    // For binary data: the row of the merged data that each sample fell into.
    const std::vector<std::int64_t>* correspondence = nullptr;
};

}  // namespace norvatek
