/*
 * Holds the optional value in a heap box, with a null pointer standing for "no value".
 * Constructors and assignments that take a value go through one helper that keeps this rule, and
 * the readers rely on it. The special members are defined here because they need the complete Json
 * type.
 */
#include "platform/OptionalJson.h"

#include <nlohmann/json.hpp>

namespace norvatek::platform {
namespace {

// An empty optional becomes a null pointer, never a box around nothing.
std::unique_ptr<std::optional<Json>> boxed(std::optional<Json> value) {
    if (!value) return nullptr;
    return std::make_unique<std::optional<Json>>(std::move(value));
}

}  // namespace

OptionalJson::OptionalJson() noexcept = default;
OptionalJson::OptionalJson(std::nullopt_t) noexcept {}
OptionalJson::OptionalJson(Json value) : m_value(boxed(std::move(value))) {}
OptionalJson::OptionalJson(std::optional<Json> value) : m_value(boxed(std::move(value))) {}
OptionalJson::OptionalJson(const OptionalJson& other)
    : m_value(other.m_value ? boxed(*other.m_value) : nullptr) {}
// Moving takes the box itself, so the source is left empty, whereas a moved-from std::optional
// still holds a value.
OptionalJson::OptionalJson(OptionalJson&& other) noexcept = default;
OptionalJson& OptionalJson::operator=(OptionalJson&& other) noexcept = default;
OptionalJson::~OptionalJson() = default;

OptionalJson& OptionalJson::operator=(const OptionalJson& other) {
    // The copy is finished before the old box is freed, so a copy that throws leaves this holder
    // unchanged.
    if (this != &other) m_value = other.m_value ? boxed(*other.m_value) : nullptr;
    return *this;
}

OptionalJson& OptionalJson::operator=(std::nullopt_t) noexcept {
    m_value.reset();
    return *this;
}

OptionalJson& OptionalJson::operator=(Json value) {
    m_value = boxed(std::move(value));
    return *this;
}

OptionalJson& OptionalJson::operator=(std::optional<Json> value) {
    m_value = boxed(std::move(value));
    return *this;
}

const std::optional<Json>& OptionalJson::get() const noexcept {
    static const std::optional<Json> none;
    // A reference to a held value lasts only until the next assignment, move or reset replaces the
    // box.
    return m_value ? *m_value : none;
}

bool OptionalJson::has_value() const noexcept {
    return m_value != nullptr;
}

Json& OptionalJson::value() {
    if (!m_value) throw std::bad_optional_access();
    // The first star opens the box, the second the optional, which needs no check because a box is
    // never empty.
    return **m_value;
}

const Json& OptionalJson::value() const {
    if (!m_value) throw std::bad_optional_access();
    return **m_value;
}

void OptionalJson::reset() noexcept {
    m_value.reset();
}

}  // namespace norvatek::platform
