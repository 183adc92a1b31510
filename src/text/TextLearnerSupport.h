#pragma once
// Small helpers the text learners share: stop-word locations, the stop list they read and the stemmer
// chosen by class name.

#include "text/Stemmer.h"

#include <memory>
#include <optional>
#include <string>

namespace norvatek {
class StopWords;
}

namespace norvatek::textlearner {

// Whether a path or "file://" location names an existing file that is not a folder.
bool isPlainFile(const std::optional<std::string>& location);
// "LovinsStemmer", "IteratedLovinsStemmer", "PorterStemmer" (exact names); any other name, or none, the
// empty stemmer.
std::unique_ptr<Stemmer> stemmerNamed(const std::optional<std::string>& className);
// The built-in stop words, then those of the file `location` names when it is a plain file. False after the
// alert titled "Estimator Error" when that file does not read (the built-in words stay).
bool loadStopwords(StopWords& list, const std::optional<std::string>& location);

}  // namespace norvatek::textlearner
