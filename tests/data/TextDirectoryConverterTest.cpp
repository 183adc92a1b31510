/*
 * Checks a loader that turns a folder into a dataset: each subfolder is a class label and each
 * text file in it a row. The fixture lays out small trees on disk, and the tests read them in one
 * go with getDataSet(), or row by row with getNextInstance(), usually on a header from
 * getStructure(). The two ways differ in the order of rows, in the file name they store and in how
 * long text values are kept. Folders that cannot be used are reported as alerts, while a document
 * that cannot be decoded also throws ParseError.
 */
#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/io/TextDirectoryConverter.h"
#include "data/io/ZoridLoader.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;

// Gives each test an empty folder, m_root, that is removed afterwards. The name holds the process
// ID and the test's name, so tests running side by side in separate processes do not share one,
// and anything already under that name is cleared before the test starts.
class TextDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        m_root =
            fs::temp_directory_path() / ("textdir-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Creates missing parent folders, so a path such as "d/A/a1.txt" sets up a whole class. Binary
    // mode and the length held by std::string let NUL bytes and line ends reach the disk
    // unchanged. The full path is returned for tests that expect it in a message or pass it on.
    std::string write(const std::string& relative, const std::string& bytes) const {
        const fs::path file = m_root / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    // reviews/{neg,pos} with two documents each, plus entries that are not documents of a class.
    std::string reviews() const {
        write("reviews/pos/p1.txt", "fine film");
        write("reviews/pos/p2.txt", "great");
        write("reviews/neg/n1.txt", "dull");
        write("reviews/neg/n2.txt", "bad");
        // From here on nothing may become a row: a file beside the class folders, names that start
        // with a dot or end in .DS_Store, and a file one level too deep. The .git folder must not
        // become a third label either.
        write("reviews/notes.txt", "not a document");
        write("reviews/neg/.DS_Store", "x");
        write("reviews/neg/old.DS_Store", "x");
        write("reviews/neg/.hidden", "x");
        write("reviews/neg/drafts/d1.txt", "draft");
        write("reviews/.git/config", "x");
        return (m_root / "reviews").string();
    }
    // The text is attribute 0 whatever the options, since the file name and the class come after
    // it. The row order is kept so that tests can check it.
    static Strings texts(const InstancesDataset& data) {
        Strings out;
        for (const auto& row : data.enumerateInstances()) out.push_back(*row->stringValueIndex(0));
        return out;
    }
    // The values are positions in the sorted list of labels, so in the reviews tree 0 is neg and 1
    // is pos.
    static std::vector<double> classValues(const InstancesDataset& data) {
        std::vector<double> out;
        for (const auto& row : data.enumerateInstances()) out.push_back(row->classValue());
        return out;
    }

    fs::path m_root;
};

TEST_F(TextDirectory, NewLoaderAndItsOptionTexts) {
    TextDirectoryConverter loader;
    EXPECT_EQ(loader.getOptions(), Strings{"-dir Documents"});
    const auto options = loader.listOptions();
    ASSERT_EQ(options.size(), 5u);
    EXPECT_EQ(options[1].synopsis(), "-F <seed>");
    EXPECT_EQ(options[1].description(),
              "\\tStores the filename in an additional attribute.\n\t(default: off)");
    EXPECT_EQ(options[3].name(), "chartset");
    EXPECT_EQ(options[3].synopsis(), "-charset <charset name>");
    EXPECT_EQ(TextDirectoryConverter::getFileDescription(), "Directories");
}

TEST_F(TextDirectory, BatchReadsEveryClassFolderInSortedOrderAndSkipsWhatIsNoDocument) {
    const std::string folder = reviews();
    platform::RecordingAlerts alerts;
    TextDirectoryConverter loader;
    Strings options{"-dir " + folder};
    loader.setOptions(options);
    // setOptions() removes what it has taken from the caller's list; an empty list means that the
    // whole option, folder included, was understood.
    EXPECT_TRUE(options.empty());
    const auto data = loader.getDataSet();
    ASSERT_TRUE(data);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(data->relationName(), "reviews");
    ASSERT_EQ(data->numAttributes(), 2);
    EXPECT_EQ(data->attributeIndex(0)->name(), "text");
    EXPECT_TRUE(data->attributeIndex(0)->isString());
    EXPECT_EQ(data->classIndex(), 1);
    EXPECT_EQ(data->classAttribute()->name(), "__class__");
    EXPECT_EQ(*data->classAttribute()->enumerateValues(), (Strings{"neg", "pos"}));
    // Classes come in sorted order and files are sorted within each, so neg precedes pos although
    // reviews() writes pos first.
    EXPECT_EQ(texts(*data), (Strings{"dull", "bad", "fine film", "great"}));  // n1, n2, p1, p2
    EXPECT_EQ(classValues(*data), (std::vector<double>{0, 0, 1, 1}));
    for (const auto& row : data->enumerateInstances()) EXPECT_EQ(row->weight(), 1.0);
}

TEST_F(TextDirectory, SecondReadGivesTheSameRowsInADatasetOfItsOwn) {
    TextDirectoryConverter loader;
    loader.setDirectory(reviews());
    const auto first = loader.getDataSet();
    // No reset() is needed between batch reads: the folder is read again into a new dataset,
    // neither adding to the first nor returning it.
    const auto second = loader.getDataSet();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->numInstances(), 4);
    EXPECT_EQ(texts(*first), texts(*second));
    // Neither dataset's text values grew through the other.
    EXPECT_EQ(first->attributeIndex(0)->numValues(), 4);
    EXPECT_EQ(second->attributeIndex(0)->numValues(), 4);
}

