// Option strings: the elements split from any text, joined and split again, are the same elements
// (empty ones aside).

#include "FuzzSupport.h"
#include "data/core/Utilities.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    auto elements = Utilities::splitOptions(fuzz::asText(data, size));
    std::erase(elements, "");
    auto again = Utilities::splitOptions(Utilities::joinOptions(elements));
    std::erase(again, "");
    fuzz::require(again == elements, "splitting a joined option string gives its elements");
    return 0;
}
