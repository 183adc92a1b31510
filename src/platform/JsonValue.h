#pragma once
// A Json value kept behind a pointer, for classes that hold a dictionary but whose headers should compile
// against the Json declaration alone. It always holds a value (null at first); copies are deep.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace norvatek::platform {

using Json = nlohmann::ordered_json;

class JsonValue {
public:
    JsonValue();
    explicit JsonValue(Json value);
    JsonValue(const JsonValue& other);
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(Json value);
    ~JsonValue();
    // An empty dictionary, for members that start as one.
    static JsonValue object();

    Json& get() noexcept { return *m_value; }
    const Json& get() const noexcept { return *m_value; }
    operator Json&() noexcept { return *m_value; }
    operator const Json&() const noexcept { return *m_value; }
    Json& operator*() noexcept { return *m_value; }
    const Json& operator*() const noexcept { return *m_value; }
    Json* operator->() noexcept { return m_value.get(); }
    const Json* operator->() const noexcept { return m_value.get(); }
    // The entry under `key`, made (null) when absent, as Json's own operator[] does.
    Json& operator[](const std::string& key);
    const Json& operator[](const std::string& key) const;

    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    std::unique_ptr<Json> m_value;  // never null: there is no moved-from state
};

}  // namespace norvatek::platform
