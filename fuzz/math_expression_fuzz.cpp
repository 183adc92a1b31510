// The transformation expression language: parse, evaluate by name and bound to positions; both
// evaluations agree.

#include "FuzzSupport.h"
#include "data/expressions/MathematicalExpression.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    MathematicalExpression expression;
    const auto tree = expression.parse(fuzz::asText(data, size));
    if (!tree) return 0;
    const MathSymbols symbols{{"X", 1.5}, {"Y", -2.0}, {"A", 0.0}};
    const double byName = tree->eval(symbols);
    // The positions must match the values given to evalBound below: X at 0 is 1.5, Y at 1 is -2.0,
    // A at 2 is 0.0.
    const std::vector<std::string> names{"X", "Y", "A"};
    tree->bindSymbols(names);
    const double bound = tree->evalBound(std::vector<double>{1.5, -2.0, 0.0});
    // NaN never equals itself, so two NaN results need their own test to count as agreement.
    fuzz::require((std::isnan(byName) && std::isnan(bound)) || byName == bound, "bound evaluation agrees");
    return 0;
}
