/*
 * Writes a dataset as text, whole in one call or one row per call, with the header text ahead of
 * the rows. The retrieval mode keeps the two ways apart, and each refuses to run in the other's
 * mode. Between incremental calls the write mode carries the progress, from WAIT through
 * STRUCTURE_READY to WRITE, and a null row ends the file.
 */
#include "data/ZoridSaver.h"

#include "data/Messages.h"
#include "platform/Alert.h"

namespace norvatek {

void ZoridSaver::writeBatch() {
    if (!getInstances()) {
        platform::alert(datamsg::kDataSaveError, datamsg::kNoInstancesToSave);
        return;
    }
    if (getRetrieval() == INCREMENTAL) {
        platform::alert(datamsg::kDataSaveError, datamsg::kCannotMixSaving);
        return;
    }
    setRetrieval(BATCH);
    setWriteMode(WRITE);
    if (!getWriter() || !retrieveFile()) {
        // Nothing is shown in place of the file: the user is told plainly that nothing was saved.
        platform::alert(datamsg::kDataSaveError, datamsg::kNoOutputFile);
        setWriteMode(WAIT);
        return;
    }
    // The dataset text, streamed row by row rather than built whole in memory first.
    std::ostream& out = *getWriter();
    const auto& dataset = *getInstances();
    out << InstancesDataset::createFrom(dataset, 0)->toString();
    // The newline goes before each written row but the first, so null rows leave no gap: A, null,
    // B gives A, newline, B.
    bool first = true;
    for (const auto& row : dataset.enumerateInstances()) {
        if (!row) continue;
        if (!first) out << '\n';
        first = false;
        out << row->toString();
    }
    commitFile();
    setWriteMode(WAIT);
    resetWriter();
    setWriteMode(CANCEL);
}

void ZoridSaver::writeIncremental(const Instance* row) {
    if (getRetrieval() == BATCH || getRetrieval() == NONE) {
        platform::alert(datamsg::kErrorSavingData, datamsg::kCannotMixSaving);
        return;
    }
    const auto header = getInstances();
    // Without a header, a call with a row alerts and leaves cancel() to the next call; a call
    // without one goes on to cancel() below.
    if (getWriteMode() == WAIT) {
        if (header) {
            setWriteMode(STRUCTURE_READY);
        } else {
            setWriteMode(CANCEL);
            if (row) {
                platform::alert(datamsg::kErrorSavingData, datamsg::kStructureInAdvance);
                return;
            }
        }
    }
    if (getWriteMode() == CANCEL) {
        cancel();
        return;
    }
    const bool canWrite = getWriter() && retrieveFile();
    // No return after the header is written: the same call goes on to write its row.
    if (getWriteMode() == STRUCTURE_READY) {
        setWriteMode(WRITE);
        if (!canWrite) {
            platform::alert(datamsg::kDataSaveError, datamsg::kNoOutputFile);
            return;
        }
        *getWriter() << InstancesDataset::createFrom(*header, 0)->toString() << '\n';
    }
    if (getWriteMode() != WRITE) return;
    if (!header) {
        platform::alert(datamsg::kErrorSavingData, datamsg::kNoInstancesInformation);
        return;
    }
    if (row) {
        if (!canWrite) {
            platform::alert(datamsg::kDataSaveError, datamsg::kNoOutputFile);
            return;
        }
        // The row is written against the saver's header, whichever dataset it came from.
        Instance attached;
        attached.instance(*row);
        attached.setDataset(header.get());
        *getWriter() << attached.toString() << '\n';
        // Runs from 0 to 100 and then starts again at 0.
        m_incrementalCounter = m_incrementalCounter >= 100 ? 0 : m_incrementalCounter + 1;
        return;
    }
    if (canWrite) commitFile();
    m_incrementalCounter = 0;
    resetStructure();
    resetWriter();
}

}  // namespace norvatek
