#include "DeviceNodes.h"
#include "LocaleFree.h"
#include "TempFolder.h"

#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

class CSVSaverTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setDefaultTimeZone("UTC"); }
    void TearDown() override { platform::setDefaultTimeZone(""); }

    // Attributes a (numeric) and b (nominal x, y) with rows (1, x) and (2.5, missing).
    static std::shared_ptr<InstancesDataset> example() {
        auto ds = InstancesDataset::create("r", {Attr::numeric("a"), Attr::nominal("b", {"x", "y"})});
        ds->addOwned(Instance::make(1.0, {1.0, 0.0}));
        ds->addOwned(Instance::make(1.0, {2.5, Instance::MISSING_VALUE}));
        return ds;
    }
    std::string saveBatch(const std::shared_ptr<InstancesDataset>& ds, const std::string& name = "out.csv") {
        CSVSaver saver;
        saver.setFile(m_folder.path(name));
        saver.setInstances(ds);
        saver.writeBatch();
        return testing::TempFolder::read(m_folder.path(name));
    }

    testing::TempFolder m_folder;
    platform::RecordingAlerts m_alerts;
};

TEST_F(CSVSaverTest, WritesHeaderAndRows) {
    EXPECT_EQ(saveBatch(example()), "a,b\n1,x\n2.5,?\n");
    EXPECT_TRUE(m_alerts.empty());

    auto ds = InstancesDataset::create(
        "r", {Attr::nominal("city", {"New York", "7", "?", ""}), Attr::numeric("size, cm")});
    ds->addOwned(Instance::make(0.5, {0.0, 1.0 / 3.0}));
    ds->addOwned(Instance::make(1.0, {1.0, 1e-7}));
    ds->addOwned(Instance::make(1.0, {2.0, INFINITY}));
    ds->addOwned(Instance::make(1.0, {3.0, -2.0}));
    // Texts that would read back otherwise are quoted: blanks, separators, numbers, "?", the empty text.
    EXPECT_EQ(saveBatch(ds),
              "city,\"size, cm\"\n"
              "\"New York\",0.3333333333333333,{,0.5}\n"
              "\"7\",1e-07\n"
              "\"?\",Infinity\n"
              "\"\",-2\n");
}

TEST_F(CSVSaverTest, BatchSavesOfManyRowsWriteEveryRowInOrder) {
    auto ds = InstancesDataset::create(
        "r", {Attr::numeric("a"), Attr::nominal("b", {"x", "y z"}), Attr::string("s")});
    auto& texts = *ds->attributeIndex(2);
    for (int r = 0; r < 20000; ++r) {
        const double label = r % 5 ? r % 2 : NAN;
        const double s = static_cast<double>(texts.addStringValue("t," + std::to_string(r % 11)));
        ds->add(*Instance::make(r % 3 ? 1.0 : 0.25, {r / 7.0, label, s}));
    }
    std::string expected = CSVSaver::headerLine(*ds) + "\n";
    for (const auto& row : ds->enumerateInstances()) expected += CSVSaver::instanceToString(*row, *ds) + "\n";
    EXPECT_EQ(saveBatch(ds), expected);
}

// A large file's bytes are flushed to the disk on a thread of their own while it is written: a flush failing
// there fails the save as a failed write does, and the earlier file, itself large (held open while a new one
// takes its place), stays whole; a save then replaces it.
TEST_F(CSVSaverTest, AFlushFailingWhileALargeFileIsWrittenFailsTheSave) {
    auto ds = InstancesDataset::create("r", {Attr::string("s")});
    const double text = ds->attributeIndex(0)->addStringValue(std::string(std::size_t{1} << 20, 'x'));
    for (int r = 0; r < 33; ++r) ds->add(*Instance::make(1.0, {text}));
    const std::string earlier(std::size_t{9} << 20, 'o');
    const std::string target = m_folder.write("large.csv", earlier);
    platform::setWriteFailureForTesting([&](const std::string& path) {
        return path.starts_with(target + ".part") ? std::optional<int>(EIO) : std::nullopt;
    });
    CSVSaver saver;
    saver.setFile(target);
    saver.setInstances(ds);
    saver.writeBatch();
    platform::setWriteFailureForTesting({});
    EXPECT_FALSE(saver.lastFileCommitted());
    EXPECT_EQ(m_alerts.last(),
              (platform::AlertRequest{"Data save error",
                                      "The file " + target + " could not be written (" +
                                          testing::systemMessage(EIO) +
                                          "); any earlier file of that name is unchanged.",
                                      {"Ok"}}));
    EXPECT_TRUE(platform::readTextFile(target) == earlier);
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(m_folder.path("")),
                             std::filesystem::directory_iterator());
    };
    EXPECT_EQ(entries(), 1);

    EXPECT_EQ(saveBatch(example(), "large.csv"), "a,b\n1,x\n2.5,?\n");
    EXPECT_EQ(entries(), 1);
}

