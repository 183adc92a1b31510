// Every kind of value through both savers and back: what a saver writes, its loader reads back to the same
// values, or the save is refused with a message and no file; a date its pattern cannot hold is written and
// named in the saver's alert, inside relational values as at the top level.

#include "TempFolder.h"

#include "data/DataErrors.h"
#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace norvatek {
namespace savekinds {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string withNul(std::string text) {
    text.insert(1, 1, '\0');
    return text;
}

// One column of a kind, its rows, and the loader options that read a CSV file of it as that kind.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<InstancesDataset>()> make;
    Strings csvOptions;
    // The saver's alert for a refused save (no file is left) or for dates it cannot hold (the file is
    // written); empty when every value reads back.
    std::string alert;
    bool refused = false;
    bool csv = true;  // whether the CSV format holds the kind (relational values it writes as texts)
    bool nativeOnly = false;  // the alert and the refusal are the native saver's: the CSV file holds it
};

std::shared_ptr<InstancesDataset> column(std::shared_ptr<AttributeProperties> attribute,
                                         const std::vector<std::pair<double, double>>& weightsAndValues) {
    auto ds = InstancesDataset::create("kinds", {std::move(attribute)});
    for (const auto& [weight, value] : weightsAndValues) ds->add(*Instance::make(weight, {value}));
    return ds;
}

std::shared_ptr<InstancesDataset> strings(const Strings& texts) {
    auto ds = InstancesDataset::create("kinds", {Attr::string("s")});
    for (const auto& text : texts)
        ds->add(*Instance::make(1, {static_cast<double>(ds->attributeIndex(0)->addStringValue(text))}));
    return ds;
}

// A relational column whose one value holds the dates given.
std::shared_ptr<InstancesDataset> datesInside(const char* pattern, const std::vector<double>& dates) {
    auto nested = InstancesDataset::create("bag", {Attr::date("d", pattern)});
    auto inner = InstancesDataset::createFrom(*nested);
    for (const double date : dates) inner->add(*Instance::make(1, {date}));
    auto ds = InstancesDataset::create("kinds", {Attr::relational("bag", nested)});
    ds->add(*Instance::make(1, {static_cast<double>(ds->attributeIndex(0)->addRelation(inner))}));
    return ds;
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"numbers", [] {
             return column(Attr::numeric("x"), {{1, 0.1}, {1, 1.0 / 3}, {1, -0.0}, {1, 1e-300}, {1, -1.7e308},
                                                {1, kInf}, {1, -kInf}, {1, kNaN}, {1, 4e-7}});
         }, {}, ""},
        {"weights", [] {
             return column(Attr::numeric("x"), {{0.5, 1}, {0, 2}, {-2, 3}, {kNaN, 4}, {kInf, 5}, {-kInf, 6},
                                                {1.0 / 3, 7}, {1e-9, 8}});
         }, {}, ""},
        {"labels", [] { return column(Attr::nominal("c", {"a b", "2,5", "?", "", "x\"y", "Zoë"}),
                                      {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, kNaN}}); },
         {"-N 1"}, ""},
        {"texts", [] { return strings({"a,b", "tab\there", "line\nbreak", "back\\slash\\0", "' quote", "{,1}",
                                       "&amp;", "ünï"}); },
         {"-S 1"}, ""},
        {"a text holding a NUL byte", [] { return strings({"fine", withNul("binary")}); }, {"-S 1"},
         "The text of the variable s in row 2 holds a NUL character, as binary data does, which a data file "
         "cannot hold: nothing was saved.", true},
        {"a label holding a NUL byte", [] { return column(Attr::nominal("c", {"a", withNul("bc")}), {{1, 0}}); },
         {"-N 1"},
         "A label of the variable c holds a NUL character, as binary data does, which a data file cannot hold: "
         "nothing was saved.", true},
        {"a NUL byte inside a relational value", [] {
             auto nested = InstancesDataset::create("bag", {Attr::string("w")});
             auto inner = InstancesDataset::createFrom(*nested);
             inner->add(*Instance::make(1, {static_cast<double>(inner->attributeIndex(0)->addStringValue("ok"))}));
             inner->add(*Instance::make(
                 1, {static_cast<double>(inner->attributeIndex(0)->addStringValue(withNul("no")))}));
             auto ds = InstancesDataset::create("kinds", {Attr::relational("bag", nested)});
             ds->add(*Instance::make(1, {static_cast<double>(ds->attributeIndex(0)->addRelation(inner))}));
             return ds;
         }, {},
         "The text of the variable w in row 2 of the relational value of bag in row 1 holds a NUL character, as "
         "binary data does, which a data file cannot hold: nothing was saved.", true, false},
        // The native reader ends a line at each of these wherever it stands; the CSV reader keeps them in
        // a quoted value.
        {"texts holding line ends", [] { return strings({"a\u2028b", "c\u2029", "\u0085d"}); }, {"-S 1"},
         "The text of the variable s in row 1 holds the character U+2028, which ends a line in this format "
         "wherever it stands, so the file could not be read back: nothing was saved.", true, true, true},
        {"a label holding a line end", [] { return column(Attr::nominal("c", {"a", "b\u2029"}), {{1, 1}}); },
         {"-N 1"}, "A label of the variable c holds the character U+2029", true, true, true},
        {"a name holding a line end", [] { return column(Attr::numeric("x\u0085y"), {{1, 1}}); }, {},
         "The name of variable 1 holds the character U+0085", true, true, true},
        // At the start of a CSV file, read as a byte-order mark unless it is enclosed.
        {"a first name that is a byte-order mark", [] { return column(Attr::numeric("\uFEFF"), {{1, 1}}); }, {},
         ""},
        {"a first name beginning with a byte-order mark", [] {
             return column(Attr::numeric("\uFEFFx"), {{1, 2}});
         }, {}, ""},
        {"dates", [] {
             return column(Attr::date("d", "yyyy-MM-dd'T'HH:mm:ss.SSSXXX"),
                           {{1, 1735552800.5}, {1, 1729989000}, {1, 1729992600}, {1, -1e9}, {1, kNaN}});
         }, {"-D 1", "-format yyyy-MM-dd'T'HH:mm:ss.SSSXXX"}, ""},
        {"dates inside relational values", [] {
             return datesInside("yyyy-MM-dd'T'HH:mm:ss.SSSXXX", {1735552800.5, 1729989000, 1729992600});
         }, {}, "", false, false},
        // Berlin's clocks go back at 03:00 on 2024-10-27: 02:30 comes twice, and without the offset the
        // second reads back as the first (the earlier offset), an hour earlier.
        {"an hour that comes twice, inside a relational value", [] {
             return datesInside("yyyy-MM-dd HH:mm:ss", {1729989000 - 86400, 1729992600});
         }, {},
         "the date format \"yyyy-MM-dd HH:mm:ss\" of the variable d of the relational variable bag cannot hold "
         "the date of row 1, written \"2024-10-27 02:30:00\", which reads back 3600 seconds earlier", false, false},
        {"a fraction of a second inside a relational value", [] {
             return datesInside("yyyy-MM-dd HH:mm:ss", {1735552800, 1735552800.25});
         }, {},
         "the date format \"yyyy-MM-dd HH:mm:ss\" of the variable d of the relational variable bag cannot hold "
         "the date of row 1, written \"2024-12-30 11:00:00\", which reads back 0.25 seconds earlier", false, false},
    };
    return all;
}

