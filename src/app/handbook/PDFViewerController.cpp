/*
 * Shows a PDF in a scroll area and lets the user select text, follow links, print, copy and edit
 * annotations. The document is held twice: Poppler renders it and takes simple annotation edits in
 * place, while a pdfobjects model handles widgets, links and other object edits by writing the
 * whole file anew and reloading both. Painting, hit testing and scrolling go through one computed
 * page layout, and coordinates pass between viewport pixels, fractions of the page as shown and
 * unrotated page points. Annotation pointers, including the active one, belong to a per-page list
 * and die when the document is replaced, so code that crosses a reload carries the annotation's
 * unique name instead. After an edit the page's cached image has to be dropped, or the old
 * rendering stays on screen.
 */
#include "app/handbook/PDFViewerController.h"

#include "app/handbook/AnnotationPanel.h"
#include "handbookwindows/Messages.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"

#include <poppler-qt6.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QUuid>
#include <QClipboard>
#include <QFontDialog>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace norvatek {

using handbook::PagePoint;
using handbook::PageRect;

namespace {

constexpr double kPageGap = 8.0;  // pixels between pages and around them

// The two conversions copy the numbers as they are. The caller has to know whether they are view
// pixels or fractions of a page.
QRectF toQRect(const PageRect& r) {
    return {r.x, r.y, r.width, r.height};
}
PageRect fromQRect(const QRectF& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// Gives annotationsOfPage something to return by reference when there is no page to ask.
const std::vector<std::unique_ptr<Poppler::Annotation>> kNoAnnotations;

}  // namespace

// Mouse tracking delivers moves with no button held, which updateCursor depends on. Strong focus
// lets the view take keys after a click or by tabbing.
PDFViewerController::PDFViewerController(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The annotation panel is shared and may outlive this view, so it has to let go of an annotation
// whose memory goes away with the view.
PDFViewerController::~PDFViewerController() {
    if (auto* panel = AnnotationPanel::sharedAnnotationPanel(); panel && panel->view() == this)
        panel->setAnnotation(nullptr, nullptr);
}

// Returns true for a locked document too, which then has no pages and a current page of -1. When
// the file cannot be opened or parsed, the view is left empty and the path blank.
bool PDFViewerController::setDocumentPath(const QString& path) {
    clearDocument();
    // The document's objects first, so that every annotation has a name the edits can address it by; a
    // document they cannot read is shown all the same, without widgets, links and actions to edit.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        std::unique_ptr<pdfobjects::PdfDocument> objects;
        try {
            objects = std::make_unique<pdfobjects::PdfDocument>(bytes.toStdString());
            // Naming changes the file's contents, so the object model is parsed again from the
            // very bytes Poppler will load. A unique name read from one then finds the same
            // annotation in the other.
            if (objects->nameAllAnnotations()) {
                const std::string named = objects->bytes();
                bytes = QByteArray(named.data(), static_cast<qsizetype>(named.size()));
                objects = std::make_unique<pdfobjects::PdfDocument>(named);
            }
        } catch (const pdfobjects::PdfObjectsError&) {
            objects.reset();
        }
        m_document = Poppler::Document::loadFromData(bytes);
        // The object model is kept only beside a loaded Poppler document, so m_objects being set
        // implies that m_document is set as well.
        if (m_document) m_objects = std::move(objects);
    }
    m_path = m_document ? path : QString();
    if (m_document) {
        m_document->setRenderHint(Poppler::Document::Antialiasing);
        m_document->setRenderHint(Poppler::Document::TextAntialiasing);
        // Pages of a locked document are not loaded. The empty page list then makes layout, page
        // lookup and navigation do nothing.
        if (!m_document->isLocked()) loadPages();
    }
    m_currentPage = m_pages.empty() ? -1 : 0;
    relayout();
    emit pageChanged(m_currentPage);
    return m_document != nullptr;
}

// Writes the document as it stands now, with the annotation changes made through Poppler since it
// was loaded. Gives nullopt without a document or when Poppler cannot write it.
std::optional<QByteArray> PDFViewerController::currentBytes() const {
    if (!m_document) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::unique_ptr<Poppler::PDFConverter> converter(m_document->pdfConverter());
    converter->setOutputDevice(&buffer);
    converter->setPDFOptions(Poppler::PDFConverter::WithChanges);
    if (!converter->convert()) return std::nullopt;
    return bytes;
}

// Swaps in new contents while keeping the reader's place, selection and history. The bytes are
// loaded before anything is dropped, so on failure the view still shows the old document.
bool PDFViewerController::showDocumentBytes(const QByteArray& bytes, std::unique_ptr<pdfobjects::PdfDocument> objects) {
    auto document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked()) return false;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const int shown = m_currentPage;
    // The active pointer goes first because the list that owns its annotation is cleared next.
    // Annotations and pages are released before the document they came from.
    m_activeAnnotation = nullptr;
    m_annotations.clear();
    m_imageCache.clear();
    m_pages.clear();
    m_document = std::move(document);
    m_objects = std::move(objects);
    loadPages();
    // The new document may be shorter: with page 4 shown and three pages left, the clamp gives 2.
    // This has to be set before relayout, which places nothing for a negative current page.
    m_currentPage = m_pages.empty() ? -1 : std::clamp(shown, 0, static_cast<int>(m_pages.size()) - 1);
    relayout();
    emit documentReplaced();
    return true;
}

// Looks the annotation up by unique name in the object model. That model dates from the last load
// or object edit, so bounds dragged since then through Poppler are not in it.
std::optional<pdfobjects::AnnotationRecord> PDFViewerController::objectRecord(const Poppler::Annotation* annotation) const {
    if (!m_objects || !annotation) return std::nullopt;
    return m_objects->record(annotation->uniqueName().toStdString());
}

