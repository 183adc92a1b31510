// The attribute expression language (infix to postfix, then evaluation over a row).

#include "FuzzSupport.h"
#include "data/expressions/AttributeExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    AttributeExpression expression;
    expression.convertInfixToPostfix(fuzz::asText(data, size));
    (void)expression.evaluate(std::vector<double>{2.0, 3.0, -1.0});
    (void)expression.getPostFixExpression();
    return 0;
}
