#pragma once
// Root of the classes that are looked up by name (algorithm classes) or archived.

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
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Called on a default-constructed object made from the archived class name.
    virtual void initWithCoder(KeyedUnarchiver& coder) = 0;
};

}  // namespace norvatek::platform
