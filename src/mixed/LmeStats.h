#pragma once
// The statistics object of a formula front end. Its output text is the very text object the front end
// reports into, so whatever either writes is seen through both.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "matrix/Matrix.h"
#include "mixed/LmeModelStructure.h"

namespace norvatek {

struct LmeStats {
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    // The specification of the current fit; every run stores its own here before it hands over.
    std::shared_ptr<LmeModelStructure> lmeModel;
    // Labels of the individuals, in the order of the fit.
    std::shared_ptr<std::vector<std::string>> xRay = std::make_shared<std::vector<std::string>>();
    std::optional<std::vector<double>> m_Vec;
    std::optional<Matrix> m_ZX, m_Y, m_Varb;
};

}  // namespace norvatek
