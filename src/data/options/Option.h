#pragma once
// Describes one option of an option-driven class, for listOptions and help texts.

#include <string>

namespace norvatek {

struct Option {
    std::string m_Description;  // help text, usually beginning with a tab
    std::string m_Synopsis;     // usage form, such as "-N <range>"
    std::string m_Name;         // name without the minus sign
    long m_NumArguments = 0;    // 0 for a flag, 1 for an option with a value

    Option() = default;
    // The arguments come in the order description, name, number of arguments, synopsis.
    Option(std::string description, std::string name, long numArguments, std::string synopsis)
        : m_Description(std::move(description)),
          m_Synopsis(std::move(synopsis)),
          m_Name(std::move(name)),
          m_NumArguments(numArguments) {}

    const std::string& description() const { return m_Description; }
    const std::string& name() const { return m_Name; }
    long numArguments() const { return m_NumArguments; }
    const std::string& synopsis() const { return m_Synopsis; }
};

}  // namespace norvatek
