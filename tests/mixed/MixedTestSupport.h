#pragma once
// Helpers of the additive-model tests: the reference values of tests/fixtures/mixed/additive_models.txt
// (written by additive_models.R next to it).

#include <map>
#include <string>
#include <vector>

#include "numerics/NumericsTestSupport.h"

namespace norvatek::test {

inline const std::map<std::string, std::vector<double>>& additiveReference() {
    static const auto table = readNamedRows("mixed/additive_models.txt");
    return table;
}

}  // namespace norvatek::test
