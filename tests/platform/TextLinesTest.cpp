#include "data/DeviceNodes.h"
#include "data/TempFolder.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include "platform/TextLines.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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
