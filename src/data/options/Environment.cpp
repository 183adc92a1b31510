/*
 * Copies the process environment into a name-to-value table and expands "${name}" references in
 * texts from it. Lookups match names exactly, letter case included; only substitute relaxes this,
 * for names it has already replaced in the same text. Each table may own a second, system-wide
 * one, which receives just the variables set through addVariableSystemWide.
 */
#include "data/options/Environment.h"

#include "data/Messages.h"
#include "data/text/UnicodeText.h"
#include "platform/Alert.h"
#include "platform/Text.h"

extern char** environ;

namespace norvatek {
void Environment::environment() {
    // Replaces any earlier system-wide table, so a pointer taken from getSystemWide before this
    // call is no longer valid.
    m_systemWide = std::make_unique<Environment>();
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        // The split is at the first "=", so "A=b=c" gives the name "A" and the value "b=c".
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        m_envVars[std::string(text.substr(0, eq))] = std::string(text.substr(eq + 1));
    }
}

std::optional<std::string> Environment::substitute(std::string_view text) const {
    std::string out;
    std::unordered_map<std::string, std::string> replaced;  // case-folded name -> value
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find("${", pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open + 2);
        if (close == std::string_view::npos || close <= open + 3) break;
        const std::string name(text.substr(open + 2, close - open - 2));
        std::string value;
        // Looked up before the table: with HOME and home both set, "${HOME} ${home}" gives HOME's
        // value twice.
        if (auto it = replaced.find(foldCase(name)); it != replaced.end()) {
            value = it->second;
        } else if (auto var = m_envVars.find(name); var != m_envVars.end()) {
            value = var->second;
            replaced.emplace(foldCase(name), value);
        } else {
            platform::alert(datamsg::kEnvironmentTitle,
                            platform::stringWithFormat(datamsg::kVariableNotSet, name));
            return std::nullopt;
        }
        out.append(text.substr(pos, open - pos));
        out += value;
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

void Environment::addVariableSystemWide(const std::string& name, const std::string& value) {
    addVariable(name, value);
    // The recursion ends at a table that has no system-wide one.
    if (m_systemWide && m_systemWide.get() != this) m_systemWide->addVariableSystemWide(name, value);
}

std::vector<std::string> Environment::getVariableNames() const {
    std::vector<std::string> names;
    names.reserve(m_envVars.size());
    for (const auto& [name, value] : m_envVars) names.push_back(name);
    return names;
}

std::optional<std::string> Environment::getVariableValue(const std::string& name) const {
    const auto it = m_envVars.find(name);
    if (it == m_envVars.end()) return std::nullopt;
    return it->second;
}

}  // namespace norvatek
