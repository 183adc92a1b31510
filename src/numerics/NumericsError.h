#pragma once
// The numerical library refuses bad arguments, singular matrices, exhausted work space and failed
// convergence by throwing one of its fixed texts (numerics/Messages.h). Callers that must survive
// (the test dispatcher, the distribution tables, the regression analysis) catch this type and show
// the text as it stands.

#include "platform/Errors.h"

namespace norvatek {

class NumericsError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

// Throws `text` as a NumericsError.
[[noreturn]] inline void numericsFail(const char* text) {
    throw NumericsError(text);
}

}  // namespace norvatek