// Runs an edit on a fresh object model of the current document, writes it out, reloads the view
// from the result and selects an annotation again. Every Poppler annotation pointer held before a
// successful call is invalid after it. Without a value, select keeps the active annotation; an
// empty string selects nothing.
bool PDFViewerController::editObjects(const std::function<void(pdfobjects::PdfDocument&)>& edit,
                                      const std::optional<std::string>& select) {
    if (!m_document || isLocked() || !m_objects) return false;
    // Copied as text now, because the active annotation is destroyed when the new bytes are shown.
    const std::string selected =
        select.value_or(m_activeAnnotation ? m_activeAnnotation->uniqueName().toStdString() : std::string());
    std::string edited;
    std::unique_ptr<pdfobjects::PdfDocument> objects;
    try {
        // Starts from what Poppler would write and not from m_objects, so that moves, new
        // annotations and other changes made through Poppler survive the reload.
        const auto bytes = currentBytes();
        if (!bytes) throw pdfobjects::PdfObjectsError("the document could not be written");
        objects = std::make_unique<pdfobjects::PdfDocument>(bytes->toStdString());
        // The callback works on a private copy. If it throws PdfObjectsError, the user sees the
        // message and the shown document is untouched.
        edit(*objects);
        edited = objects->bytes();
        // Parsing the result again proves it readable before it is shown, and leaves a model that
        // matches the bytes Poppler gets.
        objects = std::make_unique<pdfobjects::PdfDocument>(edited);
    } catch (const pdfobjects::PdfObjectsError& error) {
        platform::alert(handbookmsg::kAnnotationNotChanged, error.what(), {"Ok"});
        return false;
    }
    if (!showDocumentBytes(QByteArray(edited.data(), static_cast<qsizetype>(edited.size())), std::move(objects))) {
        platform::alert(handbookmsg::kAnnotationNotChanged, handbookmsg::kEditedDocumentUnreadable, {"Ok"});
        return false;
    }
    // Reached only once the new document is on screen. Listeners to documentEdited run before the
    // selection is restored, so they find no active annotation.
    m_edited = true;
    emit documentEdited();
    // The same annotation, as the changed document has it.
    Poppler::Annotation* again = nullptr;
    // Stops at the first page with a match. The search loads each visited page's annotations into
    // the cache, and the pointer found stays good because the cache owns it.
    for (int index = 0; index < pageCount() && !again && !selected.empty(); ++index)
        for (const auto& a : annotationsOfPage(index))
            if (a->uniqueName().toStdString() == selected) again = a.get();
    // With no match this passes null, which clears the selection and the panel.
    selectAnnotation(again);
    viewport()->update();
    return true;
}

// Returns the view to its empty state without emitting a signal; setDocumentPath does that once
// the new document is in place. The panel drops its annotation before the lists that own it are
// cleared, and pages go before their document.
void PDFViewerController::clearDocument() {
    m_objects.reset();
    if (auto* panel = AnnotationPanel::sharedAnnotationPanel(); panel && panel->view() == this)
        panel->setAnnotation(nullptr, nullptr);
    m_activeAnnotation = nullptr;
    m_activePage = -1;
    m_selection.reset();
    m_annotations.clear();
    m_imageCache.clear();
    m_pages.clear();
    m_document.reset();
    m_path.clear();
    m_back.clear();
    m_forward.clear();
    m_currentPage = -1;
    m_edited = false;
    // With no pages the layout is empty, so both scroll ranges collapse to zero.
    relayout();
}

// Appends to m_pages, so callers clear the list first. The position in the list is the zero-based
// page index used throughout.
void PDFViewerController::loadPages() {
    for (int i = 0; i < m_document->numPages(); ++i) m_pages.push_back(m_document->page(i));
}

// False also when there is no document, which is why callers that need one test m_document
// separately.
bool PDFViewerController::isLocked() const {
    return m_document && m_document->isLocked();
}

int PDFViewerController::pageCount() const {
    return static_cast<int>(m_pages.size());
}

// Returns null for any index outside the list, so callers can pass the -1 that stands for no page
// and test the result.
Poppler::Page* PDFViewerController::page(int index) const {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[index].get();
}

// Degrees the page is turned when shown, as the coordinate helpers expect. A missing page counts
// as upright.
int PDFViewerController::rotationOfPage(int index) const {
    const auto* p = page(index);
    if (!p) return 0;
    switch (p->orientation()) {
        case Poppler::Page::Landscape: return 90;
        case Poppler::Page::UpsideDown: return 180;
        case Poppler::Page::Seascape: return 270;
        default: return 0;
    }
}

// The page's box before rotation, in points with its origin at 0, 0. Poppler reports the size as
// shown, so a quarter turn is undone by swapping: a 612 by 792 page turned 90 degrees is reported
// as 792 by 612 and comes back as 612 by 792.
PageRect PDFViewerController::pageBox(int index) const {
    const auto* p = page(index);
    if (!p) return {};
    const QSizeF shown = p->pageSizeF();
    const int rotation = rotationOfPage(index);
    const bool turned = rotation == 90 || rotation == 270;
    return {0, 0, turned ? shown.height() : shown.width(), turned ? shown.width() : shown.height()};
}

void PDFViewerController::setAutoScales(bool on) {
    m_autoScales = on;
    relayout();
}

// Setting a scale by hand ends automatic scaling. The negated test turns away NaN as well as zero
// and negative values, which would break the divisions by page size.
void PDFViewerController::setScaleFactor(double scale) {
    if (!(scale > 0)) return;
    m_scale = scale;
    m_autoScales = false;
    relayout();
}

// The scale in effect, which differs from m_scale while the view fits pages to its width.
double PDFViewerController::scaleFactor() const {
    return pixelsPerPoint();
}

void PDFViewerController::setDisplaysPageBreaks(bool on) {
    m_displaysPageBreaks = on;
    relayout();
}

// Choosing the mode already in use does nothing and emits nothing. Otherwise the current page is
// scrolled into place, since its position depends on the mode.
void PDFViewerController::setDisplayMode(DisplayMode mode) {
    if (mode == m_displayMode) return;
    m_displayMode = mode;
    relayout();
    showPage(m_currentPage);
    emit displayModeChanged();
}

// The size as shown in points, not multiplied by the scale; empty for an index out of range.
QSizeF PDFViewerController::rowSizeForPage(int index) const {
    const auto* p = page(index);
    return p ? p->pageSizeF() : QSizeF();
}

// ---- layout -------------------------------------------------------------------------------------

