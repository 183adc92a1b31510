// The savers and loaders in the user's locale and time zone. The application runs in the locale the
// toolkit takes from the environment (a decimal comma under German or French, other month and day names),
// yet a file holds the same bytes in every locale, so that a file written under one opens under every
// other; and a date pattern with the zone's offset works in every zone.

#include "../platform/ProcessLocaleScope.h"
#include "TempFolder.h"

#include "data/DataErrors.h"
#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <cmath>
#include <filesystem>
#include <string>
#include <limits>

namespace norvatek {
namespace localezone {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

constexpr const char* kIso = "yyyy-MM-dd'T'HH:mm:ss.SSSXXX";
constexpr const char* kNamed = "EEEE, d MMMM yyyy G HH:mm:ss.SSS Z";

// Numbers of every kind of text, a label, a text, dates under two patterns (one with English names), a
// relational value holding a date, and weights that are not 1.
// The CSV loader reads one pattern: its sample writes both date columns with that one.
std::shared_ptr<InstancesDataset> sample(bool relational, const char* secondPattern = kNamed) {
    std::vector<std::shared_ptr<AttributeProperties>> attributes{
        Attr::numeric("x"), Attr::nominal("c", {"a b", "2,5"}), Attr::string("s"), Attr::date("iso", kIso),
        Attr::date("named", secondPattern)};
    auto nested = InstancesDataset::create("bag", {Attr::date("d", kIso), Attr::numeric("v")});
    if (relational) attributes.push_back(Attr::relational("bag", nested));
    auto ds = InstancesDataset::create("locale test", attributes);
    const double s = static_cast<double>(ds->attributeIndex(2)->addStringValue("1,5 and 1.5"));
    double bag = NAN;
    if (relational) {
        auto inner = InstancesDataset::createFrom(*nested);
        inner->add(*Instance::make(1, {1735552800.25, 0.125}));
        bag = static_cast<double>(ds->attributeIndex(5)->addRelation(inner));
    }
    // 2024-12-30 10:00:00.5 UTC (the first week of 2025), 2024-03-10 07:00 UTC (New York's clocks go forward),
    // 2024-10-27 00:30 UTC (Berlin's go back an hour later), a date before 1970.
    const double dates[] = {1735552800.5, 1710054000.0, 1729989000.0, -86400.0 * 400 + 0.25};
    const double numbers[] = {1.5, 1.0 / 3.0, -2.25e10, 1e-7};
    const double weights[] = {1, 0.5, std::numeric_limits<double>::quiet_NaN(), 2.75};
    for (int r = 0; r < 4; ++r) {
        std::vector<double> values{numbers[r], static_cast<double>(r % 2), s, dates[r], dates[3 - r]};
        if (relational) values.push_back(bag);
        ds->add(*Instance::make(weights[r], values));
    }
    return ds;
}

class LocaleAndZone : public ::testing::Test {
protected:
    void TearDown() override { platform::setDefaultTimeZone(""); }

    // A fresh file of that name (an earlier one would be announced as overwritten).
    std::string saveNative(const std::shared_ptr<InstancesDataset>& ds, const std::string& name) {
        std::filesystem::remove(m_folder.path(name));
        ZoridSaver saver;
        saver.setFile(m_folder.path(name));
        saver.setInstances(ds);
        saver.writeBatch();
        return testing::TempFolder::read(m_folder.path(name));
    }
    std::string saveCsv(const std::shared_ptr<InstancesDataset>& ds, const std::string& name) {
        std::filesystem::remove(m_folder.path(name));
        CSVSaver saver;
        saver.setFile(m_folder.path(name));
        saver.setInstances(ds);
        saver.writeBatch();
        return testing::TempFolder::read(m_folder.path(name));
    }
    // Nothing when the loader refuses the file.
    std::shared_ptr<InstancesDataset> loadNative(const std::string& bytes) {
        try {
            ZoridLoader loader;
            loader.setSourceFile(m_folder.write("in.zorid", bytes));
            return loader.getDataSet();
        } catch (const ParseError&) {
            return nullptr;
        }
    }
    std::shared_ptr<InstancesDataset> loadCsv(const std::string& bytes) {
        CSVLoader loader;
        Strings options{"-N 2", "-S 3", "-D 4,5", std::string("-format ") + kIso};
        loader.setOptions(options);
        loader.setFile(m_folder.write("in.csv", bytes));
        return loader.getDataSet();
    }

