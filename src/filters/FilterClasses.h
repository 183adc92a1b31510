#pragma once
// Registers every filter class with the platform's class registry (and the data layer's classes they
// archive). Called by the application at launch and by tests; calling it again is harmless.

namespace norvatek {

void registerFilterClasses();

}  // namespace norvatek
