#pragma once
// Small helpers the text learners share: stop-word locations and the stemmer chosen by class name.

#include "text/Stemmer.h"

#include <memory>
#include <optional>
#include <string>

namespace norvatek::textlearner {

// Whether a path or "file://" location names an existing file that is not a folder.
bool isPlainFile(const std::optional<std::string>& location);
// "LovinsStemmer", "IteratedLovinsStemmer", "PorterStemmer" (exact names); any other name, or none, the
// empty stemmer.
std::unique_ptr<Stemmer> stemmerNamed(const std::optional<std::string>& className);

}  // namespace norvatek::textlearner
