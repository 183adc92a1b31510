#pragma once
// An optional Json value kept behind a pointer, so that a class holding one compiles against the Json
// declaration alone and only the files that read or write the value parse the whole Json library.
// It behaves as std::optional<Json>: copies are deep, an empty holder reads as std::nullopt.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

namespace norvatek::platform {

using Json = nlohmann::ordered_json;

class OptionalJson {
public:
    OptionalJson() noexcept;
    OptionalJson(std::nullopt_t) noexcept;
    OptionalJson(Json value);
    OptionalJson(std::optional<Json> value);
    OptionalJson(const OptionalJson& other);
    OptionalJson(OptionalJson&& other) noexcept;
    OptionalJson& operator=(const OptionalJson& other);
    OptionalJson& operator=(OptionalJson&& other) noexcept;
    OptionalJson& operator=(std::nullopt_t) noexcept;
    OptionalJson& operator=(Json value);
    OptionalJson& operator=(std::optional<Json> value);
    ~OptionalJson();

    // The value as a std::optional (a shared empty one when nothing is held).
    const std::optional<Json>& get() const noexcept;
    bool has_value() const noexcept;
    explicit operator bool() const noexcept { return has_value(); }
    // The held value; throws std::bad_optional_access when there is none.
    Json& value();
    const Json& value() const;
    Json& operator*() { return value(); }
    const Json& operator*() const { return value(); }
    Json* operator->() { return &value(); }
    const Json* operator->() const { return &value(); }
    void reset() noexcept;

private:
    // Null or holding a value: never an empty optional, so has_value() is a pointer test.
    std::unique_ptr<std::optional<Json>> m_value;
};

}  // namespace norvatek::platform
