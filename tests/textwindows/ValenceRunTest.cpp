// The valence run over a folder of text files: the report, the network of sources and the run record,
// and the runs that end early without a report.

#include "textwindows/TextWindowFixture.h"

#include "platform/StatusLine.h"
#include "textwindows/Messages.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <filesystem>

using namespace norvatek;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

const fs::path kPositiveReviews = fs::path(NORVATEK_FIXTURES_DIR) / "text" / "reviews" / "pos";

class ValenceRunTest : public norvatek::testing::TextWindowFixture {
protected:
    // A panel whose open panel chooses `folder`.
    std::unique_ptr<TextProcessController> panelChoosing(const fs::path& folder) {
        TextPanelServices services;
        services.chooseFolder = [folder] { return OpenPanelResult{OpenPanelResult::Outcome::Chosen, folder.string()}; };
        auto panel = std::make_unique<TextProcessController>(std::move(services));
        panel->awakeFromNib();
        return panel;
    }
    // Runs the third input kind, answering "Ok" to every question.
    static void runValence(TextProcessController& panel) {
        panel.control("chooseFileFormat").selected = 2;
        panel.chooseFileFormat();
    }
    fs::path folderWith(const std::vector<std::pair<std::string, std::string>>& files) {
        const fs::path folder = root() / "corpus";
        for (const auto& [name, text] : files) writeFile(folder / name, text);
        return folder;
    }
    static std::vector<std::string> reportLines(const std::string& report) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(report.substr(start, end - start));
        return lines;
    }
};

// Stops the run when the status line reaches the given file.
class StopAtFile : public platform::StatusHandler {
public:
    explicit StopAtFile(std::string text) : m_text(std::move(text)) {}
    void setMessage(std::string_view text) override {
        if (text.find(m_text) != std::string_view::npos) platform::requestStop();
    }
    void clearMessage(std::string_view) override {}
    void startProgress() override {}
    void stopProgress() override {}

private:
    std::string m_text;
};

}  // namespace

TEST_F(ValenceRunTest, ScoresEveryFileOfTheCorpusFolder) {
    auto panel = panelChoosing(kPositiveReviews);
    runValence(*panel);
    EXPECT_TRUE(alerts().contains(textwindow::kValenceCompletedTitle, textwindow::kValenceCompletedText));

    // The tag cloud text comes first, then the report.
    const std::string& output = panel->outputText();
    EXPECT_THAT(output, ::testing::StartsWith(panel->tagCloud().header));
    EXPECT_FALSE(panel->tagCloud().tags.empty());
    const auto lines = reportLines(output.substr(output.find("\n\tValence Analysis")));
    const std::size_t files = static_cast<std::size_t>(std::distance(fs::directory_iterator(kPositiveReviews), {}));
    ASSERT_EQ(lines.size(), 5 + files);  // blank line, title, rule, header, dashes, one line per file
    EXPECT_EQ(lines[1], "\tValence Analysis");
    EXPECT_EQ(lines[2], "\t" + std::string(66, '-'));
    EXPECT_EQ(lines[3], "Site or Source      \tNegative   \tPositive   \tNeutral    \tCompound Sentiment");
    // The first file: its name padded to 20, then four columns of 10 each after a blank.
    EXPECT_EQ(lines[5].substr(0, 20), "r00.txt             ");
    EXPECT_EQ(lines[5].size(), 20u + 4 * 11);

    const auto& network = panel->m_NetDict()["Network"];
    EXPECT_EQ(network.size(), files);
    const auto& first = network["r00.txt"];
    for (const char* key : {"negative", "neutral", "positive", "compound", "sentiment"})
        EXPECT_TRUE(first.contains(key)) << key;
    // The first file of a run gets its opinion words as nodes.
    EXPECT_FALSE(first["PositiveNodes"].empty());
    EXPECT_EQ(first["positivity"], 100);

    const auto& run = panel->m_NetDict()["sentiment"];
    const double p = run["positive"], n = run["negative"];
    EXPECT_GT(p, n);
    EXPECT_NEAR(run["sentiment"].get<double>(), (p - n) / (p + n), 1e-6);
    EXPECT_EQ(run["positivity"].get<double>(), std::round(100 * p / (p + n)));
    EXPECT_EQ(panel->control("textToWordAnagramsModel").selectedTitle(), "Sentiment Analysis");
    EXPECT_EQ(panel->control("wordToKeepField").text, "300");
    EXPECT_EQ(panel->control("directory").text, kPositiveReviews.string());
    EXPECT_FALSE(panel->m_PosVector().empty());

    // The site pop-up lists "All" and every source once, also after a second run.
    EXPECT_EQ(panel->control("textCloudViewSite").items.size(), files + 1);
    runValence(*panel);
    EXPECT_EQ(panel->control("textCloudViewSite").items.size(), files + 1);
    EXPECT_EQ(panel->control("textCloudViewSite").items.front(), "All");
}

