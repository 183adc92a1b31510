#pragma once
// The content views of the handbook's source list: the file view (a PDF document in the annotating PDF
// view, with a strip of page thumbnails) and the icon view (the visible entries of a folder, listed on a
// thread of their own), the row painter of the source list, and the bookmark editor.

#include "handbookwindows/AnnotationGeometry.h"

#include <QDialog>
#include <QStyledItemDelegate>
#include <QWidget>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QStandardItemModel;
class QListView;

namespace norvatek {

class PDFViewerController;

inline constexpr const char* kReceivedContentNotification = "ReceivedContentNotification";

// Loads the document at `url` whenever it is set, at page `pageNumber` (0-based, as text).
class FileViewController : public QWidget {
    Q_OBJECT
public:
    explicit FileViewController(QWidget* parent = nullptr);

    const QString& url() const { return m_url; }
    void setUrl(const QString& path);
    const QString& pageNumber() const { return m_pageNumber; }
    void setPageNumber(const QString& page) { m_pageNumber = page; }
    PDFViewerController* distributionRelationView() const { return m_pdfView; }
    QListWidget* thumbNail() const { return m_thumbNail; }

private:
    void fillThumbnails();

    QString m_url;
    QString m_pageNumber;
    PDFViewerController* m_pdfView = nullptr;
    QListWidget* m_thumbNail = nullptr;
};

// Lists the visible entries of the folder at `url` with their icons. Each change of `url` starts a
// listing on a thread of its own; only the listing of the folder asked for last is shown.
class IconViewController : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        std::string name;
        std::string path;
    };
    using Lister = std::function<std::vector<Entry>(const std::string& folder)>;

    explicit IconViewController(QWidget* parent = nullptr);
    ~IconViewController() override;

    const QString& url() const { return m_url; }
    void setUrl(const QString& folder);
    // The names shown, in order.
    QStringList icons() const;
    QListView* itemView() const { return m_view; }
    // Replaces the folder listing (tests slow one listing down to show which one wins).
    void setLister(Lister lister) { m_lister = std::move(lister); }
    // The entries of `folder` that are not hidden, in the file system's order; none when unreadable.
    static std::vector<Entry> gatherContents(const std::string& folder);

private:
    void updateIcons(unsigned generation, const std::vector<Entry>& entries);

    QString m_url;
    QListView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    Lister m_lister;
    std::shared_ptr<std::atomic<unsigned>> m_generation;
    std::shared_ptr<std::atomic<bool>> m_alive;
};

// Rows of the source list: icon and title, group rows centred without icon, separator rows.
class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The title's rectangle in a row `bounds` with an icon `imageWidth` wide (0 without one).
    static handbook::PageRect titleRectForBounds(const handbook::PageRect& bounds, double imageWidth);
    // The text rectangle of a group row without icon whose text is `textHeight` high.
    static handbook::PageRect groupTextRect(const handbook::PageRect& frame, double textHeight);
    // The two one-unit lines a separator row fills.
    static std::pair<handbook::PageRect, handbook::PageRect> separatorLines(const handbook::PageRect& frame);
};

// The bookmark sheet: a name and an address.
class ChildEditController : public QDialog {
    Q_OBJECT
public:
    explicit ChildEditController(QWidget* parent = nullptr);

    struct Fields {
        QString name;
        QString url;
    };
    // Shows the sheet with `start` (or empty cells) and returns what was saved; check wasCancelled().
    Fields edit(const Fields* start);
    bool wasCancelled() const { return m_cancelled; }
    QLineEdit* nameCell() const { return m_name; }
    QLineEdit* urlCell() const { return m_url; }
    void doneAction();
    void cancelAction();
    const Fields& savedFields() const { return m_savedFields; }

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_url = nullptr;
    bool m_cancelled = false;
    Fields m_savedFields;
};

}  // namespace norvatek
