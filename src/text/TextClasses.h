#pragma once
// Registers the tokenizers, stemmers and word lists with the platform's class registry, so that owners
// make them by name and archives read them back. Calling it again is harmless.

namespace norvatek {

void registerTextClasses();

}  // namespace norvatek
