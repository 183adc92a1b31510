#include "TextTestSupport.h"

#include "platform/ClassRegistry.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"
#include "platform/KeyedArchive.h"
#include "text/TextClasses.h"
#include "text/WordList.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace norvatek::testing {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

Strings stored(const WordList& list) {
    Strings out;
    for (const auto& e : list.entries()) out.push_back(fromUnits(e));
    return out;
}

class WordListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("norvatek-wordlist-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_dir;
};

TEST(WordList, AddRemoveAndTheLowerCasedProbe) {
    StopWords list;
    EXPECT_FALSE(list.is("a"));
    EXPECT_EQ(list.toString(), "");
    EXPECT_TRUE(list.elements().empty());

    for (const char* blank : {"", "  ", "\t\u00a0\n"}) list.add(blank);
    EXPECT_EQ(list.size(), 0u);

    // add: stores the string as given and re-sorts ignoring case; equal entries are stored twice.
    for (const char* word : {"the", " Foo ", "b", "A", "the"}) list.add(word);
    EXPECT_EQ(stored(list), (Strings{" Foo ", "A", "b", "the", "the"}));
    EXPECT_TRUE(list.is("THE"));
    EXPECT_TRUE(list.isStopword("The"));
    EXPECT_FALSE(list.is("Foo"));    // the entry keeps its spaces
    EXPECT_FALSE(list.is(" Foo "));  // and its capital; the probe is lower-cased
    EXPECT_FALSE(list.is("a"));      // "A" is never found either

    // remove: compares exactly and removes every copy.
    EXPECT_FALSE(list.remove("Foo"));
    EXPECT_FALSE(list.remove("a"));
    EXPECT_TRUE(list.remove(" Foo "));
    EXPECT_TRUE(list.remove("the"));
    EXPECT_FALSE(list.is("the"));
    EXPECT_EQ(stored(list), (Strings{"A", "b"}));

    // Listings sort a snapshot case-sensitively.
    list.add("a");
    EXPECT_EQ(list.elements(), (Strings{"A", "a", "b"}));
    EXPECT_EQ(list.toString(), "A\n,a\n,b\n");
    StopWords two;
    two.add("b");
    two.add("a");
    EXPECT_EQ(two.toString(), "a\n,b\n");
}

TEST(WordList, CopiesAndArchivesKeepTheStoredOrder) {
    registerTextClasses();
    NegIdioms list;
    list.readURL("zebra crossing\nAlpha beta\nzebra crossing\nmiddle");
    const Strings order = {"zebra crossing", "Alpha beta", "zebra crossing", "middle"};

    NegIdioms copy = list;
    copy.add("new");
    EXPECT_EQ(stored(list), order);

    const auto decoded = platform::copyByArchiving<NegIdioms>(list);
    EXPECT_EQ(stored(*decoded), order);
    EXPECT_TRUE(decoded->isPosword("Middle"));
    const auto tree = platform::KeyedArchiver::archivedTree(list);
    EXPECT_EQ(tree["$objects"][0]["NegIdioms"].get<Strings>(), order);

    // Each kind writes its own key; a missing key decodes to an empty list.
    const std::vector<std::pair<std::string, std::string>> kinds = {{"StopWords", "Stopwords"},
                                                                    {"PosWords", "Poswords"},
                                                                    {"NegWords", "Negwords"},
                                                                    {"PosIdioms", "PosIdioms"},
                                                                    {"NegIdioms", "NegIdioms"}};
    for (const auto& [kind, key] : kinds) {
        auto object = platform::ClassRegistry::createAs<WordList>(kind);
        ASSERT_TRUE(object) << kind;
        EXPECT_EQ(object->archiveKey(), key);
    }
}

