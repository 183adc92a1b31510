#pragma once
// Names of the notifications the application shell posts or observes on the default centre (those about
// the current dataset come from the workspace).

#include "workspace/Notifications.h"

namespace norvatek::notifications {

// Posted by the browser view: the selected tab changed (object: the tab's view), the number of tabs changed.
inline constexpr const char* kTabChanged = "MA_Notify_TabChanged";
inline constexpr const char* kTabCountChanged = "MA_Notify_TabCountChanged";

}  // namespace norvatek::notifications
