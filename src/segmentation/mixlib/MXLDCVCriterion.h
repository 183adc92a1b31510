#pragma once
// Double cross-validation: the data are cut into test blocks; for each block the whole run is repeated
// on the complementary learning block with the CV criterion, every estimation collects its CV value, and
// the model that nested run selected is tested on the test block against the known labels. The averaged
// CV values choose the estimation; the average test error is the criterion's value.

#include <iosfwd>
#include <vector>

#include "segmentation/mixlib/MXLMain.h"

namespace norvatek {

class MXLDCVCriterion : public MXLCriterion {
public:
    // Raises 78 without estimations and 91 for a weight total that is not whole.
    MXLDCVCriterion(std::vector<MXLEstimation*> estimations, const MXLInput& input);
    void setModel(MXLModel&) override;
    void run(bool quiet) override;
    // Test blocks and their complements; raises 88 below two blocks.
    void makeBlocks();
    void writeReport(std::ostream& stream) const;
    void writeNumericReport(std::ostream& stream) const;

    // Averages each estimation's summed CV values over the blocks where it did not fail; an estimation
    // that failed in every block gets 87 (unless it already has a code).
    static void averageOverBlocks(std::vector<double>& values, std::vector<std::int32_t>& codes,
                                  const std::vector<std::int32_t>& failures, std::int64_t nbBlock);

    std::vector<MXLCVBlock> learningBlocks;
    std::vector<MXLCVBlock> testBlocks;
    std::int64_t nbDCVBlock;
    std::vector<std::int32_t> bestIndexOfBlock;
    std::vector<double> errorRateOfBlock;
    std::vector<std::int32_t> blockErrors;
    std::vector<std::int32_t> selectedClusters;
    std::vector<MXLModelKind> selectedModels;
    const MXLInput* input;
    MXLDCVInitBlocksKind dcvInitBlocks;
    std::vector<double> criterionValues;
    std::vector<std::int32_t> criterionErrors;
    std::int32_t bestIndex = -1;
    std::vector<MXLEstimation*> estimations;

private:
    void testBlock(std::size_t k, MXLMain& nested, bool quiet);
};

}  // namespace norvatek