double PDFViewerController::pixelsPerPoint() const {
    // Automatic scaling fits the widest page of the whole document, so turning pages does not
    // change the zoom. Two-up example: a viewport 1248 wide less 16 for the edges and 8 between
    // the columns leaves 1224, and two pages of 612 points give a scale of 1.
    if (!m_autoScales || m_pages.empty()) return m_scale;
    const bool twoUp = m_displayMode == DisplayMode::TwoUp || m_displayMode == DisplayMode::TwoUpContinuous;
    double widest = 0;
    for (const auto& p : m_pages) widest = std::max(widest, p->pageSizeF().width());
    if (!(widest > 0)) return m_scale;
    // The floor of 50 pixels keeps the scale positive when the viewport is narrower than the gaps.
    const double room = std::max(50.0, viewport()->width() - 2 * kPageGap - (twoUp ? kPageGap : 0));
    return room / (twoUp ? 2 * widest : widest);
}

// Computes where pages lie in content pixels, before scrolling. Non-continuous modes place just
// the current row. It is recalculated on each call, so painting, hit testing and scroll ranges
// agree without a stored layout to keep up to date.
std::vector<PDFViewerController::PageSlot> PDFViewerController::layoutPages() const {
    std::vector<PageSlot> placed;
    if (m_pages.empty() || m_currentPage < 0) return placed;
    const double s = pixelsPerPoint();
    const bool twoUp = m_displayMode == DisplayMode::TwoUp || m_displayMode == DisplayMode::TwoUpContinuous;
    const bool continuous =
        m_displayMode == DisplayMode::SinglePageContinuous || m_displayMode == DisplayMode::TwoUpContinuous;
    const int perRow = twoUp ? 2 : 1;
    int first = 0, last = static_cast<int>(m_pages.size()) - 1;
    if (!continuous) {
        // Rounds down to the start of the row: in two-up mode page 5 gives 5 - 1 = 4, so pages 4
        // and 5 are placed. The next line cuts the row short at the end of the document.
        first = m_currentPage - m_currentPage % perRow;
        last = std::min(last, first + perRow - 1);
    }
    // Hiding page breaks removes the space between rows in the continuous modes; the gap between
    // two columns remains.
    const double gap = continuous && !m_displaysPageBreaks ? 0.0 : kPageGap;
    double y = kPageGap;
    for (int row = first; row <= last; row += perRow) {
        double x = kPageGap, height = 0;
        // The last row may hold one page when the count is odd. Pages in a row share their top
        // edge, and the taller one sets where the next row begins.
        for (int i = row; i < std::min(row + perRow, last + 1); ++i) {
            const QSizeF size = m_pages[i]->pageSizeF() * s;
            placed.push_back({i, QRectF(QPointF(x, y), size)});
            x += size.width() + kPageGap;
            height = std::max(height, size.height());
        }
        y += height + gap;
    }
    // Centre the rows horizontally in the viewport.
    double contentWidth = 0;
    for (const auto& slot : placed) contentWidth = std::max(contentWidth, slot.rect.right() + kPageGap);
    // One shift is applied to all slots, so narrower rows keep their left edge in line with the
    // widest. Content of 628 pixels in a viewport of 1028 moves right by 200; wider content stays
    // put and is scrolled instead.
    const double shift = std::max(0.0, (viewport()->width() - contentWidth) / 2);
    for (auto& slot : placed) slot.rect.translate(shift, 0);
    return placed;
}

// The page's rectangle in viewport pixels after scrolling. A page that is not laid out, such as
// another page in single page mode, gives an empty rectangle, which the coordinate conversions
// check for.
QRectF PDFViewerController::pageViewRect(int index) const {
    for (const auto& slot : layoutPages())
        if (slot.page == index)
            return slot.rect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return {};
}

// Needed after any change to pages, scale, mode or viewport size, since it fits the scroll ranges
// to the new layout. Qt pulls a scroll value outside the new range back in, and such a change
// arrives in scrollContentsBy.
void PDFViewerController::relayout() {
    const auto placed = layoutPages();
    double width = 0, height = 0;
    for (const auto& slot : placed) {
        width = std::max(width, slot.rect.right() + kPageGap);
        height = std::max(height, slot.rect.bottom() + kPageGap);
    }
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(width) - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(height) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

// Ranges are refreshed first because setValue is limited by them. The gap is left visible above
// the page: a slot whose top is at 824 asks for a scroll value of 816.
void PDFViewerController::showPage(int index) {
    relayout();
    for (const auto& slot : layoutPages())
        if (slot.page == index) verticalScrollBar()->setValue(static_cast<int>(slot.rect.top() - kPageGap));
    viewport()->update();
}

// Indices out of range are ignored, which the callers rely on when the document is empty. Moving
// to a different page records the old one and discards the forward history; asking for the current
// page records nothing but still scrolls to it and emits the signal.
void PDFViewerController::goToPage(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return;
    if (index != m_currentPage && m_currentPage >= 0) {
        m_back.push_back(m_currentPage);
        m_forward.clear();
    }
    m_currentPage = index;
    showPage(index);
    emit pageChanged(index);
}

void PDFViewerController::goToNextPage() {
    const bool twoUp = m_displayMode == DisplayMode::TwoUp || m_displayMode == DisplayMode::TwoUpContinuous;
    // Stops at the last page: in two-up mode with five pages, index 3 gives min(5, 4) = 4. With no
    // pages the result is -1, which goToPage ignores.
    goToPage(std::min(m_currentPage + (twoUp ? 2 : 1), pageCount() - 1));
}

void PDFViewerController::goToPreviousPage() {
    const bool twoUp = m_displayMode == DisplayMode::TwoUp || m_displayMode == DisplayMode::TwoUpContinuous;
    // Stops at the first page, so in two-up mode index 1 gives max(-1, 0) = 0.
    goToPage(std::max(m_currentPage - (twoUp ? 2 : 1), 0));
}

// Moves the current page to the forward stack and takes the latest one from the back stack. It
// does not use goToPage, which would clear the forward stack and record the move again.
void PDFViewerController::goBack() {
    if (m_back.empty()) return;
    m_forward.push_back(m_currentPage);
    m_currentPage = m_back.back();
    m_back.pop_back();
    showPage(m_currentPage);
    emit pageChanged(m_currentPage);
}

// The mirror of goBack, with the two stacks exchanged.
void PDFViewerController::goForward() {
    if (m_forward.empty()) return;
    m_back.push_back(m_currentPage);
    m_currentPage = m_forward.back();
    m_forward.pop_back();
    showPage(m_currentPage);
    emit pageChanged(m_currentPage);
}

void PDFViewerController::scrollContentsBy(int, int) {
    // In the continuous modes the current page is the one at the top of the viewport.
    const bool continuous =
        m_displayMode == DisplayMode::SinglePageContinuous || m_displayMode == DisplayMode::TwoUpContinuous;
    // Following the scroll position changes the current page without touching the history, so
    // scrolling through a document does not fill the back stack.
    if (continuous) {
        const int top = pageAtViewPoint(QPointF(viewport()->width() / 2.0, 1));
        if (top >= 0 && top != m_currentPage) {
            m_currentPage = top;
            emit pageChanged(top);
        }
    }
    // Pixels already drawn are not shifted, so the whole viewport is painted again at the new
    // position.
    viewport()->update();
}

void PDFViewerController::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The width feeds the automatic scale and the centring, and both dimensions feed the scroll
    // ranges.
    relayout();
}

