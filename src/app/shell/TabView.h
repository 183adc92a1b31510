#pragma once
// A tab widget whose delegate may refuse a selection, and which tells it about selections and about
// changes in the number of tabs. A tab item is represented by its page widget; a module tab's identifier
// is its page's object name.

#include <QPointer>
#include <QTabWidget>

namespace norvatek {

class TabView;

// Every answer has a default, so a delegate implements only what it needs.
class TabViewDelegate {
public:
    virtual ~TabViewDelegate() = default;
    virtual bool tabViewShouldSelectTabViewItem(TabView*, QWidget*) { return true; }
    virtual void tabViewWillSelectTabViewItem(TabView*, QWidget*) {}
    virtual void tabViewDidSelectTabViewItem(TabView*, QWidget*) {}
    virtual bool tabViewShouldCloseTabViewItem(TabView*, QWidget*) { return true; }
    virtual void tabViewDidChangeNumberOfTabViewItems(TabView*) {}
};

class TabView : public QTabWidget {
    Q_OBJECT
public:
    explicit TabView(QWidget* parent = nullptr);

    void setDelegate(TabViewDelegate* delegate) { m_delegate = delegate; }
    TabViewDelegate* delegate() const { return m_delegate; }

    // Asks to select the tab of `item` as a click on it would: the delegate may refuse, and then the
    // current tab stays. Returns whether `item` is selected afterwards.
    bool selectTabViewItem(QWidget* item);

signals:
    // A selection the delegate allowed has happened. Listen to this, not to currentChanged, which also
    // reports selections that were refused and taken back.
    void tabSelected(QWidget* item);

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void onCurrentChanged(int index);
    void didSelect(QWidget* item);

    TabViewDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_current;
    bool m_asking = false;
};

// The tab whose identifier (page object name) is `identifier`, or nullptr.
QWidget* tabViewItemWithIdentifier(const QTabWidget* tabView, const QString& identifier);

// The tab whose identifier (page widget) is `identifier`, or nullptr.
QWidget* tabViewItemWithIdentifier(const QTabWidget* tabView, const QWidget* identifier);

}  // namespace norvatek