TEST_F(TextDirectory, FileNameAttributeAndRelationNames) {
    // The colon and the slash added to the end of the folder both bear on the relation name: the
    // slash is passed over, the last folder name is taken, and its colon becomes an underscore,
    // giving "a_b". getOptions() still returns the path as it was given.
    write("a:b/x/a.txt", "alpha");
    TextDirectoryConverter loader;
    Strings options{"-F", "-dir " + (m_root / "a:b").string() + "/"};
    loader.setOptions(options);
    EXPECT_EQ(loader.getOptions(), (Strings{"-F", "-dir " + (m_root / "a:b").string() + "/"}));
    const auto data = loader.getDataSet();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->relationName(), "a_b");
    ASSERT_EQ(data->numAttributes(), 3);
    EXPECT_EQ(data->attributeIndex(1)->name(), "filename");
    // The file name attribute goes between text and class and so moves the class from index 1 to
    // 2. Code that reads the class should ask for classIndex() instead of assuming 1.
    EXPECT_EQ(data->classIndex(), 2);
    // A batch read stores the bare file name; reading row by row stores the full path, as later
    // tests show.
    EXPECT_EQ(*data->instance(0)->stringValueIndex(1), "a.txt");
}

TEST_F(TextDirectory, DocumentsAreCleanedOfPunctuationAndMarkupAndEqualTextsShareAnIndex) {
    // The tags vanish, the entity is decoded to an ampersand that stays, and the comma, braces and
    // quotes go. The apostrophe leaves a blank, turning "it's" into "it s", and no double blanks
    // or blanks at the ends remain.
    write("d/c/1.txt", "<p>Good, {very} \"great\" &amp; it's</p>");
    write("d/c/2.txt", "same");
    write("d/c/3.txt", "same");
    TextDirectoryConverter loader;
    loader.setDirectory((m_root / "d").string());
    const auto data = loader.getDataSet();
    ASSERT_TRUE(data);
    EXPECT_EQ(texts(*data), (Strings{"Good very great & it s", "same", "same"}));
    EXPECT_EQ(data->instance(1)->valueIndex(0), data->instance(2)->valueIndex(0));
    // Three rows but two distinct texts: the count of values is not the count of rows.
    EXPECT_EQ(data->attributeIndex(0)->numValues(), 2);
}

TEST_F(TextDirectory, TextThatIsNotUtf8IsReadAsLatin1AndTheCharSetIsOnlyReported) {
    // A lone E9 or E8 byte followed by an ASCII character is not valid UTF-8, so the file is read
    // as Latin-1, where these bytes are é and è. The charset option is handed back by getOptions()
    // but does not steer this choice.
    write("d/c/latin1.txt", "caf\xe9 cr\xe8me");
    TextDirectoryConverter loader;
    Strings options{"-dir " + (m_root / "d").string(), "-charset X"};
    loader.setOptions(options);
    EXPECT_EQ(loader.getOptions(), (Strings{"-dir " + (m_root / "d").string(), "-charset X"}));
    const auto data = loader.getDataSet();
    ASSERT_TRUE(data);
    EXPECT_EQ(texts(*data), Strings{"café crème"});
}

