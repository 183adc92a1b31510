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

// A file cut short by another program while it is mapped must not end this program: its lost pages read
// as zeros and the mapping says it is no longer intact. A file rewritten meanwhile is not intact either.
TEST(MappedFile, AFileChangedWhileMappedIsReportedInsteadOfEndingTheProgram) {
    const fs::path folder = fs::temp_directory_path() / ("norvatek-cut-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "a.csv").string();
    const std::string bytes(4 * 4096, 'a');
    std::ofstream(path, std::ios::binary) << bytes;

    auto file = MappedFile::open(path);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->intact());
    fs::resize_file(path, 4096);
    const volatile char* lost = file->bytes().data() + 3 * 4096 + 5;
    EXPECT_EQ(*lost, '\0');
    EXPECT_EQ(file->bytes()[10], 'a');
    EXPECT_FALSE(file->intact());

    std::ofstream(path, std::ios::binary) << bytes;
    auto again = MappedFile::open(path);
    ASSERT_TRUE(again);
    std::ofstream(path, std::ios::binary | std::ios::app) << "more";
    EXPECT_FALSE(again->intact());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace norvatek::platform
