#pragma once
// Holds the name of an algorithm (none until one is set). The setter keeps its own copy.

#include <optional>
#include <string>
#include <string_view>

namespace norvatek {

class Algorithm {
public:
    const std::optional<std::string>& algorithm() const { return m_algorithm; }
    void setAlgorithm(std::optional<std::string> name) { m_algorithm = std::move(name); }

private:
    std::optional<std::string> m_algorithm;
};

}  // namespace norvatek
