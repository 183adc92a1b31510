#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Messages.h"
#include "platform/StatusLine.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace norvatek::platform {

namespace fs = std::filesystem;

namespace {

// The count that gives each temporary file of this process a name of its own.
std::atomic<std::uint64_t> g_temporaryCount{0};

}  // namespace

std::optional<std::string> createTemporaryBeside(const std::string& target, std::string_view suffix, unsigned mode,
                                                 int& fd, std::string& path) {
    fd = -1;
    const std::string stem = std::string(suffix) + "-" + std::to_string(::getpid()) + "-";
    int error = EEXIST;
    // A name taken (by a left-over of a run that was killed, a link, a folder) is passed over, never reused.
    for (int attempt = 0; attempt < 1000 && error == EEXIST; ++attempt) {
        const std::string name = temporaryNameBeside(target, stem + std::to_string(g_temporaryCount++));
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) {
            path = name;
            return std::nullopt;
        }
        error = errno;
    }
    return std::string(std::strerror(error));
}

std::string temporaryNameBeside(const std::string& target, std::string_view suffix) {
    const fs::path path(target);
    const std::string name = path.filename().string();
    const fs::path folder = path.parent_path();
    // The longest name the folder's file system takes (255 bytes on the usual ones).
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    if (name.size() + suffix.size() <= longest) return target + std::string(suffix);
    // A name too long to take the suffix: its start, cut at a character's beginning, then a mark of the
    // whole name (so that two long names sharing a start get temporary names of their own) and the suffix.
    std::uint64_t mark = 1469598103934665603ULL;  // FNV-1a
    for (const unsigned char c : name) mark = (mark ^ c) * 1099511628211ULL;
    const std::string tail = fmt::format("~{:016x}", mark) + std::string(suffix);
    std::size_t keep = longest > tail.size() ? std::min(name.size(), longest - tail.size()) : 0;
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return (folder / (name.substr(0, keep) + tail)).string();
}

std::optional<std::string> readTextFile(const std::string& path, std::string* reason) {
    const auto fail = [reason](std::string why) -> std::optional<std::string> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    std::error_code ec;
    if (fs::is_directory(path, ec)) return fail("it is a folder");
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) return fail("it is not a regular file");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(std::strerror(errno));
    // The size is a hint: a file that grows or shrinks while it is read is read to its end all the same.
    std::string bytes;
    const auto size = fs::file_size(path, ec);
    // A large file's room is asked for in huge pages: first touching it in small pages costs more than
    // reading it.
    reserveHugePaged(bytes, ec ? 0 : static_cast<std::size_t>(size));
    bytes.resize(ec ? 0 : static_cast<std::size_t>(size));
    std::size_t used = std::fread(bytes.data(), 1, bytes.size(), file);
    if (used == bytes.size()) {
        char chunk[65536];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file)) {
            bytes.append(chunk, n);
            used += n;
        }
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) return fail(std::strerror(error));
    bytes.resize(used);
    return bytes;
}

namespace {

std::mutex g_failureMutex;
std::function<std::optional<int>(const std::string&)> g_injectedFailure;

std::optional<int> injectedFailure(const std::string& path) {
    std::lock_guard lock(g_failureMutex);
    return g_injectedFailure ? g_injectedFailure(path) : std::nullopt;
}

// The file a path names once its symbolic links are followed (a dangling link names the file it would
// create); the path itself when it is no link. A loop of links is answered as it stands: the rename then
// replaces the first link, which is all that can be done.
fs::path resolvedTarget(const fs::path& path) {
    fs::path current = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, ec)); ++hops) {
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

// How long a wait for a pipe's reader, or for room in the pipe, sleeps between two looks at the stop request.
constexpr int kPipeWaitMilliseconds = 20;

// Writes all the bytes to the open descriptor, or answers the error number. A pipe opened without blocking
// (openAsItStands) that is full is waited on until its reader makes room, asking the stop request meanwhile:
// a stop ends the write with ECANCELED.
int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
            if (pollStopRequest()) return ECANCELED;
            pollfd room{fd, POLLOUT, 0};
            ::poll(&room, 1, kPipeWaitMilliseconds);
            continue;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Opens what `path` names for writing as it stands: the descriptor, or -1 with the error number in `error`. A
// named pipe is opened without waiting in the open, which nothing could end until a reader came (not even an
// interrupt, whose handler only asks for a stop): while the pipe has no reader, the status line says the
// save waits for one and the open is tried again now and then, asking the stop request; a stop ends the wait
// with ECANCELED. The pipe's descriptor stays non-blocking, and writeAll waits for room the same way.
int openAsItStands(const std::string& path, const std::string& asked, int& error) {
    struct stat status {};
    const bool pipe = ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (pipe ? O_NONBLOCK : 0);
    bool said = false;
    for (;;) {
        const int fd = ::open(path.c_str(), flags);
        if (fd >= 0) return fd;
        error = errno;
        if (error == EINTR) continue;
        if (!pipe || error != ENXIO) return -1;
        if (!said) {
            setMessage(fmt::format(fmt::runtime(platformmsg::kWaitingForReader), asked));
            said = true;
        }
        if (pollStopRequest()) {
            error = ECANCELED;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPipeWaitMilliseconds));
    }
}

