#include "app/shell/ReportFiller.h"

#include "platform/Memory.h"
#include "platform/ParallelFor.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>

namespace norvatek {
namespace {

// A piece of the report: about this many bytes, then up to the next line end.
constexpr std::size_t kPiece = 64 * 1024;

// Copies `bytes` into memory never written before. Each page's first write is a page fault, some 4 ms of
// the thread per megabyte under a hypervisor, so a long copy is shared out in slices of a megabyte among
// a few threads, this one among them: the faults are taken side by side.
void copyIntoFresh(char* to, const char* from, std::size_t bytes) {
    constexpr std::size_t kSlice = std::size_t{1} << 20;
    const auto slices = static_cast<long>((bytes + kSlice - 1) / kSlice);
    platform::parallelFor(0, slices, slices > 4 ? 4 : 1, [&](long slice) {
        const std::size_t start = static_cast<std::size_t>(slice) * kSlice;
        std::memcpy(to + start, from + start, std::min(kSlice, bytes - start));
    });
}

}  // namespace

ReportFiller::ReportFiller(QPlainTextEdit* view) : QObject(view), m_view(view) {
    setObjectName(QStringLiteral("reportFiller"));
    // The view shows documents of the filler's own, so that a report replacing another goes into a fresh
    // one: emptying a document of 50 MB in place held the window for a tenth of a second, and so would
    // the view deleting its own document when another is set (it is swapped out here while empty).
    if (view->document()->isEmpty())
        replaceDocument();
    else
        view->document()->setUndoRedoEnabled(false);
}

ReportFiller* ReportFiller::of(QPlainTextEdit* view) {
    if (auto* filler = view->findChild<ReportFiller*>(QString(), Qt::FindDirectChildrenOnly)) return filler;
    return new ReportFiller(view);
}

void ReportFiller::replaceDocument() {
    QTextDocument* old = m_view->document();
    auto* fresh = new QTextDocument(this);
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    fresh->setDefaultFont(old->defaultFont());
    fresh->setDefaultTextOption(old->defaultTextOption());
    fresh->setDocumentMargin(old->documentMargin());
    // The view is read only: an undo history of the insertions would only double the memory.
    fresh->setUndoRedoEnabled(false);
    const bool ours = old->parent() == this;
    m_view->setDocument(fresh);
    if (ours) retire(old);
}

void ReportFiller::retire(QTextDocument* old) {
    // Deleting a document of tens of megabytes walks every line of it: a tenth of a second and more of
    // the interface thread, so it goes to another thread, where nothing waits for it. Only if nothing
    // here still points into it: the view let go of it when it took the fresh one, but its text control
    // keeps the cursors of a word or line chosen by a double or triple click, and one of those touched
    // while the document goes would be a race. A character put at its start moves every cursor still in
    // it, and each cursor moved says so: the one that put it there is the only one when no other is left.
    int cursors = 0;
    const auto counting =
        connect(old, &QTextDocument::cursorPositionChanged, this, [&cursors] { ++cursors; });
    QTextCursor(old).insertText(QStringLiteral(" "));
    disconnect(counting);
    if (cursors > 1) {
        // Deleted here, from the event loop, a step of its own; the cursors left are then let go of.
        old->deleteLater();
        return;
    }
    old->setParent(nullptr);
    old->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([old] { delete old; });
}

void ReportFiller::take(const std::string& text, std::size_t kept) {
    if (m_capacity >= text.size()) {
        // Memory written before takes the copy at memory speed.
        if (text.size() > kept) std::memcpy(m_room.get() + kept, text.data() + kept, text.size() - kept);
        m_size = text.size();
        return;
    }
    // The room stays from one report to the next and grows by half at least, in whole huge pages where
    // the system offers them, advised before anything is written into it.
    const std::size_t capacity =
        platform::hugePagedBytes(std::max(text.size(), m_capacity + m_capacity / 2));
    std::unique_ptr<char[]> room(new char[capacity]);
    platform::adviseHugePages(room.get(), capacity);
    copyIntoFresh(room.get(), m_room.get(), kept);
    copyIntoFresh(room.get() + kept, text.data() + kept, text.size() - kept);
    // The old room is handed back to the system on another thread: unmapping tens of megabytes takes
    // milliseconds too.
    if (char* old = m_room.release(); old && m_capacity >= (std::size_t{1} << 20))
        QThreadPool::globalInstance()->start([old] { delete[] old; });
    else
        delete[] old;
    m_room = std::move(room);
    m_capacity = capacity;
    m_size = text.size();
}

void ReportFiller::show(const std::string& text, std::optional<std::size_t> position) {
    // A text taken over is never extended: the report replaces it.
    if (m_adopting) {
        releaseAdopted();
        m_adopting = false;
        m_size = m_loaded = 0;
        if (!m_view->document()->isEmpty()) replaceDocument();
    }
    // The view emptied by someone else holds nothing of the report any more.
    if (m_view->document()->isEmpty()) m_loaded = 0;
    if (text != report()) {
        const bool extends = m_loaded > 0 && text.size() >= m_loaded &&
                             std::string_view(text).substr(0, m_loaded) == report().substr(0, m_loaded);
        if (!extends) {
            if (!m_view->document()->isEmpty()) replaceDocument();
            m_loaded = 0;
        }
        // What the view already holds is kept; only the rest of the report is taken.
        take(text, m_loaded);
    }
    m_position = position;
    fill(kFirstPiece, std::chrono::milliseconds(0));
    if (!complete()) m_timer.start(0, this);
}

void ReportFiller::adopt(std::string text) {
    releaseAdopted();
    if (!m_view->document()->isEmpty()) replaceDocument();
    m_adopted = std::move(text);
    m_adopting = true;
    m_size = m_adopted.size();
    m_loaded = 0;
    m_position.reset();
    fill(kFirstPiece, std::chrono::milliseconds(0));
    if (!complete()) m_timer.start(0, this);
}

void ReportFiller::stop() {
    m_timer.stop();
    if (m_adopting) {
        releaseAdopted();
        m_size = m_loaded = 0;
    } else {
        m_size = m_loaded;
    }
}

void ReportFiller::releaseAdopted() {
    if (m_adopted.capacity() >= (std::size_t{1} << 20)) {
        // Handing tens of megabytes back to the system takes milliseconds: not on the interface thread.
        auto old = std::make_shared<std::string>(std::move(m_adopted));
        QThreadPool::globalInstance()->start([old] { old->clear(); old->shrink_to_fit(); });
    }
    m_adopted = std::string();
}

void ReportFiller::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    fill(0, kSlice);
}

