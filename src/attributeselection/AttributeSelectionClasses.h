#pragma once
// Registers the attribute-selection classes (and the filter and data classes they use) for lookup by name
// and for archives.

namespace norvatek {

void registerAttributeSelectionClasses();

}  // namespace norvatek
