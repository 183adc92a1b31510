#include "data/DeviceNodes.h"
#include "data/TempFolder.h"
#include "platform/Files.h"
#include "platform/StatusLine.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include "platform/TextLines.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace norvatek::platform;

TEST(TextLines, Utf8CheckRefusesEveryMalformedForm) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii text that is longer than eight bytes", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBE", true},  // 2-, 3- and 4-byte forms, U+FFFE
        {"\xF4\x8F\xBF\xBF", true},                                        // U+10FFFF
        {"abc\x80", false},                                                // stray continuation byte
        {"\xC0\xAF", false},                                               // overlong "/"
        {"\xE0\x80\xAF", false},                                           // overlong, three bytes
        {"\xED\xA0\x80", false},                                           // a surrogate
        {"\xF4\x90\x80\x80", false},                                       // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},                                   // five-byte form
        {"12345678\xC3", false},                                           // cut short after an ASCII run
        {"\xE2\x82", false},
        {"\xC3\x28", false},  // a lead byte without its continuation
        {"Latin-1 caf\xE9!", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(TextLines, LineEndsTrimsAndBlankLines) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (Lines{"a", "", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\nb\n", CrLf::OneLineEnd), (Lines{"a", "b", ""}));
    EXPECT_EQ(splitLines("x\xC2\x85y\xE2\x80\xA8z\xE2\x80\xA9"), (Lines{"x", "y", "z", ""}));
    EXPECT_EQ(splitLines("\xE2\x80\xA7 \xC2\xA0"), (Lines{"\xE2\x80\xA7 \xC2\xA0"}));  // look-alikes are text
    EXPECT_EQ(lineEndLength("\r\n", 0), 2u);
    EXPECT_EQ(lineEndLength("\r\n", 0, CrLf::TwoLineEnds), 1u);
    EXPECT_EQ(lineEndLength("\xE2\x80", 0), 0u);  // cut short

    EXPECT_EQ(trimBlanks(" \t a b\t "), "a b");
    EXPECT_EQ(trimBlanks("\r a \n"), "\r a \n");
    EXPECT_EQ(trimWhiteSpace("\r\n\f\v a b \t"), "a b");
    EXPECT_TRUE(isWhiteSpaceOnly(" \t\r\n"));
    EXPECT_TRUE(isWhiteSpaceOnly(""));
    EXPECT_FALSE(isWhiteSpaceOnly(" . "));
}

TEST(Files, AnAtomicSaveKeepsPermissionsWritesThroughLinksAndReportsAFullDisk) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("norvatek-saves-" + std::to_string(::getpid()));
    fs::create_directories(folder / "real");
    const std::string file = (folder / "real" / "private.txt").string();
    ASSERT_FALSE(writeTextFileAtomically(file, "old"));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_FALSE(writeTextFileAtomically(file, "new"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readTextFile(file), "new");

    // A link (relative, and a link to that link) stays a link; the file it points to gets the text.
    fs::create_symlink(fs::path("real") / "private.txt", folder / "link.txt");
    fs::create_symlink("link.txt", folder / "link2.txt");
    ASSERT_FALSE(writeTextFileAtomically((folder / "link2.txt").string(), "through"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / "link2.txt"));
    EXPECT_EQ(readTextFile(file), "through");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A copy is put in place the same way.
    const std::string source = (folder / "source.txt").string();
    ASSERT_FALSE(writeTextFileAtomically(source, "copied"));
    ASSERT_FALSE(copyFileAtomically(source, (folder / "link2.txt").string()));
    EXPECT_TRUE(fs::is_symlink(folder / "link2.txt"));
    EXPECT_EQ(readTextFile(file), "copied");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A full disk (injected: no small file system can be mounted here without privileges) is reported, and
    // the earlier file and no temporary file are left.
    setWriteFailureForTesting([](const std::string&) { return std::optional<int>(ENOSPC); });
    const auto failure = writeTextFileAtomically(file, "lost");
    setWriteFailureForTesting({});
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, std::strerror(ENOSPC));
    EXPECT_EQ(readTextFile(file), "copied");
    long entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "real")) ++entries;
    EXPECT_EQ(entries, 1);
    fs::remove_all(folder);
}