// The same values: numbers to the bit, texts and labels as texts, weights alike (NaN as NaN).
void expectSameValues(const InstancesDataset& back, const InstancesDataset& ds, const std::string& what) {
    ASSERT_EQ(back.numInstances(), ds.numInstances()) << what;
    ASSERT_EQ(back.numAttributes(), ds.numAttributes()) << what;
    EXPECT_EQ(back.attributeIndex(0)->name(), ds.attributeIndex(0)->name()) << what;
    for (long r = 0; r < ds.numInstances(); ++r) {
        const Instance& a = *ds.instance(r);
        const Instance& b = *back.instance(r);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(b.weight()), std::bit_cast<std::uint64_t>(a.weight()))
            << what << " row " << r + 1 << ": weight " << b.weight() << " for " << a.weight();
        const auto type = ds.attributeIndex(0)->type();
        if (type == Attr::NOMINAL || type == Attr::STRING) {
            EXPECT_EQ(b.stringValueIndex(0), a.stringValueIndex(0)) << what << " row " << r + 1;
        } else if (type == Attr::RELATIONAL) {
            EXPECT_EQ(b.relationalValueIndex(0)->toString(), a.relationalValueIndex(0)->toString()) << what;
        } else if (!(std::isnan(a.valueIndex(0)) && std::isnan(b.valueIndex(0)))) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(b.valueIndex(0)), std::bit_cast<std::uint64_t>(a.valueIndex(0)))
                << what << " row " << r + 1 << ": " << b.valueIndex(0) << " for " << a.valueIndex(0);
        }
    }
}

