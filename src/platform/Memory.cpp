#include "platform/Memory.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <utility>

#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvatek::platform {

void adviseHugePages(const void* start, std::size_t bytes) {
#ifdef __linux__
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (first + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

namespace {

std::optional<std::size_t> readInto(const std::string& path, std::unique_ptr<char[]>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = static_cast<std::size_t>(in.tellg());
    bytes = std::make_unique_for_overwrite<char[]>(size);
    adviseHugePages(bytes.get(), size);
    in.seekg(0);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    if (!in) return std::nullopt;
    return size;
}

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
      m_Copy(std::move(other.m_Copy)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    std::swap(m_Data, other.m_Data);
    std::swap(m_Size, other.m_Size);
    std::swap(m_Mapped, other.m_Mapped);
    std::swap(m_Copy, other.m_Copy);
    return *this;
}

MappedFile::~MappedFile() {
#ifdef __linux__
    if (m_Mapped) munmap(const_cast<char*>(m_Data), m_Size);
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
