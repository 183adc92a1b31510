// XML option documents: parse, validate, turn into an option array and a command line.

#include "FuzzSupport.h"
#include "data/options/XMLOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    XMLOptions options;
    if (!options.parse(fuzz::asText(data, size))) return 0;
    (void)options.getValidating();
    (void)options.toArray();
    (void)options.toCommandLine();
    (void)options.toString();
    return 0;
}
