#pragma once
// Registers the function learners with the platform's class registry. Calling it again is harmless.

namespace norvatek {

void registerFunctionsClasses();

}  // namespace norvatek