// A destination that is a device or a pipe is written as it stands, by the CSV and the native saver alike,
// in one piece and row by row: a pipe gets the text, a full device fails the save, and the node stays.
TEST_F(CSVSaverTest, ASaveToADeviceOrAPipeWritesIntoItAsItStands) {
    using namespace testing;
    ASSERT_TRUE(makePipe(m_folder.path("pipe")));
    const bool devices =
        makeCharacterDevice(m_folder.path("null"), 1, 3) && makeCharacterDevice(m_folder.path("full"), 1, 7);
    struct SaverCase {
        const char* what;
        std::function<std::unique_ptr<AbstractFileSaver>()> make;
        bool rowByRow;
    };
    const SaverCase savers[] = {
        {"CSV", [] { return std::make_unique<CSVSaver>(); }, false},
        {"native", [] { return std::make_unique<ZoridSaver>(); }, false},
        {"CSV row by row", [] { return std::make_unique<CSVSaver>(); }, true},
    };
    const auto save = [&](AbstractFileSaver& saver, const std::string& path, bool rowByRow) {
        if (!rowByRow) {
            saver.setFile(path);
            saver.setInstances(example());
            saver.writeBatch();
            return;
        }
        const auto dataset = example();
        saver.setRetrieval(AbstractFileSaver::INCREMENTAL);
        saver.setFile(path);
        saver.setStructure(InstancesDataset::createFrom(*dataset, 0));
        for (const auto& row : dataset->enumerateInstances()) saver.writeIncremental(row.get());
        saver.writeIncremental(nullptr);
    };
    for (const SaverCase& c : savers) {
        SCOPED_TRACE(c.what);
        // What a save to a file writes is what the pipe gets.
        const std::string file = m_folder.path("file");
        save(*c.make(), file, c.rowByRow);
        const std::string text = TempFolder::read(file);
        ASSERT_FALSE(text.empty());
        std::filesystem::remove(file);
        m_alerts.clear();
        {
            PipeReader reader(m_folder.path("pipe"));
            const auto saver = c.make();
            save(*saver, m_folder.path("pipe"), c.rowByRow);
            EXPECT_EQ(reader.bytes(), text);
            EXPECT_TRUE(saver->lastFileCommitted());
        }
        EXPECT_EQ(nodeKind(m_folder.path("pipe")), 'p');
        if (devices) {
            const auto saver = c.make();
            save(*saver, m_folder.path("null"), c.rowByRow);
            EXPECT_TRUE(saver->lastFileCommitted());
            EXPECT_TRUE(m_alerts.empty());
            save(*saver, m_folder.path("full"), c.rowByRow);
            EXPECT_FALSE(saver->lastFileCommitted());
            EXPECT_EQ(m_alerts.alerts(),
                      (std::vector<platform::AlertRequest>{
                          {"Data save error",
                           "The file " + m_folder.path("full") + " could not be written (" +
                               testing::systemMessage(ENOSPC) + "); any earlier file of that name is unchanged.",
                           {"Ok"}}}));
            EXPECT_EQ(nodeKind(m_folder.path("null")), 'c');
            EXPECT_EQ(nodeKind(m_folder.path("full")), 'c');
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path("")),
                                std::filesystem::directory_iterator()),
                  devices ? 3 : 1);
        m_alerts.clear();
    }
}

