#pragma once
// Criteria that score a fitted mixture model (smaller is better) and the selection that picks the best
// estimation for one criterion: BIC and ICL penalise the (completed) log-likelihood by the number of free
// parameters, NEC relates the entropy to the gain over one cluster, CV is the weighted rate of
// disagreement between each sample's label and its prediction by the model refitted without its block.

#include <memory>
#include <vector>

#include "segmentation/mixlib/MXLStrategy.h"

namespace norvatek {

class MXLInput;

class MXLCriterion {
public:
    virtual ~MXLCriterion() = default;
    virtual void setModel(MXLModel& scored) { model = &scored; }
    // Computes `value`; raises a library code when it cannot.
    virtual void run(bool quiet) = 0;
    void setErrorType(std::int32_t code) { errorType = code; }

    double value = 0.0;
    MXLModel* model = nullptr;
    std::int32_t errorType = 0;
};

class MXLBICCriterion : public MXLCriterion {
public:
    void run(bool quiet) override;
};

class MXLICLCriterion : public MXLCriterion {
public:
    void run(bool quiet) override;
};

class MXLNECCriterion : public MXLCriterion {
public:
    void run(bool quiet) override;
};

// Blocks of whole weight units, for cross-validation. Each raises 78 when the units do not add up to the
// weight total. The weights must be whole numbers.
std::vector<MXLCVBlock> leaveOneOutBlocks(const MXLData& data);
std::vector<MXLCVBlock> diagonalBlocks(const MXLData& data, std::int64_t nbBlock);
// The block of each weight unit (units enumerated sample by sample): u mod nbBlock, or by sorted random
// keys with the first blocks taking one unit more.
std::vector<std::int64_t> assignUnitsToBlocks(const MXLData& data, std::int64_t nbBlock, bool random);
// The blocks of an assignment (or their complements); units of one sample in one block merge into one entry.
std::vector<MXLCVBlock> blocksFromUnits(const MXLData& data, std::int64_t nbBlock,
                                        const std::vector<std::int64_t>& blockOfUnit, bool complement);
std::vector<MXLCVBlock> randomBlocks(const MXLData& data, std::int64_t nbBlock);

class MXLCVCriterion : public MXLCriterion {
public:
    MXLCVCriterion(std::int64_t nbCVBlock, MXLCVInitBlocksKind cvInitBlocks)
        : nbCVBlock(nbCVBlock), cvInitBlocks(cvInitBlocks) {}
    void setModel(MXLModel& scored) override;
    void run(bool quiet) override;
    // The predicted labels, numbered from 1.
    std::vector<std::int64_t> getCVLabels() const;

    std::vector<std::int32_t> cvLabels;
    std::unique_ptr<MXLModel> cvModel;
    std::vector<MXLCVBlock> blocks;
    std::int64_t nbCVBlock;
    MXLCVInitBlocksKind cvInitBlocks;
};

// Cross-validation takes every unit of weight apart, an entry (and for leave-one-out a block and a refit)
// per unit: a weight total beyond this many units (population or survey weights) is refused by the
// cross-validation criteria alone, naming it (91 with that reason). Every other criterion fits such weights.
inline constexpr double kMostCrossValidationUnits = 1e7;
void checkCrossValidationUnits(const MXLData& data);

class MXLSelection {
public:
    // One criterion object per estimation (CV takes its block count and formation), or one double
    // cross-validation criterion over all of them (which needs the run's input).
    MXLSelection(MXLCriterionKind kind, std::vector<MXLEstimation*> estimations, std::int32_t nbStrategy,
                 std::int32_t nbNbCluster, std::int32_t nbModelType, std::int64_t nbCVBlock = 10,
                 MXLCVInitBlocksKind cvInitBlocks = MXLCVInitBlocksKind::CV_RANDOM,
                 const MXLInput* input = nullptr);
    // Scores every estimation and picks the best: ties go to fewer free parameters, then to the earlier
    // estimation. Raises 51 when every estimation failed; no usable estimation leaves errorType 53.
    void run(bool quiet);
    double getBestCriterionValue() const;
    std::int32_t getErrorType(std::int32_t index) const;
    const std::vector<std::int64_t>& getCVLabels() const;

    std::int32_t bestIndex = -1;
    MXLCriterionKind criterionKind;
    std::int32_t nbEstimation = 0;
    std::vector<std::unique_ptr<MXLCriterion>> criteria;
    std::vector<MXLEstimation*> estimations;
    std::int32_t nbStrategy = 0, nbNbCluster = 0, nbModelType = 0;
    std::int32_t errorType = 0;
    std::vector<double> criterionValues;
    std::vector<std::int64_t> cvLabels;
    std::vector<std::int32_t> criterionErrors;

private:
    void chooseBest();
    void runDoubleCrossValidation(bool quiet);
};

}  // namespace norvatek
