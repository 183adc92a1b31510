// The native format's reader on any file; a dataset it reads is saved and read again, and the second
// reading prints exactly as the first (save then load is exact).

#include "FuzzSupport.h"
#include "data/DataErrors.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    std::shared_ptr<InstancesDataset> first;
    try {
        ZoridLoader loader;
        loader.setSourceFile(fuzz::writeScratch(".zorid", fuzz::asText(data, size)));
        first = loader.getDataSet();
    } catch (const ParseError&) {
        return 0;
    }
    if (!first) return 0;
    const std::string saved = fuzz::scratchFile("-saved.zorid");
    ZoridSaver saver;
    saver.setFile(saved);
    saver.setInstances(first);
    saver.writeBatch();
    std::shared_ptr<InstancesDataset> second;
    try {
        ZoridLoader loader;
        loader.setSourceFile(saved);
        second = loader.getDataSet();
    } catch (const ParseError&) {
        fuzz::require(false, "a saved dataset reads back");
    }
    fuzz::require(second && second->toString() == first->toString(), "save then load is exact");
    return 0;
}