// ---- coordinates --------------------------------------------------------------------------------

int PDFViewerController::pageAtViewPoint(QPointF p) const {
    // Finds the page nearest to the point, which need not lie on it; callers that need a real hit
    // test pageViewRect as well. The result is -1 only when nothing is laid out.
    int nearest = -1;
    double best = 0;
    for (const auto& slot : layoutPages()) {
        const QRectF r = slot.rect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        // Distance outside the page along one axis, zero within it. For a page from 10 to 110 and
        // a point at 125 the three values are -115, 0 and 15, so dx is 15. Squared distances are
        // enough for comparing, and on a tie the earlier page wins.
        const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
        const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
        const double d = dx * dx + dy * dy;
        if (nearest < 0 || d < best) {
            nearest = slot.page;
            best = d;
        }
    }
    return nearest;
}

// Turns the point into a fraction of the shown page and lets the helper undo the rotation. With
// the page's left edge at 100 and a width of 400, x = 200 becomes 0.25. Points off the page are
// not clamped, so a drag may run past the edge.
PagePoint PDFViewerController::viewToPage(QPointF p, int index) const {
    const QRectF r = pageViewRect(index);
    if (r.isEmpty()) return {};
    const PageRect box = pageBox(index);
    return handbook::pageSpaceFromShown({(p.x() - r.left()) / r.width(), (p.y() - r.top()) / r.height()},
                                        box.width, box.height, rotationOfPage(index));
}

// The inverse of viewToPage. It gives the origin when the page is not laid out, so a caller cannot
// tell that case from a real 0, 0.
QPointF PDFViewerController::pageToView(PagePoint p, int index) const {
    const QRectF r = pageViewRect(index);
    const PageRect box = pageBox(index);
    if (r.isEmpty() || box.isEmpty()) return {};
    const PagePoint shown = handbook::shownFromPageSpace(p, box.width, box.height, rotationOfPage(index));
    return {r.left() + shown.x * r.width(), r.top() + shown.y * r.height()};
}

QRectF PDFViewerController::pageRectToView(const PageRect& rect, int index) const {
    const QPointF a = pageToView({rect.x, rect.y}, index);
    const QPointF b = pageToView({rect.x + rect.width, rect.y + rect.height}, index);
    // Rotation and the opposite direction of y can swap the corners, so they are put back in order
    // before the rectangle is used.
    return QRectF(a, b).normalized();
}

// ---- annotations --------------------------------------------------------------------------------

const std::vector<std::unique_ptr<Poppler::Annotation>>& PDFViewerController::annotationsOfPage(int index) const {
    // Loads a page's annotations on first use and owns them from then on. Poppler hands out new
    // objects on each request, so this list is what keeps annotation pointers comparable and alive
    // between calls.
    const auto* p = page(index);
    if (!p || isLocked()) return kNoAnnotations;
    auto it = m_annotations.find(index);
    if (it == m_annotations.end()) it = m_annotations.emplace(index, p->annotations()).first;
    return it->second;
}

// Compares pointers against the pages loaded so far. An annotation not yet in the cache, or one
// from a replaced document, gives -1.
int PDFViewerController::pageOfAnnotation(const Poppler::Annotation* annotation) const {
    if (!annotation) return -1;
    for (const auto& [index, list] : m_annotations)
        for (const auto& a : list)
            if (a.get() == annotation) return index;
    return -1;
}

// Poppler keeps the boundary as fractions of the page as shown. This converts it to unrotated page
// points, the space in which moving, resizing and hit tests work.
PageRect PDFViewerController::annotationBounds(const Poppler::Annotation* annotation) const {
    const int index = pageOfAnnotation(annotation);
    if (index < 0) return {};
    const PageRect box = pageBox(index);
    return handbook::pageSpaceRectFromShown(fromQRect(annotation->boundary()), box.width, box.height,
                                            rotationOfPage(index));
}

// Writes the boundary and drops the page's cached image, but neither repaints nor signals. Callers
// follow it with annotationChanged, which also refits line ends and highlight corners to the new
// bounds.
void PDFViewerController::setAnnotationBounds(Poppler::Annotation* annotation, const PageRect& bounds) {
    const int index = pageOfAnnotation(annotation);
    if (index < 0) return;
    const PageRect box = pageBox(index);
    annotation->setBoundary(
        toQRect(handbook::shownRectFromPageSpace(bounds, box.width, box.height, rotationOfPage(index))));
    m_imageCache.erase(index);
    m_edited = true;
}

// Has to run while the annotation is still in the page lists, otherwise no page is found and
// nothing is repainted. Rounding to an aligned rectangle goes outward, so partly covered pixels
// are included.
void PDFViewerController::markAnnotationForRepaint(const Poppler::Annotation* annotation) {
    const int index = pageOfAnnotation(annotation);
    if (index < 0) return;
    const QRectF v = pageRectToView(annotationBounds(annotation), index);
    const PageRect r = handbook::repaintRect(fromQRect(v), pixelsPerPoint());
    viewport()->update(toQRect(r).toAlignedRect());
}

void PDFViewerController::setEditMode(bool on) {
    m_editMode = on;
    viewport()->update();
}

