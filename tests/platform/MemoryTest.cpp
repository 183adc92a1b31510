#include "FreshProcess.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace norvatek::platform {
namespace {

namespace fs = std::filesystem;

#ifdef __GLIBC__
// The address and thread sanitizers bring allocators of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

// While a LargeBlocksMapped lives, a block of a megabyte or more is mapped on its own, also when it grows
// from the common heap, so that growing it further moves its pages instead of copying them; afterwards a
// block of a few megabytes comes from the common heap again, where the freed ones are reused.
// What the allocator does with a block depends on the free room its heap holds, which the tests run before
// this one leave as they happen to (a free stretch of 2 MB serves the first block from the heap): the checks
// run in a new process of this program.
std::string largeBlocksMappedOnlyWhileOneLives() {
    std::string failures;
    const auto mapped = [] { return mallinfo2().hblkhd; };
    const auto expect = [&failures](bool holds, const std::string& what) {
        if (!holds) failures += what + "\n";
    };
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
        expect(mapped() - before >= (std::size_t{2} << 20), "a block of 2 MB is not mapped on its own");
        std::free(block);
        grown = std::realloc(grown, 8 << 20);
        expect(mapped() - before >= (std::size_t{8} << 20), "a block grown to 8 MB is not mapped on its own");
    }
    std::free(grown);
    const std::size_t before = mapped();
    void* block = take(4 << 20);
    expect(mapped() == before, "after the scope, a block of 4 MB is still mapped on its own");
    std::free(block);
    return failures;
}

TEST(LargeBlocksMapped, BlocksOfAMegabyteAreMappedOnTheirOwnOnlyWhileOneLives) {
    if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizer's allocator places every block itself";
    norvatek::testing::expectInFreshProcess(largeBlocksMappedOnlyWhileOneLives);
}

// Under the process's allocation policy, blocks of a few megabytes come from the heap and the room they
// leave when freed stays there for the next ones: a fit run again (the QR factors of 600 x 600 take blocks
// of 3-4 MB) writes pages the process already has, where a fresh process mapped each block anew and gave
// it back when freed. Checked in a fresh process, whose allocator has not settled on bounds of its own.
std::string freedRoomKeptForReuse() {
    std::string failures;
    const auto expect = [&failures](bool holds, const std::string& what) {
        if (!holds) failures += what + "\n";
    };
    keepFreedRoomForReuse();
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    const std::vector<std::size_t> sizes = {std::size_t{3} << 20, std::size_t{4} << 20, std::size_t{3} << 20};
    const auto takeAll = [&] {
        std::vector<void*> blocks;
        blocks.reserve(sizes.size());  // no small block of the vector's own between the large ones
        for (const std::size_t bytes : sizes) {
            blocks.push_back(std::malloc(bytes));
            std::fill_n(static_cast<volatile char*>(blocks.back()), bytes, char{1});
        }
        return blocks;
    };
    std::vector<void*> blocks = takeAll();
    expect(mallinfo2().hblkhd == mappedBefore, "a block of 3-4 MB is mapped on its own");
    const std::size_t heap = mallinfo2().arena;
    for (void* block : blocks) std::free(block);
    expect(mallinfo2().arena == heap, "the heap gives back the room of the freed blocks");
    blocks = takeAll();
    expect(mallinfo2().arena == heap && mallinfo2().hblkhd == mappedBefore,
           "the blocks taken again do not reuse the freed room (heap " + std::to_string(heap) + " then " +
               std::to_string(mallinfo2().arena) + " bytes)");
    for (void* block : blocks) std::free(block);
    return failures;
}

TEST(AllocationPolicy, FreedBlocksOfAFewMegabytesStayForTheNext) {
    if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizer's allocator places every block itself";
    norvatek::testing::expectInFreshProcess(freedRoomKeptForReuse);
}

// A large block of the huge-page allocator starts just past a 2 MB boundary (the allocator's header)
// whatever its size, so that every 2 MB page its values fill can be a huge page: a block of 5 MB placed
// anywhere held one whole 2 MB page, and its first writing took a fault every 4 KB for the rest.
TEST(HugePageAllocator, LargeBlocksStartOnA2MBBoundaryWhateverTheirSize) {
    if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizer's allocator places every block itself";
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

#ifdef __linux__
// The outputs of a fit taken fresh from the system get their pages before they are written, on helper
// threads: every page of the blocks is there afterwards, what was written stays, and the rest reads zero.
TEST(PopulateInParallel, FreshBlocksHaveAllTheirPagesAndKeepWhatWasWritten) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    constexpr std::size_t kBytes = std::size_t{12} << 20;
    std::vector<char*> maps;
    std::vector<MemoryBlock> blocks;
    for (int b = 0; b < 2; ++b) {
        void* map = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        maps.push_back(static_cast<char*>(map));
        blocks.push_back({map, kBytes});
    }
    maps[0][0] = 'a';
    maps[1][kBytes - 1] = 'z';
    const auto residentPages = [&](const char* map) {
        std::vector<unsigned char> resident(kBytes / page);
        EXPECT_EQ(::mincore(const_cast<char*>(map), kBytes, resident.data()), 0);
        return std::count_if(resident.begin(), resident.end(), [](unsigned char p) { return (p & 1) != 0; });
    };
    ASSERT_LT(residentPages(maps[0]), static_cast<long>(kBytes / page));
    populateInParallel(blocks);
    for (const char* map : maps) EXPECT_EQ(residentPages(map), static_cast<long>(kBytes / page));
    EXPECT_EQ(maps[0][0], 'a');
    EXPECT_EQ(maps[1][kBytes - 1], 'z');
    long nonzero = 0;
    for (const char* map : maps)
        for (std::size_t i = 0; i < kBytes; ++i) nonzero += map[i] != 0;
    EXPECT_EQ(nonzero, 2);
    for (char* map : maps) ::munmap(map, kBytes);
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
