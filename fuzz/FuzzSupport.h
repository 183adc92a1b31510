#pragma once
// Shared by the fuzz targets: alerts answered silently, a scratch file per process, and a check that stops
// the run (so the fuzzer keeps the input) when a property does not hold.

#include "platform/Alert.h"
#include "platform/Log.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace norvatek::fuzz {

// Alerts are answered with the first button and not logged: a fuzz run raises millions of them.
inline void quietAlerts() {
    static const bool installed = [] {
        platform::setAlertHandler([](const platform::AlertRequest&) { return 0; });
        platform::setLogLevel(platform::LogLevel::Error);
        return true;
    }();
    (void)installed;
}

// A file of this process in the temporary folder, named with the extension the loaders expect.
inline std::string scratchFile(std::string_view extension) {
    return (std::filesystem::temp_directory_path() /
            ("norvatek-fuzz-" + std::to_string(::getpid()) + std::string(extension)))
        .string();
}

inline std::string writeScratch(std::string_view extension, std::string_view bytes) {
    const std::string path = scratchFile(extension);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property does not hold: %s\n", what);
    std::abort();
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace norvatek::fuzz
