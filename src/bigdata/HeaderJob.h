#pragma once
// The header job: one header map task per chunk, whose headers (with their t-digests when quartiles are
// asked for) the reduce task merges into one header with summary attributes. The result file holds that
// header in the native format. The correlation, classifier and scoring jobs begin with this step, which
// fixes the attributes and labels of their data.
//
// Options: the shared ones of every job and those of the header map task (-N, -L, -default-label, -S, -D,
// -format, -M, -F, -E, -compute-quartiles, -compression, -treat-zeros-as-missing).

#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/ChunkedJob.h"

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace norvatek {

class InstancesDataset;

class HeaderJob : public ChunkedJob {
public:
    HeaderJob();
    ~HeaderJob() override;

    // Also prepares the row reader from the header options.
    void setOptions(std::vector<std::string>& options) override;
    int numPhases() const override { return 1; }
    Bytes mapChunk(int phase, const DataChunk& chunk) override;
    bool reducePhase(int phase, const std::vector<Bytes>& partials) override;
    std::vector<ResultFile> results() const override;
    std::string title() const override { return "Header job"; }
    // The rows the header step left out (another number of fields than the header's, or unreadable; every
    // later step leaves out the same rows) and the columns without quartiles.
    std::string runReport() const override;

    // The merged header with summary attributes (after the first step).
    const std::shared_ptr<InstancesDataset>& header() const { return m_header; }

    // A numeric column's figures as the chunks counted them, in full precision: the summary attributes
    // print them with six decimals ("%lf"), which is what a reader of the header sees, while what the job
    // computes from them (a mean near 1e-7, a class's prior) takes these. Zeros counted as missing values
    // with -treat-zeros-as-missing are in `missing`.
    struct ExactColumn {
        double count = 0, sum = 0, missing = 0;
        double mean() const { return count > 0 ? sum / count : std::numeric_limits<double>::quiet_NaN(); }
    };
    // The figures of a column that is numeric in the merged header; nothing for another.
    std::optional<ExactColumn> exactFigures(const std::string& name) const;

protected:
    // The header map task's options and the flag it reads without listing it.
    std::vector<Option> ownOptions() const override;
    void readJobOptions(std::vector<std::string>& options) override;
    std::vector<std::string> jobOptions() const override { return {}; }
    // Label and default-label specifications add up.
    std::vector<std::string> repeatableOptions() const override { return {"L", "default-label"}; }
    // The header map task's options (a separator of more than one character, say).
    void checkTaskOptions(std::vector<std::string> options) const override;
    // The column ranges and label specifications against the first file's columns: a range past them, or
    // a label specification that names none of them, refuses the run.
    bool checkColumns() override;
    // "-class <index>" as the jobs that name a class read it.
    static Option classOptionHelp(const std::string& defaultClass);
    const CSVToZoridHeaderMapTask* nameReader() const override { return &m_rowReader; }

    // A task set up with the job's header options (the row reader of the later steps).
    CSVToZoridHeaderMapTask newHeaderTask() const;
    // A row reader for the chunk: the header options and the chunk's column names.
    CSVToZoridHeaderMapTask rowReaderFor(const DataChunk& chunk) const;
    // A chunk's own copies of the data attributes of the merged header (class index as given by -class)
    // and of the whole merged header.
    std::shared_ptr<InstancesDataset> dataHeaderCopy() const;
    std::shared_ptr<InstancesDataset> summaryHeaderCopy() const;
    // The data header once the merged header is there.
    const std::shared_ptr<InstancesDataset>& dataHeader() const { return m_dataHeader; }
    // Reads "-class <index>" (1-based, "first" or "last"); `defaultClass` when absent.
    void readClassOption(std::vector<std::string>& options, const std::string& defaultClass);
    std::vector<std::string> classOption() const;

    std::shared_ptr<InstancesDataset> m_header;
    std::string m_classIndex;

private:
    // Strips the merged header and sets the class of both; false (after the alert) when the class position
    // names no column of the data.
    bool headerReady();
    // With quartiles asked for, the numeric columns that hold no value and so have none (said, not refused).
    void noteColumnsWithoutQuartiles();

    std::shared_ptr<InstancesDataset> m_dataHeader;
    std::vector<std::uint8_t> m_dataHeaderBytes, m_headerBytes;
    std::int64_t m_rowsOfOtherLength = 0;
    std::int64_t m_unreadableRows = 0;
    std::string m_withoutQuartiles;
    std::map<std::string, ExactColumn> m_exact;
    CSVToZoridHeaderMapTask m_rowReader;
    // The kinds (nominal or string) the chunks are read again with, by column name, for the columns that
    // hold both numbers and texts: decided from all chunks in order, as one chunk of every row decides them,
    // so that the header does not depend on where the chunks are cut. Empty in the first reading.
    std::map<std::string, int> m_decidedKinds;
};

}  // namespace norvatek
