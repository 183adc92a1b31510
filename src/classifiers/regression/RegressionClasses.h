#pragma once
// Registers the regression models with the platform's class registry (and the filter and data classes
// their archives hold). Called by the application at launch and by tests; calling it again is harmless.

namespace norvatek {

void registerRegressionClasses();

}  // namespace norvatek
