#include "platform/Alert.h"
#include "platform/AlertCapture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace norvatek::platform;

TEST(Alert, RecordsTitleTextAndButtonsAndReturnsScriptedAnswers) {
    RecordingAlerts alerts;
    alerts.scriptAnswer(1);
    EXPECT_EQ(alert("Norvatek", "Quit anyway?", {"Quit anyway", "Cancel"}), 1);
    EXPECT_EQ(alert("Norvatek", "Second question", {"Ok", "Cancel"}), 0);  // script exhausted: first button
    ASSERT_EQ(alerts.count(), 2u);
    EXPECT_EQ(alerts.alerts()[0], (AlertRequest{"Norvatek", "Quit anyway?", {"Quit anyway", "Cancel"}}));
    EXPECT_TRUE(alerts.contains("Norvatek", "Second question"));
}

TEST(Alert, OutOfRangeAnswerFallsBackToFirstButtonAndHandlerIsRestored) {
    {
        RecordingAlerts alerts;
        alerts.setDefaultAnswer(7);
        EXPECT_EQ(alert("t", "x", {"Ok"}), 0);
        {
            RecordingAlerts inner;
            alert("inner", "y");
            EXPECT_EQ(inner.count(), 1u);
        }
        alert("outer", "z");
        EXPECT_EQ(alerts.count(), 2u);  // the inner guard gave the handler back
    }
    EXPECT_EQ(alert("no handler", "logged", {"Ok", "Cancel"}), 0);
}

TEST(Alert, IdenticalAlertsInOneUserActionAreShownOnce) {
    RecordingAlerts alerts;
    alerts.scriptAnswer(1);
    {
        UserActionScope action;
        for (int i = 0; i < 500; ++i) EXPECT_EQ(alert("Error", "Unknown symbol", {"Ok", "Cancel"}), 1);
        {
            UserActionScope nested;  // still the same action
            alert("Error", "Unknown symbol", {"Ok", "Cancel"});
        }
        alert("Error", "Another text", {"Ok", "Cancel"});
    }
    EXPECT_EQ(alerts.count(), 2u);
    {
        UserActionScope nextAction;  // a new action shows it again
        alert("Error", "Unknown symbol", {"Ok", "Cancel"});
    }
    EXPECT_EQ(alerts.count(), 3u);
}

TEST(Alert, ACaptureKeepsTheAlertsOfItsThreadUntilTheyAreReplayed) {
    RecordingAlerts shown;
    std::vector<AlertRequest> kept;
    std::thread([&] {
        AlertCapture capture;
        EXPECT_EQ(alert("Stats Error", "first", {"Ok", "Cancel"}), 0);
        alert("Stats Error", "second");
        kept = capture.take();
    }).join();
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(kept.size(), 2u);
    AlertCapture::replay(kept);
    ASSERT_EQ(shown.count(), 2u);
    EXPECT_EQ(shown.alerts()[0], (AlertRequest{"Stats Error", "first", {"Ok", "Cancel"}}));
    alert("Other", "shown at once");  // no capture on this thread
    EXPECT_EQ(shown.count(), 3u);
}

// Notices (one answer) held back until the holder ends, each answering at once; a question first shows the
// notices held before it, the outer holder's first, so the user meets every alert in the order raised.
TEST(Alert, NoticesHeldBackComeAfterwardsAndNeverAfterALaterQuestion) {
    RecordingAlerts shown;
    const auto titles = [&shown] {
        std::vector<std::string> out;
        for (const auto& a : shown.alerts()) out.push_back(a.title);
        return out;
    };
    {
        NoticesHeldBack outer;
        EXPECT_EQ(alert("outer notice", "x"), 0);
        {
            NoticesHeldBack inner;
            alert("inner notice", "x");
            EXPECT_TRUE(shown.empty());
            shown.setDefaultAnswer(1);  // "Cancel" to the question; a notice has its one answer
            EXPECT_EQ(alert("question", "x", {"Ok", "Cancel"}), 1);
            EXPECT_EQ(titles(), (std::vector<std::string>{"outer notice", "inner notice", "question"}));
            alert("last notice", "x");
        }
        EXPECT_EQ(shown.count(), 3u);  // the outer holder holds it on
    }
    EXPECT_EQ(titles(), (std::vector<std::string>{"outer notice", "inner notice", "question", "last notice"}));
}
