#pragma once
// Devices, named pipes and sockets made in a test's own folder, to save into: a character device 1,3
// behaves as /dev/null and 1,7 as /dev/full. Nothing under /dev is ever written.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace norvatek::testing {

// Makes a character device node; false when it cannot be made (making one takes the privilege to).
inline bool makeCharacterDevice(const std::string& path, unsigned major, unsigned minor) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(major, minor)) == 0;
}

inline bool makePipe(const std::string& path) {
    return ::mkfifo(path.c_str(), 0666) == 0;
}

// Binds a socket of the local domain at the path; the socket is closed, its node stays.
inline bool makeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The kind of node the path names, its links not followed: 'c' a character device, 'p' a named pipe, 's' a
// socket, 'l' a link, 'f' a regular file, '?' anything else or nothing.
inline char nodeKind(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return '?';
    if (S_ISCHR(status.st_mode)) return 'c';
    if (S_ISFIFO(status.st_mode)) return 'p';
    if (S_ISSOCK(status.st_mode)) return 's';
    if (S_ISLNK(status.st_mode)) return 'l';
    if (S_ISREG(status.st_mode)) return 'f';
    return '?';
}

// Reads a named pipe on a thread of its own while a save writes into it. The pipe is open for reading from
// the start (a writer's open does not wait), and the reading ends once the save is over and the pipe is
// drained, so that a save that never wrote into the pipe cannot hang the test.
class PipeReader {
public:
    explicit PipeReader(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        m_thread = std::thread([this] {
            while (m_fd >= 0) {
                char buffer[4096];
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    m_bytes.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                // Empty: no writer (0) or one that has written nothing more yet (EAGAIN).
                if (n == 0 && m_saveOver) return;
                pollfd waiting{m_fd, POLLIN, 0};
                ::poll(&waiting, 1, 10);
                if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~PipeReader() {
        m_saveOver = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Everything the pipe carried; called once the save is over.
    const std::string& bytes() {
        m_saveOver = true;
        if (m_thread.joinable()) m_thread.join();
        return m_bytes;
    }

private:
    int m_fd;
    std::string m_bytes;
    std::atomic<bool> m_saveOver{false};
    std::thread m_thread;
};

}  // namespace norvatek::testing
