#pragma once
// Registers the Bayes learners with the platform's class registry (creation by name, archives). Calling
// it again is harmless.

namespace norvatek {

void registerBayesClasses();

}  // namespace norvatek
