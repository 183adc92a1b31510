#pragma once
// Helpers of the text tests: fixture paths, whole files, and the review corpus.

#include "text/ITokenizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace norvatek::testing {

inline std::string fixturePath(const std::string& relative) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/text/" + relative;
}

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The review files as "pos/r00.txt", ..., in sorted order per class.
inline std::vector<std::string> reviewNames() {
    std::vector<std::string> names;
    for (const char* kind : {"pos", "neg"}) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(fixturePath(std::string("reviews/") + kind)))
            files.push_back(std::string(kind) + "/" + entry.path().filename().string());
        std::sort(files.begin(), files.end());
        names.insert(names.end(), files.begin(), files.end());
    }
    return names;
}

// All tokens of one text, in UTF-8.
inline std::vector<std::string> tokensOf(ITokenizer& tokenizer, const std::string& text) {
    tokenizer.tokenize(text);
    std::vector<std::string> out;
    while (tokenizer.hasMoreElements()) out.push_back(*tokenizer.nextElement());
    return out;
}

}  // namespace norvatek::testing
