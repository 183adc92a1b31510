/*
 * Exercises one class that acts as both source and sink of datasets. It chooses a loader or saver
 * by the extension of a file name, hands out rows singly or as a whole dataset, and writes through
 * a saver or as a plain text stream. A refused source or sink shows as a null or false result plus
 * an alert, which the fixture records. The last tests cover the scanning of comma-separated tokens
 * and the conversion between local paths and file URLs.
 */
#include "TempFolder.h"

#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/core/DataClasses.h"
#include "data/io/DataSourcesConverters.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;
using DSC = DataSourcesConverters;

// Gives each test a temporary folder and an alert recorder, so that a test can check the wording
// of an alert as well as the absence of any.
class DataSourcesTest : public ::testing::Test {
protected:
    // Each test may run alone in its own process: converters are made by class name.
    void SetUp() override { registerDataClasses(); }

    // Nominal cells hold the position of the label, not its text: {2, 1} is the row "2,y", as 1
    // picks the second of "x" and "y".
    static std::shared_ptr<InstancesDataset> threeRows() {
        auto ds = InstancesDataset::create("three", {Attr::numeric("n"), Attr::nominal("c", {"x", "y"})});
        ds->addOwned(Instance::make(1.0, {1, 0}));
        ds->addOwned(Instance::make(1.0, {2, 1}));
        ds->addOwned(Instance::make(1.0, {3, 0}));
        return ds;
    }
    // Drains the source and checks that it then answers null. The source stays at its end
    // afterwards, so another pass over the rows needs a reset first.
    static Strings rowTexts(DSC& source) {
        Strings rows;
        while (source.hasMoreElements()) {
            EXPECT_TRUE(source.hasMoreElements());  // asking again skips nothing
            rows.push_back(source.nextElement()->toString());
        }
        EXPECT_EQ(source.nextElement(), nullptr);
        return rows;
    }

    testing::TempFolder m_folder;
    platform::RecordingAlerts m_alerts;
};

TEST_F(DataSourcesTest, RegistryComesFromTheCoreLists) {
    const DSC dsc;
    EXPECT_EQ(dsc.getFileLoaders(), (Strings{"CSVLoader", "ZoridLoader"}));
    EXPECT_EQ(dsc.getFileSavers(), (Strings{"CSVSaver", "ZoridSaver"}));
    const auto table = DSC::getFileConverters(DSC::CORE_FILE_LOADERS, {});
    EXPECT_EQ(table, (DSC::ConverterTable{
                         {".csv", "CSVLoader"}, {".zorid", "ZoridLoader"}, {".zorid.gz", "ZoridLoader"}}));
    // Extensions are matched whatever their letter case.
    EXPECT_TRUE(std::dynamic_pointer_cast<CSVLoader>(dsc.getLoaderForFile("/data/Sales.CSV")));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZoridLoader>(dsc.getLoaderForFile("x.zorid")));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZoridSaver>(dsc.getSaverForFile("x.Zorid")));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZoridSaver>(dsc.getSaverForExtension(".zorid")));
    EXPECT_TRUE(std::dynamic_pointer_cast<CSVSaver>(dsc.getSaverForFile("out.csv")));
    // An extension that no converter claims gives null, so callers must test the result.
    EXPECT_EQ(dsc.getLoaderForFile("notes.txt"), nullptr);

    EXPECT_TRUE(DSC::isCoreFileLoader("CSVLoader"));
    EXPECT_FALSE(DSC::isCoreFileLoader("CSVSaver"));
    EXPECT_TRUE(DSC::isCoreFileSaver("CSVSaver"));
    // A converter may claim several extensions, so the names come back sorted and without repeats:
    // Beta, Beta, Alpha becomes Alpha, Beta.
    EXPECT_EQ(DSC::getConverters({{".a", "Beta"}, {".b", "Beta"}, {".c", "Alpha"}}),
              (Strings{"Alpha", "Beta"}));
}

TEST_F(DataSourcesTest, ConverterForFileNames) {
    const DSC::ConverterTable compound{{".csv.gz", "CSVLoader"}};
    const DSC::ConverterTable gz{{".gz", "ZoridLoader"}};
    // The same name matches by its compound extension ".csv.gz" in one table and by its last part
    // ".gz" in the other. The reverse does not hold: "data.gz" finds nothing under ".csv.gz".
    EXPECT_TRUE(std::dynamic_pointer_cast<CSVLoader>(DSC::getConverterForFile("archive.csv.gz", compound)));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZoridLoader>(DSC::getConverterForFile("archive.csv.gz", gz)));
    EXPECT_EQ(DSC::getConverterForFile("data.gz", compound), nullptr);
    EXPECT_EQ(DSC::getConverterForFile("nodot", gz), nullptr);
    // The extension is found, but its class cannot be made by name, which also ends in null.
    EXPECT_EQ(DSC::getConverterForExtension(".x", {{".x", "NoSuchClass"}}), nullptr);
    for (const char* name : {"DATA.ZORID", "x.Zorid.GZ", "a.zorid"}) EXPECT_TRUE(DSC::isZorid(name)) << name;
    EXPECT_FALSE(DSC::isZorid("x.zorid.txt"));
}

