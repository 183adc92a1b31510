#include "app/shell/TabView.h"

#include <QSignalBlocker>

namespace norvatek {

TabView::TabView(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, &TabView::onCurrentChanged);
}

// Every change of the current tab (click, keyboard, wheel, a removal) arrives here. Unless there is no
// earlier tab to stay on, the change is taken back at once and put to the delegate, so a refused tab
// never becomes the current one while its refusal is shown.
void TabView::onCurrentChanged(int index) {
    QWidget* requested = widget(index);
    QWidget* previous = m_current;
    if (!m_delegate || !previous || indexOf(previous) < 0 || !requested) {
        m_current = requested;
        if (requested) didSelect(requested);
        return;
    }
    {
        const QSignalBlocker blocker(this);
        setCurrentWidget(previous);
    }
    if (!m_asking) selectTabViewItem(requested);
}

bool TabView::selectTabViewItem(QWidget* item) {
    if (!item || indexOf(item) < 0) return false;
    if (item == currentWidget()) return true;
    if (m_delegate) {
        bool allowed = false;
        {
            // Selections made while the delegate's alerts are up are taken back.
            m_asking = true;
            struct Done {
                bool& flag;
                ~Done() { flag = false; }
            } done{m_asking};
            allowed = m_delegate->tabViewShouldSelectTabViewItem(this, item);
        }
        if (!allowed || indexOf(item) < 0) return false;
        m_delegate->tabViewWillSelectTabViewItem(this, item);
    }
    {
        const QSignalBlocker blocker(this);
        setCurrentWidget(item);
    }
    m_current = item;
    didSelect(item);
    return true;
}

void TabView::didSelect(QWidget* item) {
    if (m_delegate) m_delegate->tabViewDidSelectTabViewItem(this, item);
    emit tabSelected(item);
}

void TabView::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    if (m_delegate) m_delegate->tabViewDidChangeNumberOfTabViewItems(this);
}

void TabView::tabRemoved(int index) {
    QTabWidget::tabRemoved(index);
    if (m_delegate) m_delegate->tabViewDidChangeNumberOfTabViewItems(this);
}

QWidget* tabViewItemWithIdentifier(const QTabWidget* tabView, const QString& identifier) {
    for (int i = 0; i < tabView->count(); ++i)
        if (tabView->widget(i)->objectName() == identifier) return tabView->widget(i);
    return nullptr;
}

QWidget* tabViewItemWithIdentifier(const QTabWidget* tabView, const QWidget* identifier) {
    const int index = identifier ? tabView->indexOf(const_cast<QWidget*>(identifier)) : -1;
    return index < 0 ? nullptr : tabView->widget(index);
}

}  // namespace norvatek
