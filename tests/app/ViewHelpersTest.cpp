// Enabling and disabling controls in groups, and hexadecimal colour texts.

#include "app/shell/ColorHex.h"
#include "app/shell/DisableSubviews.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
