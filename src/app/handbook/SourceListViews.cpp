/*
 * Four widgets for a source list: a PDF page view with a thumbnail strip, a folder listing shown
 * as icons, a row painter and a modal bookmark form. In the file view, strip and page view follow
 * each other through a pair of signal connections, and loading a document refills the strip. The
 * icon view lists its folder on a detached thread and hands the result back to the GUI thread,
 * where a generation number decides whether it is still wanted. The painter tells separators from
 * ordinary rows by a flag in the model data, and the bookmark form keeps its result in a member
 * that edit() returns.
 */
#include "app/handbook/SourceListViews.h"

#include "app/handbook/AnnotationPanel.h"
#include "app/handbook/PDFViewerController.h"
#include "handbookwindows/HandbookSourceList.h"
#include "platform/NotificationCenter.h"

#include <poppler-qt6.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <filesystem>
#include <thread>

namespace norvatek {

using handbook::PageRect;

// ---- file view ------------------------------------------------------------------------------------

FileViewController::FileViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FileView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_thumbNail = new QListWidget(this);
    m_thumbNail->setObjectName(QStringLiteral("thumbNail"));
    m_thumbNail->setViewMode(QListView::IconMode);
    m_thumbNail->setFlow(QListView::TopToBottom);
    m_thumbNail->setIconSize(QSize(72, 96));
    m_thumbNail->setFixedWidth(110);
    m_thumbNail->setMovement(QListView::Static);
    m_pdfView = new PDFViewerController(this);
    m_pdfView->setObjectName(QStringLiteral("distributionRelationView"));
    layout->addWidget(m_thumbNail);
    layout->addWidget(m_pdfView, 1);
    // The two connections feed each other, so both compare before acting: a row selected because
    // the page changed finds that page already current and does not call goToPage again, which
    // would record another visit in the history. Clearing the strip reports row -1, which is
    // ignored.
    connect(m_thumbNail, &QListWidget::currentRowChanged, m_pdfView, [this](int row) {
        if (row >= 0 && row != m_pdfView->currentPage()) m_pdfView->goToPage(row);
    });
    connect(m_pdfView, &PDFViewerController::pageChanged, m_thumbNail, [this](int page) {
        // The range check matters while a document is loading: the strip still holds the previous
        // document's rows, so with 3 old rows a change to page 5 is ignored here and
        // fillThumbnails selects the row later.
        if (page >= 0 && page < m_thumbNail->count() && m_thumbNail->currentRow() != page)
            m_thumbNail->setCurrentRow(page);
    });
}

// The page number is read only here, so setPageNumber must come before setUrl to take effect.
// Empty or non-numeric text leaves the page at which the view opened the document.
void FileViewController::setUrl(const QString& path) {
    m_url = path;
    m_pdfView->clearDocument();
    m_pdfView->setDocumentPath(path);
    m_pdfView->setAutoScales(true);
    if (!m_pageNumber.isEmpty()) {
        bool ok = false;
        const int page = m_pageNumber.toInt(&ok);
        if (ok) m_pdfView->goToPage(page);
    }
    // A one-page document is shown as a book, without page breaks.
    const bool onePage = m_pdfView->pageCount() == 1;
    m_pdfView->setDisplaysPageBreaks(!onePage);
    if (onePage) m_pdfView->centerSelectionInVisibleArea();
    fillThumbnails();
}

void FileViewController::fillThumbnails() {
    m_thumbNail->clear();
    for (int i = 0; i < m_pdfView->pageCount(); ++i) {
        auto* page = m_pdfView->page(i);
        // Rows double as page indexes, so the loop stops at a missing page; skipping it would
        // shift the rows after it.
        if (!page) break;
        // An embedded thumbnail is preferred. Otherwise the page is rendered at 12 dpi, so a 612
        // by 792 point page gives about 102 by 132 pixels, enough for the 72 by 96 icon.
        const QImage image = page->thumbnail().isNull() ? page->renderToImage(12, 12) : page->thumbnail();
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), page->label(), m_thumbNail);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    if (m_pdfView->currentPage() >= 0) m_thumbNail->setCurrentRow(m_pdfView->currentPage());
}

// ---- icon view ------------------------------------------------------------------------------------

