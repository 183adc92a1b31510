#pragma once
// The handbook view: shows one page of a PDF document at a time, scaled to the width of the view, and
// turns to a page on request. The pages are drawn with poppler.

#include <QScrollArea>
#include <QSizeF>

#include <memory>

class QLabel;

namespace Poppler {
class Document;
}

namespace norvatek {

class PDFViewerController : public QScrollArea {
    Q_OBJECT
public:
    enum class DisplayMode { SinglePage, SinglePageContinuous };

    explicit PDFViewerController(QWidget* parent = nullptr);
    ~PDFViewerController() override;

    // Opens the document at `path`; false (and no document) when it cannot be read.
    bool setDocumentPath(const QString& path);
    Poppler::Document* document() const { return m_document.get(); }
    int pageCount() const;

    void setAutoScales(bool on);
    bool autoScales() const { return m_autoScales; }
    void setDisplaysPageBreaks(bool on) { m_displaysPageBreaks = on; }
    bool displaysPageBreaks() const { return m_displaysPageBreaks; }
    DisplayMode displayMode() const { return DisplayMode::SinglePage; }

    // The page shown, counted from 0; -1 without a document.
    int currentPage() const { return m_currentPage; }
    // The size of a page in points, (0, 0) for a page the document does not have.
    QSizeF rowSizeForPage(int index) const;
    // Shows page `index` (from 0); a page the document does not have is ignored.
    void goToPage(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    std::unique_ptr<Poppler::Document> m_document;
    QLabel* m_page = nullptr;
    int m_currentPage = -1;
    bool m_autoScales = true;
    bool m_displaysPageBreaks = false;
};

}  // namespace norvatek
