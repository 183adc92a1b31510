#pragma once
// A hard classification of the samples into clusters, one row of 0/1 indicators per sample; a row of
// zeros leaves its sample unlabelled. Known labels, starting partitions and their narrowing to one
// cross-validation block are all partitions.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "segmentation/mixlib/MixtureTypes.h"

namespace norvatek {

class MXLPartition {
public:
    using Row = std::vector<std::int32_t>;

    MXLPartition() = default;
    // Copies every row.
    MXLPartition(const MXLPartition& other);
    MXLPartition& operator=(const MXLPartition& other);
    // Reads the labels from the file; an empty name leaves the partition without labels. Raises 28 when
    // the file cannot be opened and 82 when it holds fewer than nbSample rows.
    MXLPartition(std::int64_t nbSample, std::int32_t nbCluster, const std::string& fileName);
    // A view of the block's samples: its rows are those of the source, shared and not copied.
    MXLPartition(const MXLPartition& source, const MXLCVBlock& block);
    virtual ~MXLPartition() = default;

    void setDimensions(std::int64_t nbSample, std::int32_t nbCluster);
    // Takes the rows as this partition's own labels.
    void setRows(std::vector<std::shared_ptr<Row>> rows);
    // 0-based cluster of the sample, -1 when its row holds only zeros; raises 78 when its first non-zero
    // entry is not 1.
    std::int32_t clusterOfSample(std::int64_t i) const;
    // Every row holds exactly one 1 and every cluster has a member.
    bool isCompletePartition() const;

    // False for a partition made from an empty file name.
    bool hasLabels() const { return m_hasLabels; }
    const Row& row(std::int64_t i) const { return *labels[static_cast<std::size_t>(i)]; }
    Row& row(std::int64_t i) { return *labels[static_cast<std::size_t>(i)]; }

    std::int64_t nbSample = 0;
    std::int32_t nbCluster = 0;
    // Rows may be shared with the partition a block view looks into.
    std::vector<std::shared_ptr<Row>> labels;
    bool ownsRows = true;

    friend std::istream& operator>>(std::istream& stream, MXLPartition& partition);

private:
    bool m_hasLabels = false;
};

// Same sizes and entries; differing sizes are reported on the library console.
bool operator==(const MXLPartition& a, const MXLPartition& b);
std::ostream& operator<<(std::ostream& stream, const MXLPartition& partition);

}  // namespace norvatek