TEST_F(WordListFiles, ReadingAFile) {
    struct Case {
        std::string name, bytes;
        Strings entries;
    };
    const std::vector<Case> cases = {
        {"plain.txt", "  the  \n# comment\n\nFoo Bar\na # b", {"the", "Foo Bar", "a # b"}},
        {"crlf.txt", "  the  \r\n# comment\r\n\r\nFoo Bar\r\na # b\r\n", {"the", "Foo Bar", "a # b"}},
        {"breaks.txt", "x\u2028y\u0085z\x0b\x0cw\u3000\n\t# also a comment", {"x", "y", "z", "w"}},
        {"dups.txt", "b\na\nb", {"b", "a", "b"}},
        // The mark some editors write first is no part of the first entry (it stayed there, so the word
        // was never matched).
        {"marked.txt", "\xEF\xBB\xBFthe\nand\n", {"the", "and"}},
    };
    for (const auto& c : cases) {
        StopWords list;
        list.add("stale");
        list.readFile(write(c.name, c.bytes));
        EXPECT_EQ(stored(list), c.entries) << c.name;
    }
    // A location may be a path or a file URL, whose percent escapes stand for the characters of the path
    // (a URL with "%20" for a blank was read as a file of that name, and so not at all).
    PosWords list;
    list.read("file://" + write("url.txt", "good\n"));
    EXPECT_TRUE(list.isPosword("GOOD"));
    const std::string spaced = write("my stop.txt", "fine\n");
    for (const std::string& location : {"file://" + std::string(spaced), std::string("file://") +
                                           spaced.substr(0, spaced.rfind('/')) + "/my%20stop.txt"}) {
        PosWords fromUrl;
        fromUrl.read(location);
        EXPECT_TRUE(fromUrl.isPosword("fine")) << location;
    }
}

// A file that cannot be read keeps the entries and raises an error the holder shows; a failed save leaves
// the old file whole and is reported.
TEST_F(WordListFiles, FailuresKeepTheEntriesAndTheOldFile) {
    StopWords list;
    list.add("kept");
    for (const std::string& path : {(m_dir / "missing.txt").string(), m_dir.string(),
                                    write("latin1.txt", "caf\xe9\nna\xefve\n")}) {
        EXPECT_THROW(list.readFile(path), WordListError) << path;
        EXPECT_EQ(stored(list), Strings{"kept"}) << path;
    }

    const std::string target = write("saved.txt", "old contents\n");
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    const bool locked = !std::ofstream((m_dir / "probe").string());  // root ignores the permissions
    if (locked) {
        EXPECT_THROW(list.writeFile(target), WordListError);
        EXPECT_EQ(readWhole(target), "old contents\n");
    }
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_THROW(list.writeFile((m_dir / "no-such-folder" / "x.txt").string()), WordListError);

    // A full disk (injected) is an error and leaves the old file and no temporary file.
    const auto entries = [&] { return std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()); };
    const auto before = entries();
    platform::setWriteFailureForTesting([](const std::string&) { return std::optional<int>(ENOSPC); });
    EXPECT_THROW(list.writeFile(target), WordListError);
    platform::setWriteFailureForTesting({});
    EXPECT_EQ(readWhole(target), "old contents\n");
    EXPECT_EQ(entries(), before);

    // A link stays a link: the file it leads to is replaced.
    fs::create_symlink("saved.txt", m_dir / "link.txt");
    list.writeFile((m_dir / "link.txt").string());
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.txt"));
    StopWords back;
    back.readFile(target);
    EXPECT_EQ(stored(back), Strings{"kept"});
}

TEST(WordList, SavedTextHasTheDatedHeaderAndSortedEntries) {
    platform::setDefaultTimeZone("UTC");
    StopWords list;
    for (const char* word : {"b", "#x", "a", "b"}) list.add(word);
    std::string text = "kept:";
    list.writeURL(text, 1700000000.0);
    platform::setDefaultTimeZone("");
    EXPECT_EQ(text, "kept:# generated 2023-11-14 22:13:20 +0000\n#x\na\nb\nb\n");

    // Read back, the header is a comment and so is the entry that began with "#".
    StopWords back;
    back.readURL(text.substr(5));
    EXPECT_EQ(stored(back), (Strings{"a", "b", "b"}));
}

}  // namespace
}  // namespace norvatek::testing
