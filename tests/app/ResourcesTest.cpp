// The resources the shell reads: the sample dataset, the generated handbooks and the property lists.

#include "LocaleFree.h"
#include "platform/Errors.h"
#include "platform/PropertyList.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>
#include <poppler-qt6.h>

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

using namespace norvatek;

namespace {

// Commas are the sole separators and quotes have no special meaning. An empty field between two
// commas is kept, but one after a final comma is lost: "a,,b" gives three fields, "a,b," gives two
// and an empty line none.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

}  // namespace

TEST(SampleDataset, HasTheDescribedColumnsAndTwoHundredRows) {
    const auto path = platform::resourcePath("TestData", "csv");
    ASSERT_TRUE(path);
    std::ifstream in(*path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const std::vector<std::string> header = split(line);
    EXPECT_EQ(header, (std::vector<std::string>{"Observation", "Group", "Sex", "Age", "Height", "Weight",
                                                "Income", "Before", "After", "Time", "Status", "Visits"}));
    // Sets drop repeats, so the comparisons after the loop prove that each expected code occurs
    // and that no other does.
    std::set<double> groups, sexes, statuses;
    int rows = 0;
    while (std::getline(in, line)) {
        ++rows;
        // The workspace's own reader splits on blanks too: no value may hold one.
        ASSERT_EQ(line.find(' '), std::string::npos) << line;
        const auto fields = split(line);
        // A row with a missing field would leave the fixed indexes below pointing at the wrong
        // column or past the end, so the test stops there.
        ASSERT_EQ(fields.size(), header.size()) << line;
        std::vector<double> v;
        for (const auto& field : fields) v.push_back(norvatek::testing::toDouble(field));
        // As rows is raised before this check, the first data row must hold observation 1, and the
        // numbers go on without a gap or a repeat.
        EXPECT_EQ(v[0], rows);
        groups.insert(v[1]);
        sexes.insert(v[2]);
        statuses.insert(v[10]);
        EXPECT_GT(v[9], 0.0);                                           // a survival time
        EXPECT_TRUE(v[11] >= 0 && v[11] == std::floor(v[11])) << line;  // a count
    }
    EXPECT_EQ(rows, 200);
    EXPECT_EQ(groups, (std::set<double>{1, 2, 3}));
    EXPECT_EQ(sexes, (std::set<double>{0, 1}));
    EXPECT_EQ(statuses, (std::set<double>{0, 1}));
}

TEST(Handbooks, AreGeneratedReadablePdfs) {
    const std::pair<const char*, const char*> documents[] = {
        {"Welcome", "Welcome to Norvatek"},
        {"ReadMe", "Read Me"},
        {"Norvatek", "Norvatek Handbook"},
        {"NorvatekManual", "Norvatek Manual"},
        {"NorvatekUserManual", "Modules User Manual"},
        {"NorvatekTests", "Tests Handbook"},
        {"NorvatekDistributions", "Distributions Handbook"},
    };
    for (const auto& [name, heading] : documents) {
        const auto path = platform::resourcePath(name, "pdf");
        ASSERT_TRUE(path) << name;
        const std::unique_ptr<Poppler::Document> document =
            Poppler::Document::load(QString::fromStdString(*path));
        ASSERT_TRUE(document && !document->isLocked()) << *path;
        ASSERT_GE(document->numPages(), 1) << name;
        const std::unique_ptr<Poppler::Page> first = document->page(0);
        // The null rectangle asks Poppler for the text of the whole page, so the heading may stand
        // anywhere on it.
        EXPECT_TRUE(first->text(QRectF()).contains(QString::fromLatin1(heading))) << name;
    }
    // One page of introduction, then one page per distribution of the explorer.
    const auto path = platform::resourcePath("NorvatekDistributions", "pdf");
    // The loop has already asserted that this resource is found, which is why path is dereferenced
    // unchecked.
    const auto distributions = Poppler::Document::load(QString::fromStdString(*path));
    // One introduction and 21 distributions make 22. Pages count from 0, so page 10 is the tenth
    // distribution.
    EXPECT_EQ(distributions->numPages(), 22);
    EXPECT_TRUE(distributions->page(10)->text(QRectF()).startsWith(QStringLiteral("Normal")));

    // The modules manual says why the mixed-effects report's log-likelihood differs from one that keeps
    // the constant term.
    const auto manual =
        Poppler::Document::load(QString::fromStdString(*platform::resourcePath("NorvatekUserManual", "pdf")));
    QString text;
    for (int page = 0; page < manual->numPages(); ++page) text += manual->page(page)->text(QRectF());
    // The extracted text can hold line breaks; simplified turns each run of white space into one
    // blank, so a phrase that wraps still matches.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("without its constant term")))
        << text.toStdString();
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("165.41 for 180 observations")));
}

TEST(PropertyList, ReadsEveryKindOfValueInFileOrder) {
    const auto list = readPropertyList(NORVATEK_FIXTURES_DIR "/app/Sample.plist");
    // Comparing the compact dump checks types as well as order: -42 must come back as an integer
    // (a real would print as -42.0), and "name" ahead of "alpha" shows that the keys are not
    // sorted.
    EXPECT_EQ(
        list.dump(),
        R"({"name":"Wilcoxon & Co","count":-42,"level":0.95,"flags":[true,false,{"nested":""}],"alpha":"last"})");
    // A file given by its path must exist and parse, or the call throws; a resource name that is
    // not found yields an empty object instead.
    EXPECT_THROW(readPropertyList(NORVATEK_FIXTURES_DIR "/app/Malformed.plist"), NorvatekError);
    EXPECT_THROW(readPropertyList(NORVATEK_FIXTURES_DIR "/app/Missing.plist"), NorvatekError);
    EXPECT_EQ(readPropertyListResource("NoSuchList"), nlohmann::ordered_json::object());
}

TEST(PropertyList, TheTabLabelsResourceNamesTheSixModules) {
    const auto labels = readPropertyListResource("TabLabelsAndActions");
    std::vector<std::string> keys;
    // The keys are walked in stored order, so the comparison fixes their sequence too.
    for (const auto& [key, value] : labels.items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"welcome", "handbook_manuals", "statistical_inference",
                                        "regression_econometrics", "segmentation", "bayesian_bigdata_text"}));
    EXPECT_EQ(labels["handbook_manuals"]["label"], "Handbook & Manuals");
    EXPECT_TRUE(platform::resourcePath("Credits", "rtf"));
}
