#pragma once
// Registers the tree learners with the class registry, so option strings and archives can name them.

namespace norvatek {

void registerTreeClasses();

}  // namespace norvatek
