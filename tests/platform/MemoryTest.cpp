#include "platform/Memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace norvatek::platform {
namespace {

namespace fs = std::filesystem;

// A mapped file hands back the pages of what was read; what is looked at again is read from the file again.
TEST(MappedFile, BytesStayReadableAfterTheirPagesAreHandedBack) {
    const fs::path folder = fs::temp_directory_path() / ("norvatek-mapped-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string bytes;
    for (int i = 0; bytes.size() < 5 * 4096 + 123; ++i) bytes += std::to_string(i) + ',';
    bytes[9] = '\0';
    const auto write = [&](const char* name, const std::string& content) {
        std::ofstream((folder / name).string(), std::ios::binary) << content;
        return (folder / name).string();
    };

    auto file = MappedFile::open(write("a.csv", bytes));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->bytes(), bytes);
    file->release(file->bytes().substr(100, 3 * 4096 + 7));
    file->release(file->bytes());
    EXPECT_EQ(file->bytes(), bytes);
    MappedFile moved = std::move(*file);
    EXPECT_EQ(moved.bytes(), bytes);

    EXPECT_EQ(MappedFile::open(write("empty.csv", ""))->bytes(), "");
    EXPECT_FALSE(MappedFile::open((folder / "missing.csv").string()));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace norvatek::platform