// Selects for editing and informs the shared panel, with null clearing both. Unlike
// setActiveAnnotation it posts no notification and leaves m_activePage alone.
void PDFViewerController::selectAnnotation(Poppler::Annotation* annotation) {
    if (m_activeAnnotation && m_activeAnnotation != annotation) markAnnotationForRepaint(m_activeAnnotation);
    m_activeAnnotation = annotation;
    if (auto* panel = AnnotationPanel::sharedAnnotationPanel()) panel->setAnnotation(annotation, this);
    if (annotation) {
        // The bounds at selection are the fixed reference for the drag that may follow;
        // mousePressEvent and mouseMoveEvent read them.
        m_wasBounds = annotationBounds(annotation);
        markAnnotationForRepaint(annotation);
    }
}

// Changes the active annotation and its page without involving the panel or m_wasBounds. The
// notification goes out only when the annotation really differs from the previous one.
void PDFViewerController::setActiveAnnotation(Poppler::Annotation* annotation) {
    Poppler::Annotation* previous = m_activeAnnotation;
    if (previous) markAnnotationForRepaint(previous);
    if (annotation) {
        m_activeAnnotation = annotation;
        m_activePage = pageOfAnnotation(annotation);
        markAnnotationForRepaint(annotation);
    } else {
        m_activeAnnotation = nullptr;
        m_activePage = -1;
    }
    if (annotation != previous)
        platform::NotificationCenter::defaultCenter().post(kNewActiveAnnotationNotification, this);
}