// Class folders and files named in a legacy 8-bit encoding gave labels and file names of raw bytes: both
// savers wrote them, the native file read back another label and the CSV loader refused the program's own
// CSV. Names are decoded as contents are (UTF-8, else Latin-1), and the files are still found by their bytes.
TEST_F(TextDirectory, NamesThatAreNotUtf8AreReadAsLatin1) {
    // One folder name is Latin-1 and the other valid UTF-8. Each name is judged by itself, so the
    // two encodings can stand side by side in one tree.
    write("d/caf\xe9/r\xe9sum\xe9.txt", "un");
    write("d/na\xc3\xafve/deux.txt", "deux");
    TextDirectoryConverter loader;
    Strings options{"-dir " + (m_root / "d").string(), "-F"};
    loader.setOptions(options);
    const auto data = loader.getDataSet();
    ASSERT_TRUE(data);
    EXPECT_EQ(*data->classAttribute()->enumerateValues(), (Strings{"café", "naïve"}));
    EXPECT_EQ(texts(*data), (Strings{"un", "deux"}));
    EXPECT_EQ(*data->instance(0)->stringValueIndex(1), "résumé.txt");
    // Saved and read back natively and as CSV, the labels and names stay as they were.
    platform::RecordingAlerts alerts;
    // write() also creates the out folder, so it is already there when the CSV file is saved into
    // it.
    const std::string native = write("out/back.zorid", data->toString());
    ZoridLoader zorid;
    zorid.setSourceFile(native);
    const auto back = zorid.getDataSet();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toString(), data->toString());
    const std::string csv = (m_root / "out" / "back.csv").string();
    CSVSaver saver;
    saver.setFile(csv);
    saver.setInstances(data);
    saver.writeBatch();
    CSVLoader csvLoader;
    csvLoader.setFile(csv);
    const auto fromCsv = csvLoader.getDataSet();
    ASSERT_TRUE(fromCsv);
    // The class is attribute 2 here because -F put the file name before it.
    EXPECT_EQ(*fromCsv->attributeIndex(2)->enumerateValues(), (Strings{"café", "naïve"}));
    // The text after the check is evaluated only if the check fails, so last() is not called on an
    // empty recorder.
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    // Read one by one, the path is text too.
    TextDirectoryConverter incremental;
    Strings again{"-dir " + (m_root / "d").string(), "-F"};
    incremental.setOptions(again);
    const auto header = incremental.getStructure();
    const auto row = incremental.getNextInstance(*header);
    ASSERT_TRUE(row);
    EXPECT_EQ(*row->stringValueIndex(0), "un");
    // The whole path is decoded, folder names included, so the expected value is built from the
    // readable names and not from the bytes on disk.
    EXPECT_EQ(*row->stringValueIndex(1), (m_root / "d" / "café" / "résumé.txt").string());
}

