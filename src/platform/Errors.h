#pragma once
// Base of every named exception the system raises; each carries the text shown to the user.

#include <stdexcept>
#include <string>

namespace norvatek {

class NorvatekError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An internal fault of the platform services (a folder that cannot be created, an unreadable archive).
class InternalError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

}  // namespace norvatek