TEST(Files, WholeReadsAndAtomicWritesAndCopies) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("norvatek-files-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "a.txt").string();
    std::string bytes(200000, 'x');
    bytes[7] = '\0';  // the read is of bytes, not of a C string
    ASSERT_FALSE(writeTextFileAtomically(file, bytes));
    EXPECT_EQ(readTextFile(file), bytes);

    std::string reason;
    EXPECT_FALSE(readTextFile((folder / "missing").string(), &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(readTextFile(folder.string(), &reason));
    EXPECT_EQ(reason, "it is a folder");

    const std::string copy = (folder / "b.txt").string();
    ASSERT_FALSE(copyFileAtomically(file, copy));
    EXPECT_EQ(readTextFile(copy), bytes);
    // A copy that cannot take the target's place leaves the target and no temporary behind.
    fs::create_directories(folder / "taken" / "inside");
    EXPECT_TRUE(copyFileAtomically(file, (folder / "taken").string()));
    EXPECT_TRUE(fs::is_directory(folder / "taken" / "inside"));
    EXPECT_TRUE(copyFileAtomically((folder / "missing").string(), copy));
    EXPECT_EQ(readTextFile(copy), bytes);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 3u);
    fs::remove_all(folder);
}

// Every name the file system takes can be written, copied to and staged: the temporary name beside a name of
// 251 to 255 bytes stays within the longest name, and two long names that share their start get temporary
// names of their own.
TEST(Files, NamesUpToTheLongestTheFileSystemTakesAreWrittenWhole) {
    namespace fs = std::filesystem;
    norvatek::testing::TempFolder folder;
    for (const std::size_t length : {251u, 254u, 255u}) {
        const std::string a = folder.path(std::string(length - 1, 'a') + "1");
        const std::string b = folder.path(std::string(length - 1, 'a') + "2");
        const std::string tempA = temporaryNameBeside(a, ".part"), tempB = temporaryNameBeside(b, ".part");
        EXPECT_LE(fs::path(tempA).filename().string().size(), 255u);
        EXPECT_NE(tempA, tempB);
        EXPECT_EQ(fs::path(tempA).parent_path(), fs::path(a).parent_path());
        EXPECT_EQ(writeTextFileAtomically(a, "one"), std::nullopt) << length;
        EXPECT_EQ(copyFileAtomically(a, b), std::nullopt) << length;
        StagedFiles staged;
        std::ofstream(staged.stage(a)) << "two";
        std::ofstream(staged.stage(b)) << "three";
        EXPECT_EQ(staged.putInPlace(), std::nullopt) << length;
        EXPECT_EQ(readTextFile(a), "two");
        EXPECT_EQ(readTextFile(b), "three");
        fs::remove(a);
        fs::remove(b);
    }
    // A short name takes the suffix as it is.
    EXPECT_EQ(temporaryNameBeside(folder.path("x.csv"), ".part"), folder.path("x.csv") + ".part");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path("")), fs::directory_iterator()), 0);
}

TEST(Files, AFailedFlushOfTheFolderAfterTheRenameIsReportedWithTheFileInPlace) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("norvatek-folder-flush-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "saved.txt").string();
    const std::string source = (folder / "source.txt").string();
    ASSERT_FALSE(writeTextFileAtomically(file, "old"));
    ASSERT_FALSE(writeTextFileAtomically(source, "copied"));
    std::vector<std::string> asked;
    // Only the folder fails: the file's own bytes reach the disk and it is renamed into place.
    setWriteFailureForTesting([&](const std::string& path) {
        asked.push_back(path);
        return fs::path(path) == folder ? std::optional<int>(EIO) : std::nullopt;
    });
    const std::string reason = std::string("it is in place, but its folder could not be flushed to the disk, so a "
                                           "crash may still undo it: ") + std::strerror(EIO);
    const std::string temporary = (folder / "put.tmp").string();
    struct Case {
        const char* what;
        std::function<std::optional<std::string>(bool*)> save;
        const char* text;
    };
    const Case cases[] = {
        {"write", [&](bool* inPlace) { return writeTextFileAtomically(file, "new", inPlace); }, "new"},
        {"put in place",
         [&](bool* inPlace) {
             std::ofstream(temporary, std::ios::binary) << "streamed";
             return putInPlace(temporary, file, inPlace);
         },
         "streamed"},
        {"copy", [&](bool*) { return copyFileAtomically(source, file); }, "copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        bool inPlace = false;
        const auto failure = c.save(&inPlace);
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, reason);
        if (std::string_view(c.what) != "copy") {
            EXPECT_TRUE(inPlace);
        }
        EXPECT_EQ(asked.back(), folder.string());
        EXPECT_EQ(readTextFile(file), c.text);
        long entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
        EXPECT_EQ(entries, 2);  // the file and the copy's source: no temporary file is left
    }
    setWriteFailureForTesting({});
    bool inPlace = true;
    EXPECT_FALSE(writeTextFileAtomically(file, "done", &inPlace));
    EXPECT_FALSE(inPlace);
    EXPECT_EQ(readTextFile(file), "done");
    fs::remove_all(folder);
}

