/*
 * Takes rows in batches under a private string-free header and keeps finished rows in a queue
 * until output hands them on. The base by itself buffers rows and drops them at the end of the
 * batch; a subclass makes rows appear by calling setOutputFormat and push. Input and output each
 * have a header with its own string and relational locators, and a new header always comes with
 * new locators. Two flags steer a run: one empties the queue at the next batch, the other records
 * that a first batch is complete. useFilter drives the whole protocol over a dataset, and the
 * archive methods carry this state into copies.
 */
#include "filters/Filter.h"

#include "data/core/RowsThatWeigh.h"
#include "filters/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

namespace norvatek {

using platform::alert;

// ---- Run protocol ----------------------------------------------------------------------------------

bool Filter::setInputFormat(const InstancesDataset& instanceInfo) {
    // Everything from an earlier run goes: the output side, the queue and both flags, so a reused
    // filter starts as a fresh one. A subclass that can tell its output format from the header
    // must set it after calling this, because a format set earlier is wiped here. It then returns
    // true itself; the base returns false.
    m_InputFormat = instanceInfo.stringFreeStructure();
    m_OutputFormat.reset();
    m_OutputStringAtts.reset();
    m_OutputRelAtts.reset();
    m_Queue.clear();
    m_NewBatch = true;
    m_FirstBatchDone = false;
    initInputLocators(m_InputFormat, std::nullopt);
    return false;
}

bool Filter::requireInputFormat(const char* title, const char* text) const {
    if (m_InputFormat) return true;
    alert(title, text);
    return false;
}

// Goes through the virtual setInputFormat, so a subclass works out its output format again under
// the new options. Rows buffered or queued so far are lost.
void Filter::reapplyInputFormat() {
    if (!m_InputFormat) return;
    const auto header = m_InputFormat;
    setInputFormat(*header);
}

// The queue is emptied at the first row of the next batch, not at the end of the last one, so
// results stay available between batches. Rows not taken by then are gone.
void Filter::startBatchIfNew() {
    if (!m_NewBatch) return;
    m_Queue.clear();
    m_NewBatch = false;
}

bool Filter::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kOutputError, filtermsg::kNoInputFormat)) return false;
    startBatchIfNew();
    bufferInput(instance);
    return false;
}

// The input is flushed here, so a subclass that needs the buffered rows must use them before it
// calls this. The queue is left alone: its rows are the result of the batch, and they decide the
// return value.
bool Filter::batchFinished() {
    if (!requireInputFormat(filtermsg::kOutputError, filtermsg::kNoInputFormat)) return false;
    flushInput();
    m_NewBatch = true;
    m_FirstBatchDone = true;
    return !m_Queue.empty();
}

std::shared_ptr<Instance> Filter::output() {
    if (!m_OutputFormat) {
        alert(filtermsg::kOutputError, filtermsg::kNoOutputInstanceFormat);
        return nullptr;
    }
    if (m_Queue.empty()) return nullptr;
    // Moving out of the front leaves a null pointer in the deque, so the pop must follow at once.
    auto row = std::move(m_Queue.front());
    m_Queue.pop_front();
    // The queued row itself goes out: nothing else refers to it any more, so it serves as the copy.
    return row;
}

std::shared_ptr<Instance> Filter::outputPeek() {
    if (!m_OutputFormat) {
        alert(filtermsg::kOutputError, filtermsg::kNoOutputInstanceFormat);
        return nullptr;
    }
    // The caller shares the object with the queue: a change to it shows up in the row that output
    // returns later.
    return m_Queue.empty() ? nullptr : m_Queue.front();
}

long Filter::numPendingOutput() {
    if (!m_OutputFormat) {
        alert(filtermsg::kOutputError, filtermsg::kNoOutputInstanceFormat);
        return 0;
    }
    return static_cast<long>(m_Queue.size());
}

std::shared_ptr<InstancesDataset> Filter::getOutputFormat() {
    if (!m_OutputFormat) {
        alert(filtermsg::kOutputError, filtermsg::kNoOutputFormat);
        return nullptr;
    }
    // Each call builds a new dataset, so a caller such as useFilter can add rows to it without
    // filling the filter's own header.
    return InstancesDataset::createFrom(*m_OutputFormat, 0);
}

// ---- Services for subclasses -----------------------------------------------------------------------

void Filter::setOutputFormat(const InstancesDataset* outputFormat) {
    if (!outputFormat) {
        m_OutputFormat.reset();
        m_OutputStringAtts.reset();
        m_OutputRelAtts.reset();
    } else {
        m_OutputFormat = outputFormat->stringFreeStructure();
        initOutputLocators(m_OutputFormat, std::nullopt);
        // Options are appended without separators: relation "iris", class name "Remove" and
        // options "-R" and "1" give "iris_Remove-R1". className and getOptions are virtual, so the
        // name shows the options at the time of this call.
        std::string name = platform::stringWithFormat("%@_%@", outputFormat->relationName(), className());
        for (const auto& option : getOptions()) name += option;
        m_OutputFormat->setRelationName(std::move(name));
    }
    // Rows still queued were built for the former header, so none may be left to go out under the
    // new one.
    m_Queue.clear();
}

