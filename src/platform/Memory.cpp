#include "platform/Memory.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvatek::platform {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
#ifdef __linux__
#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;  // systems before 6.1 refuse it, which only leaves the page small
#endif
#endif
}  // namespace

void adviseHugePages(const void* start, std::size_t bytes) {
#ifdef __linux__
    if (bytes == 0) return;
    // Whole small pages: the system backs with a huge page only a 2 MB page that lies wholly in advised
    // memory, so advising the partly covered pages at the ends changes nothing unless their rest is
    // advised too, or is no more than the allocator's own header of a block mapped on its own.
    constexpr std::uintptr_t kPage = 4096;
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t begin = first & ~(kPage - 1);
    const std::uintptr_t end = (first + bytes + kPage - 1) & ~(kPage - 1);
    if (end - begin < kHugePage) return;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    // A block mapped on its own starts on a 2 MB boundary with the allocator's header, already written:
    // its first 2 MB page would stay in small pages, so it is made a huge page now (a copy of that one
    // small page), as its later pages will be when first written.
    if (begin % kHugePage == 0) madvise(reinterpret_cast<void*>(begin), kHugePage, kCollapse);
#else
    (void)start;
    (void)bytes;
#endif
}

#ifdef __linux__
namespace {
// True while a thread populates a block on helpers: one at a time keeps the threads to a few.
std::atomic<bool> g_populating{false};
}  // namespace
#endif

void populateInParallel(std::span<const MemoryBlock> blocks) {
#ifdef __linux__
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::size_t kParallelFrom = std::size_t{16} << 20;
    constexpr unsigned kMostThreads = 4;  // more gained nothing on a fresh block of 128 MB
    // The pages no one has written yet (mincore: bit 0 of a page's byte, resident), taken 2 MB at a time so
    // that no huge page is faulted by two threads at once. Each is written, not only faulted in: under a
    // host that backs a page when it is first written, a page the system hands over without clearing it
    // (one the host gave back zeroed) would still cost its host fault in the caller's first write.
    struct Piece {
        std::uintptr_t from;
        std::uintptr_t to;
        const unsigned char* resident;  // the pieces's pages' bytes from mincore
    };
    std::vector<Piece> pieces;
    std::vector<std::vector<unsigned char>> residency;
    residency.reserve(blocks.size());
    std::size_t missing = 0;
    for (const MemoryBlock& block : blocks) {
        const auto first = reinterpret_cast<std::uintptr_t>(block.start);
        const std::uintptr_t begin = (first + kPage - 1) & ~(kPage - 1);
        const std::uintptr_t end = (first + block.bytes) & ~(kPage - 1);
        if (end <= begin) continue;
        auto& resident = residency.emplace_back((end - begin) / kPage);
        if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) continue;
        const auto absent = static_cast<std::size_t>(
            std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return (page & 1) == 0; }));
        if (absent == 0) continue;
        missing += absent * kPage;
        for (std::uintptr_t from = begin; from < end;) {
            const std::uintptr_t to = std::min(end, (from + kHugePage) & ~(kHugePage - 1));
            pieces.push_back({from, to, resident.data() + (from - begin) / kPage});
            from = to;
        }
    }
    if (missing < kParallelFrom) return;
    std::atomic<std::size_t> next{0};
    const auto populate = [&] {
        for (std::size_t k = next++; k < pieces.size(); k = next++)
            for (std::uintptr_t page = pieces[k].from; page < pieces[k].to; page += kPage)
                if ((pieces[k].resident[(page - pieces[k].from) / kPage] & 1) == 0)
                    *reinterpret_cast<volatile char*>(page) = 0;
    };
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(
        {kMostThreads, std::max(1u, std::thread::hardware_concurrency()), pieces.size()}));
    if (threads < 2 || g_populating.exchange(true)) {
        populate();
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(populate);
    } catch (const std::system_error&) {
        // Fewer helpers: the pieces are taken one at a time, so the rest is done by those there are.
    }
    populate();
    for (auto& helper : helpers) helper.join();
    g_populating = false;
#else
    (void)blocks;
#endif
}

#ifdef __GLIBC__
namespace {
int g_largeBlocksMapped = 0;  // the LargeBlocksMapped alive
// 32 MB is also the most the allocator takes from its heaps: a thread's heap holds at most 64 MB.
constexpr int kHeapBlocksBelow = 32 << 20;
constexpr int kFreedRoomKept = 64 << 20;
}  // namespace
#endif

void keepFreedRoomForReuse() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kHeapBlocksBelow);
    mallopt(M_TRIM_THRESHOLD, kFreedRoomKept);
#endif
}

LargeBlocksMapped::LargeBlocksMapped() {
#ifdef __GLIBC__
    // The common heap keeps no more than a megabyte free at its end either: a block that leaves it for
    // room of its own would otherwise be given that room there.
    if (g_largeBlocksMapped++ == 0) {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 20);
    }
