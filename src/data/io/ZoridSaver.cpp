#include "data/io/ZoridSaver.h"

#include "data/Messages.h"

namespace norvatek {

void ZoridSaver::writeBatch() {
    if (!beginBatch(datamsg::kDataSaveError)) return;
    // The dataset text, written a stretch of rows at a time rather than built whole in memory first.
    const auto& dataset = *getInstances();
    *getWriter() << InstancesDataset::createFrom(dataset, 0)->toString();
    writeRows(dataset, false, [](const Instance& row, std::string& out) { row.appendText(out); });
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