TEST(SaveLoadKinds, EveryValueReadsBackOrTheSaveSaysWhy) {
    platform::setDefaultTimeZone("Europe/Berlin");
    testing::TempFolder folder;
    int saved = 0;
    for (const Kind& kind : kinds()) {
        for (const bool native : {true, false}) {
            if (!native && !kind.csv) continue;
            const std::string what = std::string(kind.name) + (native ? " (native)" : " (CSV)");
            const std::string name = "k" + std::to_string(++saved);
            const std::string path = folder.path(name + (native ? ".Zorid" : ".csv"));
            const auto ds = kind.make();
            platform::RecordingAlerts alerts;
            if (native) {
                ZoridSaver saver;
                saver.setFile(path);
                saver.setInstances(ds);
                saver.writeBatch();
            } else {
                CSVSaver saver;
                saver.setFile(path);
                saver.setInstances(ds);
                saver.writeBatch();
            }
            const bool alerted = !kind.alert.empty() && (native || !kind.nativeOnly);
            const bool refused = kind.refused && (native || !kind.nativeOnly);
            if (!alerted) {
                EXPECT_TRUE(alerts.empty()) << what << ": " << alerts.last().informativeText;
            } else {
                ASSERT_EQ(alerts.count(), 1u) << what;
                EXPECT_NE(alerts.last().informativeText.find(kind.alert), std::string::npos)
                    << what << ": " << alerts.last().informativeText;
            }
            if (refused) {
                for (const auto& entry : std::filesystem::directory_iterator(folder.path("")))
                    EXPECT_NE(entry.path().filename().string().rfind(name + ".", 0), 0u)
                        << what << ": " << entry.path() << " was left";
                continue;
            }
            std::shared_ptr<InstancesDataset> back;
            try {
                if (native) {
                    ZoridLoader loader;
                    loader.setSourceFile(path);
                    back = loader.getDataSet();
                } else {
                    CSVLoader loader;
                    Strings options = kind.csvOptions;
                    loader.setOptions(options);
                    loader.setFile(path);
                    back = loader.getDataSet();
                }
            } catch (const ParseError&) {
            }
            ASSERT_TRUE(back) << what << ": " << alerts.last().informativeText;
            if (alerted) continue;  // the dates named read back otherwise, as the alert says
            expectSameValues(*back, *ds, what);
        }
    }
    platform::setDefaultTimeZone("");
}

// Each save writes through a temporary file of its own, made anew beside the destination: a link planted at
// a name such a file once had is never followed (the file it leads to stays as it was and the destination
// becomes a file of the new rows), and two saves of one name that overlap each write their own rows and say
// truthfully that they did; the file then holds the later one whole.
TEST(SaveTemporaryFile, IsTheSavesOwnAndNoLinkIsFollowed) {
    namespace fs = std::filesystem;
    const auto rows = [](double first) {
        auto ds = InstancesDataset::create("r", {Attr::numeric("a"), Attr::string("s")});
        for (int r = 0; r < 50; ++r)
            ds->add(*Instance::make(1, {first + r, static_cast<double>(ds->attributeIndex(1)->addStringValue(
                                                       "row " + std::to_string(r)))}));
        return ds;
    };
    for (const bool native : {true, false}) {
        SCOPED_TRACE(native ? "native" : "CSV");
        testing::TempFolder folder;
        const auto saver = [native]() -> std::unique_ptr<AbstractFileSaver> {
            if (native) return std::make_unique<ZoridSaver>();
            return std::make_unique<CSVSaver>();
        };
        const auto saveAlone = [&](const std::string& path, const std::shared_ptr<InstancesDataset>& ds) {
            const auto alone = saver();
            alone->setFile(path);
            alone->setInstances(ds);
            alone->writeBatch();
            return alone->lastFileCommitted();
        };
        const std::string extension = native ? ".Zorid" : ".csv";
        const std::string target = folder.path("d" + extension);
        ASSERT_TRUE(saveAlone(folder.path("a" + extension), rows(1)));
        ASSERT_TRUE(saveAlone(folder.path("b" + extension), rows(100)));
        const std::string savedA = testing::TempFolder::read(folder.path("a" + extension));
        const std::string savedB = testing::TempFolder::read(folder.path("b" + extension));

        const std::string elsewhere = folder.write("elsewhere", "not to be touched");
        fs::create_symlink(elsewhere, target + ".part");
        platform::RecordingAlerts alerts;
        EXPECT_TRUE(saveAlone(target, rows(1)));
        EXPECT_EQ(testing::TempFolder::read(elsewhere), "not to be touched");
        EXPECT_TRUE(fs::is_symlink(target + ".part"));
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(testing::TempFolder::read(target), savedA);

        // Both open their files before either writes.
        const auto first = saver();
        const auto second = saver();
        first->setFile(target);
        second->setFile(target);
        first->setInstances(rows(1));
        second->setInstances(rows(100));
        first->writeBatch();
        second->writeBatch();
        EXPECT_TRUE(first->lastFileCommitted());
        EXPECT_TRUE(second->lastFileCommitted());
        EXPECT_EQ(testing::TempFolder::read(target), savedB);
        for (const auto& alert : alerts.alerts()) EXPECT_EQ(alert.informativeText, "File exists and will be overridden.");
        // Nothing is left beside the files: a, b, d, the link and the file it leads to.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path("")), fs::directory_iterator()), 5);
    }
}

}  // namespace savekinds
}  // namespace norvatek