// A save to a device, a pipe or a socket writes into it as it stands: the node stays what it was, a pipe
// gets the bytes, a full device fails the save, and no temporary file is left beside it.
TEST(Files, ASaveToADeviceOrAPipeWritesIntoItAsItStands) {
    namespace fs = std::filesystem;
    using namespace norvatek::testing;
    TempFolder folder;
    const std::string source = folder.write("source.txt", "copied");
    ASSERT_TRUE(makePipe(folder.path("pipe")));
    ASSERT_TRUE(makeSocket(folder.path("socket")));
    fs::create_symlink("pipe", folder.path("link-to-pipe"));
    // Device nodes take the privilege to make them; without it only the pipe and the socket are tried.
    const bool devices =
        makeCharacterDevice(folder.path("null"), 1, 3) && makeCharacterDevice(folder.path("full"), 1, 7);
    if (devices) fs::create_symlink("full", folder.path("link-to-full"));

    struct Save {
        const char* what;
        std::function<std::optional<std::string>(const std::string& path)> save;
        const char* bytes;
    };
    const Save saves[] = {
        {"write", [](const std::string& path) { return writeTextFileAtomically(path, "written"); },
         "written"},
        {"copy", [&](const std::string& path) { return copyFileAtomically(source, path); }, "copied"},
        {"streamed and put in place",
         [&](const std::string& path) {
             const std::string temporary = folder.path("streamed.part");
             std::ofstream(temporary, std::ios::binary) << "streamed";
             return putInPlace(temporary, atomicTarget(path));
         },
         "streamed"},
    };
    struct Node {
        const char* name;
        char kind;  // what it is and stays
        int error;  // the error the save fails with, 0 for none
        bool pipe;  // a pipe whose reader gets the bytes
    };
    std::vector<Node> nodes = {
        {"pipe", 'p', 0, true}, {"link-to-pipe", 'l', 0, true}, {"socket", 's', ENXIO, false}};
    if (devices) {
        nodes.push_back({"null", 'c', 0, false});
        nodes.push_back({"full", 'c', ENOSPC, false});
        nodes.push_back({"link-to-full", 'l', ENOSPC, false});
    }
    const auto entries = [&] {
        return std::distance(fs::directory_iterator(folder.path("")), fs::directory_iterator());
    };
    const auto before = entries();
    for (const Save& save : saves) {
        for (const Node& node : nodes) {
            SCOPED_TRACE(std::string(save.what) + " to " + node.name);
            const std::string path = folder.path(node.name);
            std::optional<std::string> failure;
            if (node.pipe) {
                PipeReader reader(folder.path("pipe"));
                failure = save.save(path);
                EXPECT_EQ(reader.bytes(), save.bytes);
            } else {
                failure = save.save(path);
            }
            if (node.error)
                EXPECT_EQ(failure, std::strerror(node.error));
            else
                EXPECT_EQ(failure, std::nullopt);
            EXPECT_EQ(nodeKind(path), node.kind);
            EXPECT_EQ(nodeKind(folder.path("pipe")), 'p');
            EXPECT_EQ(entries(), before);
        }
    }
    EXPECT_TRUE(writesInPlace(folder.path("link-to-pipe")));
    EXPECT_FALSE(writesInPlace(source));
    EXPECT_FALSE(writesInPlace(folder.path("")));
    EXPECT_FALSE(writesInPlace(folder.path("new.txt")));
}

namespace {
// Keeps the status lines said, and asks for a stop on one that holds `stopOn`.
struct StopOnStatus : StatusHandler {
    explicit StopOnStatus(std::string stopOn) : stopOn(std::move(stopOn)) {}
    std::string stopOn;
    std::vector<std::string> said;
    void setMessage(std::string_view text) override {
        said.emplace_back(text);
        if (text.find(stopOn) != std::string_view::npos) requestStop();
    }
    void clearMessage(std::string_view text) override { said.emplace_back(text); }
    void startProgress() override {}
    void stopProgress() override {}
};
}  // namespace

