/*
 * Keeps one process-wide map from class names to factories, with each access under its mutex.
 * Creating an object looks the factory up first and then runs it. An unknown name gives a null
 * pointer.
 */
#include "platform/ClassRegistry.h"

#include <map>
#include <mutex>

namespace norvatek::platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, ClassRegistry::Factory, std::less<>> factories;
};

Registry& registry() {
    // Built on first use, so registering does not depend on the order of static initialisation.
    static Registry r;
    return r;
}

}  // namespace

void ClassRegistry::add(const std::string& name, Factory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[name] = std::move(factory);
}

bool ClassRegistry::contains(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.find(name) != r.factories.end();
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view name) {
    // The copy outlives the lock: while it runs, the factory may call the registry itself or be
    // replaced by another thread.
    Factory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(name);
        if (it == r.factories.end()) return nullptr;
        factory = it->second;
    }
    return factory();
}

std::vector<std::string> ClassRegistry::names() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (const auto& [name, f] : r.factories) out.push_back(name);
    return out;
}

}  // namespace norvatek::platform
