#pragma once
// The process locale as the application has it when the user's language is, say, German: the desktop
// toolkit sets the C library's locale from the environment as it starts (setlocale(LC_ALL, "")), and the
// date library takes its default locale from the same environment. A scope sets both to one locale (such as
// "de_DE.UTF-8") and puts back the process's earlier locale (the "C" one, or the environment's in a run of
// the suite under another locale) and the date library's earlier default when it ends.
//
// A machine where that locale was never compiled (scripts/install-deps.sh compiles de_DE and fr_FR) gets it
// compiled once into a folder of the tests' own under the temporary folder, from the C library's locale
// sources, and the C library is pointed there (LOCPATH). Where not even that can be done, active() says no
// and why(), and the date library's default is set all the same.

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace norvatek::testing {

class ProcessLocaleScope {
public:
    explicit ProcessLocaleScope(const std::string& name)
        : m_before(std::setlocale(LC_ALL, nullptr)), m_icuBefore(icu::Locale::getDefault()) {
        if (const char* before = std::getenv("LOCPATH")) m_locPathBefore = before;
        m_active = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        if (!m_active) m_active = compiled(name) && std::setlocale(LC_ALL, name.c_str()) != nullptr;
        if (!m_active && m_why.empty()) m_why = "the C library cannot set the locale " + name;
        UErrorCode status = U_ZERO_ERROR;
        // The date library's name for the "C" locale.
        const std::string icuName = name == "C" || name == "POSIX" ? "en_US_POSIX" : name;
        icu::Locale::setDefault(icu::Locale::createCanonical(icuName.c_str()), status);
    }
    ~ProcessLocaleScope() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_icuBefore, status);
        if (m_locPathBefore)
            ::setenv("LOCPATH", m_locPathBefore->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        std::setlocale(LC_ALL, m_before.c_str());
    }
    ProcessLocaleScope(const ProcessLocaleScope&) = delete;
    ProcessLocaleScope& operator=(const ProcessLocaleScope&) = delete;

    // Whether the C library's locale is the one asked for.
    bool active() const { return m_active; }
    const std::string& why() const { return m_why; }

private:
    // Compiles "de_DE.UTF-8" (language and territory "de_DE", character map "UTF-8") into the tests' own
    // locale folder unless it is there, and points the C library at that folder. Test programs that run at
    // the same time each compile into a folder of their own and the first to finish puts its folder in place.
    bool compiled(const std::string& name) {
        namespace fs = std::filesystem;
        const auto dot = name.find('.');
        const std::string source = name.substr(0, dot);
        const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
        std::error_code ec;
        if (!fs::exists("/usr/share/i18n/locales/" + source, ec)) {
            m_why = "the locale sources of " + source + " are not installed (Debian package locales)";
            return false;
        }
        const fs::path root = fs::temp_directory_path(ec) / ("norvatek-locales-" + std::to_string(::getuid()));
        const fs::path target = root / name;
        if (!fs::exists(target / "LC_NUMERIC", ec)) {
            fs::create_directories(root, ec);
            const fs::path work = root / (".work-" + std::to_string(::getpid()));
            fs::remove_all(work, ec);
            fs::create_directories(work, ec);
            const std::string command = "localedef -i '" + source + "' -f '" + charmap + "' '" +
                                        (work / name).string() + "' >/dev/null 2>&1";
            // localedef warns (and answers 1) about details of some sources while still writing the locale.
            [[maybe_unused]] const int status = std::system(command.c_str());
            fs::rename(work / name, target, ec);
            fs::remove_all(work, ec);
            if (!fs::exists(target / "LC_NUMERIC", ec)) {
                m_why = "localedef could not compile " + name;
                return false;
            }
        }
        ::setenv("LOCPATH", root.c_str(), 1);
        return true;
    }

    std::string m_before;  // as setlocale names it, every category's part
    icu::Locale m_icuBefore;
    std::optional<std::string> m_locPathBefore;
    bool m_active = false;
    std::string m_why;
};

}  // namespace norvatek::testing