// A document in UTF-16 with its byte-order mark (what a text editor saves as "Unicode" text) was cut at its
// first NUL byte without a word: "hello wörld" became "ÿþh", and "abc\0def" became "abc". Such a document is
// decoded, one in UTF-8 with the mark too; one that cannot be decoded refuses the load, naming the file and
// what stands in the way, whether the documents are read all at once or one by one.
TEST_F(TextDirectory, DocumentsInUtf16OrMarkedUtf8AreDecodedAndWhatCannotBeIsRefusedNamingTheFile) {
    // The s suffix matters: as a plain C string this would end at its first NUL, after "h". Each
    // character takes two bytes, low byte first, so the eleven characters make 22 bytes.
    const std::string wide = "h\0e\0l\0l\0o\0 \0w\0\xF6\0r\0l\0d\0"s;
    std::string bigEndian;
    // Swaps the two bytes of each character to get the high byte first. The loop reads in pairs
    // and so relies on an even length.
    for (std::size_t i = 0; i < wide.size(); i += 2) bigEndian += std::string{wide[i + 1], wide[i]};
    write("d/a/little.txt", "\xFF\xFE" + wide);
    write("d/a/big.txt", "\xFE\xFF" + bigEndian);
    write("d/a/marked.txt", "\xEF\xBB\xBFhello w\xC3\xB6rld");
    TextDirectoryConverter loader;
    loader.setDirectory((m_root / "d").string());
    const auto data = loader.getDataSet();
    ASSERT_TRUE(data);
    // All three files give the same text, which also shows that the mark itself is dropped and
    // does not end up in the value.
    EXPECT_EQ(texts(*data), (Strings{"hello wörld", "hello wörld", "hello wörld"}));

    // Every case breaks one decoding rule. After its mark, the second has three bytes, one and a
    // half characters. In the third, 3D D8 is the unit D83D, the first half of a surrogate pair,
    // but an ordinary h follows. In the fourth, the literal is split after BF because the letters
    // c, a and f are hexadecimal digits and would be read as part of the escape.
    const struct {
        const char* what;
        std::string bytes;
        std::string why;
    } refused[] = {
        {"a NUL byte without a mark", "abc"s + '\0' + "def", "it holds a NUL byte, as binary data does"},
        {"UTF-16 of an odd length", "\xFF\xFEh\0e"s, "its UTF-16 text ends in half a character"},
        {"a lone surrogate", "\xFF\xFE\x3D\xD8h\0"s, "its UTF-16 text holds half of a surrogate pair alone"},
        {"marked UTF-8 that is none", "\xEF\xBB\xBF" "caf\xE9", "it begins with the mark of UTF-8 but holds bytes that are not UTF-8"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_root / "e");
        // The good document lies in the class that sorts first, so reading row by row reaches it
        // before the bad one.
        write("e/a/good.txt", "fine");
        const std::string bad = write("e/b/bad.txt", c.bytes);
        const std::string said = "The document " + bad + " cannot be read as text: " + c.why + ".";
        platform::RecordingAlerts alerts;
        TextDirectoryConverter batch;
        batch.setDirectory((m_root / "e").string());
        // One bad document refuses the whole batch: no dataset with the good row alone is
        // returned, and a single alert is raised.
        EXPECT_THROW(batch.getDataSet(), ParseError);
        EXPECT_EQ(alerts.alerts(), (std::vector<platform::AlertRequest>{{datamsg::kCannotOpenTitle, said, {"Ok"}}}));
        alerts.clear();
        TextDirectoryConverter oneByOne;
        oneByOne.setDirectory((m_root / "e").string());
        const auto header = oneByOne.getStructure();
        ASSERT_TRUE(header);
        // The header and the first row still succeed, because contents are decoded only when their
        // document's turn comes. A caller may therefore already hold rows when the exception
        // arrives.
        EXPECT_EQ(*oneByOne.getNextInstance(*header)->stringValueIndex(0), "fine");
        EXPECT_THROW(oneByOne.getNextInstance(*header), ParseError);
        EXPECT_TRUE(alerts.contains(datamsg::kCannotOpenTitle, said));
    }
}

TEST_F(TextDirectory, MissingOrUnusableFoldersAreReported) {
    platform::RecordingAlerts alerts;
    TextDirectoryConverter loader;
    // Options without -dir leave the loader with no folder at all, replacing the one it starts
    // with. That raises two alerts, one for the missing folder object and one for the failed
    // lookup.
    Strings options{"-D"};
    loader.setOptions(options);
    ASSERT_EQ(alerts.count(), 2u);
    EXPECT_EQ(alerts.alerts()[0],
              (platform::AlertRequest{datamsg::kSourceDataError, "Source directory object is null", {"Ok"}}));
    EXPECT_EQ(alerts.alerts()[1].informativeText, "Directory  (null)  not found");
    EXPECT_FALSE(loader.getDirectory());
    alerts.clear();
    // With no folder chosen, both calls report an alert and return nothing; they do not throw as
    // an undecodable document does.
    EXPECT_FALSE(loader.getDataSet());
    EXPECT_FALSE(loader.getStructure());
    EXPECT_TRUE(alerts.contains(datamsg::kSourceDataError, "No directory/source has been specified"));

    alerts.clear();
    const std::string absent = (m_root / "absent").string();
    loader.setDirectory(absent);
    EXPECT_TRUE(alerts.contains(datamsg::kSourceDataError, "Directory  " + absent + "  not found"));
    // The folder stays chosen: once it exists it can be read.
    write("absent/c/1.txt", "late");
    ASSERT_TRUE(loader.getDataSet());
    EXPECT_EQ(texts(*loader.getDataSet()), Strings{"late"});

    alerts.clear();
    // Unlike a path that does not exist yet, a web address is not kept: the folder chosen before
    // is gone as well.
    loader.setDirectory("http://example.org/docs");
    EXPECT_TRUE(alerts.contains(datamsg::kInputFileError));
    EXPECT_FALSE(loader.getDirectory());
}

