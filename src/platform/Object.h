#pragma once
// Root of the classes that are looked up by name (algorithm classes) or archived.

#include <atomic>
#include <cstdint>
#include <string>

namespace norvatek::platform {

class KeyedArchiver;
class KeyedUnarchiver;

class Object {
public:
    virtual ~Object() = default;
    // The name under which the class is registered and archived ("InstancesDataset").
    virtual std::string className() const = 0;
};

// An object that can be written to and read from a keyed archive with its fixed keys.
class Codable : public Object {
public:
    Codable() noexcept : m_archiveIdentity(newArchiveIdentity()) {}
    // A copy is another object, with an identity of its own; an assignment keeps the target's.
    Codable(const Codable&) noexcept : Codable() {}
    Codable(Codable&&) noexcept : Codable() {}
    Codable& operator=(const Codable&) noexcept { return *this; }
    Codable& operator=(Codable&&) noexcept { return *this; }
    ~Codable() override = default;

    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Called on a default-constructed object made from the archived class name.
    virtual void initWithCoder(KeyedUnarchiver& coder) = 0;

    // Distinct for every object the process makes, and never given again: a keyed archive knows the objects
    // it has written by it. An address is not enough: an object made only to be written (a form of its
    // owner's data) is freed once written, and the next such object may take its address.
    std::uint64_t archiveIdentity() const noexcept { return m_archiveIdentity; }

private:
    static std::uint64_t newArchiveIdentity() noexcept {
        static std::atomic<std::uint64_t> next{0};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    std::uint64_t m_archiveIdentity;
};

}  // namespace norvatek::platform
