#pragma once
// Golden texts of the econometrics tests under tests/fixtures/econometrics; NORVATEK_WRITE_GOLDEN=1 writes
// the text instead (to review).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace norvatek::testing {

inline void expectGolden(const std::string& name, const std::string& text) {
    const std::string path = std::string(NORVATEK_FIXTURES_DIR) + "/econometrics/" + name;
    if (const char* write = std::getenv("NORVATEK_WRITE_GOLDEN"); write && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(text, golden.str()) << name;
}

}  // namespace norvatek::testing