#endif
}

LargeBlocksMapped::~LargeBlocksMapped() {
#ifdef __GLIBC__
    if (--g_largeBlocksMapped == 0) keepFreedRoomForReuse();
#endif
}

std::size_t wholeHugePagesBytes(std::size_t bytes) {
    // A block this large is mapped on its own; the allocator adds a header of a few words and maps whole
    // small pages, so asking for a little less than whole huge pages gives a mapping of whole huge pages.
    constexpr std::size_t kHeaderRoom = 64;
    if (bytes < kHugePage) return bytes;
    return (bytes + kHeaderRoom + kHugePage - 1) / kHugePage * kHugePage - kHeaderRoom;
}

std::size_t hugePagedBytes(std::size_t bytes) {
    const std::size_t rounded = wholeHugePagesBytes(bytes);
    return rounded - bytes <= bytes / 8 ? rounded : bytes;
}

namespace {

// The blocks handed back to giveBackLargeBlock and kept for another request of their size, oldest first.
struct KeptBlock {
    void* start;
    std::size_t room;     // as mapped (wholeHugePagesBytes)
    std::size_t advised;  // as advised (hugePagedBytes)
};
struct KeptBlocks {
    std::mutex mutex;
    std::vector<KeptBlock> blocks;
    std::size_t bytes = 0;
};
constexpr std::size_t kMostKeptBlocks = 8;

KeptBlocks& keptBlocks() {
    static auto* kept = new KeptBlocks;  // never destroyed: blocks may be handed back while the program ends
    return *kept;
}

std::size_t mostKeptBytes() {
    static const std::size_t most = [] {
        std::size_t limit = std::size_t{1} << 30;
#ifdef __linux__
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page = sysconf(_SC_PAGESIZE);
        if (pages > 0 && page > 0)
            limit = std::min(limit, static_cast<std::size_t>(pages) / 8 * static_cast<std::size_t>(page));
#endif
        return limit;
    }();
    return most;
}

// Lets the system take back the whole 2 MB pages of a kept block whenever it needs the memory; a page it
// took reads as zeros, and one written again is the block's own again. Only whole huge pages, which stay
// huge (advising part of one would split it into small pages).
void markReclaimable([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_FREE)
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (first + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_FREE);
#endif
}

}  // namespace

void* takeLargeBlock(std::size_t bytes) {
    const std::size_t room = wholeHugePagesBytes(bytes);
    const std::size_t advised = hugePagedBytes(bytes);
    if (room >= kHugePage) {
        KeptBlocks& kept = keptBlocks();
        const std::lock_guard lock(kept.mutex);
        // The newest of the size: the likeliest to have kept its pages.
        for (auto it = kept.blocks.rbegin(); it != kept.blocks.rend(); ++it) {
            if (it->room != room || it->advised != advised) continue;
            void* start = it->start;
            kept.bytes -= room;
            kept.blocks.erase(std::next(it).base());
            return start;
        }
    }
    void* start = ::operator new(room);
    adviseHugePages(start, advised);
    return start;
}

void giveBackLargeBlock(void* start, std::size_t bytes) {
    if (start == nullptr) return;
    const std::size_t room = wholeHugePagesBytes(bytes);
    if (room < kHugePage || room > mostKeptBytes()) {
        ::operator delete(start);
        return;
    }
    markReclaimable(start, room);
    std::vector<void*> released;
    {
        KeptBlocks& kept = keptBlocks();
        const std::lock_guard lock(kept.mutex);
        std::size_t oldest = 0;
        while (oldest < kept.blocks.size() &&
               (kept.blocks.size() - oldest >= kMostKeptBlocks || kept.bytes + room > mostKeptBytes())) {
            released.push_back(kept.blocks[oldest].start);
            kept.bytes -= kept.blocks[oldest].room;
            ++oldest;
        }
        kept.blocks.erase(kept.blocks.begin(), kept.blocks.begin() + static_cast<std::ptrdiff_t>(oldest));
        kept.blocks.push_back({start, room, hugePagedBytes(bytes)});
        kept.bytes += room;
    }
    for (void* block : released) ::operator delete(block);
}

