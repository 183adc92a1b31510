#pragma once
// Named notifications with synchronous observers (the default centre of the application).

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvatek::platform {

struct Notification {
    std::string name;
    std::any object;  // usually empty
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `observer` identifies the subscriber for removal (usually `this`).
    void addObserver(const void* observer, std::string name, Callback callback);
    void removeObserver(const void* observer);                          // every subscription
    void removeObserver(const void* observer, const std::string& name);  // one name
    // Delivers to every observer of `name`, in order of subscription, before returning. Observers added
    // or removed during delivery take effect from the next post.
    void post(const std::string& name, std::any object = {});

    std::size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        const void* observer;
        std::string name;
        std::shared_ptr<Callback> callback;
    };
    std::vector<Entry> m_entries;
};

}  // namespace norvatek::platform
