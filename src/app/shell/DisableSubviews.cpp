#include "app/shell/DisableSubviews.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>

#include <vector>

namespace norvatek {
namespace {

constexpr const char* kTagProperty = "norvatekTag";

bool isControl(const QWidget* view) {
    return qobject_cast<const QAbstractButton*>(view) || qobject_cast<const QLineEdit*>(view) ||
           qobject_cast<const QComboBox*>(view) || qobject_cast<const QAbstractSpinBox*>(view) ||
           qobject_cast<const QAbstractSlider*>(view) || qobject_cast<const QAbstractItemView*>(view) ||
           qobject_cast<const QTextEdit*>(view) || qobject_cast<const QPlainTextEdit*>(view);
}

bool inRange(const QWidget* view, TagRange range) {
    const auto tag = static_cast<std::uint64_t>(viewTag(view));  // a negative tag is far out of range
    return tag >= range.location && tag - range.location < range.length;
}

bool hasTag(const QWidget* view, const std::set<std::int64_t>& tags) {
    return tags.count(viewTag(view)) > 0;
}

bool isOfType(const QWidget* view, const QMetaObject& type) {
    return view->metaObject()->inherits(&type);
}

}  // namespace

void setViewTag(QWidget* view, std::int64_t tag) {
    view->setProperty(kTagProperty, QVariant::fromValue<qint64>(tag));
}

std::int64_t viewTag(const QWidget* view) {
    const QVariant tag = view->property(kTagProperty);
    return tag.isValid() ? tag.toLongLong() : -1;
}

void disableSubviews(QWidget* view, bool disable, const ViewFilter& filter) {
    for (QWidget* subview : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (subview->isWindow()) continue;  // a dialog parented to the view is not inside it
        if (!isControl(subview)) disableSubviews(subview, disable, filter);
        if ((!filter || filter(subview)) && isControl(subview)) subview->setEnabled(!disable);
    }
}

void disableSubviews(QWidget* view, bool disable) {
    disableSubviews(view, disable, ViewFilter{});
}

void disableSubviews(QWidget* view, bool disable, const QMetaObject& ofType) {
    disableSubviews(view, disable, [&ofType](const QWidget* s) { return isOfType(s, ofType); });
}

void disableSubviews(QWidget* view, bool disable, TagRange inTagRange) {
    disableSubviews(view, disable, [inTagRange](const QWidget* s) { return inRange(s, inTagRange); });
}

void disableSubviews(QWidget* view, bool disable, std::int64_t startTag, std::int64_t endTag) {
    const TagRange range{static_cast<std::uint64_t>(startTag),
                         static_cast<std::uint64_t>(endTag - startTag + 1)};
    disableSubviews(view, disable, range);
}

void disableSubviews(QWidget* view, bool disable, const std::set<std::int64_t>& withTags) {
    disableSubviews(view, disable, [&withTags](const QWidget* s) { return hasTag(s, withTags); });
}

void disableSubviews(QWidget* view, bool disable, const QMetaObject& ofType, TagRange inTagRange) {
    disableSubviews(view, disable, [&ofType, inTagRange](const QWidget* s) {
        return isOfType(s, ofType) && inRange(s, inTagRange);
    });
}

void disableSubviews(QWidget* view, bool disable, const QMetaObject& ofType,
                     const std::set<std::int64_t>& withTags) {
    disableSubviews(view, disable, [&ofType, &withTags](const QWidget* s) {
        return isOfType(s, ofType) && hasTag(s, withTags);
    });
}

// Holds its controls disabled. A control's own wish (the toolkit's mark of a control disabled for itself,
// which every enabling and disabling of the control sets or clears) is left to whoever asks: the keeper
// disables a control without marking it, and an enabling that reaches it (its own, or its box's passed
// on) is undone as it is delivered. The wish left at the end is what the control comes back to.
class SubviewsHeldDisabled::Keeper : public QObject {
public:
    // The controls inside the view, in the order disableSubviews switches them: the deepest first.
    void holdInside(QWidget* view, const ViewFilter& filter) {
        for (QWidget* subview : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (subview->isWindow()) continue;
            if (!isControl(subview)) holdInside(subview, filter);
            if ((!filter || filter(subview)) && isControl(subview)) hold(subview);
        }
    }

    void hold(QWidget* control) {
        for (const auto& held : m_held)
            if (held == control) return;
        m_held.emplace_back(control);
        control->installEventFilter(this);
        if (control->isEnabled()) disableKeepingWish(control);
    }

    void release() {
        // The last held first, the reverse of holding.
        for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) {
            QWidget* control = *it;
            if (!control) continue;
            control->removeEventFilter(this);
            control->setEnabled(!control->testAttribute(Qt::WA_ForceDisabled));
        }
        m_held.clear();
    }

    bool holds(const QWidget* control) const {
        for (const auto& held : m_held)
            if (held == control) return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::EnabledChange || m_disabling) return false;
        auto* control = static_cast<QWidget*>(watched);
        if (holds(control) && control->isEnabled()) disableKeepingWish(control);
        return false;
    }

private:
    // Disabled, with its own wish as it was (it was enabled: its wish is to be enabled).
    void disableKeepingWish(QWidget* control) {
        m_disabling = true;
        control->setEnabled(false);
        control->setAttribute(Qt::WA_ForceDisabled, false);
        m_disabling = false;
    }

    std::vector<QPointer<QWidget>> m_held;
    bool m_disabling = false;
};

SubviewsHeldDisabled::SubviewsHeldDisabled(const std::vector<QWidget*>& views, const ViewFilter& filter)
    : m_keeper(std::make_unique<Keeper>()) {
    for (QWidget* view : views)
        if (view) m_keeper->holdInside(view, filter);
}

SubviewsHeldDisabled::~SubviewsHeldDisabled() {
    m_keeper->release();
}

bool SubviewsHeldDisabled::holds(const QWidget* control) const {
    return m_keeper->holds(control);
}

}  // namespace norvatek
