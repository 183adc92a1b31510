#pragma once
// The "Handbook & Manuals" module: a source list of handbook entries on the left (Parts of the tests and
// distributions handbooks, resource pages, folders, the user's bookmarks), the entry shown on the right
// (a PDF document in the annotating PDF view, a folder as icons, a page in a text browser), and the
// reader's controls: outline drawer, page navigation and the go-to-page sheet, view modes, search, the
// find panel, edit and test modes, the annotation panel, saving and printing.

#include "app/handbook/AnnotationPanel.h"
#include "handbookwindows/HandbookSourceList.h"

#include <poppler-qt6.h>

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStandardItem;
class QStandardItemModel;
class QTextBrowser;
class QTimer;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace norvatek {

class AnnotationPanel;
class ChildEditController;
class FileViewController;
class IconViewController;
class PDFViewerController;

class HandbookViewer : public QWidget {
    Q_OBJECT
public:
    explicit HandbookViewer(QWidget* parent = nullptr);
    ~HandbookViewer() override;

    PDFViewerController* pdfView() const;
    FileViewController* fileViewController() const { return fileViewController_; }
    IconViewController* iconViewController() const { return iconViewController_; }
    QTextBrowser* webView() const { return webView_; }
    QWidget* currentView() const { return currentView_; }
    AnnotationPanel* localAnnotationPanel() const { return localAnnotationPanel_; }
    handbook::HandbookSourceList& sourceList() { return m_sourceList; }
    QTreeView* testOutlineView() const { return testOutlineView_; }
    QTreeWidget* outlineView() const { return _outlineView; }
    QWidget* drawer() const { return _drawer; }
    int linkMode() const { return _linkMode; }
    bool hasUnsavedChanges() const;

    // Opens the document at `path` at page `pageNumber` (0-based text; none keeps the page).
    void openDocument(const QString& path, const std::optional<QString>& pageNumber);
    // Shows the PDF document at `path` in the document view, from its first page; false when it cannot be
    // read as one.
    bool showDocument(const QString& path);

    // Page navigation.
    int getPageIndexFromLabel(const QString& label) const;
    void doGoToPage();                     // from the page field
    void doGoToPagePanel();                // shows the go-to-page sheet
    void goToPagePanelDidEnd(int returnCode);
    void goToPageNumberEntered();
    void goToPageNumberCanceled();
    void updatePageNumberField();
    void updateOutlineSelection();
    void doViewMode(int tag);
    void updateViewMode();

    // Search.
    void doSearch();
    bool isFinding() const { return m_findPage >= 0; }
    const std::vector<QString>& sampleStrings() const { return _sampleStrings; }
    const std::vector<std::vector<std::pair<int, int>>>& sampleBold() const { return m_sampleBold; }
    int searchResultCount() const { return static_cast<int>(_searchResults.size()); }
    void findNext(bool backwards = false);
    void performFindPanelAction(int tag);

    // Edit and test modes, annotations.
    void doEditMode();
    void doTestMode();
    void setEditTestMode(int segment);
    void showAnnotationPanel();
    void newAnnotation(int tag);

    // Saving and printing; false when the document could not be written.
    bool saveDocument();
    bool saveDocumentAs(const QString& path);
    bool writePDFToURL(const std::optional<QString>& path);
    void printDocument();

    // Source list.
    void populateOutlineContents();
    void reloadSourceList();
    void selectNode(const std::shared_ptr<TreeData>& node);
    void changeItemView();
    void removeSubview();
    void addFolderAction();
    void addBookmark(const QString& name, const QString& url);
    void addBookmarkAction();
    void editBookmarkAction();
    void removeSelectedEntry();

    // Controls, by the names tests use.
    QLineEdit* pageNumberView() const { return _pageNumberView; }
    QDialog* pageNumberPanel() const { return _pageNumberPanel; }
    QLabel* pageNumberPanelRange() const { return _pageNumberPanelRange; }
    QLineEdit* pageNumberPanelText() const { return _pageNumberPanelText; }
    QLineEdit* searchFieldView() const { return _searchFieldView; }
    QLineEdit* findPanelSearchField() const { return _findPanelSearchField; }
    QCheckBox* ignoreCaseCheckbox() const { return _ignoreCaseCheckbox; }
    QComboBox* editTestButton() const { return _editTestButton; }

signals:
    void searchFinished();

private:
    void buildToolbar(QWidget* bar);
    void buildSidebar(QWidget* side);
    void buildDrawer();
    void buildSheets();
    void startUp();
    void copyTestsHandbook();
    void setupDocumentNotifications();
    void makeAnnotationPanel();
    void fillOutline();
    std::vector<QTreeWidgetItem*> visibleOutlineRows() const;
    void outlineSelectionChanged();
    void searchNextPage();
    void showContent(QWidget* view);
    void sourceListSelectionChanged();
    void sourceListItemRenamed(QStandardItem* item);
    QStandardItem* makeItem(const std::shared_ptr<TreeData>& node);
    QStandardItem* itemForNode(const TreeData* node) const;
    std::shared_ptr<TreeData> nodeOfIndex(const QModelIndex& index) const;
    void updateWindowModified();
    void annotationChanged();

    // Source list and content.
    handbook::HandbookSourceList m_sourceList;
    QTreeView* testOutlineView_ = nullptr;
    QStandardItemModel* m_sourceModel = nullptr;
    QWidget* placeHolderView_ = nullptr;
    QWidget* currentView_ = nullptr;
    FileViewController* fileViewController_ = nullptr;
    IconViewController* iconViewController_ = nullptr;
    ChildEditController* childEditController_ = nullptr;
    QTextBrowser* webView_ = nullptr;
    bool buildingOutlineView_ = false;

    // Reader.
    QPointer<AnnotationPanel> localAnnotationPanel_;
    QTreeWidget* _outlineView = nullptr;
    Poppler::Document* _outline = nullptr;  // the document whose outline is shown, or none
    QWidget* _drawer = nullptr;
    QToolButton* _backButton = nullptr;
    QToolButton* _forwardButton = nullptr;
    QLineEdit* _pageNumberView = nullptr;
    QDialog* _pageNumberPanel = nullptr;
    QLineEdit* _pageNumberPanelText = nullptr;
    QLabel* _pageNumberPanelRange = nullptr;
    QButtonGroup* _viewModeView = nullptr;
    QLineEdit* _searchFieldView = nullptr;
    std::vector<std::pair<int, QRectF>> _searchResults;
    std::vector<QString> _sampleStrings;
    std::vector<std::vector<std::pair<int, int>>> m_sampleBold;
    QDateTime _searchTime;
    QString m_searchText;
    int m_findPage = -1;
    QTimer* m_findTimer = nullptr;
    bool _ignoreNotification = false;
    int _linkMode = 0;
    QDialog* _findPanel = nullptr;
    QLineEdit* _findPanelSearchField = nullptr;
    QCheckBox* _ignoreCaseCheckbox = nullptr;
    QComboBox* _editTestButton = nullptr;
    QProgressBar* _saveProgressBar = nullptr;
    QDialog* _saveWindow = nullptr;
};

}  // namespace norvatek
