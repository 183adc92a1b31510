#pragma once
// The PDF view of the handbooks: pages drawn with poppler in four display modes (single page, continuous,
// two pages side by side, two pages continuous), automatic or fixed scale, a history of visited pages,
// a rectangular text selection, and an edit mode in which the user creates, selects, moves, resizes and
// deletes annotations. Outside edit mode it is a plain reader (the distribution explorer's use).
//
// Annotation bounds are page-space rectangles (AnnotationGeometry.h); poppler's normalized boundaries are
// converted in annotationBounds/setAnnotationBounds only. The view owns the annotation objects of the
// pages it has shown, so an annotation keeps its identity while it is edited.
//
// Posts "newActiveAnnotation" (object: this view) when the active annotation changes; emits
// documentEdited() when an edit leaves the document with unsaved changes.

#include "handbookwindows/AnnotationGeometry.h"
#include "handbookwindows/PdfObjects.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QSizeF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Poppler {
class Annotation;
class Document;
class Page;
}  // namespace Poppler

namespace norvatek {

inline constexpr const char* kNewActiveAnnotationNotification = "newActiveAnnotation";

class PDFViewerController : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class DisplayMode { SinglePage = 0, SinglePageContinuous = 1, TwoUp = 2, TwoUpContinuous = 3 };

    explicit PDFViewerController(QWidget* parent = nullptr);
    ~PDFViewerController() override;

    // Opens the document at `path`; false (and no document) when it cannot be read. A locked document is
    // kept (so the caller can tell) but shows no pages and cannot be edited.
    bool setDocumentPath(const QString& path);
    void clearDocument();
    Poppler::Document* document() const { return m_document.get(); }
    const QString& documentPath() const { return m_path; }
    bool isLocked() const;
    int pageCount() const;
    // The page at `index` (owned by the view), or null.
    Poppler::Page* page(int index) const;
    int rotationOfPage(int index) const;
    // The page's box in page space: (0, 0, width, height) before rotation.
    handbook::PageRect pageBox(int index) const;

    void setAutoScales(bool on);
    bool autoScales() const { return m_autoScales; }
    void setScaleFactor(double scale);
    double scaleFactor() const;
    void setDisplaysPageBreaks(bool on);
    bool displaysPageBreaks() const { return m_displaysPageBreaks; }
    void setDisplayMode(DisplayMode mode);
    DisplayMode displayMode() const { return m_displayMode; }

    // The page shown, counted from 0; -1 without a document.
    int currentPage() const { return m_currentPage; }
    // The size of a page in points as shown, (0, 0) for a page the document does not have.
    QSizeF rowSizeForPage(int index) const;
    // Shows page `index` (from 0) and records it in the history; a page the document does not have is
    // ignored.
    void goToPage(int index);
    void goToNextPage();
    void goToPreviousPage();
    bool canGoBack() const { return !m_back.empty(); }
    bool canGoForward() const { return !m_forward.empty(); }
    void goBack();
    void goForward();

    // The text selection: a page and a page-space rectangle.
    struct Selection {
        int page = -1;
        handbook::PageRect bounds;
    };
    const std::optional<Selection>& currentSelection() const { return m_selection; }
    void setCurrentSelection(std::optional<Selection> selection);
    QString selectionText() const;

    // Annotation editing.
    void setEditMode(bool on);
    bool editMode() const { return m_editMode; }
    Poppler::Annotation* activeAnnotation() const { return m_activeAnnotation; }
    int activePage() const { return m_activePage; }
    void setActiveAnnotation(Poppler::Annotation* annotation);
    void selectAnnotation(Poppler::Annotation* annotation);
    // Creates, adds and selects an annotation of the kind `tag` names (AnnotationTag); a tag outside 0 to
    // 11 creates nothing. Widgets and links are made as PDF objects (see editObjects).
    void newAnnotation(int tag);
    void deleteActiveAnnotation();
    // Re-derives the geometry of a line or markup annotation from its bounds.
    void annotationChanged();
    // The annotations of a page in the page's order.
    const std::vector<std::unique_ptr<Poppler::Annotation>>& annotationsOfPage(int index) const;
    int pageOfAnnotation(const Poppler::Annotation* annotation) const;
    handbook::PageRect annotationBounds(const Poppler::Annotation* annotation) const;
    void setAnnotationBounds(Poppler::Annotation* annotation, const handbook::PageRect& bounds);
    bool hasUnsavedChanges() const { return m_edited; }

