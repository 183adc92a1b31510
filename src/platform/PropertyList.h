#pragma once
// Reads XML property lists (the application's configuration resources) into a tree.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace norvatek {

// Reads the property list at `path`: dictionaries become objects (keys in file order), arrays arrays,
// strings, dates and data their text, integers and reals numbers, true and false booleans. Throws
// NorvatekError naming the file when it cannot be read or is not a property list.
nlohmann::ordered_json readPropertyList(const std::string& path);

// Reads the resource `name` of type "plist" when it is a property list whose root is a dictionary; an
// empty object when the resource is missing or unreadable (the failure is logged).
nlohmann::ordered_json readPropertyListResource(const std::string& name);

}  // namespace norvatek