// Every writer puts its text under a temporary name beside the target first. A hard link, a pipe or a
// symbolic link planted at a name a writer would take is passed over and left as it was: the staging of a
// run's files took its names without asking (a hard link planted there was written through, a pipe held the
// writer in its open, a symbolic link failed the run and was then removed).
TEST(Files, EveryWriterPassesOverAndLeavesAloneWhatIsPlantedAtItsTemporaryName) {
    namespace fs = std::filesystem;
    using namespace norvatek::testing;
    TempFolder folder;
    const std::string victim = folder.write("victim", "not to be written");
    const std::string source = folder.write("source", "copied");
    const std::string target = folder.path("target");
    struct Writer {
        const char* what;
        std::function<std::optional<std::string>()> write;
        const char* bytes;
    };
    const Writer writers[] = {
        {"an atomic write", [&] { return writeTextFileAtomically(target, "written"); }, "written"},
        {"a copy", [&] { return copyFileAtomically(source, target); }, "copied"},
        {"the files of a run",
         [&]() -> std::optional<std::string> {
             StagedFiles staged;
             const std::string temporary = staged.stage(target);
             if (temporary.empty()) return "not staged";
             std::ofstream(temporary, std::ios::binary | std::ios::trunc) << "staged";
             return staged.putInPlace();
         },
         "staged"},
        {"a stream put in place",
         [&]() -> std::optional<std::string> {
             OutputFile out;
             std::string temporary;
             if (auto failure = out.createBeside(target, ".tmp", temporary)) return failure;
             out << "streamed";
             out.close();
             return putInPlace(temporary, atomicTarget(target));
         },
         "streamed"},
    };
    const auto entries = [&] {
        return std::distance(fs::directory_iterator(folder.path("")), fs::directory_iterator());
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        // The names the next temporary files of this process take: its number and a count of its own.
        int fd = -1;
        std::string probe;
        ASSERT_FALSE(createTemporaryBeside(folder.path("probe"), ".tmp", 0600, fd, probe));
        ::close(fd);
        fs::remove(probe);
        const long next = std::stol(probe.substr(probe.rfind('-') + 1)) + 1;
        const auto name = [&](long k) {
            return target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(next + k);
        };
        std::vector<std::pair<std::string, char>> plants = {{target + ".tmp-" + std::to_string(::getpid()), 'f'},
                                                            {name(0), 'f'},
                                                            {name(1), 'p'},
                                                            {name(2), 'l'}};
        fs::create_hard_link(victim, plants[0].first);
        fs::create_hard_link(victim, plants[1].first);
        ASSERT_TRUE(makePipe(plants[2].first));
        fs::create_symlink(victim, plants[3].first);
        const auto before = entries();
        EXPECT_EQ(writer.write(), std::nullopt);
        EXPECT_EQ(TempFolder::read(target), writer.bytes);
        EXPECT_EQ(TempFolder::read(victim), "not to be written");
        for (const auto& [path, kind] : plants) EXPECT_EQ(nodeKind(path), kind) << path;
        EXPECT_EQ(entries(), before + 1);  // the target, and no temporary file left
        for (const auto& plant : plants) fs::remove(plant.first);
        fs::remove(target);
    }
    // A run that fails removes its own temporary files, and nothing else.
    int fd = -1;
    std::string probe;
    ASSERT_FALSE(createTemporaryBeside(folder.path("probe"), ".tmp", 0600, fd, probe));
    ::close(fd);
    fs::remove(probe);
    const std::string planted =
        target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(std::stol(probe.substr(probe.rfind('-') + 1)) + 1);
    fs::create_symlink(victim, planted);
    {
        StagedFiles staged;
        const std::string temporary = staged.stage(target);
        EXPECT_NE(temporary, planted);
        EXPECT_EQ(nodeKind(temporary), 'f');
        staged.discard();
        EXPECT_FALSE(fs::exists(temporary));
    }
    EXPECT_EQ(nodeKind(planted), 'l');
    EXPECT_EQ(TempFolder::read(victim), "not to be written");
}

// A save into a named pipe that nobody reads waited in its open for ever, deaf to the stop request: it says
// that it waits for a reader, and a stop ends the wait with the save refused and the pipe left a pipe.
TEST(Files, ASaveWaitingForAReaderOfItsPipeEndsOnAStopRequest) {
    using namespace norvatek::testing;
    TempFolder folder;
    const std::string pipe = folder.path("pipe");
    ASSERT_TRUE(makePipe(pipe));
    const std::string source = folder.write("source", "copied");
    const std::function<std::optional<std::string>()> saves[] = {
        [&] { return writeTextFileAtomically(pipe, "written"); },
        [&] { return copyFileAtomically(source, pipe); },
        [&] {
            StagedFiles staged;
            std::ofstream(staged.stage(pipe), std::ios::binary) << "staged";
            return staged.putInPlace();
        },
        [&] {
            OutputFile out;
            return out.open(pipe);
        },
    };
    for (const auto& save : saves) {
        auto status = std::make_shared<StopOnStatus>("Waiting for a reader of " + pipe);
        const auto previous = setStatusHandler(status);
        // Should the save wait on regardless, a reader comes after a while, so that the test ends failing.
        std::atomic<bool> done{false}, released{false};
        std::thread watchdog([&] {
            for (int k = 0; k < 3000 && !done; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done) return;
            released = true;
            PipeReader reader(pipe);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        });
        const auto failure = save();
        done = true;
        watchdog.join();
        setStatusHandler(previous);
        clearStopRequest();
        EXPECT_FALSE(released);
        EXPECT_TRUE(failure.has_value());
        EXPECT_EQ(std::count(status->said.begin(), status->said.end(), "Waiting for a reader of " + pipe), 1);
        EXPECT_EQ(nodeKind(pipe), 'p');
    }
}
