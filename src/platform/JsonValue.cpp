/*
 * Holds the members that need Json's full definition; assignment writes into the Json already
 * allocated, so references handed out earlier see the new value.
 */
#include "platform/JsonValue.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace norvatek::platform {

JsonValue::JsonValue() : m_value(std::make_unique<Json>()) {}
JsonValue::JsonValue(Json value) : m_value(std::make_unique<Json>(std::move(value))) {}
JsonValue::JsonValue(const JsonValue& other) : m_value(std::make_unique<Json>(*other.m_value)) {}
JsonValue::~JsonValue() = default;

JsonValue JsonValue::object() {
    return JsonValue(Json::object());
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) *m_value = *other.m_value;
    return *this;
}

JsonValue& JsonValue::operator=(Json value) {
    *m_value = std::move(value);
    return *this;
}

Json& JsonValue::operator[](const std::string& key) {
    return (*m_value)[key];
}
const Json& JsonValue::operator[](const std::string& key) const {
    // unique_ptr does not pass on constness, so without as_const this would insert a missing key;
    // the const lookup requires the key to be present.
    return std::as_const(*m_value)[key];
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    return *a.m_value == *b.m_value;
}

}  // namespace norvatek::platform
