#pragma once
// A view that owns a tab view and manages its tabs by identifier, with one primary tab that can never be
// closed. Tabs it creates use their view as identifier. The main window's tabbed container, and the base
// of option panes that keep a fixed first page.

#include "app/shell/TabView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace norvatek {

class BrowserView : public QWidget, public TabViewDelegate {
    Q_OBJECT
public:
    explicit BrowserView(QWidget* parent = nullptr);
    ~BrowserView() override;

    TabView* tabView() const { return m_tabView; }
    QString m_ViewTitle() const { return m_viewTitle; }
    void setM_ViewTitle(const QString& title) { m_viewTitle = title; }

    // Labels the first tab "Articles"; called once the first tab exists.
    void awakeFromNib();

    // Makes `view` the primary tab: it takes over the tab of the current primary view (the first tab when
    // there is none) as identifier and view, and that tab is selected.
    void setPrimaryTabItemView(QWidget* view);
    QWidget* primaryTabItemView() const { return m_primaryTabItemView; }
    QWidget* activeTabItemView() const { return m_tabView->currentWidget(); }
    void setActiveTabToPrimaryTab() { showTabItemView(m_primaryTabItemView); }
    void showTabItemView(QWidget* identifier);
    void createNewTabWithView(QWidget* view, bool makeKey);
    void setTabItemViewTitle(QWidget* identifier, const QString& title);
    std::optional<QString> tabItemViewTitle(QWidget* identifier) const;
    // Closing never removes the primary tab; closing a tab that others follow selects the next one.
    void closeTabItemView(QWidget* identifier);
    void closeAllTabs();
    int countOfTabs() const { return m_tabView->count(); }
    void showPreviousTab();
    void showNextTab();

    // Delegate of its tab view.
    bool tabViewShouldCloseTabViewItem(TabView* tabView, QWidget* item) override;
    void tabViewDidSelectTabViewItem(TabView* tabView, QWidget* item) override;
    void tabViewDidChangeNumberOfTabViewItems(TabView* tabView) override;
    // Delegate answers of the tab bar: only the primary tab cannot be closed; tabs may be reordered by
    // dragging but never leave the bar.
    bool tabViewDisableTabCloseForTabViewItem(QWidget* item) const { return item == m_primaryTabItemView; }
    bool tabViewShouldDragTabViewItem(QWidget*) const { return true; }
    bool tabViewShouldDropTabViewItem(QWidget*) const { return true; }
    bool tabViewShouldAllowTabViewItemToLeaveTabBar(QWidget*) const { return false; }
    // The tool tip of a tab: its label.
    QString viewStringForToolTip(QWidget* userData) const {
        return tabItemViewTitle(userData).value_or(QString());
    }

private:
    void closeRequested(int index);
    void updateCloseButtons();

    TabView* m_tabView = nullptr;
    QPointer<QWidget> m_primaryTabItemView;
    QString m_viewTitle;
};

}  // namespace norvatek
