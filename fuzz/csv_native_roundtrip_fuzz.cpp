// A CSV file the CSV loader reads, saved in the native format and read again, then saved and read once more:
// each reading prints exactly as the dataset the CSV loader read (save then load is exact), unless the
// native saver refuses the dataset, which it does only after saying why.

#include "FuzzSupport.h"
#include "data/DataErrors.h"
#include "data/io/CSVLoader.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"

namespace {

using namespace norvatek;

// The dataset saved natively and read back; nothing when the saver refused it (with an alert).
std::shared_ptr<InstancesDataset> throughNative(const std::shared_ptr<InstancesDataset>& dataset,
                                                const std::string& path, bool& alerted) {
    alerted = false;
    platform::setAlertHandler([&alerted](const platform::AlertRequest&) {
        alerted = true;
        return 0;
    });
    ZoridSaver saver;
    saver.setFile(path);
    saver.setInstances(dataset);
    saver.writeBatch();
    platform::setAlertHandler([](const platform::AlertRequest&) { return 0; });
    if (!saver.lastFileCommitted()) return nullptr;
    try {
        ZoridLoader loader;
        loader.setSourceFile(path);
        return loader.getDataSet();
    } catch (const ParseError&) {
        fuzz::require(false, "a saved dataset reads back");
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietAlerts();
    std::shared_ptr<InstancesDataset> read;
    try {
        CSVLoader loader;
        loader.setFile(fuzz::writeScratch(".csv", fuzz::asText(data, size)));
        read = loader.getDataSet();
    } catch (const ParseError&) {
        return 0;
    }
    if (!read) return 0;
    const std::string expected = read->toString();
    bool alerted = false;
    const auto once = throughNative(read, fuzz::scratchFile("-once.Zorid"), alerted);
    if (!once) {
        fuzz::require(alerted, "a refused save says why");
        return 0;
    }
    fuzz::require(once->toString() == expected, "CSV then native is exact");
    const auto twice = throughNative(once, fuzz::scratchFile("-twice.Zorid"), alerted);
    fuzz::require(twice && twice->toString() == expected, "native then native is exact");
    return 0;
}
