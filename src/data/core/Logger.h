#pragma once
// The interface through which long-running jobs report log lines and status lines. The base class
// discards both; a caller that wants them overrides these.

#include <string_view>

namespace norvatek {

class Logger {
public:
    virtual ~Logger() = default;
    virtual void logMessage(std::string_view /*message*/) {}
    virtual void statusMessage(std::string_view /*message*/) {}
};

}  // namespace norvatek