// A pipe whose reader has left: the write fails and the save says so, in a program that does not ignore
// SIGPIPE (which the write raised, ending the program with status 141) as in one that does. Each save runs in
// a fresh process of its own, with the signal's default action.
TEST_F(CSVSaverTest, ASaveIntoAPipeWhoseReaderLeftFailsWithoutEndingTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int kind : {0, 1, 2}) {
        EXPECT_EXIT(
            {
                std::signal(SIGPIPE, SIG_DFL);
                const std::string pipe = m_folder.path("pipe");
                if (!testing::makePipe(pipe)) std::_Exit(2);
                // The reader is there when the saver opens the pipe, and leaves before a byte is written.
                const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                std::unique_ptr<AbstractFileSaver> saver;
                if (kind == 1)
                    saver = std::make_unique<ZoridSaver>();
                else
                    saver = std::make_unique<CSVSaver>();
                auto ds = example();
                for (int r = 0; r < 20000; ++r) ds->add(*Instance::make(1.0, {r / 7.0, 0.0}));
                if (kind == 2) saver->setRetrieval(AbstractFileSaver::INCREMENTAL);
                saver->setFile(pipe);
                ::close(reader);
                if (kind == 2) {
                    saver->setStructure(InstancesDataset::createFrom(*ds, 0));
                    for (const auto& row : ds->enumerateInstances()) saver->writeIncremental(row.get());
                    saver->writeIncremental(nullptr);
                } else {
                    saver->setInstances(ds);
                    saver->writeBatch();
                }
                const bool reported = !saver->lastFileCommitted() && !m_alerts.empty() &&
                                      m_alerts.last().informativeText.find("could not be written") != std::string::npos;
                // _Exit runs no destructor: the child's folder goes here.
                std::error_code ec;
                std::filesystem::remove_all(std::filesystem::path(pipe).parent_path(), ec);
                std::_Exit(reported ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (kind == 0 ? "CSV" : kind == 1 ? "native" : "CSV row by row");
    }
}

// Dates their format cannot hold: in New York an hour of 7 November 2021 comes twice, and a pattern
// without the offset writes 01:30 daylight time as 01:30 standard time, an hour later; a pattern of whole
// seconds drops a fraction (1.5 is written as 1 and -0.5 as -1). The file is written, and the saver says,
// in both formats and row by row too, which variable loses a date and from which row; a pattern with the
// offset and the milliseconds holds every one of them. The zone is the process's, as the user's would be.
TEST_F(CSVSaverTest, DatesTheirFormatCannotHoldAreNamedWithTheirFirstRow) {
    struct ProcessZone {
        std::optional<std::string> saved;
        explicit ProcessZone(const char* zone) {
            if (const char* tz = std::getenv("TZ")) saved = tz;
            ::setenv("TZ", zone, 1);
            platform::setDefaultTimeZone("");
        }
        ~ProcessZone() {
            if (saved)
                ::setenv("TZ", saved->c_str(), 1);
            else
                ::unsetenv("TZ");
            platform::setDefaultTimeZone("UTC");
        }
    } zone("America/New_York");
    const double edt = 1636263000, est = edt + 3600;  // 2021-11-07 01:30 daylight time, then standard time
    const auto dataset = [&] {
        auto ds = InstancesDataset::create(
            "d", {Attr::date("fall"), Attr::date("halves"), Attr::date("seconds", "yyyy-MM-dd HH:mm:ss"),
                  Attr::date("exact", "yyyy-MM-dd'T'HH:mm:ss.SSS Z")});
        ds->addOwned(Instance::make(1, {est, 0, 1.5, edt}));
        ds->addOwned(Instance::make(1, {edt, Instance::MISSING_VALUE, 2, -0.5}));
        ds->addOwned(Instance::make(1, {0, -0.5, 1.5, 1.5}));
        return ds;
    };
    const std::string notHeld =
        "was written, but not every date in it reads back as itself: "
        "the date format \"yyyy-MM-dd'T'HH:mm:ss\" of the variable fall cannot hold the date of row 1, "
        "written "
        "\"2021-11-07T01:30:00\", which reads back 3600 seconds earlier; "
        "the date format \"yyyy-MM-dd'T'HH:mm:ss\" of the variable halves cannot hold the date of row 3, "
        "written "
        "\"1969-12-31T18:59:59\", which reads back 0.5 seconds earlier; "
        "the date format \"yyyy-MM-dd HH:mm:ss\" of the variable seconds cannot hold the date of row 1, "
        "written "
        "\"1969-12-31 19:00:01\", which reads back 0.5 seconds earlier.";
    struct SaverCase {
        const char* what;
        std::function<std::unique_ptr<AbstractFileSaver>()> make;
        bool rowByRow;
        const char* file;
        const char* rows;  // the rows as written
    };
    const char* csvRows =
        "fall,halves,seconds,exact\n"
        "2021-11-07T01:30:00,1969-12-31T19:00:00,\"1969-12-31 19:00:01\",\"2021-11-07T01:30:00.000 -0400\"\n"
        "2021-11-07T01:30:00,?,\"1969-12-31 19:00:02\",\"1969-12-31T18:59:59.500 -0500\"\n"
        "1969-12-31T19:00:00,1969-12-31T18:59:59,\"1969-12-31 19:00:01\",\"1969-12-31T19:00:01.500 -0500\"\n";
    const char* nativeRows =
        "2021-11-07T01:30:00,1969-12-31T19:00:00,\"1969-12-31 19:00:01\",\"2021-11-07T01:30:00.000 -0400\"\n"
        "2021-11-07T01:30:00,?,\"1969-12-31 19:00:02\",\"1969-12-31T18:59:59.500 -0500\"\n"
        "1969-12-31T19:00:00,1969-12-31T18:59:59,\"1969-12-31 19:00:01\",\"1969-12-31T19:00:01.500 -0500\"";
    const SaverCase savers[] = {
        {"CSV", [] { return std::make_unique<CSVSaver>(); }, false, "out.csv", csvRows},
        {"native", [] { return std::make_unique<ZoridSaver>(); }, false, "out.zorid", nativeRows},
        {"CSV row by row", [] { return std::make_unique<CSVSaver>(); }, true, "rows.csv", csvRows},
        {"native row by row", [] { return std::make_unique<ZoridSaver>(); }, true, "rows.zorid", nativeRows},
    };
    for (const SaverCase& c : savers) {
        SCOPED_TRACE(c.what);
        m_alerts.clear();
        const auto saver = c.make();
        const std::string path = m_folder.path(c.file);
        const auto ds = dataset();
        if (c.rowByRow) {
            saver->setRetrieval(AbstractFileSaver::INCREMENTAL);
            saver->setFile(path);
            saver->setStructure(InstancesDataset::createFrom(*ds, 0));
            for (const auto& row : ds->enumerateInstances()) saver->writeIncremental(row.get());
            saver->writeIncremental(nullptr);
        } else {
            saver->setFile(path);
            saver->setInstances(ds);
            saver->writeBatch();
        }
        EXPECT_TRUE(saver->lastFileCommitted());
        const std::string text = testing::TempFolder::read(path);
        EXPECT_NE(text.find(c.rows), std::string::npos) << text;
        EXPECT_EQ(m_alerts.alerts(), (std::vector<platform::AlertRequest>{
                                         {"Output File", "The file " + path + " " + notHeld, {"Ok"}}}));
        if (!std::string_view(c.file).ends_with(".zorid")) continue;
        // What is named is what is lost: 01:30 standard time reads back as daylight time (a repeated wall
        // time reads at the earlier of its offsets), and the dates the pattern with the offset holds read
        // back as they were.
        ZoridLoader loader;
        loader.setSourceFile(path);
        const auto back = loader.getDataSet();
        ASSERT_EQ(back->numInstances(), 3);
        EXPECT_EQ(back->instance(0)->valueIndex(0), edt);
        EXPECT_EQ(back->instance(1)->valueIndex(0), edt);
        for (long r = 0; r < 3; ++r)
            EXPECT_EQ(back->instance(r)->valueIndex(3), ds->instance(r)->valueIndex(3)) << r;
    }
}

TEST_F(CSVSaverTest, RefusesWhatItCannotWrite) {
    CSVSaver saver;
    saver.writeBatch();
    EXPECT_TRUE(m_alerts.contains("Output/Save File Error", "No instances to save"));
    saver.setInstances(example());
    saver.writeBatch();
    EXPECT_TRUE(
        m_alerts.contains("Output/Save File Error", "No output file has been set: nothing was saved."));
    m_alerts.clear();
    const Instance row;
    saver.writeIncremental(&row);
    EXPECT_TRUE(m_alerts.contains("Output/Save File Error", "Batch and incremental saving cannot be mixed."));
}

// A destination that cannot be written gives one alert that says why, in both savers: the refusal of the
// destination, or the failed save with the system's reason. A socket, a folder that is not there or a network
// location added "No output file has been set" to their own alert; a name longer than the file system takes
// failed without saying why.
TEST_F(CSVSaverTest, ADestinationThatCannotBeWrittenGivesOneAlertSayingWhy) {
    const std::string socket = m_folder.path("socket");
    ASSERT_TRUE(testing::makeSocket(socket));
    const std::string missing = m_folder.path("none/out.csv");
    const std::string tooLong = m_folder.path(std::string(256, 'n'));
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {socket, "Error creating the File. " + socket + " cannot be written: " + testing::systemMessage(ENXIO) + "."},
        {missing,
         "Error creating the File. " + missing + " cannot be written: " + testing::systemMessage(ENOENT) + "."},
        {"http://example.org/out.csv", "Only local files can be read: http://example.org/out.csv is a network "
                                       "location and the system has no network access."},
        {tooLong, "The file " + tooLong + " could not be written (" + testing::systemMessage(ENAMETOOLONG) +
                      "); any earlier file of that name is unchanged."},
    };
    for (const bool native : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            m_alerts.clear();
            std::unique_ptr<AbstractFileSaver> saver;
            if (native)
                saver = std::make_unique<ZoridSaver>();
            else
                saver = std::make_unique<CSVSaver>();
            saver->setFile(c.path);
            saver->setInstances(example());
            saver->writeBatch();
            EXPECT_FALSE(saver->lastFileCommitted());
            ASSERT_EQ(m_alerts.count(), 1U);
            EXPECT_EQ(m_alerts.last().informativeText, c.text);
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path("")),
                            std::filesystem::directory_iterator()),
              1);  // the socket alone
    m_alerts.clear();
}

