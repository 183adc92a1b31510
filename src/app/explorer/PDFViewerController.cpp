/*
 * Draws the current page of a PDF into a label inside a scroll area. Opening a document, turning a
 * page, switching the scaling and changing the width all end in render, which makes a new image
 * from the document and page index held here.
 */
#include "app/explorer/PDFViewerController.h"

#include <poppler-qt6.h>

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace norvatek {

PDFViewerController::PDFViewerController(QWidget* parent) : QScrollArea(parent) {
    m_page = new QLabel(this);
    m_page->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_page->setBackgroundRole(QPalette::Base);
    setWidget(m_page);
    setWidgetResizable(true);
    setAlignment(Qt::AlignHCenter);
}

// Defined here, where Poppler::Document is complete, because the header only declares it and
// unique_ptr needs the full type to delete it.
PDFViewerController::~PDFViewerController() = default;

bool PDFViewerController::setDocumentPath(const QString& path) {
    m_document = Poppler::Document::load(path);
    // A document still locked by a password is dropped, so it counts as one that cannot be read.
    if (m_document && m_document->isLocked()) m_document.reset();
    if (m_document) {
        m_document->setRenderHint(Poppler::Document::Antialiasing);
        m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    }
    m_currentPage = m_document && m_document->numPages() > 0 ? 0 : -1;
    render();
    return m_document != nullptr;
}

int PDFViewerController::pageCount() const {
    return m_document ? m_document->numPages() : 0;
}

void PDFViewerController::setAutoScales(bool on) {
    m_autoScales = on;
    render();
}

QSizeF PDFViewerController::rowSizeForPage(int index) const {
    if (!m_document || index < 0 || index >= m_document->numPages()) return {};
    const std::unique_ptr<Poppler::Page> page(m_document->page(index));
    return page ? page->pageSizeF() : QSizeF();
}

void PDFViewerController::goToPage(int index) {
    if (!m_document || index < 0 || index >= m_document->numPages()) return;
    m_currentPage = index;
    render();
    verticalScrollBar()->setValue(0);
}

void PDFViewerController::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The scale depends on the width alone, so a change of height needs no new image.
    if (m_autoScales && event->oldSize().width() != event->size().width()) render();
}

void PDFViewerController::render() {
    if (!m_document || m_currentPage < 0) {
        m_page->clear();
        return;
    }
    const std::unique_ptr<Poppler::Page> page(m_document->page(m_currentPage));
    if (!page) return;
    const QSizeF points = page->pageSizeF();
    // Automatic scaling fits the page's width into the view; otherwise the page is shown at its size.
    const double width = std::max(100, viewport()->width() - 8);
    const double scale = m_autoScales && points.width() > 0 ? width / points.width() : 1.0;
    // A page 600 points wide in a viewport of 908 gets width 900 and scale 1.5; at a device pixel
    // ratio of 2 that is 216 dpi and an image of 1800 pixels, shown 900 wide once the ratio is set
    // on it.
    const double dpi = 72.0 * scale * devicePixelRatioF();
    QImage image = page->renderToImage(dpi, dpi);
    image.setDevicePixelRatio(devicePixelRatioF());
    m_page->setPixmap(QPixmap::fromImage(image));
}

}  // namespace norvatek
