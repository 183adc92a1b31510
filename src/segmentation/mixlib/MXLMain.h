#pragma once
// The estimation driver: one estimation per strategy, number of clusters and model type (in that nesting),
// run one after another, then one selection per criterion. A failed estimation keeps its code and the
// run goes on; the stop request ends the run between estimations.

#include <memory>
#include <vector>

#include "segmentation/mixlib/MXLCriterion.h"
#include "segmentation/mixlib/MXLInput.h"

namespace norvatek {

class MXLDCVCriterion;
class MXLOutput;

// The execution conditions of a run and the codes its estimations and selections ended with.
class MXLCondExe {
public:
    // Raises 78 without estimations.
    MXLCondExe(const MXLInput& input, std::int32_t nbEstimation);
    void setErrors(const std::vector<std::unique_ptr<MXLEstimation>>& estimations,
                   const std::vector<std::unique_ptr<MXLSelection>>& selections);
    void writeEstimationErrors(std::ostream& stream) const;
    void writeCriterionErrors(std::ostream& stream, std::size_t selection) const;

    const MXLInput* input;
    std::vector<std::int32_t> estimationErrors;
    std::vector<std::int32_t> selectionErrors;
    std::vector<std::vector<std::int32_t>> criterionErrors;
    std::int32_t errorType = 0;
};

class MXLMain {
public:
    // Raises 108 for an input that is not finalised.
    explicit MXLMain(MXLInput& input);
    // Runs everything and fills the output when given. Raises 51 or 53; verbose runs only print more.
    void runEstimations(MXLOutput* output, bool quiet);
    // The double cross-validation criterion of the run's DCV selection; none without one.
    const MXLDCVCriterion* findDCVCriterion() const;

    std::int32_t nbNbCluster = 0, nbStrategy = 0, nbModelType = 0;
    std::vector<std::unique_ptr<MXLEstimation>> estimations;
    std::vector<std::unique_ptr<MXLSelection>> selections;
    bool binaryData = false;
};

}  // namespace norvatek
