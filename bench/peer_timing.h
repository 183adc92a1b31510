#pragma once
// Runs a benchmark's peer script in the same run and returns the time it reports on its last line
// ("peer-ms <milliseconds>"), so a benchmark can print its ratio to the peer on the same data.

#include <cstdio>
#include <optional>
#include <string>

namespace norvatek::bench {

// The milliseconds a peer command reports, or nothing (with the reason on stderr) when it cannot run.
inline std::optional<double> peerMilliseconds(const std::string& command) {
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
    const int status = ::pclose(pipe);
    const auto at = output.rfind("peer-ms ");
    if (status != 0 || at == std::string::npos) {
        std::fprintf(stderr, "peer not timed (%s):\n%s\n", command.c_str(), output.c_str());
        return std::nullopt;
    }
    return std::stod(output.substr(at + 8));
}

// Runs `dir/script` with the system's python3 (where the Debian peers are installed).
inline std::optional<double> pythonPeerMilliseconds(const std::string& script, const std::string& arguments = "") {
    return peerMilliseconds("/usr/bin/python3 " + std::string(NORVATEK_BENCH_DIR) + "/" + script + " " + arguments);
}

}  // namespace norvatek::bench
