/*
 * Keeps one flat list of subscriptions and delivers each post synchronously on the caller's
 * thread. A post first gathers the matching callbacks, then runs them one by one, so a callback
 * may itself change the list or post again.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace norvatek::platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

// Nothing is merged: subscribing the same observer to the same name twice gets it called twice per
// post.
void NotificationCenter::addObserver(const void* observer, std::string name, Callback callback) {
    m_entries.push_back({observer, std::move(name), std::make_shared<Callback>(std::move(callback))});
}

void NotificationCenter::removeObserver(const void* observer) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NotificationCenter::post(const std::string& name, std::any object) {
    Notification note{name, std::move(object)};
    // Copy first: an observer may subscribe or unsubscribe while being notified.
    std::vector<std::pair<const void*, std::shared_ptr<Callback>>> targets;
    for (const auto& e : m_entries)
        if (e.name == name) targets.emplace_back(e.observer, e.callback);
    for (const auto& [observer, callback] : targets) {
        // The list is searched again before each call, so if A's callback removes B, B is skipped
        // in this same post. Comparing the callback pointer too means a removal followed by a new
        // subscription does not revive the old target.
        bool stillSubscribed = std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
            return e.observer == observer && e.callback == callback;
        });
        if (stillSubscribed) (*callback)(note);
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; }));
}

}  // namespace norvatek::platform
