#pragma once
// Two runs of the same work write the same report but for what they measured: the seconds a model took to
// build or to test, the running time of the mixture library, and the date and clock of the report's heading.
// maskMeasured() replaces exactly those by "#" and leaves every other character alone, so a test that
// compares two reports compares everything they computed, on a busy machine and across midnight alike.
// Every comparison of reports in the tests goes through it.

#include <regex>
#include <string>

namespace norvatek::testing {

inline std::string maskMeasured(const std::string& report) {
    // "Time taken to build model: 0.01 seconds", "Time taken to test model on training data: 0 seconds",
    // "duree de l'executable :3 seconds".
    static const std::regex times(R"((Time taken to [^:\n]*: |duree de l'executable :)[0-9]+(\.[0-9]+)? seconds)");
    // A heading's "Date: ..." line, whatever the date's form.
    static const std::regex date("(^|\n)Date: [^\n]*");
    return std::regex_replace(std::regex_replace(report, times, "$1# seconds"), date, "$1Date: #");
}

}  // namespace norvatek::testing