IconViewController::IconViewController(QWidget* parent)
    : QWidget(parent),
      m_lister(&IconViewController::gatherContents),
      m_generation(std::make_shared<std::atomic<unsigned>>(0)),
      m_alive(std::make_shared<std::atomic<bool>>(true)) {
    setObjectName(QStringLiteral("IconView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new QStandardItemModel(this);
    m_view = new QListView(this);
    m_view->setViewMode(QListView::IconMode);
    m_view->setIconSize(QSize(48, 48));
    m_view->setGridSize(QSize(110, 90));
    m_view->setResizeMode(QListView::Adjust);
    m_view->setWordWrap(true);
    m_view->setMovement(QListView::Static);
    m_view->setModel(m_model);
    layout->addWidget(m_view);
}

// The flag is held by shared pointer because a listing thread may outlive the widget; it can still
// read the flag and drop its result.
IconViewController::~IconViewController() {
    *m_alive = false;
}

std::vector<IconViewController::Entry> IconViewController::gatherContents(const std::string& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    // The error_code overloads keep an unreadable folder from throwing. If reading fails partway,
    // the entries gathered so far are returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;  // hidden
        entries.push_back({name, it->path().string()});
    }
    return entries;
}

void IconViewController::setUrl(const QString& folder) {
    m_url = folder;
    // Numbers this request. If folder A gets 1 and folder B gets 2 before A is listed, A's result
    // arrives with 1 and updateIcons discards it.
    const unsigned generation = ++*m_generation;
    QPointer<IconViewController> self(this);
    auto alive = m_alive;
    auto lister = m_lister;
    // The thread works on copies of the path and the lister, so a later setLister or setUrl does
    // not disturb a running listing. The lister runs off the GUI thread and must not touch
    // widgets.
    std::thread([self, alive, lister, generation, path = folder.toStdString()] {
        const auto entries = lister(path);
        if (!*alive) return;
        // Queued to the application object so that the model is changed on the GUI thread. The
        // widget may be destroyed while the call waits in the queue, hence the second test, on the
        // QPointer.
        QMetaObject::invokeMethod(
            qApp, [self, generation, entries] {
                if (self) self->updateIcons(generation, entries);
            },
            Qt::QueuedConnection);
    }).detach();
}

void IconViewController::updateIcons(unsigned generation, const std::vector<Entry>& entries) {
    // A listing of a folder asked for before the current one is dropped.
    if (generation != *m_generation) return;
    m_model->clear();
    QFileIconProvider provider;
    for (const auto& entry : entries) {
        const QString path = QString::fromStdString(entry.path);
        auto* item = new QStandardItem(provider.icon(QFileInfo(path)), QString::fromStdString(entry.name));
        item->setEditable(false);
        m_model->appendRow(item);
    }
    // Posted once the rows are in place, so an observer can read icons() at once. An empty folder
    // posts it too; a dropped listing does not.
    platform::NotificationCenter::defaultCenter().post(kReceivedContentNotification);
}

QStringList IconViewController::icons() const {
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row) names << m_model->item(row)->text();
    return names;
}

// ---- source-list rows ---------------------------------------------------------------------------

PageRect ImageAndTextCell::titleRectForBounds(const PageRect& b, double imageWidth) {
    const double strip = imageWidth + 3;
    return {b.x + strip + 2, b.y + 2, b.width - strip, b.height - 4};
}

PageRect ImageAndTextCell::groupTextRect(const PageRect& frame, double textHeight) {
    // Rounding down keeps the rectangle at least as high as the text: a frame 20 high with text 15
    // high gives d = 2 and a height of 16. Text taller than the frame makes d negative, and the
    // rectangle grows beyond the frame on both sides.
    const double d = std::floor((frame.height - textHeight) * 0.5);
    return {frame.x, frame.y + d, frame.width, frame.height - 2 * d};
}

std::pair<PageRect, PageRect> ImageAndTextCell::separatorLines(const PageRect& f) {
    // For a row 10 high starting at 0, y0 is 4.5, so the lines cover 4.5 to 5.5 and 5.5 to 6.5.
    const double y0 = f.y + (f.height - 2) * 0.5 + 0.5;
    return {{f.x, y0, f.width, 1}, {f.x, y0 + 1, f.width, 1}};
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(Qt::UserRole + 1).toBool()) {  // a separator
        const PageRect f{double(option.rect.x()), double(option.rect.y()), double(option.rect.width()),
                         double(option.rect.height())};
        const auto [first, second] = separatorLines(f);
        painter->fillRect(QRectF(first.x, first.y, first.width, first.height), QColor::fromRgbF(0.349, 0.6, 0.898, 0.6));
        painter->fillRect(QRectF(second.x, second.y, second.width, second.height), QColor::fromRgbF(0.976, 1, 1, 1));
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The same flag that paint() tests, so the low row height goes only to rows drawn as lines.
    if (index.data(Qt::UserRole + 1).toBool()) return {option.rect.width(), 10};
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + 3, std::max(size.height(), 20)};
}

// ---- bookmark sheet -------------------------------------------------------------------------------

ChildEditController::ChildEditController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChildEdit"));
    setWindowTitle(tr("Bookmark"));
    setWindowModality(Qt::WindowModal);
    auto* form = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_url = new QLineEdit(this);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Address:"), m_url);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChildEditController::doneAction);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChildEditController::cancelAction);
}

// The dialog object can be reused, so the flag and both cells are reset on each call. exec()
// blocks until the dialog closes; if nothing was saved this time, the result is what an earlier
// call saved, or empty fields.
ChildEditController::Fields ChildEditController::edit(const Fields* start) {
    m_cancelled = false;
    m_name->setText(start ? start->name : QString());
    m_url->setText(start ? start->url : QString());
    exec();
    hide();
    return m_savedFields;
}

void ChildEditController::doneAction() {
    if (m_url->text().isEmpty()) {
        systemBeep();  // an empty address is refused; the sheet stays open
        return;
    }
    // Stored before accept(), which ends the exec() in edit(), so that edit() returns the new
    // values. The name may be empty.
    m_savedFields = {m_name->text(), QString::fromStdString(handbook::bookmarkAddress(m_url->text().toStdString()))};
    accept();
}

void ChildEditController::cancelAction() {
    m_cancelled = true;
    reject();
}

}  // namespace norvatek