TEST_F(ValenceRunTest, SourcesKeepTheirOwnRecordsAndStockWords) {
    const auto folder = folderWith({
        {"a-very-long-source-name-one.txt", "The movie was wonderful and great."},
        {"a-very-long-source-name-two.txt", "A terrible, awful and sad day."},
        {"plain.txt", "Nothing at all here."},
        {"utf8.txt", "Un r\xc3\xa9sum\xc3\xa9 excellent: great, great, great!"},
    });
    auto panel = panelChoosing(folder);
    runValence(*panel);
    const auto& network = panel->m_NetDict()["Network"];
    // Both names cut to the same 20 characters keep a record each.
    ASSERT_TRUE(network.contains("a-very-long-source-n"));
    ASSERT_TRUE(network.contains("a-very-long-source-n (2)"));
    EXPECT_TRUE(network["a-very-long-source-n"]["NegativeNodes"].empty());
    EXPECT_FALSE(network["a-very-long-source-n (2)"]["NegativeNodes"].empty());
    EXPECT_TRUE(network["a-very-long-source-n (2)"]["PositiveNodes"].empty());
    // A file with no opinion word has no positivity and adds nothing to the sums.
    EXPECT_FALSE(network["plain.txt"].contains("positivity"));
    // UTF-8 text is read as UTF-8: the accented word does not break the scoring of the rest.
    EXPECT_TRUE(network["utf8.txt"]["PositiveNodes"].contains("great"));
    const auto lines = reportLines(panel->outputText());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("a-very-long-source-n"); }),
              2);
}

TEST_F(ValenceRunTest, RunsThatEndEarlyShowNoReport) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& corpus, TextProcessController&)> arrange;
        const char* alertTitle;  // empty: no alert expected beyond the questions
    };
    const Case cases[] = {
        {"a sub-folder among the files",
         [](const fs::path& corpus, TextProcessController&) { writeFile(corpus / "sub" / "x.txt", "good"); },
         textwindow::kMissingValenceFileTitle},
        {"a cancelled open panel",
         [](const fs::path&, TextProcessController& p) {
             p.services().chooseFolder = [] { return OpenPanelResult{OpenPanelResult::Outcome::Cancelled, {}}; };
         },
         textwindow::kCancelTitle},
        {"an empty folder",
         [](const fs::path& corpus, TextProcessController&) {
             fs::remove_all(corpus);
             fs::create_directories(corpus);
         },
         textwindow::kDirectoryErrorTitle},
        {"a stop on the second file",
         [](const fs::path&, TextProcessController&) {
             platform::setStatusHandler(std::make_shared<StopAtFile>("2 of"));
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alerts().clear();
        fs::remove_all(root() / "corpus");
        const auto folder = folderWith({{"a.txt", "A wonderful day."}, {"b.txt", "A sad day."}, {"c.txt", "Fine."}});
        auto panel = panelChoosing(folder);
        panel->displayOutputAndLog("earlier output\n");
        c.arrange(folder, *panel);
        runValence(*panel);
        platform::setStatusHandler(nullptr);
        if (*c.alertTitle) {
            EXPECT_TRUE(alerts().contains(c.alertTitle));
        }
        EXPECT_FALSE(alerts().contains(textwindow::kValenceCompletedTitle));
        EXPECT_EQ(panel->outputText(), "earlier output\n");
        EXPECT_FALSE(panel->m_NetDict().contains("Network"));
    }
}

TEST_F(ValenceRunTest, CancellingTheQuestionsRunsNothing) {
    for (int question : {0, 1}) {
        alerts().clear();
        bool chosen = false;
        TextPanelServices services;
        services.chooseFolder = [&] {
            chosen = true;
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, kPositiveReviews.string()};
        };
        TextProcessController panel(std::move(services));
        panel.awakeFromNib();
        if (question == 1) alerts().scriptAnswer(0);
        alerts().scriptAnswer(1);  // "Cancel"
        runValence(panel);
        EXPECT_FALSE(chosen);
        EXPECT_THAT(panel.outputText(), Not(HasSubstr("Valence Analysis")));
        EXPECT_FALSE(alerts().contains(textwindow::kValenceCompletedTitle));
    }
}
