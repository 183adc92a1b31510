#pragma once
// Registers the archivable layout records with the class registry, so that archives of them can be read.

namespace norvatek {

void registerGraphLayoutClasses();

}  // namespace norvatek
