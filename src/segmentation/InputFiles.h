#pragma once
// The auxiliary input files of the segmentation engines (the finite-mixture input file, the mixture
// library's data, weight, partition and starting-value files) are read only when they are regular files:
// a named pipe would block the open for ever, a device such as a source of zeros would be read until the
// memory runs out, and a folder opens and reads as an empty file, so that a run went on without its input.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace norvatek {

// Why the entry at `path` (its links followed) is no file to read, in words ("<path> is a named pipe, not a
// file"); nothing for a regular file, and for nothing at that name (its opening then fails as a missing
// file's does).
std::optional<std::string> whyNotAnInputFile(const std::string& path);

// An input file of the mixture library opened for reading; one that cannot be is refused with the library's
// `code` (a MixtureError), its message followed by what the entry is when it is no regular file.
std::ifstream openMixtureInput(const std::string& fileName, std::int32_t code);

}  // namespace norvatek
