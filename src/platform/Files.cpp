#include "platform/Files.h"
#include "platform/Memory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace norvatek::platform {

namespace fs = std::filesystem;

namespace {

fs::path temporaryBeside(const fs::path& target) {
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(::getpid());
    return temp;
}

}  // namespace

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
    bytes.reserve(ec ? 0 : static_cast<std::size_t>(size));
    adviseHugePages(bytes.data(), bytes.capacity());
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

std::optional<std::string> writeTextFileAtomically(const std::string& path, std::string_view text) {
    const fs::path target(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) return std::string("it is a folder");
    const fs::path temp = temporaryBeside(target);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return std::string(std::strerror(errno));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            const std::string reason = std::strerror(errno);
            out.close();
            fs::remove(temp, ec);
            return reason;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return ec.message();
    }
    return std::nullopt;
}

std::optional<std::string> copyFileAtomically(const std::string& source, const std::string& target) {
    const fs::path temp = temporaryBeside(target);
    std::error_code ec;
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return ec.message();
    }
    return std::nullopt;
}

}  // namespace norvatek::platform
