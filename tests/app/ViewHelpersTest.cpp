// Enabling and disabling controls in groups, holding them disabled while a window runs, and hexadecimal
// colour texts.

#include "app/shell/ColorHex.h"
#include "app/shell/DisableSubviews.h"
#include "app/shell/WindowRun.h"
#include "platform/StatusLine.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace norvatek;

namespace {

// A panel holding a box with two buttons and a text field, and two more buttons with tags 9 and 13.
struct Panel {
    QWidget view;
    QGroupBox* box = new QGroupBox(&view);
    QPushButton* first = new QPushButton(box);
    QPushButton* second = new QPushButton(box);
    QLineEdit* field = new QLineEdit(box);
    QPushButton* below = new QPushButton(&view);
    QPushButton* above = new QPushButton(&view);
    Panel() {
        setViewTag(first, 10);
        setViewTag(second, 11);
        setViewTag(field, 12);
        setViewTag(below, 9);
        setViewTag(above, 13);
    }
    std::vector<bool> enabled() const {
        return {first->isEnabled(), second->isEnabled(), field->isEnabled(), below->isEnabled(),
                above->isEnabled()};
    }
};

}  // namespace

TEST(DisableSubviews, SwitchesEveryControlInsideAndDescendsIntoBoxes) {
    Panel panel;
    disableSubviews(&panel.view, true);
    EXPECT_EQ(panel.enabled(), std::vector<bool>(5, false));
    EXPECT_TRUE(panel.box->isEnabled());  // a box is descended into, never switched itself
    disableSubviews(&panel.view, false);
    EXPECT_EQ(panel.enabled(), std::vector<bool>(5, true));
}

TEST(DisableSubviews, PicksControlsByTagsAndClass) {
    struct Case {
        const char* name;
        std::function<void(Panel&)> disable;
        std::vector<bool> expected;  // first, second, field, below, above
    };
    const Case cases[] = {
        {"tags 10 to 12",
         [](Panel& p) { disableSubviews(&p.view, true, 10, 12); },
         {false, false, false, true, true}},
        {"range at 11 of 2",
         [](Panel& p) {
             disableSubviews(&p.view, true, TagRange{11, 2});
         },
         {true, false, false, true, true}},
        {"tag set",
         [](Panel& p) {
             disableSubviews(&p.view, true, std::set<std::int64_t>{9, 13});
         },
         {true, true, true, false, false}},
        {"buttons",
         [](Panel& p) { disableSubviews(&p.view, true, QPushButton::staticMetaObject); },
         {false, false, true, false, false}},
        {"buttons in range",
         [](Panel& p) {
             disableSubviews(&p.view, true, QPushButton::staticMetaObject, TagRange{11, 3});
         },
         {true, false, true, true, false}},
        {"text fields with tags",
         [](Panel& p) {
             disableSubviews(&p.view, true, QLineEdit::staticMetaObject, std::set<std::int64_t>{12});
         },
         {true, true, false, true, true}},
    };
    for (const auto& c : cases) {
        Panel panel;
        c.disable(panel);
        EXPECT_EQ(panel.enabled(), c.expected) << c.name;
    }
}

TEST(DisableSubviews, ANegativeTagIsInNoRangeFromZero) {
    Panel panel;
    setViewTag(panel.first, -1);
    disableSubviews(&panel.view, true, TagRange{0, 100});
    EXPECT_TRUE(panel.first->isEnabled());
    EXPECT_FALSE(panel.second->isEnabled());
}

