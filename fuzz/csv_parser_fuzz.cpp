// The comma-separated text parser on any bytes, with and without a header and with a separator of two
// characters.

#include "FuzzSupport.h"
#include "data/io/CSVParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    norvatek::fuzz::quietAlerts();
    const std::string text(norvatek::fuzz::asText(data, size));
    for (const char* separator : {",", ";;"}) {
        for (bool header : {true, false}) {
            norvatek::CSVParser parser(text, separator, header);
            (void)parser.arrayOfParsedRows();
        }
    }
    return 0;
}
