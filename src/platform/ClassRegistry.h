#pragma once
// Class lookup by name. Each subsystem registers its classes in an explicit registration function
// (no reliance on static initialisers, which static libraries may drop).

#include "platform/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek::platform {

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    // Registers (or replaces) a factory under `name`.
    static void add(const std::string& name, Factory factory);
    template <typename T>
    static void add(const std::string& name) {
        add(name, [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); });
    }
    // Registers T under its own className().
    template <typename T>
    static void add() {
        add<T>(T().className());
    }

    static bool contains(std::string_view name);
    // A new object of the named class, or nullptr when the name is unknown.
    static std::shared_ptr<Object> create(std::string_view name);
    // A new object of the named class if it is a T, else nullptr.
    template <typename T>
    static std::shared_ptr<T> createAs(std::string_view name) {
        return std::dynamic_pointer_cast<T>(create(name));
    }
    // Registered names, sorted.
    static std::vector<std::string> names();
};

}  // namespace norvatek::platform