TEST_F(DataSourcesTest, CsvFileRowByRowAndInBatch) {
    const std::string file = m_folder.write("rows.CSV", "n,c\n1,x\n2,y\n3,x\n");
    DSC source;
    source.dataSource("file://" + file);
    ASSERT_TRUE(std::dynamic_pointer_cast<CSVLoader>(source.getLoader()));
    EXPECT_TRUE(source.isIncremental());
    const Strings incremental = rowTexts(source);
    // The row-by-row pass has just used up the source, yet the batch read still returns all three
    // rows without a reset.
    const auto batch = source.getDataSet();
    ASSERT_TRUE(batch);
    // The relation takes the file's name without folder or extension: "rows.CSV" gives "rows".
    EXPECT_EQ(batch->relationName(), "rows");
    Strings batchRows;
    for (const auto& row : batch->enumerateInstances()) batchRows.push_back(row->toString());
    EXPECT_EQ(incremental, batchRows);
    EXPECT_EQ(incremental, (Strings{"1,x", "2,y", "3,x"}));
    EXPECT_EQ(DSC::read(file)->numInstances(), 3);
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(DataSourcesTest, NativeFileSource) {
    const auto ds = threeRows();
    // The text form of a dataset is itself the native file format, so a file written from it must
    // load back to the same text.
    const std::string file = m_folder.write("three.zorid", ds->toString());
    DSC source;
    source.dataSource(file);
    ASSERT_TRUE(std::dynamic_pointer_cast<ZoridLoader>(source.getLoader()));
    EXPECT_EQ(source.file(), file);
    EXPECT_EQ(rowTexts(source), (Strings{"1,x", "2,y", "3,x"}));
    EXPECT_EQ(source.getDataSet()->toString(), ds->toString());
    EXPECT_EQ(DSC::readStream(file)->numInstances(), 3);
}

TEST_F(DataSourcesTest, RefusedSources) {
    DSC missing;
    // The extension is one a loader claims, so only the absent file can be the reason for the
    // refusal.
    missing.dataSource("/x/y.zorid");
    EXPECT_EQ(missing.getLoader(), nullptr);
    EXPECT_TRUE(m_alerts.contains("Instance Error", "File not found at location:/x/y.zorid!"));

    const std::string notes = m_folder.write("notes.txt", "a\n");
    DSC unknown;
    unknown.dataSource(notes);
    EXPECT_TRUE(m_alerts.contains("Instance Error", "No suitable converter found for" + notes + "!"));
    // After a refusal the object can still be asked for data: it answers null and false.
    EXPECT_EQ(unknown.getDataSet(), nullptr);
    EXPECT_FALSE(unknown.hasMoreElements());

    // Cleared so that the count of one below belongs to the remote source alone.
    m_alerts.clear();
    DSC remote;
    remote.dataSource("http://example.org/data.zorid");
    EXPECT_EQ(remote.getLoader(), nullptr);
    ASSERT_EQ(m_alerts.count(), 1U);
    EXPECT_NE(m_alerts.last().informativeText.find("http://example.org/data.zorid"), std::string::npos);
}

TEST_F(DataSourcesTest, DatasetInMemory) {
    const auto ds = threeRows();
    DSC source;
    source.dataSourceInstances(ds);
    // The very object passed in comes back, not a copy of it.
    EXPECT_EQ(source.getDataSet(), ds);
    // The structure has the attributes but no rows, and the argument 1 becomes its class index.
    const auto structure = source.getStructure(1);
    EXPECT_EQ(structure->numInstances(), 0);
    EXPECT_EQ(structure->numAttributes(), 2);
    EXPECT_EQ(structure->classIndex(), 1);
    EXPECT_EQ(rowTexts(source), (Strings{"1,x", "2,y", "3,x"}));
    // nextElement with a header re-points the buffer's own row to it.
    source.reset();
    const auto header = InstancesDataset::createFrom(*ds, 0);
    const auto row = source.nextElement(*header);
    EXPECT_EQ(row, ds->instance(0));
    // As the row is shared with the source dataset, ds->instance(0) names this header too from
    // here on.
    EXPECT_EQ(row->dataset(), header.get());
}

TEST_F(DataSourcesTest, Sinks) {
    const auto ds = threeRows();
    DSC sink;
    EXPECT_TRUE(sink.write(m_folder.path("out.csv"), ds));
    EXPECT_EQ(testing::TempFolder::read(m_folder.path("out.csv")), "n,c\n1,x\n2,y\n3,x\n");
    EXPECT_TRUE(sink.write(m_folder.path("out.ZORID"), ds));
    EXPECT_EQ(DSC::read(m_folder.path("out.ZORID"))->toString(), ds->toString());
    // The stream writer does not go by the extension: a ".txt" name, which no saver claims, still
    // receives the native text.
    EXPECT_TRUE(sink.writeStream(m_folder.path("stream.txt"), ds));
    EXPECT_EQ(testing::TempFolder::read(m_folder.path("stream.txt")), ds->toString());
    EXPECT_TRUE(m_alerts.empty());

    // A name no saver claims writes nothing, and says so.
    EXPECT_FALSE(sink.write(m_folder.path("out.xls"), ds));
    EXPECT_FALSE(std::filesystem::exists(m_folder.path("out.xls")));
    EXPECT_TRUE(m_alerts.contains("Data save error",
                                  "No suitable converter found for" + m_folder.path("out.xls") + "!"));
    // A stream that cannot be written is reported.
    m_alerts.clear();
    // The parent folders do not exist, so the file cannot be opened.
    EXPECT_FALSE(sink.writeStream(m_folder.path("no/such/folder/x.zorid"), ds));
    EXPECT_EQ(m_alerts.count(), 1U);
    // A finished file that cannot take the destination's place (a folder is there) is a failure.
    std::filesystem::create_directories(m_folder.path("taken.csv/inside"));
    m_alerts.clear();
    EXPECT_FALSE(sink.write(m_folder.path("taken.csv"), ds));
    EXPECT_TRUE(m_alerts.contains("Data save error"));
    // The failed save must not clear the way by deleting: the folder and its content are still
    // there.
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.path("taken.csv/inside")));
}

