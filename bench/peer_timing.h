#pragma once
// Runs a benchmark's peer script in the same run and returns the figures it prints on lines of the form
// "peer-<name> <number>" (its time of the work in a fresh process as "peer-first-ms", the time of the same
// work run again in that process as "peer-ms"), so that a benchmark can print its ratios to the peer on
// the same data.

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace norvatek::bench {

// The figures a peer command prints, by name without "peer-", or nothing (with the reason on stderr) when
// it cannot run or prints none.
inline std::optional<std::map<std::string, double>> peerFigures(const std::string& command) {
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
    const int status = ::pclose(pipe);
    std::map<std::string, double> figures;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("peer-")) continue;
        std::istringstream fields(line.substr(5));
        std::string name;
        double value = 0;
        if (fields >> name >> value) figures[name] = value;
    }
    if (status != 0 || figures.empty()) {
        std::fprintf(stderr, "peer not timed (%s):\n%s\n", command.c_str(), output.c_str());
        return std::nullopt;
    }
    return figures;
}

// Runs `dir/script` with the system's python3 (where the Debian peers are installed).
inline std::optional<std::map<std::string, double>> pythonPeerFigures(const std::string& script,
                                                                      const std::string& arguments = "") {
    return peerFigures("/usr/bin/python3 " + std::string(NORVATEK_BENCH_DIR) + "/" + script + " " + arguments);
}

}  // namespace norvatek::bench
