// The CSV loader on any file: it loads a dataset or refuses with ParseError, and a dataset it loads
// prints and has one value per attribute in every row.

#include "FuzzSupport.h"
#include "data/DataErrors.h"
#include "data/io/CSVLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    CSVLoader loader;
    try {
        loader.setFile(fuzz::writeScratch(".csv", fuzz::asText(data, size)));
        const auto dataset = loader.getDataSet();
        if (!dataset) return 0;
        for (const auto& row : dataset->enumerateInstances())
            fuzz::require(row->numAttributes() == dataset->numAttributes(), "rows as long as the header");
        (void)dataset->toString();
    } catch (const ParseError&) {
    }
    return 0;
}