TEST_F(DataSourcesTest, LineTokenizer) {
    DSC first;
    DSC::LineScanner line{"  a ,b"};
    // Blanks around the first token are dropped and the comma is consumed, which leaves the
    // scanner at "b".
    first.getFirstToken(line);
    EXPECT_TRUE(first.TT_WORD);
    EXPECT_EQ(first.firstToken, "a");
    EXPECT_FALSE(first.TT_EOL);
    EXPECT_EQ(line.text.substr(line.pos), "b");

    DSC single;
    DSC::LineScanner one{"only"};
    single.getFirstToken(one);
    // With no comma after it, the only token is also the end of the line.
    EXPECT_TRUE(single.TT_EOL);

    // Unlike the first token, a later one keeps its trailing blanks ("x  "). A comma met at once
    // is no word: it sets the type and leaves the token alone. A "?" is both the token and its own
    // type.
    const struct {
        const char* rest;
        bool word;
        const char* token;
        std::optional<std::string> type;
    } cases[] = {
        {"x  ,y", true, "x  ", std::nullopt},
        {",y", false, "previous", ","},
        {"?,y", true, "?", "?"},
    };
    for (const auto& c : cases) {
        DSC dsc;
        // Seeded so that a token left untouched can be told from one that was emptied.
        dsc.firstToken = "previous";
        DSC::LineScanner rest{c.rest};
        dsc.getToken(rest);
        EXPECT_EQ(dsc.TT_WORD, c.word) << c.rest;
        EXPECT_EQ(dsc.firstToken, c.token) << c.rest;
        EXPECT_EQ(dsc.TT_TYPE, c.type) << c.rest;
    }
    DSC end;
    DSC::LineScanner empty{"  "};
    // A rest made of blanks alone counts as the end of the line.
    end.getToken(empty);
    EXPECT_TRUE(end.TT_EOL);
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

// A file URL names its path with percent escapes ("%20" for a blank), "localhost" as its host or none; a
// path and a URL made of it with fileLocationOf name the same file. The escapes were kept, so a URL of a
// file whose name holds a blank named no file.
TEST(FileLocations, AFileUrlIsItsPathWithItsEscapesDecoded) {
    // Escapes are decoded in URLs only, so "100%20.txt" given as a path keeps its percent sign.
    // Decoding goes byte by byte: "%C3%A9" becomes the two bytes of one UTF-8 letter.
    const struct {
        const char* location;
        const char* path;
    } cases[] = {
        {"/data/my stop.txt", "/data/my stop.txt"},     // a path as it stands, "%" and all
        {"/data/100%20.txt", "/data/100%20.txt"},
        {"file:///data/my%20stop.txt", "/data/my stop.txt"},
        {"file://localhost/data/a%2Cb.txt", "/data/a,b.txt"},
        {"file:/data/caf%C3%A9.txt", "/data/caf\xC3\xA9.txt"},
        {"file:///data/100%.txt", "/data/100%.txt"},  // no escape after it: a percent sign
        {"file:///data/50%2", "/data/50%2"},
    };
    for (const auto& c : cases) EXPECT_EQ(localPathOf(c.location), std::optional<std::string>(c.path)) << c.location;
    // The way back works only if percent signs are escaped in the URL: left bare, "100%20.txt"
    // would return as "100 .txt".
    for (const char* path : {"/data/my stop.txt", "/data/100%20.txt", "/data/%%.txt"})
        EXPECT_EQ(localPathOf(fileLocationOf(path)), std::optional<std::string>(path)) << path;
}

}  // namespace
}  // namespace norvatek
