#pragma once
// Files read whole, and written whole or not at all (a temporary name beside the target, then a rename), so
// a failed write never leaves a half-written file or destroys an earlier one. A save to a device, a named
// pipe or a socket writes into it as it stands instead: renaming a file over it would replace the device
// (or the pipe) with a regular file, and a full device would look like a finished save. A named pipe without
// a reader is waited on, the status line saying so, until a reader comes or the stop request ends the wait
// (the save then fails): a writer never hangs in an open that nothing can end.

#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek::platform {

// The name beside `target` under which a writer keeps its new text until it is complete: the target's name
// with `suffix` appended, or, where that would pass the longest name the file system takes (NAME_MAX, 255
// bytes), the start of the target's name, a mark of the whole of it and the suffix, within that length.
std::string temporaryNameBeside(const std::string& target, std::string_view suffix);

// Makes a new file beside `target` (in the same folder) under a name no other writer takes: the target's
// name with `suffix`, this process's number and a count of its own appended (within the longest name, as
// above). The file is created exclusively and never through a link: a file, a folder or a link already at a
// name is left alone and the next name is taken, so that two writers of one target (in one process or in
// two) never share a temporary file, and a link planted beside the target never sends the bytes elsewhere.
// `mode` is the new file's mode before the umask. Answers the reason when no file could be made; else `fd`
// is the file's descriptor, open for writing, and `path` its name.
std::optional<std::string> createTemporaryBeside(const std::string& target, std::string_view suffix, unsigned mode,
                                                 int& fd, std::string& path);

// The file's bytes, read in one piece, or nothing when it cannot be read (the reason then goes to `reason`
// when given).
std::optional<std::string> readTextFile(const std::string& path, std::string* reason = nullptr);

// Whether a save to `path` writes into what the path names as it stands (its links followed): a device, a
// named pipe or a socket. A regular file, a folder or nothing at that name: no.
bool writesInPlace(const std::string& path);

// Writes the text to a temporary file in the same folder, then renames it over `path`. Every write, the
// flush to the disk and the close are checked: on failure (a full disk among them) the temporary file is
// removed, any earlier file is left as it was, and the reason is answered. A file that is replaced keeps
// its permissions; a symbolic link is written through (the file it points to is replaced, the link stays).
// The folder is flushed after the rename, so that a crash cannot undo a finished write; when that flush
// fails the reason is answered too, but the file is already in place, which `inPlace` (when given) says.
// A path that writesInPlace gets the text written into it as it stands (a pipe waits for its reader, until
// a stop request); a failed write there (a full device, a pipe whose reader left) is answered as any other.
std::optional<std::string> writeTextFileAtomically(const std::string& path, std::string_view text,
                                                   bool* inPlace = nullptr);

// Makes the atomic writes fail with the error number the function answers for a path (nothing: the write
// goes ahead), as a full disk would; an empty function ends it. For tests without a full disk at hand. It is
// asked with the path written (a failed write: nothing is replaced), then, once the file is renamed, with
// the path of its folder (a failed flush of the folder: the file is in place).
void setWriteFailureForTesting(std::function<std::optional<int>(const std::string& path)> failure);

// Copies the file at `source` to `target` the same way: a temporary copy beside the target, flushed to the
// disk, then a rename (permissions kept and links written through as above); a target that writesInPlace
// gets the bytes as it stands. Answers the reason on failure.
std::optional<std::string> copyFileAtomically(const std::string& source, const std::string& target);

// For a writer that streams a large file in parts: the file an atomic write of `path` replaces (its
// symbolic links followed; the path itself when it is no link). The writer puts its temporary file beside
// it and hands it to putInPlace when complete.
std::string atomicTarget(const std::string& path);

