#pragma once
// A table of named text variables and the substitution of references "${name}" in texts. A new
// Environment holds no variables and no system-wide environment; `environment` fills it from the process
// environment.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvatek {

class Environment {
public:
    // Makes a fresh, empty system-wide environment and copies every process variable into this table.
    void environment();
    Environment* getSystemWide() const { return m_systemWide.get(); }

    static bool containsEnvVariables(std::string_view text) {
        return text.find("${") != std::string_view::npos;
    }
    // Every reference replaced by its value, left to right, each once: values are not searched for further
    // references, so a variable that names itself cannot loop. A later reference whose name differs only
    // in letter case from one already replaced takes the same value. An unset variable alerts and
    // answers nothing; a malformed reference (no "}" after the "${", a name shorter than two characters)
    // ends the substitution with the rest of the text as it stands.
    std::optional<std::string> substitute(std::string_view text) const;

    void addVariable(const std::string& name, const std::string& value) { m_envVars[name] = value; }
    // Sets the variable here and in the system-wide environment (and its own, in turn).
    void addVariableSystemWide(const std::string& name, const std::string& value);
    void removeVariable(const std::string& name) { m_envVars.erase(name); }
    std::vector<std::string> getVariableNames() const;
    std::optional<std::string> getVariableValue(const std::string& name) const;

private:
    std::unique_ptr<Environment> m_systemWide;
    std::unordered_map<std::string, std::string> m_envVars;
};

}  // namespace norvatek
