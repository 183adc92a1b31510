#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek::platform {

// Asks the system to back the whole 2 MB pages inside [start, start + bytes) with huge pages, before they
// are first written: a buffer of hundreds of megabytes then costs a few hundred page faults instead of
// tens of thousands. Only a request; nothing happens where the system does not offer it. The pages around
// the range's ends are advised with it, so that a block whose ends lie in 2 MB pages of its own (see
// hugePagedBytes) or next to another advised block is backed by huge pages up to its ends.
void adviseHugePages(const void* start, std::size_t bytes);

// The bytes to ask the allocator for when `bytes` are needed for a block that adviseHugePages will cover:
// a large block is rounded up so that the allocator maps it as whole 2 MB pages of its own, which the
// system places on 2 MB boundaries; its pages are then all huge, where an unrounded block keeps up to 4 MB
// of small pages at its ends, each a fault of its own when first written (a fresh process pays for them on
// every large buffer). Blocks that rounding would grow by more than an eighth keep their size.
std::size_t hugePagedBytes(std::size_t bytes);

// The bytes to ask the allocator for so that a block of `bytes` (2 MB or more) is mapped as whole 2 MB pages
// of its own, whatever the rounding adds: hugePagedBytes without its limit.
std::size_t wholeHugePagesBytes(std::size_t bytes);

// A stretch of memory: where it starts and its size in bytes.
struct MemoryBlock {
    void* start = nullptr;
    std::size_t bytes = 0;
};

// Has the blocks' pages that no one has written yet given and written now, 2 MB at a time on each of a
// few threads: blocks the allocator has just taken from the system are then written at the speed of
// memory. For room the caller is about to write whole (a page swapped out reads as not yet written).
// Taking pages from the system is paid for per page, and on a virtual machine whose host takes back what
// the guest frees it costs some 2 ms per megabyte of one thread (the host's faults under the first writes
// of each page); the first run of a fit in a process pays it on every output it makes, where later runs
// write recycled pages. Nothing is done when less than 16 MB has no pages yet: those come as they are
// written (a single block of 8 MB gained nothing measurable from helpers on a loaded machine). One thread
// at a time does it on helpers; another meanwhile does its own alone.
void populateInParallel(std::span<const MemoryBlock> blocks);

// Sets, once at the start of a program, how the allocator keeps the room the process frees: blocks under
// 32 MB come from its heaps, and up to 64 MB of freed room at the end of a heap is kept for the next blocks
// instead of being handed back to the system. Without it the allocator maps each block of a few megabytes
// anew, or gives the end of its heap back as soon as they are freed, until a large block has been freed,
// and a fit run again writes every page of its matrices for the first time: on a virtual machine whose host
// serves each such page, half the time of the QR factors of 600 x 600 (9 MB of blocks of 3-4 MB). The
// bounds are those the allocator reaches on its own once it has freed a block of 32 MB or more: the most
// room the process keeps from the system is 64 MB a heap, not the freed memory of a large dataset, whose
// blocks of 32 MB and more are still mapped on their own and handed back as soon as they are freed.
// Nothing happens where the C library has no such settings.
void keepFreedRoomForReuse();

// While one lives, the allocator maps every block of a megabyte or more on its own. A block grown by
// reallocation (a text document's characters and its tables of fragments and lines) then keeps its pages
// as it grows, where one in the common heap is copied whole into memory never written before: at tens of
// megabytes, a fifth of a second and more of the thread that grows it. When the last one goes, large
// blocks are placed as keepFreedRoomForReuse says. Only for the thread that runs the event loop.
class LargeBlocksMapped {
public:
    LargeBlocksMapped();
    ~LargeBlocksMapped();
    LargeBlocksMapped(const LargeBlocksMapped&) = delete;
    LargeBlocksMapped& operator=(const LargeBlocksMapped&) = delete;
};

// Room for a block of `bytes` that is filled once and large. The block is mapped as whole 2 MB pages, so
// that it starts on a 2 MB boundary and each of its 2 MB pages the request fills can be a huge page: a block
// of 5 MB unrounded starts anywhere and holds one whole 2 MB page, the rest a fault every 4 KB. Where
// rounding adds more than an eighth, only the request's whole 2 MB pages are advised: the small pages of its
// last part are written one by one, and the room after the request is never written, so it takes no memory.
// A block of 2 MB or more handed back (giveBackLargeBlock) by a request of the same size is given again with
// its pages, which hold whatever was written there last: a load, a filter or a fit made again writes pages
// it already has instead of taking every page anew from the system, which clears each one first (a quarter
// of the time of turning ten thousand documents into a dense table of a thousand words).
void* takeLargeBlock(std::size_t bytes);