std::unique_ptr<Poppler::Annotation> PDFViewerController::makeAnnotation(int tag) const {
    auto annotation = makeRendererAnnotation(tag);
    // Named like every other annotation of the document, so that its mouse-up action can be set.
    if (annotation) annotation->setUniqueName(QStringLiteral("norvatek-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    return annotation;
}

// Builds the bare Poppler object for a tag, not yet attached to a page. Widgets and links end in
// the default case and give null, because newAnnotation sends those to the object model.
std::unique_ptr<Poppler::Annotation> PDFViewerController::makeRendererAnnotation(int tag) const {
    using handbook::AnnotationTag;
    switch (static_cast<AnnotationTag>(tag)) {
        case AnnotationTag::Circle: {
            auto a = std::make_unique<Poppler::GeomAnnotation>();
            a->setGeomType(Poppler::GeomAnnotation::InscribedCircle);
            return a;
        }
        case AnnotationTag::Square: {
            auto a = std::make_unique<Poppler::GeomAnnotation>();
            a->setGeomType(Poppler::GeomAnnotation::InscribedSquare);
            return a;
        }
        case AnnotationTag::FreeText: return std::make_unique<Poppler::TextAnnotation>(Poppler::TextAnnotation::InPlace);
        case AnnotationTag::TextNote: return std::make_unique<Poppler::TextAnnotation>(Poppler::TextAnnotation::Linked);
        case AnnotationTag::Ink: return std::make_unique<Poppler::InkAnnotation>();
        case AnnotationTag::Line: return std::make_unique<Poppler::LineAnnotation>(Poppler::LineAnnotation::StraightLine);
        case AnnotationTag::Markup: return std::make_unique<Poppler::HighlightAnnotation>();
        case AnnotationTag::Stamp: {
            auto a = std::make_unique<Poppler::StampAnnotation>();
            // A missing or unreadable picture is not an error; the stamp is then created without a
            // custom image.
            if (const auto path = platform::resourcePath("Apple2", "png")) {
                const QImage image(QString::fromStdString(*path));
                if (!image.isNull()) a->setStampCustomImage(image);
            }
            return a;
        }
        default: return nullptr;
    }
}

void PDFViewerController::newAnnotation(int tag) {
    using handbook::AnnotationTag;
    // Form fields and links are created in the PDF's objects and need a reload, while the other
    // kinds are added to the live Poppler page below.
    const auto kind = static_cast<AnnotationTag>(tag);
    if (kind == AnnotationTag::ButtonWidget || kind == AnnotationTag::ChoiceWidget || kind == AnnotationTag::TextWidget ||
        kind == AnnotationTag::Link) {
        newObjectAnnotation(kind);
        return;
    }
    auto annotation = makeAnnotation(tag);
    auto* current = page(m_currentPage);
    if (!annotation || !current || isLocked()) {
        selectAnnotation(nullptr);
        return;
    }
    const PageRect bounds = newAnnotationBounds(tag);
    const PageRect box = pageBox(m_currentPage);
    // The boundary is set before the ink path, which is built from its corners.
    annotation->setBoundary(
        toQRect(handbook::shownRectFromPageSpace(bounds, box.width, box.height, rotationOfPage(m_currentPage))));
    Poppler::Annotation::Style style = annotation->style();
    style.setColor(tag == static_cast<int>(handbook::AnnotationTag::Markup) ? QColor(255, 230, 0) : QColor(Qt::red));
    style.setWidth(1.0);
    annotation->setStyle(style);
    // Ink has no shape without a path, so it starts with one stroke from the top left to the
    // bottom right of its boundary.
    if (auto* ink = dynamic_cast<Poppler::InkAnnotation*>(annotation.get())) {
        const QRectF b = annotation->boundary();
        ink->setInkPaths({QVector<QPointF>{b.topLeft(), b.bottomRight()}});
    }
    // Without this call the push below would create a list holding the new annotation alone, and
    // annotationsOfPage, finding an entry, would not load the rest.
    annotationsOfPage(m_currentPage);  // the page's own annotations first, so the new one comes last
    current->addAnnotation(annotation.get());
    Poppler::Annotation* added = annotation.get();
    m_annotations[m_currentPage].push_back(std::move(annotation));
    m_imageCache.erase(m_currentPage);
    m_edited = true;
    viewport()->update();
    // Selected before annotationChanged, which works on the active annotation: it gives a line its
    // ends and a highlight its corners, and emits documentEdited.
    selectAnnotation(added);
    annotationChanged();
}

// Uses up the current selection: its bounds go to the new annotation once, and the next call
// without a selection passes none.
PageRect PDFViewerController::newAnnotationBounds(int tag) {
    std::optional<PageRect> selectionBounds;
    if (m_selection) {
        selectionBounds = m_selection->bounds;
        m_selection.reset();
    }
    return handbook::newAnnotationBounds(tag, selectionBounds, pageBox(m_currentPage));
}

void PDFViewerController::newObjectAnnotation(handbook::AnnotationTag kind) {
    using handbook::AnnotationTag;
    if (!page(m_currentPage) || isLocked() || !m_objects) {
        selectAnnotation(nullptr);
        return;
    }
    // The page index is remembered because the reload replaces the page objects and sets the
    // current page again.
    const int target = m_currentPage;
    const PageRect bounds = newAnnotationBounds(static_cast<int>(kind));
    const pdfobjects::Rect rect{bounds.x, bounds.y, bounds.width, bounds.height};
    // Filled inside the edit callback. It stays empty when the callback does not get as far as
    // adding, and then nothing is selected below.
    std::string name;
    // The empty name passed as the selection keeps editObjects from selecting the former
    // annotation again before the new one is looked up.
    editObjects([&](pdfobjects::PdfDocument& objects) {
        using pdfobjects::FieldKind;
        if (kind == AnnotationTag::Link)
            name = objects.addLink(target, rect);
        else
            name = objects.addWidget(target, rect,
                                     kind == AnnotationTag::ButtonWidget   ? FieldKind::Button
                                     : kind == AnnotationTag::ChoiceWidget ? FieldKind::Choice
                                                                           : FieldKind::Text);
    }, std::optional<std::string>(""));
    // Selected once the document shows it.
    for (const auto& a : annotationsOfPage(target))
        if (!name.empty() && a->uniqueName().toStdString() == name) selectAnnotation(a.get());
    viewport()->repaint();
}

// Widgets are removed through the object model, other annotations directly from the Poppler page.
// The panel lets go first, since either way destroys the object it shows.
void PDFViewerController::deleteActiveAnnotation() {
    if (!m_activeAnnotation) return;
    const int index = pageOfAnnotation(m_activeAnnotation);
    if (auto* panel = AnnotationPanel::sharedAnnotationPanel(); panel && panel->view() == this)
        panel->setAnnotation(nullptr, this);
    // A widget leaves the form's fields with its page, which the renderer would not do.
    if (m_activeAnnotation->subType() == Poppler::Annotation::AWidget && m_objects) {
        // The name is copied because the annotation itself is gone after the reload. editObjects
        // also sets the edited flag and emits the signal, hence the early return.
        const std::string name = m_activeAnnotation->uniqueName().toStdString();
        editObjects([&](pdfobjects::PdfDocument& objects) { objects.removeAnnotation(name); }, std::optional<std::string>(""));
        return;
    }
    if (auto* p = page(index)) {
        // Removing from the page destroys the object, so the view lets go of it first.
        auto& list = m_annotations[index];
        // The search must succeed, because the page index came from finding the same pointer in
        // this same list.
        const auto it = std::find_if(list.begin(), list.end(), [this](const auto& a) { return a.get() == m_activeAnnotation; });
        // Ownership is released first because removeAnnotation deletes the object; leaving it to
        // the unique_ptr would delete it twice.
        Poppler::Annotation* removed = it->release();
        list.erase(it);
        p->removeAnnotation(removed);
        m_imageCache.erase(index);
    }
    m_activeAnnotation = nullptr;  // no notification; the active page is kept
    m_edited = true;
    viewport()->update();
    emit documentEdited();
}

// Refits shapes that have their own points to the active annotation's bounds, then marks the
// document edited and signals it. Types without such points just get the repaint and the signal.
void PDFViewerController::annotationChanged() {
    if (!m_activeAnnotation) return;
    const int index = pageOfAnnotation(m_activeAnnotation);
    const PageRect bounds = annotationBounds(m_activeAnnotation);
    const PageRect box = pageBox(index);
    const int rotation = rotationOfPage(index);
    // Takes a point measured from the corner of the bounds, adds the corner and converts the sum
    // to fractions of the shown page, the form Poppler wants for line ends and quads.
    const auto shown = [&](PagePoint relative) {
        const PagePoint p = handbook::shownFromPageSpace({bounds.x + relative.x, bounds.y + relative.y}, box.width,
                                                         box.height, rotation);
        return QPointF(p.x, p.y);
    };
    if (auto* line = dynamic_cast<Poppler::LineAnnotation*>(m_activeAnnotation)) {
        const double width = line->style().width();
        // A width of zero is passed on as no width, leaving the choice to the helper.
        const auto ends = handbook::lineEndPoints(bounds.width, bounds.height,
                                                  width > 0 ? std::optional<double>(width) : std::nullopt);
        line->setLinePoints({shown(ends[0]), shown(ends[1])});
    } else if (auto* markup = dynamic_cast<Poppler::HighlightAnnotation*>(m_activeAnnotation)) {
        const auto corners = handbook::markupQuadPoints(bounds.width, bounds.height);
        Poppler::HighlightAnnotation::Quad quad;
        for (int i = 0; i < 4; ++i) quad.points[i] = shown(corners[i]);
        quad.capStart = quad.capEnd = false;
        quad.feather = 0;
        // The list is replaced as a whole, so the highlight ends up with one quad spanning its
        // bounds.
        markup->setHighlightQuads({quad});
    }
    m_imageCache.erase(index);
    m_edited = true;
    viewport()->update();
    emit documentEdited();
}

// ---- selection ----------------------------------------------------------------------------------

void PDFViewerController::setCurrentSelection(std::optional<Selection> selection) {
    m_selection = std::move(selection);
    viewport()->update();
}

QString PDFViewerController::selectionText() const {
    if (!m_selection) return {};
    const auto* p = page(m_selection->page);
    if (!p) return {};
    // Page text is asked for in points of the page as shown, y down.
    const PageRect box = pageBox(m_selection->page);
    const PageRect shown = handbook::shownRectFromPageSpace(m_selection->bounds, box.width, box.height,
                                                            rotationOfPage(m_selection->page));
    // The shown rectangle is in fractions, so it is multiplied by the shown size: 0.5 across a
    // page 612 points wide becomes 306.
    const QSizeF size = p->pageSizeF();
    return p->text(QRectF(shown.x * size.width(), shown.y * size.height(), shown.width * size.width(),
                          shown.height * size.height()));
}

// ---- drawing ------------------------------------------------------------------------------------

QImage PDFViewerController::renderedPage(int index, QSizeF size) const {
    // Images are kept by page index and belong to one scale, so a new scale empties the cache.
    // Code that changes an annotation erases its page's entry to have it rendered again.
    const double s = pixelsPerPoint();
    if (s != m_cachedPixelsPerPoint) {
        m_imageCache.clear();
        m_cachedPixelsPerPoint = s;
    }
    if (auto it = m_imageCache.find(index); it != m_imageCache.end()) return it->second;
    const auto* p = page(index);
    if (!p) return {};
    const double ratio = devicePixelRatioF();
    // A PDF point is 1/72 inch, so scale 1 means 72 dpi. Scale 1.5 on a display with ratio 2
    // renders at 216 dpi.
    const double dpi = 72.0 * s * ratio;
    QImage image = p->renderToImage(dpi, dpi);
    // Tells the painter that the extra pixels are detail and not size, so the picture still covers
    // the page's rectangle.
    image.setDevicePixelRatio(ratio);
    if (image.isNull()) {
        image = QImage((size * ratio).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    // Bounds memory while scrolling through long documents. The cache is emptied when it already
    // holds 17 images, and the pages in view are rendered again as needed.
    if (m_imageCache.size() > 16) m_imageCache.clear();
    m_imageCache[index] = image;
    return image;
}

void PDFViewerController::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!m_document || isLocked()) return;
    const QRectF visible = viewport()->rect();
    for (const auto& slot : layoutPages()) {
        const QRectF rect = slot.rect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        // Pages out of view are skipped before renderedPage is called, so a long continuous
        // document renders just what is seen.
        if (!rect.intersects(visible)) continue;
        painter.fillRect(rect, Qt::white);
        painter.drawImage(rect.topLeft(), renderedPage(slot.page, rect.size()));
        // Selection and edit marks are painted over the page picture and are not part of the
        // cached image, so changing them needs no new rendering.
        if (m_selection && m_selection->page == slot.page)
            painter.fillRect(pageRectToView(m_selection->bounds, slot.page), QColor(60, 120, 220, 70));
        if (m_editMode) drawEditOverlay(painter, slot.page, rect);
    }
}

void PDFViewerController::drawEditOverlay(QPainter& painter, int index, const QRectF&) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double s = pixelsPerPoint();
    // The pen is one page point wide, so frames grow and shrink with the zoom.
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3), s));
    painter.setBrush(Qt::NoBrush);
    for (const auto& a : annotationsOfPage(index)) painter.drawRect(pageRectToView(annotationBounds(a.get()), index));
    if (m_activeAnnotation && pageOfAnnotation(m_activeAnnotation) == index) {
        const PageRect bounds = annotationBounds(m_activeAnnotation);
        QPainterPath path;
        path.addRect(pageRectToView(bounds, index));
        painter.setPen(QPen(Qt::red, s, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        painter.fillPath(path, QColor::fromRgbF(1, 0, 0, 0.1));
        painter.drawPath(path);
        // Comes from the same helper that mousePressEvent tests for resizing, so the two have to
        // change together. Here it is rounded to whole page units for drawing.
        const PageRect handle = handbook::integralRect(handbook::resizeThumbForRect(bounds, rotationOfPage(index)));
        painter.fillRect(pageRectToView(handle, index), Qt::red);
    }
    painter.restore();
}

// ---- mouse and keys -----------------------------------------------------------------------------

void PDFViewerController::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // Outside edit mode a press clears the selection, may start a new one and follows a link under
    // the pointer.
    if (isLocked() || !m_editMode || !m_document) {
        m_selection.reset();
        m_selectionStart = at;
        followLinkAt(at);
        viewport()->update();
        return;
    }
    m_mouseDownLoc = at;
    const int index = pageAtViewPoint(at);
    const PagePoint p = viewToPage(at, index);
    Poppler::Annotation* hit = nullptr;
    // Where annotations overlap, the first in the page's list wins. The offset from the corner of
    // its bounds is kept so that the annotation does not jump to the pointer when moved.
    for (const auto& a : annotationsOfPage(index)) {
        const PageRect bounds = annotationBounds(a.get());
        if (bounds.contains(p)) {
            hit = a.get();
            m_clickDelta = {p.x - bounds.x, p.y - bounds.y};
            break;
        }
    }
    selectAnnotation(hit);
    if (m_activeAnnotation) {
        m_mouseDownInAnnotation = true;
        const int activeIndex = pageOfAnnotation(m_activeAnnotation);
        // Moving or resizing is decided once, at the press, from the bounds selectAnnotation has
        // just stored. Leaving the handle during the drag does not change it.
        m_resizing = handbook::resizeThumbForRect(m_wasBounds, rotationOfPage(activeIndex))
                         .contains(viewToPage(at, activeIndex));
        return;
    }
    // A press on empty space in edit mode starts an area selection, as it does outside edit mode.
    m_selection.reset();
    m_selectionStart = at;
}

