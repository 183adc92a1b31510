#pragma once
// Exceptions of the data layer. Each carries a short name (the kind of failure) and the reason shown to
// the user; `what()` is the reason.

#include "platform/Errors.h"

#include <string>

namespace norvatek {

class NamedDataError : public NorvatekError {
public:
    NamedDataError(std::string name, const std::string& reason)
        : NorvatekError(reason), m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    std::string reason() const { return what(); }

private:
    std::string m_name;
};

// Raised by Utilities::normalize when the sum is NaN or zero; the array is left untouched.
class NormalizeError : public NamedDataError {
public:
    using NamedDataError::NamedDataError;
};

}  // namespace norvatek

namespace norvatek {

// The failure of a data-file reader, raised after its alert: the load is abandoned.
class ParseError : public NamedDataError {
public:
    ParseError()
        : NamedDataError("Big DataBase or incoming/Transaction Parsing Error",
                         "Error processing base or transaction files") {}
};

}  // namespace norvatek