// Puts a complete temporary file in place of `target` (as answered by atomicTarget): its bytes flushed to
// the disk, the replaced file's permissions given to it, then renamed over the target and the folder
// flushed. On failure (a full disk among them) the temporary file is removed, the target is left as it was
// and the reason answered; a failed flush of the folder is answered with `inPlace` set, as above. A target
// that writesInPlace gets the temporary file's bytes written into it, and the temporary file goes.
std::optional<std::string> putInPlace(const std::string& temporary, const std::string& target,
                                      bool* inPlace = nullptr);

// The files one run writes, each under a temporary name beside its own until the run is done, then put in
// place together: a run that fails (a full disk, a stop, an error) leaves the files of the run before it as
// they were. Whatever is not put in place is removed when the set goes.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // The temporary file beside `path` (beside the file its links lead to) under which it is written until
    // put in place, made new by this call (see createTemporaryBeside: a name taken by anything else is passed
    // over and left alone); the same name when asked again. Empty when no file could be made there (the
    // reason then goes to `reason` when given), so that the writer's open fails.
    std::string stage(const std::string& path, std::string* reason = nullptr);
    // The temporary name of a staged path, nothing for one not staged (or already put in place).
    std::optional<std::string> temporaryOf(const std::string& path) const;
    // Puts every staged file in place. All are flushed to the disk first: a failure there (a full disk)
    // removes the temporary files and leaves every earlier file as it was. Then a target that writesInPlace
    // gets its file's bytes, and the others are renamed over theirs (keeping their permissions), one after
    // another in the order staged, and their folders flushed. Answers the reason of the first failure; the set
    // is empty afterwards. Each rename is whole, but a kill between two of them leaves the files renamed so
    // far new and the others as they were.
    std::optional<std::string> putInPlace();
    // Removes the temporary files this set made; the earlier files stay as they were.
    void discard();

private:
    struct File {
        std::string path;       // as asked
        std::string target;     // its links followed
        std::string temporary;  // beside the target
    };
    std::vector<File> m_files;
};

// A file written through its descriptor, as a stream. A write into a pipe or a socket whose reader has left
// fails (EPIPE: the stream goes bad and error() says so) instead of ending the program with SIGPIPE, which is
// held back while this stream writes as the atomic writes above hold it; a program that does not ignore the
// signal keeps running. Writes of a buffer's size or more go straight to the descriptor.
class OutputFile : public std::ostream {
public:
    OutputFile();
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens what the path names for writing as it stands (a device or a pipe, which waits for its reader
    // until a stop request). Nothing when open, else the reason it could not be.
    std::optional<std::string> open(const std::string& path);
    // Opens a new temporary file of its own beside `target` (see createTemporaryBeside), whose name goes to
    // `temporary`. Nothing when open, else the reason it could not be made.
    std::optional<std::string> createBeside(const std::string& target, std::string_view suffix,
                                            std::string& temporary);
    bool is_open() const;
    // Writes what is buffered and closes the descriptor; a failure of either sets the stream's failbit.
    void close();
    // The error number of the first write, flush or close that failed; 0 when none did.
    int error() const;

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
};

// Starts the disk writing what a writer has written to `temporary` so far, without waiting for it: a writer
// that streams a large file asks now and then, so that the flush of putInPlace finds little left to wait
// for. Only a request; nothing happens where the system does not offer it.
void startWriteback(const std::string& temporary);

// Flushes to the disk, on a thread of its own, what a writer streaming a large temporary file has written so
// far, while the writer goes on. A disk that keeps written bytes in a cache of its own takes about as long to
// flush them as to take them, and it does so only when asked: asked now and then, it has flushed most of the
// file by the time putInPlace asks for the rest. The thread starts with the first request; a request made
// while a flush is under way is served by the next one. A failed flush is kept for finish, since the system
// reports it once, to the flush that met it.
class BackgroundFlush {
public:
    explicit BackgroundFlush(std::string temporary);
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    // Asks for a flush of everything written to the file so far; answers at once.
    void request();
    // Waits for the flushes asked for and answers the error number of the first that failed, 0 when none
    // did. No flush is started after it.
    int finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace norvatek::platform