namespace {

std::optional<std::size_t> readInto(const std::string& path, std::unique_ptr<char[]>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = static_cast<std::size_t>(in.tellg());
    bytes = std::make_unique_for_overwrite<char[]>(std::max(size, hugePagedBytes(size)));
    adviseHugePages(bytes.get(), size);
    in.seekg(0);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    if (!in) return std::nullopt;
    return size;
}

#ifdef __linux__
// Another program can cut a file short while it is mapped here; touching its lost pages then raises a bus
// error, which would end the program with the analyst's unsaved work. While files are mapped, a handler
// puts a page of zeros in place of a lost page of a guarded mapping and marks the mapping damaged, and the
// reader refuses the file. Everything the handler touches is a lock-free atomic.
struct GuardSlot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> damaged{false};
};
constexpr int kGuardSlots = 64;
GuardSlot g_guarded[kGuardSlots];
std::uintptr_t g_pageSize = 4096;
struct sigaction g_previousBusAction {};
std::once_flag g_guardInstalled;

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot& slot : g_guarded) {
        const std::uintptr_t begin = slot.begin.load();
        if (begin == 0 || address < begin || address >= slot.end.load()) continue;
        void* page = reinterpret_cast<void*>(address & ~(g_pageSize - 1));
        if (mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            slot.damaged.store(true);
            return;
        }
    }
    // Not a guarded page: what would have happened without the guard.
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) && g_previousBusAction.sa_sigaction) {
        g_previousBusAction.sa_sigaction(signal, info, context);
    } else if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN) {
        g_previousBusAction.sa_handler(signal);
    } else {
        std::signal(SIGBUS, SIG_DFL);  // the access runs again and ends the program as it would have
    }
}

// The slot now guarding [data, data + size), or -1 when every slot is taken.
int guardMapping(const char* data, std::size_t size) {
    std::call_once(g_guardInstalled, [] {
        g_pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previousBusAction);
    });
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    for (int i = 0; i < kGuardSlots; ++i) {
        std::uintptr_t free = 0;
        if (!g_guarded[i].begin.compare_exchange_strong(free, begin)) continue;
        g_guarded[i].damaged.store(false);
        g_guarded[i].end.store(begin + size);
        return i;
    }
    return -1;
}

void unguardMapping(int slot) {
    if (slot < 0) return;
    g_guarded[slot].end.store(0);
    g_guarded[slot].begin.store(0);
}

long long modificationTime(const struct stat& status) {
    return static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
}
#endif

}  // namespace

std::optional<MappedFile> MappedFile::open(const std::string& path) {
    MappedFile file;
#ifdef __linux__
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat status {};
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            const auto size = static_cast<std::size_t>(status.st_size);
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                file.m_Data = static_cast<const char*>(map);
                file.m_Size = size;
                file.m_Mapped = true;
                file.m_Guard = guardMapping(file.m_Data, size);
                file.m_Path = path;
                file.m_Modified = modificationTime(status);
                // Without a guard a cut-short file could end the program: read it instead.
                if (file.m_Guard < 0) file.unmap();
            }
        }
        ::close(fd);
        if (file.m_Mapped) return file;
    }
#endif
    const auto size = readInto(path, file.m_Copy);
    if (!size) return std::nullopt;
    file.m_Data = file.m_Copy.get();
    file.m_Size = *size;
    return file;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)),
      m_Size(std::exchange(other.m_Size, 0)),
      m_Mapped(std::exchange(other.m_Mapped, false)),
      m_Guard(std::exchange(other.m_Guard, -1)),
      m_Path(std::move(other.m_Path)),
      m_Modified(other.m_Modified),
      m_Copy(std::move(other.m_Copy)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    std::swap(m_Data, other.m_Data);
    std::swap(m_Size, other.m_Size);
    std::swap(m_Mapped, other.m_Mapped);
    std::swap(m_Guard, other.m_Guard);
    std::swap(m_Path, other.m_Path);
    std::swap(m_Modified, other.m_Modified);
    std::swap(m_Copy, other.m_Copy);
    return *this;
}

MappedFile::~MappedFile() { unmap(); }

void MappedFile::unmap() {
#ifdef __linux__
    if (!m_Mapped) return;
    unguardMapping(std::exchange(m_Guard, -1));
    munmap(const_cast<char*>(m_Data), m_Size);
    m_Mapped = false;
    m_Data = nullptr;
    m_Size = 0;
#endif
}

bool MappedFile::intact() const {
#ifdef __linux__
    if (!m_Mapped) return true;
    if (m_Guard >= 0 && g_guarded[m_Guard].damaged.load()) return false;
    struct stat status {};
    return ::stat(m_Path.c_str(), &status) == 0 && static_cast<std::size_t>(status.st_size) == m_Size &&
           modificationTime(status) == m_Modified;
#else
    return true;
#endif
}

void MappedFile::release(std::string_view part) const {
#ifdef __linux__
    if (!m_Mapped || part.empty()) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first =
        std::max(reinterpret_cast<std::uintptr_t>(part.data()), reinterpret_cast<std::uintptr_t>(m_Data));
    const auto last = std::min(reinterpret_cast<std::uintptr_t>(part.data() + part.size()),
                               reinterpret_cast<std::uintptr_t>(m_Data + m_Size));
    const std::uintptr_t begin = (first + page - 1) & ~(page - 1);
    const std::uintptr_t end = last & ~(page - 1);
    // The mapping is private and never written: its dropped pages are read from the file again.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    (void)part;
#endif
}

}  // namespace norvatek::platform
