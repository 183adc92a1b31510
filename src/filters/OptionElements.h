#pragma once
// The option elements of an option text such as "OneR -B 3" (a class name followed by options):
// split at white space (a quoted run stays one element), then each "-name" followed by its value joined
// into the one element "-name value" that the option readers expect. A value is an element that does not
// begin with "-", or a negative number. An element written quoted ("\"-B 3\"", as option texts made from
// getOptions are) is already whole; a whole option text in quotes is read inside them.

#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

std::vector<std::string> optionElements(std::string_view optionText);

}  // namespace norvatek
