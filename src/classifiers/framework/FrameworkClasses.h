#pragma once
// Registers every archivable and nameable class of the classifier framework with the platform's class
// registry. Called by the application at launch and by tests; calling it again is harmless.

namespace norvatek {

void registerClassifierFrameworkClasses();

}  // namespace norvatek
