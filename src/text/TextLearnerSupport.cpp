/*
 * Resolves what a text learner is configured with: a stemmer from its class name, and a stop list
 * from the built-in words plus an optional file, with isPlainFile deciding whether there is a file
 * to read.
 */
#include "text/TextLearnerSupport.h"

#include "data/io/Loader.h"
#include "platform/Alert.h"
#include "text/LovinsStemmer.h"
#include "text/Messages.h"
#include "text/PorterStemmer.h"
#include "text/WordList.h"

#include <filesystem>

namespace norvatek::textlearner {

bool isPlainFile(const std::optional<std::string>& location) {
    if (!location) return false;
    const auto path = localPathOf(*location);
    if (!path) return false;
    // With an error code, a path that cannot be examined gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(*path, ec);
}

std::unique_ptr<Stemmer> stemmerNamed(const std::optional<std::string>& className) {
    const std::string name = className.value_or("");
    if (name == "LovinsStemmer") return std::make_unique<LovinsStemmer>();
    if (name == "IteratedLovinsStemmer") return std::make_unique<IteratedLovinsStemmer>();
    if (name == "PorterStemmer") return std::make_unique<PorterStemmer>();
    return std::make_unique<EmptyStemmer>();
}

bool loadStopwords(StopWords& list, const std::optional<std::string>& location) {
    list.stopwords();
    // No location, a missing file or a folder counts as success, without an alert.
    if (!isPlainFile(location)) return true;
    try {
        list.read(*location);
    } catch (const std::exception& e) {
        platform::alert(textmsg::kEstimatorError, e.what(), {"OK"});
        return false;
    }
    return true;
}

}  // namespace norvatek::textlearner
