#include "data/io/ZoridSaver.h"

#include "data/Messages.h"

namespace norvatek {

void ZoridSaver::writeBatch() {
    if (!beginBatch(datamsg::kDataSaveError)) return;
    // The dataset text, streamed row by row rather than built whole in memory first.
    std::ostream& out = *getWriter();
    const auto& dataset = *getInstances();
    out << InstancesDataset::createFrom(dataset, 0)->toString();
    // Rows gather in one buffer that goes out a megabyte at a time.
    constexpr std::size_t kFlushAt = 1 << 20;
    std::string buffer;
    buffer.reserve(kFlushAt + 4096);
    bool first = true;
    for (const auto& row : dataset.enumerateInstances()) {
        if (!row) continue;
        if (!first) buffer += '\n';
        first = false;
        row->appendText(buffer);
        if (buffer.size() >= kFlushAt) {
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    finishBatch();
}

void ZoridSaver::writeIncremental(const Instance* row) {
    writeIncrementalSteps(
        row, datamsg::kErrorSavingData, datamsg::kDataSaveError,
        [](std::ostream& out, const InstancesDataset& header) {
            out << InstancesDataset::createFrom(header, 0)->toString() << '\n';
        },
        [](std::ostream& out, const Instance& source, InstancesDataset& header) {
            // The row is written against the saver's header, whichever dataset it came from.
            Instance attached;
            attached.instance(source);
            attached.setDataset(&header);
            out << attached.toString() << '\n';
        });
}

}  // namespace norvatek
