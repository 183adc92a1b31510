#pragma once
// Failure codes of the mixture-model clustering library, their messages and console report, and the
// console sink the library writes its progress and reports to.
//
// Every failure inside the library is one `MXLErrorType` code. It travels as a `MixtureError` exception
// that carries the code (and its message as the exception text); catchers decide by the code whether an
// estimation, a try or the whole run ends.

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/Errors.h"

namespace norvatek {

// 0 is "no error"; failures run from 1 to 143 with holes (79 and 93 to 98 are never raised; 99 and 100
// are raised without a message).
enum MXLErrorType : std::int32_t { mxlNoError = 0 };

// The message of a code; the empty text for codes without one and for any value outside 0..143.
std::string mixtureErrorText(std::int32_t code);

class MixtureError : public NorvatekError {
public:
    explicit MixtureError(std::int32_t code);
    // A failure with a reason more particular than its code's message (the line and field of a value that
    // could not be read, and why): the reason is the exception text, and what the console and alerts say.
    MixtureError(std::int32_t code, const std::string& reason);
    MXLErrorType code() const { return m_code; }

private:
    MXLErrorType m_code;
};

// Raises `code` as a MixtureError, with its message or the reason given.
[[noreturn]] void raiseMixtureError(std::int32_t code);
[[noreturn]] void raiseMixtureError(std::int32_t code, const std::string& reason);

// The console report of one code: "MIXLIB ERROR (<code>) :" and the message with the spacing of its group
// (the failure's own reason in place of the message when it has one).
class MXLErrorPrinter {
public:
    explicit MXLErrorPrinter(std::int32_t code)
        : m_code(static_cast<MXLErrorType>(code)), m_text(mixtureErrorText(code)) {}
    explicit MXLErrorPrinter(const MixtureError& error) : m_code(error.code()), m_text(error.what()) {}
    void printMessage() const;

private:
    MXLErrorType m_code;
    std::string m_text;
};

// The console of the library on this thread: a sink that drops everything unless a scope installs a stream.
// Quiet runs install nothing (or a null sink), so nothing reaches the terminal.
std::ostream& mixtureConsole();

class MixtureConsoleScope {
public:
    // A null stream silences the console for the scope.
    explicit MixtureConsoleScope(std::ostream* stream);
    ~MixtureConsoleScope();
    MixtureConsoleScope(const MixtureConsoleScope&) = delete;
    MixtureConsoleScope& operator=(const MixtureConsoleScope&) = delete;

private:
    std::ostream* m_previous;
};

}  // namespace norvatek
