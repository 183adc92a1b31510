#pragma once
// Registers the archivable classes of the matrix library with the platform's class registry. Called by
// the application at launch and by tests; calling it again is harmless.

namespace norvatek {

void registerMatrixClasses();

}  // namespace norvatek
