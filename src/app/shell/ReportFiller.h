#pragma once
// Lays a report into its read-only view a piece at a time, so that a report of tens of megabytes never
// holds the window: the first piece goes in at once (a report of up to kFirstPiece bytes is then shown
// whole before `show` returns), the rest from a zero timer in slices of at most kSlice of the interface
// thread, each piece ending at a line end. A report that extends the one shown keeps what is already in
// the view and only its new end is added; any other report replaces it, in a fresh document. Beyond a
// compare and a copy of the report's new bytes, no step takes time in proportion to the report. A text
// made off the interface thread (a data file read there) is taken over without even that copy.

#include <QBasicTimer>
#include <QObject>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QTextDocument;

namespace norvatek {

class ReportFiller : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kFirstPiece = 256 * 1024;
    static constexpr std::chrono::milliseconds kSlice{40};

    // The view's filler (made with the view's first report; it lives as long as the view).
    static ReportFiller* of(QPlainTextEdit* view);

    // Shows `text` in the view; once the text up to `position` (a position in the text, clamped to its
    // end) is in the view, puts the cursor there and scrolls it into sight.
    void show(const std::string& text, std::optional<std::size_t> position);
    // Shows `text` in place of what the view shows, taken over as it is (no copy); the filler lets go of it
    // once it is whole in the view.
    void adopt(std::string text);
    // Adds no more of the report: the view keeps what it shows.
    void stop();
    // Whether the whole report is in the view.
    bool complete() const { return m_loaded == m_size; }

signals:
    // The whole report is in the view.
    void filled();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit ReportFiller(QPlainTextEdit* view);
    // Adds pieces until at least `least` bytes went in and `budget` has passed, or the report is whole.
    void fill(std::size_t least, std::chrono::milliseconds budget);
    void showPositionWhenLoaded();
    // Shows a fresh, empty document in place of the view's.
    void replaceDocument();
    // Deletes a document the view no longer shows, off the interface thread where it is safe.
    void retire(QTextDocument* old);
    // The report <- its first `kept` bytes, then `text` from there on.
    void take(const std::string& text, std::size_t kept);
    // Lets go of a text taken over by adopt, on another thread when it is long.
    void releaseAdopted();
    std::string_view report() const {
        return m_adopting ? std::string_view(m_adopted) : std::string_view(m_room.get(), m_size);
    }

    QPlainTextEdit* m_view;
    // The report the view shows, or is being filled with: its first m_size bytes of m_capacity.
    std::unique_ptr<char[]> m_room;
    std::size_t m_size = 0, m_capacity = 0;
    // Or the report taken over by adopt (m_size is then its size).
    std::string m_adopted;
    bool m_adopting = false;
    std::size_t m_loaded = 0;               // its bytes already in the view, up to a line end
    std::optional<std::size_t> m_position;  // where to put the cursor once the text up to there is in
    QBasicTimer m_timer;
};

}  // namespace norvatek
