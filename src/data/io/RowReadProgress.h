#pragma once
// Progress of a file read by several threads at once.

#include "data/Messages.h"
#include "platform/Errors.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <atomic>
#include <exception>
#include <thread>

namespace norvatek {

// The rows read so far by every thread, shown in the status line every 65536, and all of them once the read
// is over (a line that stayed at "65536 rows" after 100,000 were read said what was no longer so). Only the
// thread that started the load talks to the interface (status line, event handling); the others just look at
// the stop request. Whether the read was long enough to say how many rows it read in all is a matter of the
// rows, not of which thread read them: the other threads can read every stretch before the calling one takes
// one, and the line then said nothing.
class RowReadProgress {
public:
    RowReadProgress() = default;
    RowReadProgress(const RowReadProgress&) = delete;
    RowReadProgress& operator=(const RowReadProgress&) = delete;
    ~RowReadProgress() {
        if (m_rows.load() >= kShown && std::uncaught_exceptions() == 0)
            platform::setMessage(platform::stringWithFormat(datamsg::kReadRows, m_rows.load()));
    }
    static constexpr long kBatch = 4096;  // rows a thread reads between two reports
    void add(long rows) {
        const long total = m_rows.fetch_add(rows) + rows;
        if (std::this_thread::get_id() != m_caller) {
            if (platform::stopRequested()) throw platform::StopRequestedError();
            return;
        }
        if (total / kShown > m_shown) {
            m_shown = total / kShown;
            platform::setMessage(platform::stringWithFormat(datamsg::kReadingRows, m_shown * kShown));
        }
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
    }

private:
    static constexpr long kShown = 65536;
    std::atomic<long> m_rows{0};
    long m_shown = 0;  // multiples of kShown shown so far; touched by the calling thread only
    std::thread::id m_caller = std::this_thread::get_id();
};

}  // namespace norvatek
