#include "platform/Memory.h"

#include <gtest/gtest.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace norvatek::platform {
namespace {

namespace fs = std::filesystem;

#ifdef __GLIBC__
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// While a LargeBlocksMapped lives, a block of a megabyte or more is mapped on its own, also when it grows
// from the common heap, so that growing it further moves its pages instead of copying them; afterwards a
// block of a few megabytes comes from the common heap again, where the freed ones are reused.
TEST(LargeBlocksMapped, BlocksOfAMegabyteAreMappedOnTheirOwnOnlyWhileOneLives) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's allocator places every block itself";
    const auto mapped = [] { return mallinfo2().hblkhd; };
    // Written, so that the compiler keeps each block.
    const auto take = [](std::size_t bytes) {
        void* block = std::malloc(bytes);
        static_cast<volatile char*>(block)[bytes - 1] = 1;
        return block;
    };
    void* grown = take(64 << 10);
    // A process that has freed a block of 16 MB takes smaller ones from the common heap.
    std::free(take(16 << 20));
    {
        const LargeBlocksMapped scope;
        const std::size_t before = mapped();
        void* block = take(2 << 20);
        EXPECT_GE(mapped() - before, std::size_t{2} << 20);
        std::free(block);
        grown = std::realloc(grown, 8 << 20);
        EXPECT_GE(mapped() - before, std::size_t{8} << 20);
    }
    std::free(grown);
    const std::size_t before = mapped();
    void* block = take(4 << 20);
    EXPECT_EQ(mapped(), before);
    std::free(block);
}

// A large block of the huge-page allocator starts just past a 2 MB boundary (the allocator's header)
// whatever its size, so that every 2 MB page its values fill can be a huge page: a block of 5 MB placed
// anywhere held one whole 2 MB page, and its first writing took a fault every 4 KB for the rest.
TEST(HugePageAllocator, LargeBlocksStartOnA2MBBoundaryWhateverTheirSize) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's allocator places every block itself";
    // Every block of a megabyte or more mapped on its own, as in a fresh process: the free room that the
    // tests before kept in the common heap is handed back first.
    ::malloc_trim(0);
    const LargeBlocksMapped scope;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    HugePageAllocator<double> allocator;
    for (const std::size_t count : {std::size_t{262'145}, std::size_t{625'020}, std::size_t{1'179'648}}) {
        double* block = allocator.allocate(count);
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 64u) << count;
        allocator.deallocate(block, count);
    }
}
#endif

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
