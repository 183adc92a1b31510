#pragma once
// Enables or disables, recursively, the controls inside a view: all of them, or those picked by class,
// by tag range or by a set of tags. Windows use it to lock their controls until data or a model is ready.
//
// A "control" is a widget a user operates (buttons, line and text edits, combo and spin boxes, sliders,
// item views); containers (plain widgets, frames, group boxes) are descended into but never switched
// themselves, so their other children stay as they are. A control's own inner widgets (a spin box's
// editor, an item view's scroll bars) belong to the control and are left to it.

#include <QMetaObject>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace norvatek {

// The tag of a view, an integer that windows give their controls to address them in groups; a view
// without one has tag -1.
void setViewTag(QWidget* view, std::int64_t tag);
std::int64_t viewTag(const QWidget* view);

// Location and length of a range of unsigned tags.
struct TagRange {
    std::uint64_t location = 0;
    std::uint64_t length = 0;
};

using ViewFilter = std::function<bool(const QWidget*)>;

// `disable` true disables, false enables. The deepest controls are handled first.
void disableSubviews(QWidget* view, bool disable);
void disableSubviews(QWidget* view, bool disable, const ViewFilter& filter);   // an empty filter accepts all
void disableSubviews(QWidget* view, bool disable, const QMetaObject& ofType);  // the class or a subclass
void disableSubviews(QWidget* view, bool disable, TagRange inTagRange);
// Both ends included: the range from `startTag` with length endTag - startTag + 1.
void disableSubviews(QWidget* view, bool disable, std::int64_t startTag, std::int64_t endTag);
void disableSubviews(QWidget* view, bool disable, const std::set<std::int64_t>& withTags);
void disableSubviews(QWidget* view, bool disable, const QMetaObject& ofType, TagRange inTagRange);
void disableSubviews(QWidget* view, bool disable, const QMetaObject& ofType,
                     const std::set<std::int64_t>& withTags);

// Disables the controls inside the views that the filter accepts (each control once, however many of the
// views hold it) and holds them disabled while it lives: a control that is enabled meanwhile (a window
// showing its state again, a step that enables what it has done) is disabled again at once, and is
// remembered as enabled. When the hold ends, every control it holds is enabled if it was enabled before
// the hold or was enabled meanwhile, and stays disabled otherwise. A control deleted meanwhile is let go.
class SubviewsHeldDisabled {
public:
    SubviewsHeldDisabled(const std::vector<QWidget*>& views, const ViewFilter& filter = {});
    ~SubviewsHeldDisabled();
    SubviewsHeldDisabled(const SubviewsHeldDisabled&) = delete;
    SubviewsHeldDisabled& operator=(const SubviewsHeldDisabled&) = delete;

    // Whether the control is among those held.
    bool holds(const QWidget* control) const;

private:
    class Keeper;
    std::unique_ptr<Keeper> m_keeper;
};

}  // namespace norvatek