    testing::TempFolder m_folder;
};

// Each zone's files written in the "C" locale are the reference: under German and French the savers write
// the same bytes, and the loaders read the reference files back to the very values.
TEST_F(LocaleAndZone, FilesHoldTheSameBytesInEveryLocaleAndZone) {
    for (const char* zone : {"UTC", "America/New_York", "Europe/Berlin", "Asia/Tokyo"}) {
        platform::setDefaultTimeZone(zone);
        const auto ds = sample(true);
        const auto csvSample = sample(false, kIso);
        platform::RecordingAlerts alerts;
        const std::string native = saveNative(ds, "c.Zorid");
        const std::string csv = saveCsv(csvSample, "c.csv");
        EXPECT_TRUE(alerts.empty()) << zone << ": " << alerts.last().informativeText;
        EXPECT_NE(native.find("Monday, 30 December 2024 AD"), std::string::npos) << zone << native;
        EXPECT_NE(native.find("1.5,\"a b\""), std::string::npos) << native;
        for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
            const testing::ProcessLocaleScope scope(locale);
            if (!scope.active()) GTEST_SKIP() << scope.why();
            alerts.clear();
            EXPECT_EQ(saveNative(ds, "l.Zorid"), native) << zone << " " << locale;
            EXPECT_EQ(saveCsv(csvSample, "l.csv"), csv) << zone << " " << locale;
            const auto back = loadNative(native);
            ASSERT_TRUE(back) << zone << " " << locale << ": " << alerts.last().informativeText;
            EXPECT_EQ(back->toString(), ds->toString()) << zone << " " << locale;
            const auto nestedBack = back->instance(0)->relationalValueIndex(5);
            ASSERT_TRUE(nestedBack);
            EXPECT_EQ(nestedBack->instance(0)->valueIndex(0), 1735552800.25);
            const auto csvBack = loadCsv(csv);
            ASSERT_TRUE(csvBack) << zone << " " << locale << ": " << alerts.last().informativeText;
            ASSERT_EQ(csvBack->numInstances(), 4);
            for (long r = 0; r < 4; ++r) {
                const Instance& a = *csvSample->instance(r);
                const Instance& b = *csvBack->instance(r);
                for (long c : {0L, 3L, 4L}) EXPECT_EQ(b.valueIndex(c), a.valueIndex(c)) << zone << " " << r << c;
                EXPECT_EQ(b.stringValueIndex(1), a.stringValueIndex(1));
                EXPECT_EQ(b.stringValueIndex(2), a.stringValueIndex(2));
                EXPECT_EQ(std::isnan(b.weight()), std::isnan(a.weight()));
                if (!std::isnan(a.weight())) {
                    EXPECT_EQ(b.weight(), a.weight());
                }
            }
            EXPECT_TRUE(alerts.empty()) << zone << " " << locale << ": " << alerts.last().informativeText;
        }
    }
}

// The year of the week with a month and day ("YYYY-MM-dd") writes 2024-12-30 as 2025-12-30 where weeks
// start on Monday, and as 2025-12-30 too where they start on Sunday: refused as it is set, in every locale.
TEST_F(LocaleAndZone, AWeekYearWithMonthAndDayIsRefusedInEveryLocale) {
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        const testing::ProcessLocaleScope scope(locale);
        platform::RecordingAlerts alerts;
        EXPECT_THROW(dateFormatOptionValue("format", "YYYY-MM-dd"), OptionValueError) << locale;
        EXPECT_THROW(Attr::date("d", "YYYY-MM-dd"), NorvatekError) << locale;
        EXPECT_EQ(loadNative("@dataset d\n@variable d date YYYY-MM-dd\n@data\n2025-12-30\n"), nullptr) << locale;
        // The week year with the week, and the calendar year with month and day, are taken.
        EXPECT_EQ(dateFormatOptionValue("format", "YYYY-'W'ww"), "YYYY-'W'ww");
        EXPECT_EQ(dateFormatOptionValue("format", "yyyy-MM-dd 'Y'"), "yyyy-MM-dd 'Y'");
        EXPECT_EQ(Attr::date("d", "yyyy-MM-dd")->formatDate(1735552800), "2024-12-30");
    }
}

