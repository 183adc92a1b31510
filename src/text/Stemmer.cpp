/*
 * Converts UTF-8 words to UTF-16 and back around a subclass's stemUnits, and makes stemmers by
 * class name through the registry.
 */
#include "text/Stemmer.h"

#include "platform/ClassRegistry.h"
#include "text/Messages.h"
#include "text/TextUnits.h"

namespace norvatek {

std::string Stemmer::stem(std::string_view word) const {
    return fromUnits(stemUnits(toUnits(word)));
}

// The registry's object is not handed out itself; its clone gives the caller a unique_ptr to own.
std::unique_ptr<Stemmer> Stemmer::forName(std::string_view className) {
    auto object = platform::ClassRegistry::createAs<Stemmer>(className);
    return object ? object->clone() : nullptr;
}

std::optional<std::string> EmptyStemmer::globalInfo() const {
    return textmsg::kEmptyStemmerInfo;
}

}  // namespace norvatek
