// The XML BIF reader on any text: it reads a network or refuses it, never asks for more than the text can
// justify, and a network it reads compares with itself without a single differing arc.

#include "FuzzSupport.h"
#include "bayesnet/BIFReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    BIFReader reader;
    if (!reader.processString(std::string(fuzz::asText(data, size)))) return 0;
    long entries = 0;
    for (long i = 0; i < reader.getNrOfNodes(); ++i) {
        fuzz::require(reader.getCardinality(i) > 0, "every node read has states");
        entries += reader.getCardinality(i) * reader.getParentSet(i).getCardinalityOfParents();
    }
    fuzz::require(entries <= static_cast<long>(size) * reader.getNrOfNodes() + reader.getNrOfNodes(),
                  "no table holds more numbers than the text has bytes");
    fuzz::require(reader.missingArcs(reader) == 0 && reader.extraArcs(reader) == 0,
                  "a network has every arc of itself");
    return 0;
}