void PDFViewerController::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(at);
        return;
    }
    if (!isLocked() && m_editMode) m_dragging = true;
    if (isLocked() || !m_editMode || !m_mouseDownInAnnotation || !m_activeAnnotation) {
        // A text selection from the press to here, on the page of the press.
        if (!m_selectionStart || !m_document) return;
        const int index = pageAtViewPoint(*m_selectionStart);
        const PagePoint a = viewToPage(*m_selectionStart, index), b = viewToPage(at, index);
        // Orders the corners so that a drag in any direction gives a positive size: from 100, 200
        // to 60, 260 the selection is at 60, 200 and measures 40 by 60.
        m_selection = Selection{index, {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)}};
        viewport()->update();
        return;
    }
    const int index = pageOfAnnotation(m_activeAnnotation);
    const PageRect old = annotationBounds(m_activeAnnotation);
    const PagePoint p = viewToPage(at, index);
    PageRect bounds;
    if (m_resizing) {
        // Resizing applies the whole distance since the press to the bounds at the press, so
        // rounding does not add up over many small moves.
        const PagePoint d = viewToPage(m_mouseDownLoc, index);
        bounds = handbook::resizedBounds(m_wasBounds, p.x - d.x, p.y - d.y, rotationOfPage(index));
    } else {
        bounds = handbook::movedBounds(old, m_wasBounds, p, m_clickDelta, pageBox(index));
    }
    // The bounds come first, because annotationChanged derives line ends and highlight corners
    // from them. It also emits documentEdited, so listeners hear from each step of a drag.
    setAnnotationBounds(m_activeAnnotation, bounds);
    annotationChanged();
    // Covers the old and the new place together, so that no trace remains where the annotation
    // was.
    const PageRect repaint =
        handbook::repaintRect(fromQRect(pageRectToView(old.united(bounds), index)), pixelsPerPoint());
    viewport()->update(toQRect(repaint).toAlignedRect());
}

