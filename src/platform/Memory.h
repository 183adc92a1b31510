#pragma once

#include <cstddef>

namespace norvatek::platform {

// Asks the system to back the whole 2 MB pages inside [start, start + bytes) with huge pages, before they
// are first written: a buffer of hundreds of megabytes then costs a few hundred page faults instead of
// tens of thousands. Only a request; nothing happens where the system does not offer it.
void adviseHugePages(const void* start, std::size_t bytes);

}  // namespace norvatek::platform