// Tells whether a row needs its values carried over at all. Without string or relational
// attributes the copying is skipped; a locator that was never set up counts as empty.
bool Filter::locatesAny(const std::shared_ptr<StringLocator>& strings,
                        const std::shared_ptr<RelationalLocator>& relations) {
    return (strings && !strings->getAttributeIndices().empty()) ||
           (relations && !relations->getAttributeIndices().empty());
}

void Filter::push(std::shared_ptr<Instance> instance) {
    if (!instance) return;
    // Values must be carried over while the row still points to its old header, because its string
    // indices mean something only there. A row without a dataset has no list to look them up in
    // and is queued as it stands.
    if (instance->dataset() && m_OutputFormat && locatesAny(m_OutputStringAtts, m_OutputRelAtts))
        copyValues(*instance, false);
    // The plain pointer binds the row to the header; the hold next to it shares ownership, so the
    // header outlives the filter's own use of it.
    instance->setDataset(m_OutputFormat.get());
    instance->holdDataset(m_OutputFormat);
    m_Queue.push_back(std::move(instance));
}

void Filter::bufferInput(const Instance& instance) {
    if (!m_InputFormat) return;
    if (instance.dataset() && locatesAny(m_InputStringAtts, m_InputRelAtts)) {
        // copyValues rewrites indices inside the row, and the caller's row is const, so a copy is
        // rewritten instead.
        auto row = instance.copy();
        copyValues(*row, true);
        m_InputFormat->add(*row);
    } else {
        m_InputFormat->add(instance);
    }
}

void Filter::flushInput() {
    if (!m_InputFormat) return;
    if (locatesAny(m_InputStringAtts, m_InputRelAtts)) {
        // String values live in the header, not in the rows, so removing rows would leave the
        // value lists growing from batch to batch. A new empty header replaces the old one, and
        // the locators are rebuilt to match it. Whoever still holds the old dataset keeps it
        // unchanged.
        m_InputFormat = m_InputFormat->stringFreeStructure();
        initInputLocators(m_InputFormat, std::nullopt);
    } else {
        m_InputFormat->deleteAll();
    }
}

void Filter::initInputLocators(const std::shared_ptr<InstancesDataset>& data,
                               const std::optional<std::vector<long>>& indices) {
    m_InputStringAtts = std::make_shared<StringLocator>();
    m_InputRelAtts = std::make_shared<RelationalLocator>();
    // An index list limits the locators to those attributes; without one the whole header is
    // searched.
    if (indices) {
        m_InputStringAtts->stringLocator(data, *indices);
        m_InputRelAtts->relationalLocator(data, *indices);
    } else {
        m_InputStringAtts->stringLocator(data);
        m_InputRelAtts->relationalLocator(data);
    }
}

void Filter::initOutputLocators(const std::shared_ptr<InstancesDataset>& data,
                                const std::optional<std::vector<long>>& indices) {
    m_OutputStringAtts = std::make_shared<StringLocator>();
    m_OutputRelAtts = std::make_shared<RelationalLocator>();
    if (indices) {
        m_OutputStringAtts->stringLocator(data, *indices);
        m_OutputRelAtts->relationalLocator(data, *indices);
    } else {
        m_OutputStringAtts->stringLocator(data);
        m_OutputRelAtts->relationalLocator(data);
    }
}

void Filter::copyValues(Instance& instance, bool isInput) {
    // The flag picks header and locators as one set, since locators of the other side would point
    // to the wrong attributes. The source is the dataset the row is bound to at the time of the
    // call.
    auto& dest = isInput ? m_InputFormat : m_OutputFormat;
    const auto& relations = isInput ? m_InputRelAtts : m_OutputRelAtts;
    const auto& strings = isInput ? m_InputStringAtts : m_OutputStringAtts;
    if (!dest) return;
    if (relations) RelationalLocator::copyRelationalValues(instance, *dest, *relations);
    if (strings) StringLocator::copyStringValues(instance, *dest, *strings);
}

void Filter::copyValues(Instance& instance, bool instSrcCompat, const InstancesDataset& srcDataset,
                        InstancesDataset& destDataset) {
    if (m_InputRelAtts && m_OutputRelAtts)
        RelationalLocator::copyRelationalValues(instance, instSrcCompat, srcDataset, *m_InputRelAtts,
                                                destDataset, *m_OutputRelAtts);
    if (m_InputStringAtts && m_OutputStringAtts && m_OutputFormat)
        StringLocator::copyStringValues(instance, instSrcCompat, srcDataset, *m_InputStringAtts,
                                        *m_OutputFormat, *m_OutputStringAtts);
}

// Needs an input format, which callers check beforehand. The new dataset shares the row objects,
// so flushing afterwards empties only the filter's buffer.
std::shared_ptr<InstancesDataset> Filter::takeBufferedBatch() {
    auto batch = InstancesDataset::createFrom(*m_InputFormat, m_InputFormat->numInstances());
    for (const auto& row : m_InputFormat->enumerateInstances()) batch->addOwned(row);
    flushInput();
    return batch;
}

