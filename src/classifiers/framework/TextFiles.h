#pragma once
// Text files of the classifier framework (reports, curves, prediction listings): read whole, and written
// whole or not at all, so a failed write never leaves a half-written file or destroys an earlier one.

#include <optional>
#include <string>

namespace norvatek {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path);

// Writes the text to a temporary file in the same folder, then renames it over `path`. On failure the
// temporary file is removed, any earlier file is left as it was, and the reason is answered.
std::optional<std::string> writeTextFileAtomically(const std::string& path, const std::string& text);

}  // namespace norvatek
