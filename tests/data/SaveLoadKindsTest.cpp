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
        {"dates", [] {
             return column(Attr::date("d", "yyyy-MM-dd'T'HH:mm:ss.SSSXXX"),
                           {{1, 1735552800.5}, {1, 1729989000}, {1, 1729992600}, {1, -1e9}, {1, kNaN}});
         }, {"-D 1", "-format yyyy-MM-dd'T'HH:mm:ss.SSSXXX"}, ""},
        {"dates inside relational values", [] {
             return datesInside("yyyy-MM-dd'T'HH:mm:ss.SSSXXX", {1735552800.5, 1729989000, 1729992600});
         }, {}, "", false, false},
        // Berlin's clocks go back at 03:00 on 2024-10-27: 02:30 comes twice, and without the offset the
        // first reads back as the second, an hour later.
        {"an hour that comes twice, inside a relational value", [] {
             return datesInside("yyyy-MM-dd HH:mm:ss", {1729989000 - 86400, 1729989000});
         }, {},
         "the date format \"yyyy-MM-dd HH:mm:ss\" of the variable d of the relational variable bag cannot hold "
         "the date of row 1, written \"2024-10-27 02:30:00\", which reads back 3600 seconds later", false, false},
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
            if (kind.alert.empty()) {
                EXPECT_TRUE(alerts.empty()) << what << ": " << alerts.last().informativeText;
            } else {
                ASSERT_EQ(alerts.count(), 1u) << what;
                EXPECT_NE(alerts.last().informativeText.find(kind.alert), std::string::npos)
                    << what << ": " << alerts.last().informativeText;
            }
            if (kind.refused) {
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
            if (!kind.alert.empty()) continue;  // the dates named read back otherwise, as the alert says
            expectSameValues(*back, *ds, what);
        }
    }
    platform::setDefaultTimeZone("");
}

}  // namespace savekinds
}  // namespace norvatek