// ---- Whole-dataset run and copies ------------------------------------------------------------------

std::shared_ptr<InstancesDataset> Filter::useFilter(const InstancesDataset& data, Filter& filter) {
    // A weight that no sum can take (not a number, infinite, below 0) is refused before the filter learns
    // anything from the rows: taken, it went into the filter's sums and left a state that its archive refused.
    if (const long r = firstUnusableWeight(data); r >= 0) {
        // Only the first such row is named, counted from 1: index 0 is reported as row 1.
        platform::alert(filtermsg::kFilterError,
                        platform::stringWithFormat(filtermsg::kRowWeightRefused, filter.className(), r + 1,
                                                   weightText(data.instance(r)->weight())));
        return nullptr;
    }
    // A large run honours the stop button of the computation it belongs to; the action that started that
    // computation reports the stop. Outside one, a request left over from earlier stops nothing.
    constexpr long kRowsPerPoll = 4096;
    long n = 0;
    for (const auto& row : data.enumerateInstances()) {
        // The stop button is looked at on rows 4096, 8192 and so on, before the row is handed
        // over; a run of 4095 rows never looks. The running check comes first, so no request is
        // polled outside a computation. The throw leaves the filter in the middle of a batch.
        if (++n % kRowsPerPoll == 0 && platform::computationRunning() && platform::pollStopRequest())
            throw platform::StopRequestedError();
        filter.input(*row);
    }
    filter.batchFinished();
    // Asked for only after the batch has ended, because a filter may need all rows before it knows
    // its output header.
    auto result = filter.getOutputFormat();
    if (!result) {
        filter.output();  // reports the missing output format as the protocol does
        return nullptr;
    }
    while (auto row = filter.output()) {
        // The hold is released before the move, which leaves the local pointer empty.
        row->releaseDatasetHold();
        result->addOwned(std::move(row));
    }
    return result;
}

// The copy knows just what encodeWithCoder writes and initWithCoder reads: a subclass field
// missing from either comes out with its default value.
std::shared_ptr<Filter> Filter::makeCopy(const Filter& model) {
    return platform::copyByArchiving<Filter>(model);
}

std::optional<std::vector<std::shared_ptr<Filter>>> Filter::makeCopies(const Filter* model, long num) {
    if (!model) {
        alert(filtermsg::kOutputError, filtermsg::kNoModelFilter);
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Filter>> copies;
    // A num of 0 or less gives an empty vector, which differs from the nullopt for a missing
    // model.
    for (long i = 0; i < num; ++i) copies.push_back(makeCopy(*model));
    return copies;
}

// ---- Keyed archive ---------------------------------------------------------------------------------

void Filter::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_OutputFormat, "OutputFormat");
    coder.encodeObject(m_OutputRelAtts, "OutputRelAtts");
    std::vector<std::shared_ptr<Instance>> queue(m_Queue.begin(), m_Queue.end());
    coder.encodeObjects(queue, "OutputQueue");
    coder.encodeObject(m_OutputStringAtts, "OutputStringAtts");
    coder.encodeObject(m_InputFormat, "InputFormat");
    coder.encodeObject(m_InputRelAtts, "InputRelAtts");
    coder.encodeObject(m_InputStringAtts, "InputStringAtts");
    // A filter that has seen its first batch keeps what it learned from it, and a copy must know that.
    coder.encodeBool(m_FirstBatchDone, "FirstBatchDone");
}

void Filter::initWithCoder(platform::KeyedUnarchiver& coder) {
    // The output format is decoded before the queue because each restored row is bound to it again
    // below.
    m_OutputFormat = coder.decodeObjectOfClass<InstancesDataset>("OutputFormat");
    m_OutputRelAtts = coder.decodeObjectOfClass<RelationalLocator>("OutputRelAtts");
    auto queue = coder.decodeObjects<Instance>("OutputQueue");
    m_Queue.clear();
    for (auto& row : queue) {
        if (!row) continue;
        row->setDataset(m_OutputFormat.get());
        row->holdDataset(m_OutputFormat);
        m_Queue.push_back(std::move(row));
    }
    m_OutputStringAtts = coder.decodeObjectOfClass<StringLocator>("OutputStringAtts");
    m_InputFormat = coder.decodeObjectOfClass<InstancesDataset>("InputFormat");
    m_InputRelAtts = coder.decodeObjectOfClass<RelationalLocator>("InputRelAtts");
    m_InputStringAtts = coder.decodeObjectOfClass<StringLocator>("InputStringAtts");
    // The first input after decoding therefore empties the restored queue, so pending rows have to
    // be taken before that. An archive without the flag's key reads as a filter with no first
    // batch done.
    m_NewBatch = true;
    m_FirstBatchDone = coder.containsValueForKey("FirstBatchDone") && coder.decodeBool("FirstBatchDone");
}

}  // namespace norvatek