    // The form, link and action attributes of an annotation, read from the document's PDF objects; nothing
    // for a document whose objects cannot be read.
    std::optional<pdfobjects::AnnotationRecord> objectRecord(const Poppler::Annotation* annotation) const;
    // Edits the document's PDF objects: the document as it stands (with the edits not yet saved) is read
    // as objects, `edit` changes them, and the view shows the result, the active annotation (or the one
    // named `select`) selected again. False, after an alert, when the objects cannot be changed; the
    // document is then as it was.
    bool editObjects(const std::function<void(pdfobjects::PdfDocument&)>& edit,
                     const std::optional<std::string>& select = std::nullopt);
    void setHasUnsavedChanges(bool edited) { m_edited = edited; }

    // Conversions between view space (the viewport's pixels) and page space.
    int pageAtViewPoint(QPointF viewPoint) const;  // the nearest page
    handbook::PagePoint viewToPage(QPointF viewPoint, int page) const;
    QPointF pageToView(handbook::PagePoint point, int page) const;
    QRectF pageRectToView(const handbook::PageRect& rect, int page) const;

    // The hosting window's mode: 0 edit, 1 test (links); the cursor is the arrow in edit mode.
    void setLinkModeQuery(std::function<int()> query) { m_linkMode = std::move(query); }

    void copy();
    void printDocument();
    void showFontPanel();
    void centerSelectionInVisibleArea();

signals:
    void pageChanged(int page);
    void documentEdited();
    // The document object was replaced by the same document with changed PDF objects.
    void documentReplaced();
    void displayModeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct PageSlot {
        int page;
        QRectF rect;  // in content coordinates, before scrolling
    };
    void loadPages();
    // Shows the document in these bytes (their objects already read into `objects`), keeping the page shown.
    bool showDocumentBytes(const QByteArray& bytes, std::unique_ptr<pdfobjects::PdfDocument> objects);
    // The document with its unsaved edits, as bytes.
    std::optional<QByteArray> currentBytes() const;
    std::vector<PageSlot> layoutPages() const;
    QRectF pageViewRect(int index) const;
    double pixelsPerPoint() const;
    void relayout();
    void showPage(int index);
    QImage renderedPage(int index, QSizeF size) const;
    void drawEditOverlay(QPainter& painter, int index, const QRectF& rect);
    void markAnnotationForRepaint(const Poppler::Annotation* annotation);
    void followLinkAt(QPointF viewPoint);
    void updateCursor(QPointF viewPoint);
    std::unique_ptr<Poppler::Annotation> makeAnnotation(int tag) const;
    std::unique_ptr<Poppler::Annotation> makeRendererAnnotation(int tag) const;
    void newObjectAnnotation(handbook::AnnotationTag kind);
    // The bounds of a new annotation of the kind on the current page; the text selection is used up.
    handbook::PageRect newAnnotationBounds(int tag);

    std::unique_ptr<Poppler::Document> m_document;
    // The document's PDF objects (every annotation named), when they could be read.
    std::unique_ptr<pdfobjects::PdfDocument> m_objects;
    QString m_path;
    std::vector<std::unique_ptr<Poppler::Page>> m_pages;
    mutable std::map<int, std::vector<std::unique_ptr<Poppler::Annotation>>> m_annotations;
    mutable std::map<int, QImage> m_imageCache;
    mutable double m_cachedPixelsPerPoint = 0;
    DisplayMode m_displayMode = DisplayMode::SinglePage;
    bool m_autoScales = true;
    double m_scale = 1.0;
    bool m_displaysPageBreaks = false;
    int m_currentPage = -1;
    std::vector<int> m_back;
    std::vector<int> m_forward;
    std::optional<Selection> m_selection;
    std::optional<QPointF> m_selectionStart;

    Poppler::Annotation* m_activeAnnotation = nullptr;
    int m_activePage = -1;
    handbook::PageRect m_wasBounds;
    QPointF m_mouseDownLoc;
    handbook::PagePoint m_clickDelta;
    bool m_dragging = false;
    bool m_resizing = false;
    bool m_mouseDownInAnnotation = false;
    bool m_editMode = false;
    bool m_edited = false;
    std::function<int()> m_linkMode;
};

}  // namespace norvatek
