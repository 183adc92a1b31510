#pragma once
// Files read whole, and written whole or not at all (a temporary name beside the target, then a rename), so
// a failed write never leaves a half-written file or destroys an earlier one.

#include <optional>
#include <string>
#include <string_view>

namespace norvatek::platform {

// The file's bytes, read in one piece, or nothing when it cannot be read (the reason then goes to `reason`
// when given).
std::optional<std::string> readTextFile(const std::string& path, std::string* reason = nullptr);

// Writes the text to a temporary file in the same folder, then renames it over `path`. On failure the
// temporary file is removed, any earlier file is left as it was, and the reason is answered.
std::optional<std::string> writeTextFileAtomically(const std::string& path, std::string_view text);

// Copies the file at `source` to `target` the same way: a temporary copy beside the target, then a rename.
// Answers the reason on failure.
std::optional<std::string> copyFileAtomically(const std::string& source, const std::string& target);

}  // namespace norvatek::platform
