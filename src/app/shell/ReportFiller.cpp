#include "app/shell/ReportFiller.h"

#include "platform/Memory.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>

#include <algorithm>

namespace norvatek {
namespace {

// A piece of the report: about this many bytes, then up to the next line end.
constexpr std::size_t kPiece = 64 * 1024;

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
    // An old report's document goes from the event loop, a step of its own.
    if (ours) old->deleteLater();
}

void ReportFiller::take(const std::string& text, std::size_t kept) {
    m_text.resize(kept);
    // The room stays from one report to the next and grows by half at least, in whole huge pages where
    // the system offers them: writing fresh memory costs a fault per 4 KB page, a fifth of a second for
    // 50 MB under a hypervisor, where memory already written takes a copy at memory speed.
    if (m_text.capacity() < text.size())
        platform::reserveHugePaged(m_text, std::max(text.size(), m_text.capacity() + m_text.capacity() / 2));
    m_text.append(text, kept);
}

void ReportFiller::show(const std::string& text, std::optional<std::size_t> position) {
    // The view emptied by someone else holds nothing of the report any more.
    if (m_view->document()->isEmpty()) m_loaded = 0;
    if (text != m_text) {
        const bool extends =
            m_loaded > 0 && text.size() >= m_loaded && text.compare(0, m_loaded, m_text, 0, m_loaded) == 0;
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

void ReportFiller::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    fill(0, kSlice);
    if (complete()) m_timer.stop();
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
    while (!complete() && (m_loaded - start < least || clock.elapsed() < budget.count())) {
        std::size_t stop = std::min(m_text.size(), m_loaded + kPiece);
        if (stop < m_text.size()) {
            const std::size_t lineEnd = m_text.find('\n', stop);
            stop = lineEnd == std::string::npos ? m_text.size() : lineEnd + 1;
        }
        end.insertText(QString::fromUtf8(m_text.data() + m_loaded, static_cast<qsizetype>(stop - m_loaded)));
        m_loaded = stop;
    }
    if (QTextCursor cursor = m_view->textCursor();
        cursor.anchor() != anchor || cursor.position() != position) {
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_view->setTextCursor(cursor);
    }
    showPositionWhenLoaded();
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