TEST_F(TextDirectory, IncrementalReadingTakesTheClassesInTurn) {
    write("d/A/a1.txt", "a1");
    write("d/A/a2.txt", "a2");
    write("d/B/b1.txt", "b1");
    TextDirectoryConverter loader;
    loader.setDirectory((m_root / "d").string());
    const auto header = loader.getStructure();
    ASSERT_TRUE(header);
    Strings read;
    while (auto row = loader.getNextInstance(*header)) {
        EXPECT_EQ(row->dataset(), header.get());
        // The index is 0 for each row because the header's text attribute holds one value at a
        // time. The text must be taken from a row before the next one is requested, as the header
        // then holds the new text at that index.
        EXPECT_EQ(row->valueIndex(0), 0.0);
        read.push_back(*row->stringValueIndex(0) + "/" + *row->stringValueIndex(1));
    }
    // One document is taken from each class in turn, and B drops out once it is used up. A batch
    // read of this tree would give a1, a2, b1.
    EXPECT_EQ(read, (Strings{"a1/A", "b1/B", "a2/A"}));
    // Without retained values the text attribute holds the last text alone.
    EXPECT_EQ(*header->attributeIndex(0)->enumerateValues(), Strings{"a2"});
    EXPECT_FALSE(loader.getNextInstance(*header));

    // Retained values, the full path as file name, and a restart after reset.
    loader.setOutputFilename(true);
    loader.setRetainStringValues(true);
    // The header is requested after both settings, since it needs a place for the file name.
    // Reading begins again at a1 although the loop above had used up every document.
    const auto withNames = loader.getStructure();
    std::vector<double> textIndices;
    Strings paths;
    while (auto row = loader.getNextInstance(*withNames)) {
        textIndices.push_back(row->valueIndex(0));
        paths.push_back(*row->stringValueIndex(1));
    }
    // With values retained, each text is added to the attribute and keeps an index of its own, so
    // earlier rows stay readable.
    EXPECT_EQ(textIndices, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(paths.front(), (m_root / "d" / "A" / "a1.txt").string());
}

TEST_F(TextDirectory, IncrementalReadingStartsWithTheFirstClassThatHasDocumentsAndKeepsItsOwnState) {
    // A has no documents but is still a label, which is why the rows of B have class value 1 and
    // not 0.
    fs::create_directories(m_root / "d" / "A");
    write("d/B/b1.txt", "b1");
    write("d/B/b2.txt", "b2");
    write("d/B/sub/ignored.txt", "no");
    write("d/B/.DS_Store", "no");
    TextDirectoryConverter first, second;
    first.setDirectory((m_root / "d").string());
    second.setDirectory((m_root / "d").string());
    // No header is passed and getStructure() was not called; the loader works with one of its own.
    auto row = first.getNextInstance();
    ASSERT_TRUE(row);
    EXPECT_EQ(*row->stringValueIndex(0), "b1");
    EXPECT_EQ(row->classValue(), 1.0);
    // The other loader has lists of its own.
    ASSERT_TRUE(second.getNextInstance());
    // Had the two loaders shared their lists, the second one's call would have used up b2 and
    // nothing would be left here.
    EXPECT_EQ(*first.getNextInstance()->stringValueIndex(0), "b2");
    EXPECT_FALSE(first.getNextInstance());
    // reset() rewinds a finished loader to the first document and keeps the chosen folder.
    first.reset();
    EXPECT_EQ(*first.getNextInstance()->stringValueIndex(0), "b1");
}

}  // namespace
}  // namespace norvatek
