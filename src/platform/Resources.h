#pragma once
// Lookup of the application's resources (files under resources/) by name and type.

#include <optional>
#include <string>

namespace norvatek::platform {

// The path of resource `name` with extension `type` ("TestData", "csv"), or nothing. Searched in: the
// folders added with addResourceFolder, $NORVATEK_RESOURCES, resources/ next to the executable and in
// its parent folders, and the source tree the program was built from. Sub-folders are searched too.
std::optional<std::string> resourcePath(const std::string& name, const std::string& type);

// Adds a folder searched before the others.
void addResourceFolder(const std::string& folder);

}  // namespace norvatek::platform
