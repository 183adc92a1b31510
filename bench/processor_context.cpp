// Every benchmark program names the processor it runs on in its context (the heading of the console
// report, "context" of the JSON one): a ratio to a peer holds for the processor it was taken on, and the
// same code can lead its peer on one processor and trail it on another.

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The first processor's "model name", "cpu family" and "model" as the kernel lists them.
std::string processorName() {
    std::ifstream info("/proc/cpuinfo");
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(info, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            if (!fields.empty()) break;
            continue;
        }
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.erase(0, 1);
        fields.emplace(key, value);
    }
    const auto field = [&](const char* key) {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string("?") : found->second;
    };
    return field("model name") + " (family " + field("cpu family") + ", model " + field("model") + ")";
}

const bool named = [] {
    benchmark::AddCustomContext("processor", processorName());
    return true;
}();

}  // namespace
