/*
 * Holds, reads, checks and prints hard classifications stored as shared rows of cluster
 * indicators. Copying duplicates the rows, while a cross-validation block view points to the rows
 * of its source, so a write through either is seen by both. The sizes come first: reading from a
 * stream takes nbSample times nbCluster entries, and the lookups rely on the rows having that
 * shape.
 */
#include "segmentation/mixlib/MXLPartition.h"
#include "segmentation/InputFiles.h"

#include <fstream>
#include <istream>
#include <ostream>

#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek {

MXLPartition::MXLPartition(const MXLPartition& other)
    : nbSample(other.nbSample), nbCluster(other.nbCluster), m_hasLabels(other.m_hasLabels) {
    // ownsRows keeps its default of true, since the copied rows belong to this object even when
    // the source is a block view.
    labels.reserve(other.labels.size());
    for (const auto& row : other.labels) labels.push_back(std::make_shared<Row>(*row));
}

MXLPartition& MXLPartition::operator=(const MXLPartition& other) {
    if (this != &other) {
        // The full copy is built before any member changes, so a failed allocation leaves this
        // partition as it was.
        MXLPartition copy(other);
        nbSample = copy.nbSample;
        nbCluster = copy.nbCluster;
        labels = std::move(copy.labels);
        ownsRows = true;
        m_hasLabels = copy.m_hasLabels;
    }
    return *this;
}

MXLPartition::MXLPartition(std::int64_t nbSample, std::int32_t nbCluster, const std::string& fileName)
    : nbSample(nbSample), nbCluster(nbCluster) {
    if (fileName.empty()) return;
    std::ifstream file = openMixtureInput(fileName, 28);
    file >> *this;
}

MXLPartition::MXLPartition(const MXLPartition& source, const MXLCVBlock& block)
    : nbSample(block.nbSample),
      nbCluster(source.nbCluster),
      ownsRows(false),
      m_hasLabels(source.m_hasLabels) {
    // Without source labels the view has the block's size but no rows, so callers must check
    // hasLabels() before asking for one.
    if (!source.m_hasLabels) return;
    labels.reserve(block.samples.size());
    // Rows follow the block's order, not the source's: with sample indexes 4 and 7, row 0 of the
    // view is source row 4 and row 1 is source row 7.
    for (const MXLWeightedSample& sample : block.samples)
        labels.push_back(source.labels[static_cast<std::size_t>(sample.sampleIndex)]);
}

void MXLPartition::setDimensions(std::int64_t samples, std::int32_t clusters) {
    nbSample = samples;
    nbCluster = clusters;
}

void MXLPartition::setRows(std::vector<std::shared_ptr<Row>> rows) {
    labels = std::move(rows);
    ownsRows = true;
    m_hasLabels = true;
}

// The scan stops at the first non-zero entry: 0 0 1 gives cluster 2, while 0 2 1 raises 78 at the
// second entry.
std::int32_t MXLPartition::clusterOfSample(std::int64_t i) const {
    const Row& entries = row(i);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        if (entries[static_cast<std::size_t>(k)] == 0) continue;
        if (entries[static_cast<std::size_t>(k)] == 1) return k;
        raiseMixtureError(78);
    }
    return -1;
}

bool MXLPartition::isCompletePartition() const {
    std::vector<std::int64_t> columnSums(static_cast<std::size_t>(nbCluster), 0);
    for (const auto& entries : labels) {
        int ones = 0;
        for (std::size_t k = 0; k < entries->size(); ++k) {
            if ((*entries)[k] == 1) ++ones;
            columnSums[k] += (*entries)[k];
        }
        if (ones != 1) return false;
    }
    // The rows 1 0 and 1 0 pass the test above but give the sums 2 and 0, so the empty second
    // cluster makes the partition incomplete.
    for (std::int64_t sum : columnSums)
        if (sum <= 0) return false;
    return true;
}

std::istream& operator>>(std::istream& stream, MXLPartition& partition) {
    partition.labels.clear();
    partition.labels.reserve(static_cast<std::size_t>(std::max<std::int64_t>(partition.nbSample, 0)));
    partition.ownsRows = true;
    for (std::int64_t i = 0; i < partition.nbSample; ++i) {
        auto row = std::make_shared<MXLPartition::Row>(static_cast<std::size_t>(partition.nbCluster), 0);
        for (std::int32_t& entry : *row) {
            if (!(stream >> entry)) {
                // The end of the stream must be tested before clear() below, which would erase the
                // sign that rows are missing.
                if (stream.eof()) raiseMixtureError(82);
                // A token that is no integer counts as 0; reading goes on after it.
                entry = 0;
                stream.clear();
                std::string skipped;
                stream >> skipped;
            }
        }
        partition.labels.push_back(std::move(row));
    }
    partition.m_hasLabels = true;
    return stream;
}

bool operator==(const MXLPartition& a, const MXLPartition& b) {
    if (a.nbSample != b.nbSample || a.nbCluster != b.nbCluster) {
        mixtureConsole() << a.nbSample << "\n"
                         << b.nbSample << "\n"
                         << a.nbCluster << "\n"
                         << b.nbCluster << "\n";
        return false;
    }
    if (a.labels.size() != b.labels.size()) return false;
    // Rows are compared by content, so a view and a deep copy of it are equal.
    for (std::size_t i = 0; i < a.labels.size(); ++i)
        if (*a.labels[i] != *b.labels[i]) return false;
    return true;
}

std::ostream& operator<<(std::ostream& stream, const MXLPartition& partition) {
    stream << "\n Sample size: " << partition.nbSample << "\n Number of Cluster: " << partition.nbCluster
           << "\n";
    for (const auto& row : partition.labels) {
        for (std::int32_t entry : *row) stream << entry << "\t";
        stream << "\n";
    }
    return stream;
}

}  // namespace norvatek