// The reason for an error number of a save as it stands: a stop is said as one.
std::string reasonOf(int error) {
    return error == ECANCELED ? std::string(platformmsg::kStoppedWaitingForReader) : std::string(std::strerror(error));
}

// Keeps a write into a pipe whose reader has left from ending the process: while this thread writes, the
// signal such a write raises is held back, the write fails with EPIPE instead (reported as any failed save),
// and the signal is then taken without being delivered.
class BrokenPipeHeld {
public:
    BrokenPipeHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
        m_heldBefore = pending();
    }
    ~BrokenPipeHeld() {
        if (!m_heldBefore && pending()) {
            const timespec none{};
            sigtimedwait(&m_pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    BrokenPipeHeld(const BrokenPipeHeld&) = delete;
    BrokenPipeHeld& operator=(const BrokenPipeHeld&) = delete;

private:
    bool pending() const {
        sigset_t waiting;
        sigpending(&waiting);
        return sigismember(&waiting, SIGPIPE) == 1;
    }
    sigset_t m_pipe{};
    sigset_t m_previous{};
    bool m_heldBefore = false;
};

// Whether what the path names (its links followed) is there and is neither a regular file nor a folder.
bool isWrittenAsItStands(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

// Copies everything left to read from one descriptor to the other, or answers the error number.
int copyAll(int from, int to) {
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (const int error = writeAll(to, std::string_view(buffer, static_cast<std::size_t>(n))))
            return error;
    }
}

// Writes into a device, pipe or socket as it stands what `fill` writes to its descriptor (answering an
// error number, 0 when done): no temporary file beside it and no rename, so a device stays a device and a
// pipe gets the bytes (once it has a reader, which a stop request ends the wait for: see openAsItStands). A
// socket cannot be opened, which is reported. The flush a device cannot do (a terminal, a pipe) is no
// failure; everything else that fails is answered with its reason. `asked` is the path the save was asked for.
std::optional<std::string> writeAsItStands(const fs::path& target, const std::string& asked,
                                           const std::function<int(int fd)>& fill) {
    int error = 0;
    const int fd = openAsItStands(target.string(), asked, error);
    if (fd < 0) return reasonOf(error);
    error = injectedFailure(asked).value_or(0);
    if (!error) {
        const BrokenPipeHeld held;
        error = fill(fd);
    }
    if (!error && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (error) return reasonOf(error);
    return std::nullopt;
}

// Copies the file at `source` into the target as it stands (see writeAsItStands).
std::optional<std::string> copyAsItStands(const std::string& source, const fs::path& target,
                                          const std::string& asked) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return std::string(std::strerror(errno));
    auto failure = writeAsItStands(target, asked, [from](int to) { return copyAll(from, to); });
    ::close(from);
    return failure;
}

}  // namespace

class OutputFile::Buffer : public std::streambuf {
public:
    Buffer() : m_room(kRoom) { setp(m_room.data(), m_room.data() + m_room.size()); }
    ~Buffer() override { closeDescriptor(); }

    std::optional<std::string> open(const std::string& path) {
        closeDescriptor();
        m_error = 0;
        int error = 0;
        m_fd = openAsItStands(path, path, error);
        if (m_fd < 0) return reasonOf(error);
        setp(m_room.data(), m_room.data() + m_room.size());
        return std::nullopt;
    }
    std::optional<std::string> createBeside(const std::string& target, std::string_view suffix,
                                            std::string& temporary) {
        closeDescriptor();
        m_error = 0;
        if (auto failure = createTemporaryBeside(target, suffix, 0666, m_fd, temporary)) return failure;
        setp(m_room.data(), m_room.data() + m_room.size());
        return std::nullopt;
    }
    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }
    // Writes what is buffered and closes the descriptor; false when either failed.
    bool closeDescriptor() {
        if (m_fd < 0) return true;
        const bool flushed = drain();
        if (::close(m_fd) != 0 && m_error == 0) m_error = errno;
        m_fd = -1;
        return flushed && m_error == 0;
    }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override {
        if (n < epptr() - pptr()) {
            std::memcpy(pptr(), text, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        if (!drain() || !put(std::string_view(text, static_cast<std::size_t>(n)))) return 0;
        return n;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    static constexpr std::size_t kRoom = std::size_t{1} << 16;

    bool put(std::string_view text) {
        if (m_fd < 0 || m_error != 0) return false;
        const BrokenPipeHeld held;
        m_error = writeAll(m_fd, text);
        return m_error == 0;
    }
    bool drain() {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        setp(m_room.data(), m_room.data() + m_room.size());
        return size == 0 ? m_error == 0 : put(std::string_view(m_room.data(), size));
    }

    std::vector<char> m_room;
    int m_fd = -1;
    int m_error = 0;
};

OutputFile::OutputFile() : std::ostream(nullptr), m_buffer(std::make_unique<Buffer>()) { rdbuf(m_buffer.get()); }

OutputFile::~OutputFile() { m_buffer->closeDescriptor(); }

std::optional<std::string> OutputFile::open(const std::string& path) {
    auto failure = m_buffer->open(path);
    clear(failure ? std::ios::failbit : std::ios::goodbit);
    return failure;
}

std::optional<std::string> OutputFile::createBeside(const std::string& target, std::string_view suffix,
                                                    std::string& temporary) {
    auto failure = m_buffer->createBeside(target, suffix, temporary);
    clear(failure ? std::ios::failbit : std::ios::goodbit);
    return failure;
}

bool OutputFile::is_open() const { return m_buffer->isOpen(); }

void OutputFile::close() {
    if (!m_buffer->closeDescriptor()) setstate(std::ios::failbit);
}

int OutputFile::error() const { return m_buffer->error(); }

bool writesInPlace(const std::string& path) {
    return isWrittenAsItStands(fs::path(path));
}

void setWriteFailureForTesting(std::function<std::optional<int>(const std::string& path)> failure) {
    std::lock_guard lock(g_failureMutex);
    g_injectedFailure = std::move(failure);
}

namespace {

constexpr const char* kFolderNotFlushed =
    "it is in place, but its folder could not be flushed to the disk, so a crash may still undo it: ";

// Flushes the folder holding `file` (its entries, the file's name among them) to the disk; answers the error
// number, 0 when done.
int flushFolderOf(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (const auto injected = injectedFailure(folder.string())) return *injected;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) != 0 ? errno : 0;
    // A file system that cannot flush a folder (it keeps its names safe by itself) is no failure.
    if (error == EINVAL || error == ENOTSUP) error = 0;
    ::close(fd);
    return error;
}

// A replaced file at least this large is held open across the rename (see holdReplaced).
constexpr off_t kHeldReplacedBytes = off_t{8} << 20;

// The file a rename is about to replace, held open when it is large, or -1. Its last name gone, the file's
// blocks are given back only once nothing holds it any more, which for a file of a few hundred megabytes
// takes a tenth of a second: held, the rename only changes a name, and the blocks are given back when
// releaseReplaced lets go of it, after the save is done. The file is whole until then, and a crash
// meanwhile leaves it to the file system's own clean-up of files without a name.
int holdReplaced(const fs::path& target, const struct stat& old) {
    if (old.st_size < kHeldReplacedBytes) return -1;
    return ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// Lets go of a file holdReplaced held, on a thread of its own when it was replaced (whose blocks are then
// given back without the save waiting).
void releaseReplaced(int held, bool replaced) {
    if (held < 0) return;
    if (replaced) {
        try {
            std::thread([held] { ::close(held); }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the blocks are given back here.
        }
    }
    ::close(held);
}

// Ends the writing of a temporary file whose descriptor is open (`error`: a failure so far, 0 for none): the
// bytes are on the disk before the name changes, so a full disk or a failing device is reported now, not
// discovered in a file that is already in place; a replaced file's owner and mode carry over. On failure the
// temporary file is removed and the reason answered. Once renamed, the folder is flushed as well; should that
// fail, the reason is answered with `inPlace` set, since the file has then replaced the earlier one.
std::optional<std::string> finishTemporary(int fd, int error, const fs::path& temp, const fs::path& target,
                                           bool* inPlace) {
    if (inPlace) *inPlace = false;
    std::error_code ec;
    if (!error && ::fsync(fd) != 0) error = errno;
    struct stat old {};
    int held = -1;
    if (!error && fs::is_regular_file(fs::status(target, ec)) && ::stat(target.c_str(), &old) == 0) {
        // Kept where it can be (the owner only for a privileged process); the mode again past the umask.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
        if (!error) held = holdReplaced(target, old);
    }
    if (::close(fd) != 0 && !error) error = errno;
    if (error) {
        releaseReplaced(held, false);
        fs::remove(temp, ec);
        return std::string(std::strerror(error));
    }
    fs::rename(temp, target, ec);
    if (ec) {
        releaseReplaced(held, false);
        std::error_code ignored;
        fs::remove(temp, ignored);
        return ec.message();
    }
    // The new name is itself a write to the folder: until the folder is on the disk too, a crash can bring
    // back the earlier file (or none), so a save is only done once the folder is flushed.
    const int folderError = flushFolderOf(target);
    releaseReplaced(held, true);
    if (folderError) {
        if (inPlace) *inPlace = true;
        return std::string(kFolderNotFlushed) + std::strerror(folderError);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> writeTextFileAtomically(const std::string& path, std::string_view text, bool* inPlace) {
    if (inPlace) *inPlace = false;
    // A link is written through: the file it points to gets the new text and the link stays a link.
    const fs::path target = resolvedTarget(fs::path(path));
    if (isWrittenAsItStands(target))
        return writeAsItStands(target, path, [text](int fd) { return writeAll(fd, text); });
    std::error_code ec;
    if (fs::is_directory(target, ec)) return std::string("it is a folder");
    // A file that is replaced keeps its permissions (a private file stays private), from its creation on.
    const fs::file_status previous = fs::status(target, ec);
    const bool replacing = !ec && fs::is_regular_file(previous);
    int fd = -1;
    std::string temp;
    if (auto failure = createTemporaryBeside(
            target.string(), ".tmp",
            replacing ? static_cast<unsigned>(previous.permissions() & fs::perms::all) : 0666U, fd, temp))
        return failure;
    int error = 0;
    if (const auto injected = injectedFailure(path)) error = *injected;
    if (!error) error = writeAll(fd, text);
    return finishTemporary(fd, error, temp, target, inPlace);
}

std::optional<std::string> copyFileAtomically(const std::string& source, const std::string& target) {
    const fs::path resolved = resolvedTarget(fs::path(target));
    if (isWrittenAsItStands(resolved)) return copyAsItStands(source, resolved, target);
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return std::string(std::strerror(errno));
    // A new file gets the source's permissions; a replaced one keeps its own (finishTemporary).
    struct stat made {};
    const unsigned mode = ::fstat(from, &made) == 0 ? static_cast<unsigned>(made.st_mode & 0777) : 0666U;
    int fd = -1;
    std::string temp;
    if (auto failure = createTemporaryBeside(resolved.string(), ".tmp", mode, fd, temp)) {
        ::close(from);
        return failure;
    }
    int error = copyAll(from, fd);
    ::close(from);
    if (!error) error = injectedFailure(resolved.string()).value_or(0);
    return finishTemporary(fd, error, fs::path(temp), resolved, nullptr);
}

std::string atomicTarget(const std::string& path) { return resolvedTarget(fs::path(path)).string(); }

std::optional<std::string> putInPlace(const std::string& temporary, const std::string& target, bool* inPlace) {
    if (inPlace) *inPlace = false;
    if (isWrittenAsItStands(fs::path(target))) {
        auto failure = copyAsItStands(temporary, fs::path(target), target);
        std::error_code ec;
        fs::remove(temporary, ec);
        return failure;
    }
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        std::error_code ec;
        fs::remove(temporary, ec);
        return std::string(std::strerror(error));
    }
    return finishTemporary(fd, injectedFailure(target).value_or(0), temporary, target, inPlace);
}

StagedFiles::~StagedFiles() {
    discard();
}

std::string StagedFiles::stage(const std::string& path, std::string* reason) {
    for (const File& file : m_files)
        if (file.path == path) return file.temporary;
    const fs::path target = resolvedTarget(fs::path(path));
    // A file of its own, made here: what stands at a name already (a file a killed run left, a link, a pipe)
    // is passed over and left as it is, and only what this set made is ever removed.
    int fd = -1;
    std::string temporary;
    if (auto failure = createTemporaryBeside(target.string(), ".tmp", 0666, fd, temporary)) {
        if (reason) *reason = std::move(*failure);
        return {};
    }
    ::close(fd);
    m_files.push_back({path, target.string(), std::move(temporary)});
    return m_files.back().temporary;
}

std::optional<std::string> StagedFiles::temporaryOf(const std::string& path) const {
    for (const File& file : m_files)
        if (file.path == path) return file.temporary;
    return std::nullopt;
}

void StagedFiles::discard() {
    std::error_code ec;
    for (const File& file : m_files) fs::remove(file.temporary, ec);
    m_files.clear();
}

std::optional<std::string> StagedFiles::putInPlace() {
    // Every file on the disk before any earlier one is replaced: a full disk shows here, while all is as it
    // was.
    for (const File& file : m_files) {
        int error = injectedFailure(file.path).value_or(0);
        if (!error) {
            const int fd = ::open(file.temporary.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                error = errno;
            } else {
                if (::fsync(fd) != 0) error = errno;
                if (::close(fd) != 0 && !error) error = errno;
            }
        }
        if (error) {
            discard();
            return std::string(std::strerror(error));
        }
    }
    // A device or a pipe first: one that fails (a full device) leaves the files as they were too.
    for (const File& file : m_files) {
        if (!isWrittenAsItStands(file.target)) continue;
        auto failure = copyAsItStands(file.temporary, file.target, file.path);
        if (failure) {
            discard();
            return failure;
        }
    }
    std::vector<fs::path> folders;  // one file of each folder written
    for (const File& file : m_files) {
        std::error_code ec;
        if (!fs::exists(file.temporary, ec)) continue;
        if (isWrittenAsItStands(file.target)) {
            fs::remove(file.temporary, ec);
            continue;
        }
        // A replaced file keeps its permissions (a private file stays private).
        const fs::file_status previous = fs::status(file.target, ec);
        if (!ec && fs::is_regular_file(previous))
            fs::permissions(file.temporary, previous.permissions() & fs::perms::all, ec);
        fs::rename(file.temporary, file.target, ec);
        if (ec) {
            discard();
            return ec.message();
        }
        const fs::path target(file.target);
        if (std::none_of(folders.begin(), folders.end(),
                         [&](const fs::path& f) { return f.parent_path() == target.parent_path(); }))
            folders.push_back(target);
    }
    m_files.clear();
    for (const fs::path& folder : folders)
        if (const int error = flushFolderOf(folder))
            return std::string(kFolderNotFlushed) + std::strerror(error);
    return std::nullopt;
}

void startWriteback(const std::string& temporary) {
#ifdef __linux__
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
#else
    (void)temporary;
#endif
}

struct BackgroundFlush::State {
    std::string path;
    int fd = -1;
    std::mutex lock;
    std::condition_variable asked;
    bool pending = false;
    bool finished = false;
    int error = 0;
    std::thread thread;

    void serve() {
        std::unique_lock guard(lock);
        while (true) {
            asked.wait(guard, [this] { return pending || finished; });
            if (!pending) return;
            pending = false;
            guard.unlock();
            int failure = injectedFailure(path).value_or(0);
            if (!failure && ::fdatasync(fd) != 0) failure = errno;
            guard.lock();
            if (failure && !error) error = failure;
        }
    }
};

BackgroundFlush::BackgroundFlush(std::string temporary) : m_state(std::make_unique<State>()) {
    m_state->path = std::move(temporary);
}

BackgroundFlush::~BackgroundFlush() { finish(); }

void BackgroundFlush::request() {
    State& state = *m_state;
    {
        std::lock_guard guard(state.lock);
        if (state.finished || state.error) return;
        if (state.fd < 0) {
            // Without a descriptor or a thread the flushes are left to putInPlace, which does them all.
            state.fd = ::open(state.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (state.fd < 0) {
                state.finished = true;
                return;
            }
            try {
                state.thread = std::thread([&state] { state.serve(); });
            } catch (const std::system_error&) {
                state.finished = true;
                return;
            }
        }
        state.pending = true;
    }
    state.asked.notify_one();
}

int BackgroundFlush::finish() {
    State& state = *m_state;
    {
        std::lock_guard guard(state.lock);
        state.finished = true;
    }
    state.asked.notify_one();
    if (state.thread.joinable()) state.thread.join();
    if (state.fd >= 0) {
        ::close(state.fd);
        state.fd = -1;
    }
    return state.error;
}

}  // namespace norvatek::platform
