#pragma once
// The base of every option-driven class. A subclass declares its options in listOptions (its own Option
// records, then its base class's), reads them in setOptions with Utilities::getOption / getFlag after its
// base class has read its own, and writes its settings back in getOptions in the same "-name value"
// element form, so that handing that array to setOptions restores them.
//
// Registered classes that are option handlers also derive from platform::Object (usually through
// platform::Codable); Utilities::forName reaches this interface by dynamic_cast.

#include "data/options/Option.h"

#include <string>
#include <vector>

namespace norvatek {

class OptionHandler {
public:
    virtual ~OptionHandler() = default;
    virtual std::vector<Option> listOptions() const { return {}; }
    // Reads (and removes) the options it understands; what is left is reported by the array's owner. A
    // refused value alerts and throws OptionValueError (data/options/OptionValues.h).
    virtual void setOptions(std::vector<std::string>& /*options*/) {}
    virtual std::vector<std::string> getOptions() const { return {}; }
};

}  // namespace norvatek