void ReportFiller::fill(std::size_t least, std::chrono::milliseconds budget) {
    QElapsedTimer clock;
    clock.start();
    const std::size_t start = m_loaded;
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    // The view's cursor stays where it was: at the end it would move along with each piece.
    const QTextCursor kept = m_view->textCursor();
    const int anchor = kept.anchor(), position = kept.position();
    // The document's buffers grow as the pieces go in; mapped on their own they grow without being copied.
    const platform::LargeBlocksMapped growing;
    while (!complete() && (m_loaded - start < least || clock.elapsed() < budget.count())) {
        const std::string_view text = report();
        std::size_t stop = std::min(text.size(), m_loaded + kPiece);
        if (stop < text.size()) {
            const std::size_t lineEnd = text.find('\n', stop);
            stop = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        }
        end.insertText(QString::fromUtf8(text.data() + m_loaded, static_cast<qsizetype>(stop - m_loaded)));
        m_loaded = stop;
    }
    if (QTextCursor cursor = m_view->textCursor();
        cursor.anchor() != anchor || cursor.position() != position) {
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_view->setTextCursor(cursor);
    }
    showPositionWhenLoaded();
    if (!complete()) return;
    m_timer.stop();
    // A text taken over is not kept once the view holds it.
    if (m_adopting && m_size > 0) {
        releaseAdopted();
        m_size = m_loaded = 0;
    }
    emit filled();
}

void ReportFiller::showPositionWhenLoaded() {
    if (!m_position) return;
    const int shown = std::max(0, m_view->document()->characterCount() - 1);
    if (!complete() && *m_position >= static_cast<std::size_t>(shown)) return;
    QTextCursor cursor = m_view->textCursor();
    cursor.setPosition(static_cast<int>(std::min(*m_position, static_cast<std::size_t>(shown))));
    m_view->setTextCursor(cursor);
    m_view->ensureCursorVisible();
    m_position.reset();
}

}  // namespace norvatek
