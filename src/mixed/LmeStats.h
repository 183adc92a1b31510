#pragma once
// The statistics object of a formula front end. Its output text is the very text object the front end
// reports into, so whatever either writes is seen through both. It writes the header of a mixed-model fit
// and hands the fit to the bridge.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "matrix/Matrix.h"
#include "mixed/AdditiveModel.h"
#include "mixed/LmeModelStructure.h"
#include "mixed/MixedModelBridge.h"

namespace norvatek {

struct LmeStats {
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    // The model request of the current fit; every run stores its own here before it hands over.
    std::shared_ptr<LmeModelStructure> lmeModel;
    // Labels of the individuals, in the order of the fit.
    std::shared_ptr<std::vector<std::string>> xRay = std::make_shared<std::vector<std::string>>();
    std::optional<std::vector<double>> m_Vec;
    std::optional<Matrix> m_ZX, m_Y, m_Varb;
    // Where the fitter's trace lines go (none when null).
    std::ostream* traceStream = nullptr;

    // Replaces the output text by the header of the fit (algorithm, estimation, sizes, grouping, the
    // observations per individual, the iteration limit) and runs it through the bridge with the names of
    // `lmeModel`. Returns the fitter's code.
    std::int64_t fitMixedModel(MixedModelCall& call);

    // Checks the family, the link and the control values of `lmeModel` (one alert each) and fits the
    // additive or linear model of the data matrix (columns labelled by `labels`, roles in `roles`) into the
    // output text. 0 when the fit ran, -1 when it was refused or stopped ("Model unsuccessful" follows).
    std::int64_t getDimensions(const Matrix& data, const additive::RoleMap& roles, const std::vector<std::string>& labels,
                               const std::vector<std::string>& dummyLabels, std::vector<std::string>& modelLabels);
    // Settings of that fit that the control values do not give: whether the work store may grow, and where
    // the fit's numbers go besides the report (none when null).
    bool growScratch = true;
    // False after an additive or linear fit whose iterations reached their limit before it converged, or a
    // mixed fit by EM alone whose count ran out before its estimates settled.
    bool converged = true;
    additive::AdditiveResult* additiveResult = nullptr;
    mixedfit::ScratchVector* scratchStore = nullptr;  // the thread's store when null
};

}  // namespace norvatek
