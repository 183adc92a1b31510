#include "app/shell/DisableSubviews.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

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

}  // namespace norvatek