// Hands back a block of takeLargeBlock(bytes). One of 2 MB or more is kept for the next request of its
// size, its whole 2 MB pages marked free for the system to take back whenever it runs short of memory
// (until they are written again); the process keeps at most 8 such blocks and an eighth of the machine's
// memory, at most 1 GB, handing the oldest back first.
void giveBackLargeBlock(void* start, std::size_t bytes);

// An allocator whose every allocation comes from takeLargeBlock: for containers that are filled once and
// large (a loader's values and rows, a filter's dense output). For vectors with the standard allocator,
// clearHugePaged and the helpers after it.
template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U>
    explicit HugePageAllocator(const HugePageAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(takeLargeBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { giveBackLargeBlock(p, n * sizeof(T)); }
    bool operator==(const HugePageAllocator&) const { return true; }
};

// Gives `values` (a vector or a string) room for at least count elements; room it has to take anew is
// taken as hugePagedBytes says and advised for huge pages, beyond what it already holds (which moves there
// first), before anything else writes it.
template <typename Container>
void reserveHugePaged(Container& values, std::size_t count) {
    using T = typename Container::value_type;
    if (values.capacity() >= count) return;
    values.reserve(std::max(count, hugePagedBytes(count * sizeof(T)) / sizeof(T)));
    adviseHugePages(values.data() + values.size(), (values.capacity() - values.size()) * sizeof(T));
}

// Empties values and gives it room for count elements as reserveHugePaged does.
template <typename T>
void clearHugePaged(std::vector<T>& values, std::size_t count) {
    values.clear();
    if (values.capacity() >= count) return;
    std::vector<T>().swap(values);
    reserveHugePaged(values, count);
}

// Empties every vector of `values` and gives it room for count elements as clearHugePaged does; the room
// they take anew has its pages given all at once (populateInParallel). For outputs the caller then writes
// whole, such as the series of a fit: a first fit in a process takes them all fresh from the system.
template <typename T>
void clearPopulated(const std::vector<std::vector<T>*>& values, std::size_t count) {
    std::vector<MemoryBlock> fresh;
    for (std::vector<T>* vector : values) {
        const bool taken = vector->capacity() < count;
        clearHugePaged(*vector, count);
        if (taken) fresh.push_back({vector->data(), count * sizeof(T)});
    }
    populateInParallel(fresh);
}

// values <- count copies of value, in room taken as clearHugePaged takes it.
template <typename T>
void assignHugePaged(std::vector<T>& values, std::size_t count, const T& value) {
    clearHugePaged(values, count);
    values.assign(count, value);
}

// values <- a copy of source, in room taken as clearHugePaged takes it.
template <typename T>
void copyHugePaged(std::vector<T>& values, const std::vector<T>& source) {
    clearHugePaged(values, source.size());
    values.assign(source.begin(), source.end());
}

// The bytes of a file, mapped read-only where the system can and read into memory where it cannot. A reader
// that is done with a stretch hands its pages back (release): a large file then never takes its whole
// size in memory at once, and a stretch looked at again is read from the file again.
class MappedFile {
public:
    // Nothing when the file cannot be read.
    static std::optional<MappedFile> open(const std::string& path);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {m_Data, m_Size}; }
    // Drops the memory of the whole pages inside `part` (a view into bytes()) of a mapping; the bytes stay
    // readable.
    void release(std::string_view part) const;
    // False when another program changed the file while it was mapped: cut short (the lost pages then
    // read as zeros instead of ending this program with a bus error), or of another size or modification
    // time than when it was opened. A reader refuses what it read from a file that is not intact.
    bool intact() const;

private:
    MappedFile() = default;
    void unmap();
    const char* m_Data = nullptr;
    std::size_t m_Size = 0;
    bool m_Mapped = false;
    int m_Guard = -1;  // the mapping's slot among the guarded ones
    std::string m_Path;
    long long m_Modified = 0;  // the file's modification time (ns) when it was opened
    std::unique_ptr<char[]> m_Copy;  // the bytes read where the file could not be mapped
};

}  // namespace norvatek::platform