// Whoever enables or disables a held control meanwhile (a window showing its state again, a box switched)
// finds it disabled; when the hold ends each comes back as last asked: as before the hold when nobody asked.
TEST(DisableSubviews, AHoldKeepsControlsDisabledAndGivesThemBackAsLastAsked) {
    Panel panel;
    panel.second->setEnabled(false);
    {
        const SubviewsHeldDisabled hold({&panel.view},
                                        [&panel](const QWidget* c) { return c != panel.above; });
        EXPECT_EQ(panel.enabled(), (std::vector<bool>{false, false, false, false, true}));
        EXPECT_TRUE(hold.holds(panel.first) && !hold.holds(panel.above));
        panel.first->setEnabled(true);   // shown again
        panel.second->setEnabled(true);  // enabled meanwhile
        panel.field->setEnabled(true);   // enabled, then disabled again
        panel.field->setEnabled(false);
        panel.below->setEnabled(false);  // disabled meanwhile
        panel.box->setEnabled(false);    // its box switched off and on
        panel.box->setEnabled(true);
        EXPECT_EQ(panel.enabled(), (std::vector<bool>{false, false, false, false, true}));
    }
    EXPECT_EQ(panel.enabled(), (std::vector<bool>{true, true, false, false, true}));

    // A control disabled by its box alone comes back with its box.
    panel.box->setEnabled(false);
    { const SubviewsHeldDisabled hold({&panel.view}); }
    EXPECT_FALSE(panel.first->isEnabled());
    panel.box->setEnabled(true);
    EXPECT_TRUE(panel.first->isEnabled());
}

// Every window that takes part is held while one runs; a run asked for meanwhile does not start; the
// controls come back however the run ends; a read-only output view stays as it is.
TEST(WindowRun, OneRunAtATimeInEveryWindowThatTakesPart) {
    Panel running, other;
    auto* output = new QPlainTextEdit(&running.view);
    output->setReadOnly(true);
    takePartInRuns(&running.view);
    takePartInRuns(&other.view);
    int runs = 0;
    const bool ran = runOneAtATime([&] {
        ++runs;
        EXPECT_TRUE(windowRunGoing());
        EXPECT_EQ(running.enabled(), std::vector<bool>(5, false));
        EXPECT_EQ(other.enabled(), std::vector<bool>(5, false));
        EXPECT_TRUE(output->isEnabled());
        EXPECT_FALSE(runOneAtATime([&] { ++runs; }));  // pressed again inside the run
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(windowRunGoing());
    EXPECT_EQ(running.enabled(), std::vector<bool>(5, true));
    EXPECT_EQ(other.enabled(), std::vector<bool>(5, true));

    EXPECT_THROW(runOneAtATime([] { throw std::runtime_error("failed"); }), std::runtime_error);
    EXPECT_EQ(running.enabled(), std::vector<bool>(5, true));
    EXPECT_TRUE(runOneAtATime([&] { ++runs; }));
    EXPECT_EQ(runs, 2);

    // Nor does one start inside another module's computation.
    {
        const platform::StopScope computing;
        EXPECT_FALSE(runOneAtATime([&] { ++runs; }));
    }
    EXPECT_EQ(runs, 2);
}

TEST(ColorHex, WritesAndReadsHexadecimalColours) {
    EXPECT_EQ(hexadecimalValue(QColor(Qt::red)), QStringLiteral("#ff0000"));
    EXPECT_EQ(hexadecimalValue(QColor::fromRgba64(32767, 32767, 32767)), QStringLiteral("#7f7f7f"));
    EXPECT_EQ(hexadecimalValue(QColor::fromRgbF(0.0f, 0.5f, 1.0f, 0.2f)), QStringLiteral("#0080ff"));
    EXPECT_EQ(hexadecimalValue(QColor()), std::nullopt);  // no RGB form

    const QColor read = colorFromHexadecimalValue(QStringLiteral("#00FF80"));
    EXPECT_EQ(read.red(), 0);
    EXPECT_EQ(read.green(), 255);
    EXPECT_EQ(read.blue(), 128);
    EXPECT_EQ(read.alpha(), 255);
    EXPECT_EQ(colorWithHexColorString(QStringLiteral("#00FF80")), QColor(0, 0, 0));
    EXPECT_EQ(colorWithHexColorString(QStringLiteral("0x00ff80")), QColor(0, 255, 128));
    EXPECT_EQ(colorFromHexadecimalValue(QStringLiteral("not hex")), QColor(0, 0, 0));
    EXPECT_EQ(colorFromHexadecimalValue(QStringLiteral("ffffffffff")), QColor(255, 255, 255));  // saturates
}