TEST_F(CSVSaverTest, WritesRowByRow) {
    const auto ds = example();
    CSVSaver saver;
    saver.setRetrieval(CSVSaver::INCREMENTAL);
    saver.setFile(m_folder.path("inc.csv"));
    saver.setStructure(InstancesDataset::createFrom(*ds, 0));
    for (const auto& row : ds->enumerateInstances()) saver.writeIncremental(row.get());
    // Nothing is in place until the file is finished.
    EXPECT_FALSE(std::filesystem::exists(m_folder.path("inc.csv")));
    saver.writeIncremental(nullptr);
    EXPECT_EQ(testing::TempFolder::read(m_folder.path("inc.csv")), "a,b\n1,x\n2.5,?\n");
    EXPECT_EQ(saver.getWriteMode(), CSVSaver::WAIT);
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(CSVSaverTest, LoaderReadsBackWhatTheSaverWrites) {
    auto ds = InstancesDataset::create(
        "r", {Attr::numeric("plain"),
              Attr::nominal("label, \"quoted\"", {"a b", "it's", "x;y", "tab\there", "back\\slash", "<b>",
                                                  "1.0", "?", "", " lead", "日本"}),
              Attr::string("note"), Attr::date("when", "yyyy-MM-dd HH:mm")});
    const double values[][4] = {
        {0.1, 0, 0, 0}, {-1e300, 1, 1, 86400}, {1.0 / 7.0, 2, 2, NAN}, {NAN, 3, NAN, 60},
        {4, 4, 0, 0},   {5, 5, 1, 0},          {6, 6, 2, 0},           {7, 7, 0, 0},
        {8, 8, 0, 0},   {9, 9, 0, 0},          {10, 10, 0, 0},
    };
    ds->attributeIndex(2)->addStringValue("multi\nline");
    ds->attributeIndex(2)->addStringValue("100%");
    ds->attributeIndex(2)->addStringValue("");
    for (const auto& v : values) ds->addOwned(Instance::make(1.0, {v[0], v[1], v[2], v[3]}));
    ds->instance(1)->setWeight(2.25);
    saveBatch(ds, "round.csv");

    CSVLoader loader;
    Strings options{"-S 3", "-D 4", "-format yyyy-MM-dd HH:mm"};
    loader.setOptions(options);
    loader.setFile(m_folder.path("round.csv"));
    const auto back = loader.getDataSet();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numAttributes(), 4);
    ASSERT_EQ(back->numInstances(), ds->numInstances());
    for (long a = 0; a < 4; ++a) {
        EXPECT_EQ(back->attributeIndex(a)->name(), ds->attributeIndex(a)->name());
        EXPECT_EQ(back->attributeIndex(a)->type(), ds->attributeIndex(a)->type());
    }
    // A label that spells a number is read as that number, quoted or not, as other programs read it: among
    // labels it is the number's label, written as numbers are ("1.0" comes back "1").
    Strings labels = *ds->attributeIndex(1)->enumerateValues();
    std::replace(labels.begin(), labels.end(), std::string("1.0"), std::string("1"));
    EXPECT_EQ(*back->attributeIndex(1)->enumerateValues(), labels);
    for (long r = 0; r < ds->numInstances(); ++r) {
        EXPECT_EQ(back->instance(r)->toString(),
                  r == 6 ? "6,1,\"\",\"1970-01-01 00:00\"" : ds->instance(r)->toString())
            << "row " << r;
        EXPECT_EQ(back->instance(r)->weight(), ds->instance(r)->weight());
    }
    // Which the load says: the column holds a number among its labels.
    ASSERT_EQ(m_alerts.count(), 1u);
    EXPECT_EQ(m_alerts.last().title, "Columns of Numbers Read as Labels");
}

}  // namespace
}  // namespace norvatek