// The process's time zone from TZ, as a user's session gives it, for as long as it lives; TZ as it was after.
class ZoneFromEnvironment {
public:
    explicit ZoneFromEnvironment(const char* zone) {
        if (const char* before = std::getenv("TZ")) m_before = before;
        ::setenv("TZ", zone, 1);
        ::tzset();
        platform::setDefaultTimeZone("");
    }
    ~ZoneFromEnvironment() {
        if (m_before)
            ::setenv("TZ", m_before->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        platform::setDefaultTimeZone("");
    }
    ZoneFromEnvironment(const ZoneFromEnvironment&) = delete;
    ZoneFromEnvironment& operator=(const ZoneFromEnvironment&) = delete;

private:
    std::optional<std::string> m_before;
};

// Before standard time a place kept its local mean time, whose offset has seconds (New York's -04:56:02,
// Paris's +00:09:21) that an ISO offset in minutes cannot write. A file holding such a date in UTC opens in
// every zone to the very moment, and saves and opens again to it; dates of standard time keep their zone's
// offset.
TEST_F(LocaleAndZone, DatesOfLocalMeanTimeOpenAndSaveInEveryZone) {
    const double lmt = -3773779200.0;  // 1850-06-01T00:00:00Z
    const double summer = 1719835200.0;  // 2024-07-01T12:00:00Z
    std::string written;
    {
        const ZoneFromEnvironment utc("UTC");
        auto ds = InstancesDataset::create("h", {Attr::date("d", kIso)});
        for (const double date : {lmt, lmt + 0.5, summer}) ds->add(*Instance::make(1, {date}));
        written = saveNative(ds, "utc.Zorid");
    }
    ASSERT_NE(written.find("1850-06-01T00:00:00.000Z"), std::string::npos) << written;
    for (const char* zone : {"UTC", "Europe/London", "America/New_York", "Asia/Tokyo", "Europe/Berlin",
                             "Europe/Paris", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        const ZoneFromEnvironment scope(zone);
        platform::RecordingAlerts alerts;
        const auto ds = loadNative(written);
        ASSERT_TRUE(ds) << (alerts.empty() ? "" : alerts.last().informativeText);
        const std::string again = saveNative(ds, "again.Zorid");
        const auto back = loadNative(again);
        ASSERT_TRUE(back) << again;
        for (long r = 0; r < 3; ++r) {
            EXPECT_EQ(ds->instance(r)->valueIndex(0), (std::vector<double>{lmt, lmt + 0.5, summer})[r]) << r;
            EXPECT_EQ(back->instance(r)->valueIndex(0), ds->instance(r)->valueIndex(0)) << again;
        }
        EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
        if (std::string(zone) == "America/New_York") {
            EXPECT_NE(again.find("2024-07-01T08:00:00.000-04:00"), std::string::npos) << again;
        }
    }
}

// An hourly series over the days the clocks change in 2021 (New York, Berlin and London, Sydney and Chatham),
// read with a pattern without an offset and saved natively in a zone without daylight saving, did not open
// where the clocks change ("Error reading record: 2021-03-14T02:00:00,26"), and the CSV loader made the whole
// column nominal there. A wall time the zone skips reads at the offset before the gap, a repeated one at the
// earlier offset: the saved file opens in every zone, and the CSV's dates are dates, none missing.
TEST_F(LocaleAndZone, DatesInADaylightSavingGapOpenInEveryZone) {
    constexpr const char* kPattern = "yyyy-MM-dd'T'HH:mm:ss";
    std::string csv = "t,v\n";
    long rows = 0;
    for (const char* day :
         {"2021-03-14", "2021-03-28", "2021-04-04", "2021-09-26", "2021-10-03", "2021-10-31", "2021-11-07"})
        for (int hour = 0; hour < 24; ++hour, ++rows)
            csv += fmt::format("{}T{:02}:00:00,{}\n", day, hour, rows);
    const auto readCsv = [&] {
        CSVLoader loader;
        Strings options{"-D 1", std::string("-format ") + kPattern};
        loader.setOptions(options);
        loader.setFile(m_folder.write("hours.csv", csv));
        return loader.getDataSet();
    };
    for (const char* writer : {"UTC", "Asia/Tokyo", "Asia/Kolkata"}) {
        std::string native;
        {
            const ZoneFromEnvironment scope(writer);
            const auto ds = readCsv();
            ASSERT_TRUE(ds->attributeIndex(0)->isDate()) << writer;
            native = saveNative(ds, "hours.Zorid");
        }
        for (const char* reader : {"America/New_York", "America/Chicago", "Europe/Berlin", "Europe/London",
                                   "Australia/Sydney", "Pacific/Chatham", "UTC"}) {
            SCOPED_TRACE(std::string(writer) + " to " + reader);
            const ZoneFromEnvironment scope(reader);
            platform::RecordingAlerts alerts;
            const auto opened = loadNative(native);
            ASSERT_TRUE(opened) << alerts.last().informativeText;
            EXPECT_EQ(opened->numInstances(), rows);
            const auto read = readCsv();
            ASSERT_TRUE(read->attributeIndex(0)->isDate());
            for (long r = 0; r < rows; ++r) {
                EXPECT_FALSE(read->instance(r)->isMissing(0)) << r;
                EXPECT_FALSE(opened->instance(r)->isMissing(0)) << r;
            }
            EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
            if (std::string(reader) == "America/New_York") {
                // 02:00 on March 14 is 02:00 EST; 01:00 on November 7 is 01:00 EDT, the first of the two.
                EXPECT_EQ(read->instance(2)->valueIndex(0), 1615705200.0);
                EXPECT_EQ(read->instance(6 * 24 + 1)->valueIndex(0), 1636261200.0);
            }
        }
    }
}

// A scope puts back the process locale it found, not the "C" locale: in a run of the suite under a user's
// locale, the tests after one would otherwise run in "C" and no longer show a conversion that follows the
// locale.
TEST(ProcessLocaleScope, PutsBackTheLocaleItFound) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        const testing::ProcessLocaleScope user("de_DE.UTF-8");
        if (!user.active()) GTEST_SKIP() << user.why();
        const std::string german = std::setlocale(LC_ALL, nullptr);
        {
            const testing::ProcessLocaleScope other("fr_FR.UTF-8");
            if (!other.active()) GTEST_SKIP() << other.why();
        }
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), german);
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace localezone
}  // namespace norvatek
