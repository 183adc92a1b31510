/*
 * Checks what kind of entry a path names before opening it, so that folders, pipes and devices are
 * refused with a message naming what they are.
 */
#include "segmentation/InputFiles.h"

#include "segmentation/Messages.h"
#include "segmentation/mixlib/MixtureErrors.h"

#include <fmt/printf.h>
#include <sys/stat.h>

namespace norvatek {

std::optional<std::string> whyNotAnInputFile(const std::string& path) {
    // A failed stat gives no reason here, just as a regular file does; openMixtureInput then
    // reports the failure when its own open fails.
    struct stat status {};
    // stat, not open: opening a named pipe waits for a writer.
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
    const char* kind = S_ISDIR(status.st_mode)                              ? "a folder"
                       : S_ISFIFO(status.st_mode)                           ? "a named pipe"
                       : S_ISSOCK(status.st_mode)                           ? "a socket"
                       : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                                                                            : "no regular file";
    return fmt::sprintf(segmentationmsg::kInputNotAFile, path, kind);
}

std::ifstream openMixtureInput(const std::string& fileName, std::int32_t code) {
    // The library's messages close with their own period.
    if (auto why = whyNotAnInputFile(fileName)) {
        // The message ends with a period, which would double the one that closes the library's
        // message.
        if (why->ends_with('.')) why->pop_back();
        raiseMixtureError(code, mixtureErrorText(code) + ": " + *why);
    }
    std::ifstream file(fileName, std::ios::binary);
    if (!file) raiseMixtureError(code);
    return file;
}

}  // namespace norvatek
