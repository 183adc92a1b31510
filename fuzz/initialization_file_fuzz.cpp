// The initialization data file of the model windows: any text gives usable starting values or a refusal;
// what it accepts is finite, with a residual variance above 0, and its variances are judged as a matrix
// without failing.

#include "FuzzSupport.h"
#include "modelwindows/InitializationData.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    InitializationRefusal refusal;
    const auto values = readInitializationData(fuzz::asText(data, size), &refusal);
    if (!values) return 0;
    fuzz::require(std::isfinite(values->sigmaSquared) && values->sigmaSquared > 0, "sigma squared above 0");
    for (const double v : values->variances) fuzz::require(std::isfinite(v), "every variance is finite");
    const auto q = static_cast<long>(std::lround(std::sqrt(static_cast<double>(values->variances.size()))));
    if (q * q == static_cast<long>(values->variances.size())) (void)startingVariancesRefusal(values->variances, q);
    return 0;
}
