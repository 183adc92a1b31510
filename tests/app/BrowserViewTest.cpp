// The browser view's primary tab and closing rules, and the tab view's veto.

#include "app/shell/BrowserView.h"
#include "app/shell/Notifications.h"
#include "app/shell/TabView.h"
#include "platform/NotificationCenter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace norvatek;

namespace {

// A browser with `count` plain tabs.
struct Browser {
    // The vector keeps plain pointers for comparison and deletes nothing, so a page must not be
    // dereferenced through it once its tab has been closed.
    BrowserView view;
    std::vector<QWidget*> tabs;
    explicit Browser(int count) {
        for (int i = 0; i < count; ++i) {
            tabs.push_back(new QWidget);
            view.tabView()->addTab(tabs.back(), QStringLiteral("tab %1").arg(i));
        }
        // Runs after the tabs are added: the first test expects the tab added as "tab 0" to read
        // "Articles" before any primary view is set.
        view.awakeFromNib();
    }
    QWidget* current() const { return view.activeTabItemView(); }
};

}  // namespace

TEST(BrowserView, ThePrimaryViewTakesOverTheFirstTabThenItsOwn) {
    Browser browser(3);
    EXPECT_EQ(browser.view.tabView()->tabText(0), QStringLiteral("Articles"));
    // Moves off tab 0 so that the check on the current view below proves that setting the primary
    // view also selects it.
    browser.view.showTabItemView(browser.tabs[2]);

    auto* first = new QWidget;
    browser.view.setPrimaryTabItemView(first);
    EXPECT_EQ(browser.view.tabView()->widget(0), first);
    EXPECT_EQ(browser.current(), first);

    browser.view.showTabItemView(browser.tabs[1]);
    auto* second = new QWidget;
    browser.view.setPrimaryTabItemView(second);  // takes over the tab that `first` held
    EXPECT_EQ(browser.view.tabView()->widget(0), second);
    EXPECT_EQ(browser.view.tabView()->indexOf(first), -1);
    EXPECT_EQ(first->parent(), &browser.view);  // still owned, out of sight
    EXPECT_EQ(browser.view.countOfTabs(), 3);
    EXPECT_EQ(browser.view.tabItemViewTitle(second), QStringLiteral("Articles"));
    // A view that has lost its tab has no title at all, so the result tests false.
    EXPECT_FALSE(browser.view.tabItemViewTitle(first));
}

TEST(BrowserView, ClosingNeverRemovesThePrimaryTabAndSelectsTheFollowingOne) {
    Browser browser(4);
    browser.view.setPrimaryTabItemView(browser.tabs[0]);

    browser.view.closeTabItemView(browser.tabs[0]);
    EXPECT_EQ(browser.view.countOfTabs(), 4);
    // The two delegate answers have opposite senses: for the primary tab "should close" is false
    // and "disable close" is true.
    EXPECT_FALSE(browser.view.tabViewShouldCloseTabViewItem(browser.view.tabView(), browser.tabs[0]));
    EXPECT_TRUE(browser.view.tabViewDisableTabCloseForTabViewItem(browser.tabs[0]));

    browser.view.showTabItemView(browser.tabs[1]);
    browser.view.closeTabItemView(browser.tabs[1]);
    // With tabs 0 to 3 and 1 current, closing 1 selects 2, not the primary tab before it.
    EXPECT_EQ(browser.current(), browser.tabs[2]);
    EXPECT_EQ(browser.view.countOfTabs(), 3);

    browser.view.closeAllTabs();
    EXPECT_EQ(browser.view.countOfTabs(), 1);
    EXPECT_EQ(browser.view.tabView()->widget(0), browser.tabs[0]);
}

TEST(BrowserView, NextAndPreviousWrapAround) {
    Browser browser(3);
    browser.view.showTabItemView(browser.tabs[2]);
    // From index 2 of three tabs the next is 0; the two steps back then give 2 and 1.
    browser.view.showNextTab();
    EXPECT_EQ(browser.current(), browser.tabs[0]);
    browser.view.showPreviousTab();
    EXPECT_EQ(browser.current(), browser.tabs[2]);
    browser.view.showPreviousTab();
    EXPECT_EQ(browser.current(), browser.tabs[1]);
}

TEST(BrowserView, AnnouncesSelectionsAndChangesInTheNumberOfTabs) {
    Browser browser(2);
    std::vector<QWidget*> selected;
    int counted = 0;
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Observing starts after the browser is built, so the selections and tab counts of its setup
    // are not recorded.
    centre.addObserver(&browser, notifications::kTabChanged, [&](const platform::Notification& n) {
        // The cast needs the exact type QWidget*; a pointer stored as a derived class would throw.
        selected.push_back(std::any_cast<QWidget*>(n.object));
    });
    centre.addObserver(&browser, notifications::kTabCountChanged,
                       [&](const platform::Notification&) { ++counted; });
    browser.view.showTabItemView(browser.tabs[1]);
    // Raises the count once but, with false, leaves the selection alone, so only tabs[1] is
    // recorded.
    browser.view.createNewTabWithView(new QWidget, false);
    // The default centre outlives this test and the handlers capture its locals by reference, so
    // they must be removed before it ends.
    centre.removeObserver(&browser);
    EXPECT_EQ(selected, std::vector<QWidget*>{browser.tabs[1]});
    EXPECT_EQ(counted, 1);
}

TEST(TabView, ARefusedSelectionLeavesTheCurrentTabFromEveryPath) {
    struct Gate : TabViewDelegate {
        bool open = false;
        int asked = 0;
        bool tabViewShouldSelectTabViewItem(TabView*, QWidget*) override {
            ++asked;
            return open;
        }
    } gate;
    // Declared after the gate and so destroyed before it, which keeps the delegate alive as long
    // as the view.
    TabView tabs;
    for (const char* name : {"a", "b", "c"}) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        tabs.addTab(page, QString::fromLatin1(name));
    }
    // Set once the pages are in, so the count of questions starts with the first attempt below.
    tabs.setDelegate(&gate);
    QSignalSpy selections(&tabs, &TabView::tabSelected);

    tabs.setCurrentIndex(2);  // as the keyboard and the mouse change it
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_FALSE(tabs.selectTabViewItem(tabViewItemWithIdentifier(&tabs, QStringLiteral("b"))));
    EXPECT_EQ(tabs.currentIndex(), 0);
    // One question for each of the two attempts: staying on tab 0 neither asks the delegate again
    // nor emits tabSelected.
    EXPECT_EQ(gate.asked, 2);
    EXPECT_EQ(selections.count(), 0);

    gate.open = true;
    tabs.setCurrentIndex(2);
    EXPECT_EQ(tabs.currentIndex(), 2);
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).value<QWidget*>()->objectName(), QStringLiteral("c"));
    EXPECT_EQ(tabViewItemWithIdentifier(&tabs, QStringLiteral("zz")), nullptr);
}
