/*
 * Delivers a fit's messages, dropping trailing newlines only for the log.
 */
#include "numerics/FitLib.h"

#include "platform/Log.h"

namespace norvatek {

void FitLib::append(std::string_view text) {
    if (output) {
        output->append(text);
        return;
    }
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    // Text of newlines alone, such as "\n\n", logs nothing.
    if (!text.empty()) platform::logMessage(platform::LogLevel::Warning, text);
}

}  // namespace norvatek