void PDFViewerController::mouseReleaseEvent(QMouseEvent* event) {
    // Ends the drag but keeps the selection it made, for copying or for placing a new annotation.
    m_selectionStart.reset();
    if (isLocked() || !m_editMode) return QAbstractScrollArea::mouseReleaseEvent(event);
    m_dragging = false;
    if (m_mouseDownInAnnotation) {
        m_mouseDownInAnnotation = false;
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Page Up and Page Down turn pages here instead of scrolling by a viewport as the base class
// would. Delete without an active annotation does nothing.
void PDFViewerController::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        deleteActiveAnnotation();
        return;
    }
    switch (event->key()) {
        case Qt::Key_PageDown: goToNextPage(); return;
        case Qt::Key_PageUp: goToPreviousPage(); return;
        default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void PDFViewerController::followLinkAt(QPointF at) {
    const int index = pageAtViewPoint(at);
    auto* p = page(index);
    // The nearest page may lie beside the point, so a click in the gap between pages is turned
    // away here.
    if (!p || !pageViewRect(index).contains(at)) return;
    const QRectF r = pageViewRect(index);
    const QPointF normalized((at.x() - r.left()) / r.width(), (at.y() - r.top()) / r.height());
    for (const auto& link : p->links()) {
        // Link areas are fractions of the shown page. Their corners may come in either order, so
        // the area is normalized before the test.
        if (!link->linkArea().normalized().contains(normalized)) continue;
        if (link->linkType() == Poppler::Link::Goto) {
            const auto* go = static_cast<const Poppler::LinkGoto*>(link.get());
            // Poppler counts pages from 1 and this view from 0. A destination outside the document
            // is ignored by goToPage.
            if (!go->isExternal()) goToPage(go->destination().pageNumber() - 1);
        }
        // The first link under the point ends the search whatever its type; just jumps within this
        // document have an effect.
        return;
    }
}

void PDFViewerController::updateCursor(QPointF at) {
    const bool overDocument = m_document && pageViewRect(pageAtViewPoint(at)).contains(at);
    // Without a callback the mode counts as 1, which gives the text cursor over a page. Mode 0
    // keeps the arrow everywhere.
    const int mode = m_linkMode ? m_linkMode() : 1;
    viewport()->setCursor(overDocument && mode != 0 ? Qt::IBeamCursor : Qt::ArrowCursor);
}

// ---- copy, print, fonts -------------------------------------------------------------------------

void PDFViewerController::copy() {
    // Selected text takes precedence. Without a selection the whole current page is copied.
    if (m_selection) {
        QApplication::clipboard()->setText(selectionText());
        return;
    }
    if (!page(m_currentPage)) return;
    // The page as a PDF of its own (vector text and the user's annotations), then as a TIFF picture for
    // the programs that take only images; a page whose PDF cannot be written goes as the picture alone.
    auto* data = new QMimeData;
    // Goes through the written document so that unsaved annotation edits are in the copied page.
    if (const auto bytes = currentBytes()) {
        try {
            const std::string single = pdfobjects::PdfDocument(bytes->toStdString()).pageBytes(m_currentPage);
            data->setData(QStringLiteral("application/pdf"), QByteArray(single.data(), static_cast<qsizetype>(single.size())));
        } catch (const pdfobjects::PdfObjectsError&) {
        }
    }
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1);  // LZW
    // Rendered at 144 dpi, twice the natural size of a page, and independent of the zoom on
    // screen.
    if (writer.write(page(m_currentPage)->renderToImage(144, 144))) data->setData(QStringLiteral("image/tiff"), tiff);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void PDFViewerController::printDocument() {
    if (!m_document || isLocked()) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter(&printer);
    // The dialog counts pages from 1 and uses 0 for no range. Pages 2 to 4 become indices 1 to 3;
    // no range gives 0 to the last page; an end of 9 in a document of five pages is cut to index
    // 4.
    const int first = std::max(1, printer.fromPage()) - 1;
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount()) - 1 : pageCount() - 1;
    for (int i = first; i <= last; ++i) {
        // The printer begins with a page already open, so a new one is started only between pages.
        if (i > first) printer.newPage();
        const QSizeF points = page(i)->pageSizeF();
        const QRectF target = painter.viewport();
        // Turned to fit the paper when the page's orientation differs from the paper's.
        const bool turn = (points.width() > points.height()) != (target.width() > target.height());
        const double dpi = printer.resolution();
        QImage image = page(i)->renderToImage(dpi, dpi);
        if (turn) image = image.transformed(QTransform().rotate(90));
        // Measured after the turn, so the fit uses the final shape. An image of 3000 by 4000 on
        // paper of 3000 by 3600 becomes 2700 by 3600, placed at the top left.
        const QSize fitted = image.size().scaled(target.size().toSize(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(0, 0), fitted), image);
    }
}

// Applies to free text placed on the page; with another kind of annotation, or none active, it
// does nothing. Cancelling the dialog leaves the font and the edited flag as they were.
void PDFViewerController::showFontPanel() {
    auto* text = dynamic_cast<Poppler::TextAnnotation*>(m_activeAnnotation);
    if (!text || text->textType() != Poppler::TextAnnotation::InPlace) return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, text->textFont(), this);
    if (!ok) return;
    text->setTextFont(font);
    // The text is part of the rendered page picture, so the old picture has to go before the new
    // font can show.
    m_imageCache.erase(pageOfAnnotation(text));
    m_edited = true;
    viewport()->update();
    emit documentEdited();
}

// Scrolls to the middle horizontally and to the top vertically, without consulting m_selection.
// relayout starts the range at 0, so half its length is its midpoint: a range of 0 to 300 gives
// 150.
void PDFViewerController::centerSelectionInVisibleArea() {
    horizontalScrollBar()->setValue((horizontalScrollBar()->maximum() - horizontalScrollBar()->minimum()) / 2);
    verticalScrollBar()->setValue(0);
}

}  // namespace norvatek
