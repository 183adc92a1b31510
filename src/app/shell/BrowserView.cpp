/*
 * Wraps a tab view whose pages are addressed by widget pointer, and keeps one page, the primary,
 * from being closed. A click on a close button arrives as a request, and the tab is removed only
 * after the should-close answer; the closing methods called from code make the same exception
 * themselves. As the tab view's delegate, it passes selection and tab-count changes on as
 * notifications.
 */
#include "app/shell/BrowserView.h"

#include "app/shell/Notifications.h"
#include "platform/NotificationCenter.h"

#include <QTabBar>
#include <QVBoxLayout>

namespace norvatek {

BrowserView::BrowserView(QWidget* parent) : QWidget(parent) {
    m_tabView = new TabView(this);
    m_tabView->setObjectName(QStringLiteral("browserTabView"));
    m_tabView->setTabsClosable(true);
    m_tabView->setMovable(true);
    m_tabView->setTabBarAutoHide(true);  // a browser with only its primary tab shows no tab bar
    m_tabView->setDelegate(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabView);
    connect(m_tabView, &QTabWidget::tabCloseRequested, this, &BrowserView::closeRequested);
}

BrowserView::~BrowserView() {
    // The tab view is a child, destroyed by the QWidget base after this body, when its delegate
    // would already be gone.
    m_tabView->setDelegate(nullptr);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void BrowserView::awakeFromNib() {
    if (m_tabView->count() > 0) m_tabView->setTabText(0, tr("Articles"));
}

void BrowserView::setPrimaryTabItemView(QWidget* view) {
    if (!view) return;
    // Without a primary that still has a tab, index 0 is taken: with no tabs the view is added,
    // otherwise it replaces the first tab's page and keeps its label.
    int index = m_primaryTabItemView ? m_tabView->indexOf(m_primaryTabItemView) : -1;
    if (index < 0) index = 0;
    if (index < m_tabView->count()) {
        QWidget* old = m_tabView->widget(index);
        if (old != view) {
            const QString label = m_tabView->tabText(index);
            const bool wasCurrent = m_tabView->currentIndex() == index;
            {
                // Removing the current tab makes a neighbour current for a moment; the tab
                // widget's signals stay silent about that and about the selection put back.
                const QSignalBlocker blocker(m_tabView);
                m_tabView->removeTab(index);
                m_tabView->insertTab(index, view, label);
                if (wasCurrent) m_tabView->setCurrentIndex(index);
            }
            // The replaced view stays owned by the browser, out of sight.
            old->setParent(this);
            old->hide();
        }
    } else {
        m_tabView->addTab(view, QString());
    }
    // Set before updateCloseButtons, which finds the primary by this pointer; a newly inserted tab
    // comes with its close button showing.
    m_primaryTabItemView = view;
    view->update();
    updateCloseButtons();
    setActiveTabToPrimaryTab();
}

void BrowserView::showTabItemView(QWidget* identifier) {
    if (QWidget* item = tabViewItemWithIdentifier(m_tabView, identifier)) m_tabView->selectTabViewItem(item);
}

void BrowserView::createNewTabWithView(QWidget* view, bool makeKey) {
    m_tabView->addTab(view, QString());
    updateCloseButtons();
    if (makeKey) showTabItemView(view);
}

void BrowserView::setTabItemViewTitle(QWidget* identifier, const QString& title) {
    const int index = identifier ? m_tabView->indexOf(identifier) : -1;
    if (index >= 0) m_tabView->setTabText(index, title);
}

// No value means no such tab, which differs from a tab whose label is empty.
std::optional<QString> BrowserView::tabItemViewTitle(QWidget* identifier) const {
    const int index = identifier ? m_tabView->indexOf(identifier) : -1;
    if (index < 0) return std::nullopt;
    return m_tabView->tabText(index);
}

void BrowserView::closeTabItemView(QWidget* identifier) {
    if (!identifier || identifier == m_primaryTabItemView) return;
    const int index = m_tabView->indexOf(identifier);
    if (index < 0) return;
    // Selected before the removal, while the index still holds: closing tab 1 of 0 to 2 selects
    // tab 2, which then becomes tab 1.
    if (index + 1 < m_tabView->count()) m_tabView->selectTabViewItem(m_tabView->widget(index + 1));
    m_tabView->removeTab(index);
}

void BrowserView::closeAllTabs() {
    // Runs from the end, so a removal does not shift the tabs still to be visited.
    for (int index = m_tabView->count() - 1; index >= 0; --index)
        if (m_tabView->widget(index) != m_primaryTabItemView) m_tabView->removeTab(index);
}

void BrowserView::showPreviousTab() {
    const int count = m_tabView->count();
    if (count == 0) return;
    const int current = m_tabView->currentIndex();
    // Wraps round: of three tabs, 0 leads to 2.
    m_tabView->selectTabViewItem(m_tabView->widget(current <= 0 ? count - 1 : current - 1));
}

void BrowserView::showNextTab() {
    const int count = m_tabView->count();
    if (count == 0) return;
    const int current = m_tabView->currentIndex();
    m_tabView->selectTabViewItem(m_tabView->widget(current + 1 >= count ? 0 : current + 1));
}

bool BrowserView::tabViewShouldCloseTabViewItem(TabView* tabView, QWidget* item) {
    if (item == m_primaryTabItemView) return false;
    const int index = tabView->indexOf(item);
    if (index >= 0 && index + 1 < tabView->count()) tabView->selectTabViewItem(tabView->widget(index + 1));
    return true;
}

void BrowserView::tabViewDidSelectTabViewItem(TabView*, QWidget* item) {
    platform::NotificationCenter::defaultCenter().post(notifications::kTabChanged, item);
}

void BrowserView::tabViewDidChangeNumberOfTabViewItems(TabView*) {
    platform::NotificationCenter::defaultCenter().post(notifications::kTabCountChanged);
}

void BrowserView::closeRequested(int index) {
    QWidget* item = m_tabView->widget(index);
    // The index is looked up again because the should-close call may select another tab, and so
    // run other code, before the removal.
    if (item && tabViewShouldCloseTabViewItem(m_tabView, item))
        m_tabView->removeTab(m_tabView->indexOf(item));
}

// The primary tab carries no close button.
void BrowserView::updateCloseButtons() {
    for (int index = 0; index < m_tabView->count(); ++index) {
        if (!tabViewDisableTabCloseForTabViewItem(m_tabView->widget(index))) continue;
        // The style decides on which side the close button sits, so both are tried.
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = m_tabView->tabBar()->tabButton(index, side)) button->hide();
    }
}

}  // namespace norvatek
