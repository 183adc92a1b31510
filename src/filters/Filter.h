#pragma once
// The base of every row filter: it turns rows of one header (the input format) into rows of another (the
// output format). Users follow one protocol: setInputFormat once, then per batch any number of input
// calls, one batchFinished, then output until it gives nothing. useFilter does all four for a dataset.
//
// Rows that a filter queues refer to its output format and keep it alive, so a row taken with output
// stays usable after the filter has moved on to another header. String and relational values travel
// between headers through the locators: a row's value is an index into its own header's value list.
//
// Copies are made through the keyed archive (makeCopy), so a subclass with state of its own duplicates
// it through its own archive keys.

#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/RelationalLocator.h"
#include "data/core/StringLocator.h"
#include "data/options/OptionHandler.h"
#include "platform/Object.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Filter : public platform::Codable, public OptionHandler {
public:
    Filter() = default;
    ~Filter() override = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // ---- Run protocol ------------------------------------------------------------------------------
    // Starts a run on this header: the input format becomes its string-free copy, the output format and
    // the queue are dropped. True only when the output format is known at once.
    virtual bool setInputFormat(const InstancesDataset& instanceInfo);
    // Hands one row over; true when output is available at once. The base buffers the row. Without an
    // input format: an alert and false.
    virtual bool input(const Instance& instance);
    // Ends the batch; true when output rows are pending. Without an input format: an alert and false.
    virtual bool batchFinished();
    // The oldest pending row (a copy of it), removed from the queue; nothing when none is pending, and
    // nothing after an alert when no output format is known (so for outputPeek and numPendingOutput: 0).
    virtual std::shared_ptr<Instance> output();
    // The oldest pending row itself, left in the queue.
    virtual std::shared_ptr<Instance> outputPeek();
    virtual long numPendingOutput();
    virtual bool isOutputFormatDefined() const { return m_OutputFormat != nullptr; }
    // An empty dataset with the output header (the attribute list is shared); alert and nothing when no
    // output format is known.
    virtual std::shared_ptr<InstancesDataset> getOutputFormat();
    // The input format itself: the header and the rows buffered in the current batch.
    virtual std::shared_ptr<InstancesDataset> getInputFormat() const { return m_InputFormat; }
    std::shared_ptr<InstancesDataset> inputFormatPeek() const { return m_InputFormat; }
    std::shared_ptr<InstancesDataset> outputFormatPeek() const { return m_OutputFormat; }
    virtual bool isNewBatch() const { return m_NewBatch; }
    virtual bool isFirstBatchDone() const { return m_FirstBatchDone; }
    // Whether a row given after the first batch may yield no output row.
    virtual bool mayRemoveInstanceAfterFirstBatchDone() const { return false; }

    // A description shown to users; empty for the bases.
    virtual std::string globalInfo() const { return {}; }

    // ---- Whole-dataset run and copies --------------------------------------------------------------
    // Every row of the data through the filter, which must have its input format already; the output
    // rows in input order, or nothing when the filter has no output format. Data with a row whose weight is
    // not a number of at least 0 are refused (an alert naming the row), and nothing is filtered.
    static std::shared_ptr<InstancesDataset> useFilter(const InstancesDataset& data, Filter& filter);
    // A deep copy through the keyed archive.
    static std::shared_ptr<Filter> makeCopy(const Filter& model);
    // `num` independent copies; alert and nothing when no filter is given.
    static std::optional<std::vector<std::shared_ptr<Filter>>> makeCopies(const Filter* model, long num);

    // ---- Command-style runs (they report through alerts and the log) ---------------------------------
    // -b chooses batchFilterFile, else filterFile.
    static void runFilter(Filter& filter, const std::vector<std::string>& options);
    // One source (-i), shown row by row in alerts; -c class, -d trace, -h help.
    static void filterFile(Filter& filter, const std::vector<std::string>& options);
    // Two sources (-i, -r) with one header, filtered into two native-format outputs (-o, -s); the second
    // goes through the state that the first batch fixed.
    static void batchFilterFile(Filter& filter, std::vector<std::string>& options);

    // ---- Fields --------------------------------------------------------------------------------------
    const std::shared_ptr<InstancesDataset>& m_OutputFormatField() const { return m_OutputFormat; }
    const std::deque<std::shared_ptr<Instance>>& m_OutputQueue() const { return m_Queue; }

    // ---- Keyed archive: "OutputFormat", "OutputRelAtts", "OutputQueue", "OutputStringAtts",
    // "InputFormat", "InputRelAtts", "InputStringAtts", "FirstBatchDone". A decoded filter starts a new
    // batch, with what it learned from its first batch. ---------------------------------------------
    std::string className() const override { return "Filter"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // ---- Services for subclasses -------------------------------------------------------------------
    // The argument's string-free header becomes the output format, named after the input relation,
    // this class and its options; nullptr clears it. The queue is emptied in every case.
    void setOutputFormat(const InstancesDataset* outputFormat);
    void setOutputFormat(const std::shared_ptr<InstancesDataset>& outputFormat) {
        setOutputFormat(outputFormat.get());
    }
    // Carries the row's string and relational values into the output format, binds the row to it and
    // queues it. A null row is ignored.
    void push(std::shared_ptr<Instance> instance);
    void resetQueue() { m_Queue.clear(); }
    // Carries the row's string and relational values into the input format and appends a copy there.
    void bufferInput(const Instance& instance);
    // Drops the buffered rows (and the string values they brought in).
    void flushInput();
    void initInputLocators(const std::shared_ptr<InstancesDataset>& data,
                           const std::optional<std::vector<long>>& indices);
    void initOutputLocators(const std::shared_ptr<InstancesDataset>& data,
                            const std::optional<std::vector<long>>& indices);
    // The row's relational, then string values into the input format (isInput) or the output format.
    void copyValues(Instance& instance, bool isInput);
    // From the source dataset (input locators) into the destination (output locators); instSrcCompat
    // says whether the row still has the source layout.
    void copyValues(Instance& instance, bool instSrcCompat, const InstancesDataset& srcDataset,
                    InstancesDataset& destDataset);
    // The input-format check of the protocol: alert (this title and text) and false without one.
    bool requireInputFormat(const char* title, const char* text) const;
    // Empties the queue when a new batch begins.
    void startBatchIfNew();
    // Starts a run again on the input format the filter has (after new options), if it has one. The
    // header is held apart from the filter's own while setInputFormat replaces that one.
    void reapplyInputFormat();
    // The buffered rows handed over to a new dataset with the input format's header (not copied), then
    // the input flushed.
    std::shared_ptr<InstancesDataset> takeBufferedBatch();

    std::shared_ptr<InstancesDataset> m_OutputFormat;
    std::shared_ptr<StringLocator> m_OutputStringAtts;
    std::shared_ptr<StringLocator> m_InputStringAtts;
    std::shared_ptr<RelationalLocator> m_OutputRelAtts;
    std::shared_ptr<RelationalLocator> m_InputRelAtts;
    std::shared_ptr<InstancesDataset> m_InputFormat;
    bool m_NewBatch = true;
    bool m_FirstBatchDone = false;
    std::deque<std::shared_ptr<Instance>> m_Queue;

private:
    static bool locatesAny(const std::shared_ptr<StringLocator>& strings,
                           const std::shared_ptr<RelationalLocator>& relations);
};

}  // namespace norvatek
