/*
 * Runs the handbook window: a source list of folders, files and web addresses, a content pane
 * beside it, an outline drawer, and the toolbar that pages, searches, annotates, saves and prints
 * the PDF. A row picked in the source list becomes the selection of m_sourceList, and
 * changeItemView chooses the view for it; a file goes on to openDocument, which rebuilds the
 * outline and the annotation panel. Signals of the PDF view flow back to refresh the page field,
 * mode buttons and modified mark. The flags buildingOutlineView_ and _ignoreNotification silence
 * the two trees' handlers while code fills or selects rows. fileViewController_ supplies the PDF
 * view, so it must exist before pdfView() is called.
 */
#include "app/handbook/HandbookViewer.h"

#include "app/handbook/AnnotationPanel.h"
#include "app/handbook/PDFViewerController.h"
#include "app/handbook/SourceListViews.h"
#include "app/shell/FileDialogs.h"
#include "handbookwindows/HandbookNavigation.h"
#include "handbookwindows/Messages.h"
#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/Resources.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

namespace norvatek {

namespace {

// The roles hold a node's address and its separator mark on source list rows. kOutlinePageRole has
// the same value as kNodeRole, which is harmless because it is used on the outline drawer's items,
// a different tree.
constexpr int kNodeRole = Qt::UserRole;
constexpr int kSeparatorRole = Qt::UserRole + 1;
constexpr int kOutlinePageRole = Qt::UserRole;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString supportFile(const char* name) {
    return qs((std::filesystem::path(platform::applicationSupportFolder()) / name).string());
}

QToolButton* toolButton(QWidget* parent, const QString& text, const char* name) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The order matters here: the toolbar, sidebar and drawer only store lambdas that reach the PDF
// view later, so they can be built before fileViewController_. The signal connections below call
// pdfView() at once and must follow it, and startUp comes last because it touches nearly every
// widget made above.
HandbookViewer::HandbookViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("handbookViewer"));
    TreeData::registerClasses();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    buildToolbar(bar);
    layout->addWidget(bar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* side = new QWidget(splitter);
    buildSidebar(side);
    placeHolderView_ = new QWidget(splitter);
    placeHolderView_->setObjectName(QStringLiteral("placeHolderView"));
    new QVBoxLayout(placeHolderView_);
    placeHolderView_->layout()->setContentsMargins(0, 0, 0, 0);
    buildDrawer();
    splitter->addWidget(side);
    splitter->addWidget(placeHolderView_);
    splitter->addWidget(_drawer);
    // Pane 1, the content pane, takes the extra width when the window grows; the sidebar and the
    // drawer keep theirs.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 800, 200});
    layout->addWidget(splitter, 1);

    fileViewController_ = new FileViewController(this);
    iconViewController_ = new IconViewController(this);
    webView_ = new QTextBrowser(this);
    webView_->setObjectName(QStringLiteral("webView"));
    // With its own link handling off, the browser only reports a click. The handler then sends
    // http and https links to the desktop's browser and loads any other link in place.
    webView_->setOpenLinks(false);
    connect(webView_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(url);
        else
            webView_->setSource(url);
    });
    // The three content views wait hidden as children of this widget until showContent moves one
    // into the place holder; left visible, they would lie over the window outside any layout.
    for (QWidget* view : std::initializer_list<QWidget*>{fileViewController_, iconViewController_, webView_}) view->hide();
    childEditController_ = new ChildEditController(this);
    buildSheets();

    auto* view = pdfView();
    // The view asks for the mode each time through this function, so doEditMode and doTestMode
    // need only change _linkMode.
    view->setLinkModeQuery([this] { return _linkMode; });
    connect(view, &PDFViewerController::pageChanged, this, [this] { updatePageNumberField(); });
    connect(view, &PDFViewerController::documentEdited, this, [this] { updateWindowModified(); });
    // The outline drawer keeps showing the document it was filled from, now in its new object.
    connect(view, &PDFViewerController::documentReplaced, this, [this] {
        // A null _outline stays null: after a save has detached the drawer, a replaced document
        // must not attach it again.
        if (_outline) _outline = pdfView()->document();
    });
    connect(view, &PDFViewerController::displayModeChanged, this, [this] { updateViewMode(); });

    m_findTimer = new QTimer(this);
    // A zero interval fires once per pass of the event loop, so input and painting get their turn
    // between two pages of a search.
    m_findTimer->setInterval(0);
    connect(m_findTimer, &QTimer::timeout, this, &HandbookViewer::searchNextPage);
    startUp();
}

// The notification centre holds handlers that capture this viewer, so they are removed before
// anything is torn down. The panel is deleted here, while the viewer's members still exist, rather
// than later with the child widgets.
HandbookViewer::~HandbookViewer() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (localAnnotationPanel_) delete localAnnotationPanel_.data();
}

PDFViewerController* HandbookViewer::pdfView() const {
    return fileViewController_->distributionRelationView();
}

bool HandbookViewer::hasUnsavedChanges() const {
    return pdfView()->hasUnsavedChanges();
}

// ---- building -------------------------------------------------------------------------------------

void HandbookViewer::buildToolbar(QWidget* bar) {
    // The handlers run on a click, not now. Keep direct calls to pdfView() out of this method,
    // since the constructor runs it before fileViewController_ exists.
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    _backButton = toolButton(bar, QStringLiteral("◀"), "back");
    _forwardButton = toolButton(bar, QStringLiteral("▶"), "forward");
    connect(_backButton, &QToolButton::clicked, this, [this] { pdfView()->goBack(); });
    connect(_forwardButton, &QToolButton::clicked, this, [this] { pdfView()->goForward(); });
    auto* previous = toolButton(bar, tr("Previous"), "previousPage");
    auto* next = toolButton(bar, tr("Next"), "nextPage");
    connect(previous, &QToolButton::clicked, this, [this] { pdfView()->goToPreviousPage(); });
    connect(next, &QToolButton::clicked, this, [this] { pdfView()->goToNextPage(); });
    _pageNumberView = new QLineEdit(bar);
    _pageNumberView->setObjectName(QStringLiteral("_pageNumberView"));
    _pageNumberView->setFixedWidth(56);
    _pageNumberView->setAlignment(Qt::AlignCenter);
    connect(_pageNumberView, &QLineEdit::returnPressed, this, &HandbookViewer::doGoToPage);
    auto* goTo = toolButton(bar, tr("Go to…"), "goToPage");
    connect(goTo, &QToolButton::clicked, this, &HandbookViewer::doGoToPagePanel);

    _viewModeView = new QButtonGroup(bar);
    // The number is the button's id in the group: idClicked hands it to doViewMode, and
    // updateViewMode looks the button up by it again. Both sides go through the segment helpers of
    // the handbook namespace, so a changed number must be changed there too.
    const std::pair<int, QString> modes[] = {{0, tr("Continuous")}, {1, tr("Single")}, {2, tr("Two pages")}};
    for (const auto& [tag, title] : modes) {
        auto* button = toolButton(bar, title, "viewMode");
        button->setCheckable(true);
        _viewModeView->addButton(button, tag);
    }
    _viewModeView->setExclusive(true);
    connect(_viewModeView, &QButtonGroup::idClicked, this, &HandbookViewer::doViewMode);

    _editTestButton = new QComboBox(bar);
    _editTestButton->setObjectName(QStringLiteral("_editTestButton"));
    _editTestButton->addItems({tr("Edit"), tr("Test")});
    // activated reports only a choice made by the user. The setCurrentIndex calls in doEditMode
    // and doTestMode therefore do not come back into this handler.
    connect(_editTestButton, &QComboBox::activated, this, [this](int index) {
        setEditTestMode(index);
        index == 0 ? doEditMode() : doTestMode();
    });

    auto* add = toolButton(bar, tr("Annotate"), "newAnnotation");
    add->setPopupMode(QToolButton::InstantPopup);
    auto* kinds = new QMenu(add);
    // The position in this array is the tag given to canCreateAnnotation and newAnnotation:
    // "Button" is 0, "Circle" is 2, "Text Field" is 11. Reordering the names would create the
    // wrong kind, and the loop's bound of 12 has to match their number.
    const char* names[] = {"Button", "Choice", "Circle", "Free Text", "Ink", "Line", "Link",
                           "Mark-Up", "Square", "Stamp", "Note", "Text Field"};
    for (int tag = 0; tag < 12; ++tag) {
        QAction* action = kinds->addAction(tr(names[tag]));
        action->setData(tag);
        action->setEnabled(handbook::canCreateAnnotation(tag));
        connect(action, &QAction::triggered, this, [this, tag] { newAnnotation(tag); });
    }
    add->setMenu(kinds);
    auto* panel = toolButton(bar, tr("Inspector"), "showAnnotationPanel");
    connect(panel, &QToolButton::clicked, this, &HandbookViewer::showAnnotationPanel);
    auto* outline = toolButton(bar, tr("Outline"), "toggleDrawer");
    connect(outline, &QToolButton::clicked, this, [this] { _drawer->setVisible(!_drawer->isVisible()); });
    auto* save = toolButton(bar, tr("Save"), "saveDocument");
    connect(save, &QToolButton::clicked, this, [this] { saveDocument(); });
    auto* saveAs = toolButton(bar, tr("Save As…"), "saveDocumentAs");
    connect(saveAs, &QToolButton::clicked, this, [this] {
        const QString path = chooseFileToSave(this, tr("Save"), tr("PDF (*.pdf)"));
        if (!path.isEmpty()) saveDocumentAs(path);
    });
    auto* print = toolButton(bar, tr("Print"), "printDocument");
    connect(print, &QToolButton::clicked, this, &HandbookViewer::printDocument);
    auto* find = toolButton(bar, tr("Find…"), "findPanel");
    connect(find, &QToolButton::clicked, this, [this] { performFindPanelAction(1); });
    _searchFieldView = new QLineEdit(bar);
    _searchFieldView->setObjectName(QStringLiteral("_searchFieldView"));
    _searchFieldView->setPlaceholderText(tr("Search"));
    _searchFieldView->setClearButtonEnabled(true);
    _searchFieldView->setMaximumWidth(220);
    connect(_searchFieldView, &QLineEdit::returnPressed, this, &HandbookViewer::doSearch);

    for (QWidget* w : std::initializer_list<QWidget*>{_backButton, _forwardButton, previous, next, _pageNumberView, goTo})
        row->addWidget(w);
    row->addSpacing(12);
    for (auto* button : _viewModeView->buttons()) row->addWidget(button);
    row->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{_editTestButton, add, panel, outline, save, saveAs, print, find})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(_searchFieldView);
}

void HandbookViewer::buildSidebar(QWidget* side) {
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    testOutlineView_ = new QTreeView(side);
    testOutlineView_->setObjectName(QStringLiteral("testOutlineView"));
    testOutlineView_->setHeaderHidden(true);
    testOutlineView_->setIndentation(20);
    // Several rows can be selected together, but only a single one has content to show;
    // sourceListSelectionChanged empties the pane for any other number.
    testOutlineView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    testOutlineView_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    testOutlineView_->setItemDelegate(new ImageAndTextCell(testOutlineView_));
    m_sourceModel = new QStandardItemModel(this);
    testOutlineView_->setModel(m_sourceModel);
    // setModel gives the tree a new selection model, so this connection has to come after it.
    // reloadSourceList clears and refills the same model instead of setting another, which keeps
    // the connection alive.
    connect(testOutlineView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HandbookViewer::sourceListSelectionChanged);
    // itemChanged reports every change to an item in the model, not only a finished edit, which is
    // why the handler checks buildingOutlineView_ first.
    connect(m_sourceModel, &QStandardItemModel::itemChanged, this, &HandbookViewer::sourceListItemRenamed);
    layout->addWidget(testOutlineView_, 1);

    auto* buttons = new QHBoxLayout;
    auto* addFolder = toolButton(side, QStringLiteral("+"), "addFolderButton");
    addFolder->setToolTip(tr("Add a folder"));
    connect(addFolder, &QToolButton::clicked, this, &HandbookViewer::addFolderAction);
    auto* remove = toolButton(side, QStringLiteral("−"), "removeButton");
    remove->setToolTip(tr("Remove the entry"));
    connect(remove, &QToolButton::clicked, this, &HandbookViewer::removeSelectedEntry);
    auto* action = toolButton(side, QStringLiteral("⚙"), "actionButton");
    action->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(action);
    connect(menu->addAction(tr("Add Bookmark…")), &QAction::triggered, this, &HandbookViewer::addBookmarkAction);
    connect(menu->addAction(tr("Edit Bookmark…")), &QAction::triggered, this, &HandbookViewer::editBookmarkAction);
    action->setMenu(menu);
    buttons->addWidget(addFolder);
    buttons->addWidget(remove);
    buttons->addWidget(action);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void HandbookViewer::buildDrawer() {
    _drawer = new QWidget(this);
    _drawer->setObjectName(QStringLiteral("_drawer"));
    auto* layout = new QVBoxLayout(_drawer);
    layout->setContentsMargins(0, 0, 0, 0);
    _outlineView = new QTreeWidget(_drawer);
    _outlineView->setObjectName(QStringLiteral("_outlineView"));
    _outlineView->setHeaderHidden(true);
    _outlineView->header()->setStretchLastSection(true);
    layout->addWidget(_outlineView);
    // Opening or closing a branch changes which rows are visible, so the row that stands for the
    // current page is worked out again: a closed parent may have to stand in for a child, or give
    // way to it.
    connect(_outlineView, &QTreeWidget::itemExpanded, this, [this] { updateOutlineSelection(); });
    connect(_outlineView, &QTreeWidget::itemCollapsed, this, [this] { updateOutlineSelection(); });
    connect(_outlineView, &QTreeWidget::itemSelectionChanged, this, &HandbookViewer::outlineSelectionChanged);
    _drawer->hide();
}

void HandbookViewer::buildSheets() {
    _pageNumberPanel = new QDialog(this);
    _pageNumberPanel->setObjectName(QStringLiteral("_pageNumberPanel"));
    _pageNumberPanel->setWindowModality(Qt::WindowModal);
    auto* form = new QVBoxLayout(_pageNumberPanel);
    _pageNumberPanelRange = new QLabel(_pageNumberPanel);
    _pageNumberPanelText = new QLineEdit(_pageNumberPanel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, _pageNumberPanel);
    form->addWidget(_pageNumberPanelRange);
    form->addWidget(_pageNumberPanelText);
    form->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &HandbookViewer::goToPageNumberEntered);
    connect(buttons, &QDialogButtonBox::rejected, this, &HandbookViewer::goToPageNumberCanceled);

    // A tool window without modality, so the user can scroll and select in the document while it
    // is open.
    _findPanel = new QDialog(this, Qt::Tool);
    _findPanel->setObjectName(QStringLiteral("_findPanel"));
    _findPanel->setWindowTitle(tr("Find"));
    auto* find = new QVBoxLayout(_findPanel);
    _findPanelSearchField = new QLineEdit(_findPanel);
    _ignoreCaseCheckbox = new QCheckBox(tr("Ignore case"), _findPanel);
    _ignoreCaseCheckbox->setChecked(true);
    auto* row = new QHBoxLayout;
    auto* previous = new QToolButton(_findPanel);
    previous->setText(tr("Previous"));
    auto* next = new QToolButton(_findPanel);
    next->setText(tr("Next"));
    connect(previous, &QToolButton::clicked, this, [this] { performFindPanelAction(3); });
    connect(next, &QToolButton::clicked, this, [this] { performFindPanelAction(2); });
    // Return searches forward and closes the panel, while the Previous and Next buttons leave it
    // open for repeated searching.
    connect(_findPanelSearchField, &QLineEdit::returnPressed, this, [this] {
        findNext();
        _findPanel->hide();
    });
    row->addWidget(previous);
    row->addWidget(next);
    find->addWidget(_findPanelSearchField);
    find->addWidget(_ignoreCaseCheckbox);
    find->addLayout(row);

    _saveWindow = new QDialog(this);
    _saveWindow->setWindowModality(Qt::WindowModal);
    _saveWindow->setWindowTitle(tr("Saving"));
    auto* save = new QVBoxLayout(_saveWindow);
    _saveProgressBar = new QProgressBar(_saveWindow);
    save->addWidget(_saveProgressBar);
}

// ---- start-up -------------------------------------------------------------------------------------

void HandbookViewer::copyTestsHandbook() {
    // Puts a writable copy of the bundled handbook into the support folder. An existing copy is
    // kept as it is, so annotations saved into it survive the next start; with neither a copy nor
    // a bundled file the user gets an alert and nothing is copied.
    const auto resource = platform::resourcePath("NorvatekTests", "pdf");
    const std::filesystem::path target(supportFile("NorvatekTests.pdf").toStdString());
    std::error_code error;
    if (std::filesystem::exists(target, error)) return;
    if (!resource) {
        platform::alert(platform::stringWithFormat(handbookmsg::kFailedToCreateWritableFile,
                                                   handbookmsg::kStockDatabaseDoesNotExist),
                        "", {"Ok"});
        return;
    }
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::copy_file(*resource, target, error);  // a failed copy leaves the viewer empty
}

// Loads the copied handbook straight through fileViewController_ and not through openDocument, so
// no annotation panel exists yet; showAnnotationPanel makes one when it is first needed. The
// source list starts without a selection and leaves this document on show.
void HandbookViewer::startUp() {
    copyTestsHandbook();
    fileViewController_->setPageNumber(QStringLiteral("0"));
    fileViewController_->setUrl(supportFile("NorvatekTests.pdf"));
    pdfView()->goToPage(0);
    showContent(fileViewController_);
    populateOutlineContents();
    doEditMode();
    // doEditMode sets the link mode and the combo box but not the view's own edit flag, so the
    // flag is set here from the index just chosen.
    pdfView()->setEditMode(_editTestButton->currentIndex() == 0);
    updatePageNumberField();
    updateViewMode();
}

// The flag stays up for the whole fill, so the handlers for selection and renaming ignore the rows
// as they appear. The tree is hidden meanwhile and shown again once it is complete.
void HandbookViewer::populateOutlineContents() {
    buildingOutlineView_ = true;
    testOutlineView_->hide();
    m_sourceList.supportFolder = platform::applicationSupportFolder();
    m_sourceList.htmlResource = [](const std::string& name) { return platform::resourcePath(name, "html"); };
    const QString home = QDir::homePath();
    m_sourceList.populate(readPropertyListResource("InitNonParametricTests"),
                          {home.toStdString(), QDir(home).filePath(QStringLiteral("Pictures")).toStdString(),
                           QDir(home).filePath(QStringLiteral("Documents")).toStdString()});
    // With no selection in the list, reloadSourceList has no row to select and the start document
    // keeps the content pane.
    m_sourceList.setSelection(nullptr);
    reloadSourceList();
    buildingOutlineView_ = false;
    testOutlineView_->show();
}

// ---- source list ----------------------------------------------------------------------------------

QStandardItem* HandbookViewer::makeItem(const std::shared_ptr<TreeData>& node) {
    // Builds the row for a node and, by recursion, the rows of its children. The item is not yet
    // in the model while it is filled, so these changes send no itemChanged. The icon name is
    // first stored in the node and read back further down.
    node->setNodeIcon(handbook::iconForNode(*node));
    auto* item = new QStandardItem(qs(node->nodeTitle().value_or("")));
    // The row keeps the node's address as a plain number and does not keep the node alive;
    // m_sourceList does that. nodeOfIndex compares the number with the nodes in the list and does
    // not dereference it.
    item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(node.get())), kNodeRole);
    item->setData(handbook::isSeparator(*node), kSeparatorRole);
    item->setEditable(handbook::shouldEditItem(*node) && !handbook::isSeparator(*node));
    item->setSelectable(handbook::shouldSelectItem(*node) && !handbook::isSeparator(*node));
    if (handbook::isSpecialGroup(*node)) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        item->setForeground(QColor(110, 110, 110));
    }
    QFileIconProvider provider;
    if (const auto& icon = node->nodeIcon()) {
        // "folder" and "url" are keywords that stand for stock icons; any other name is taken as a
        // path, and the file at that path gives the icon.
        if (*icon == "folder") item->setIcon(provider.icon(QAbstractFileIconProvider::Folder));
        else if (*icon == "url") item->setIcon(provider.icon(QAbstractFileIconProvider::Network));
        else item->setIcon(provider.icon(QFileInfo(qs(*icon))));
    }
    for (const auto& child : node->children()) item->appendRow(makeItem(child));
    return item;
}

// Rebuilds every row from m_sourceList, so it must follow each change to the list's structure.
// Rows made earlier are destroyed; code that held an item has to fetch it again with itemForNode.
void HandbookViewer::reloadSourceList() {
    const bool building = buildingOutlineView_;
    buildingOutlineView_ = true;
    m_sourceModel->clear();
    for (const auto& node : m_sourceList.contents()) m_sourceModel->appendRow(makeItem(node));
    testOutlineView_->expandAll();
    // The earlier value is put back instead of false because populateOutlineContents calls this
    // with the flag already up. It is restored before the selection below, so that after an
    // ordinary edit sourceListSelectionChanged runs and shows the selected entry's content.
    buildingOutlineView_ = building;
    // The entry an edit left selected is shown, as a selection by the user would be.
    if (auto* item = m_sourceList.selection() ? itemForNode(m_sourceList.selection().get()) : nullptr)
        testOutlineView_->selectionModel()->select(item->index(), QItemSelectionModel::ClearAndSelect);
}

QStandardItem* HandbookViewer::itemForNode(const TreeData* node) const {
    // The search starts at the first row, descends into the children and stops at the first hit.
    // An empty model has no such row, gives no match and so returns null.
    const auto matches = m_sourceModel->match(m_sourceModel->index(0, 0), kNodeRole,
                                              QVariant::fromValue(reinterpret_cast<quintptr>(node)), 1,
                                              Qt::MatchExactly | Qt::MatchRecursive);
    return matches.isEmpty() ? nullptr : m_sourceModel->itemFromIndex(matches.front());
}

// Turns the address stored in a row back into a shared pointer by walking the tree and comparing
// addresses. A row whose node has left the list yields null, so callers must check the result.
std::shared_ptr<TreeData> HandbookViewer::nodeOfIndex(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    const auto* wanted = reinterpret_cast<const TreeData*>(index.data(kNodeRole).value<quintptr>());
    std::shared_ptr<TreeData> found;
    const std::function<void(const TreeNodes&)> walk = [&](const TreeNodes& nodes) {
        for (const auto& node : nodes) {
            // Once a deeper level has found the node, each enclosing level leaves its loop here
            // instead of searching the remaining branches.
            if (found) return;
            if (node.get() == wanted) found = node;
            else walk(node->children());
        }
    };
    walk(m_sourceList.contents());
    return found;
}

// Selecting the row raises the same signal as a click, so the content pane follows. A null node,
// or one that has no row, clears the selection instead.
void HandbookViewer::selectNode(const std::shared_ptr<TreeData>& node) {
    auto* item = node ? itemForNode(node.get()) : nullptr;
    if (!item) {
        testOutlineView_->selectionModel()->clearSelection();
        return;
    }
    testOutlineView_->selectionModel()->select(item->index(), QItemSelectionModel::ClearAndSelect);
}

void HandbookViewer::sourceListSelectionChanged() {
    if (buildingOutlineView_) return;
    // The model has one column, so the number of selected indexes equals the number of selected
    // rows.
    const auto rows = testOutlineView_->selectionModel()->selectedIndexes();
    if (rows.size() == 1) {
        m_sourceList.setSelection(nodeOfIndex(rows.front()));
        changeItemView();
    } else {
        m_sourceList.setSelection(nullptr);
        removeSubview();
        currentView_ = nullptr;
    }
}

// Carries a title typed into the tree over to its node. Refused empty text is replaced by the
// node's old title, so a row does not end up blank.
void HandbookViewer::sourceListItemRenamed(QStandardItem* item) {
    if (buildingOutlineView_) return;
    auto node = nodeOfIndex(item->index());
    if (!node) return;
    // An edit may not end with an empty text.
    if (item->text().isEmpty()) {
        const bool quiet = buildingOutlineView_;
        // setText sends itemChanged again; the flag keeps that second call from being taken for
        // another edit.
        buildingOutlineView_ = true;
        item->setText(qs(node->nodeTitle().value_or("")));
        buildingOutlineView_ = quiet;
        return;
    }
    node->setNodeTitle(item->text().toStdString());
}

// Takes the content views out of the place holder without deleting them, so the open document and
// its view survive a change of selection. A view that is not in the layout is simply hidden again.
void HandbookViewer::removeSubview() {
    for (QWidget* view : std::initializer_list<QWidget*>{fileViewController_, iconViewController_, webView_}) {
        placeHolderView_->layout()->removeWidget(view);
        view->hide();
    }
}

void HandbookViewer::showContent(QWidget* view) {
    // isVisibleTo(this) asks whether the view would show if this widget did. Plain visibility
    // would be false during the constructor, before the window is on screen, although the view is
    // already in place.
    if (currentView_ != view || !view->isVisibleTo(this)) {
        removeSubview();
        view->setParent(placeHolderView_);
        placeHolderView_->layout()->addWidget(view);
        view->show();
    }
    currentView_ = view;
}

void HandbookViewer::changeItemView() {
    // Chooses by location: no address empties the pane, a local web page goes to the text browser,
    // a folder to the icon view, and anything else is opened as a document. A remote page opens in
    // the desktop's browser and leaves the pane as it was.
    const auto node = m_sourceList.selection();
    if (!node || !node->urlString() || node->urlString()->empty()) {
        removeSubview();
        currentView_ = nullptr;
        return;
    }
    const std::string& location = *node->urlString();
    if (handbook::isWebLocation(location)) {
        const QUrl url(qs(location));
        if (url.isLocalFile()) {
            showContent(webView_);
            webView_->setSource(QUrl());
            webView_->setSource(url);
        } else {
            QDesktopServices::openUrl(url);  // web pages open in the desktop's browser
        }
        return;
    }
    const QString path = qs(location);
    if (QFileInfo(path).isDir()) {
        showContent(iconViewController_);
        iconViewController_->setUrl(path);
        return;
    }
    showContent(fileViewController_);
    // An entry without a page number passes nullopt, which leaves an already open document at its
    // present page; a stored number moves it there.
    openDocument(path, node->pageNumber() ? std::optional<QString>(qs(*node->pageNumber())) : std::nullopt);
}

// The result tells whether the view holds a document afterwards, so a caller can learn of a failed
// load.
bool HandbookViewer::showDocument(const QString& path) {
    showContent(fileViewController_);
    openDocument(path, QStringLiteral("0"));
    return pdfView()->document() != nullptr;
}

void HandbookViewer::addFolderAction() {
    m_sourceList.addFolder("Untitled");
    reloadSourceList();
}

void HandbookViewer::addBookmark(const QString& name, const QString& url) {
    m_sourceList.addChild({url.toStdString(), name.isEmpty() ? std::string("Untitled") : name.toStdString(),
                           std::string("0"), false});
    reloadSourceList();
}

void HandbookViewer::addBookmarkAction() {
    // Null opens the form with nothing filled in. The returned fields count only if wasCancelled,
    // asked afterwards, says no.
    const auto fields = childEditController_->edit(nullptr);
    if (childEditController_->wasCancelled()) return;
    addBookmark(fields.name, fields.url);
}

void HandbookViewer::editBookmarkAction() {
    const auto node = m_sourceList.selection();
    if (!node) return;
    const std::string location = node->urlString().value_or("");
    if (location.starts_with("http://") || location.starts_with("https://") || location.starts_with("file:///")) {
        const ChildEditController::Fields start{qs(node->nodeTitle().value_or("")), qs(location)};
        const auto fields = childEditController_->edit(&start);
        if (childEditController_->wasCancelled()) return;
        m_sourceList.replaceEntry(node, fields.url.toStdString(), fields.name.toStdString());
        reloadSourceList();
        return;
    }
    if (auto* item = itemForNode(node.get()); item && item->isEditable()) testOutlineView_->edit(item->index());
}

// The fixed groups cannot be removed. The local shared pointer keeps the node alive while it is
// taken out of its parent or the top level.
void HandbookViewer::removeSelectedEntry() {
    const auto node = m_sourceList.selection();
    if (!node || handbook::isSpecialGroup(*node)) return;
    // A copy of the top-level list. Only an entry without a parent is erased from it, and the copy
    // must then be handed back with setContents to take effect.
    auto contents = m_sourceList.contents();
    if (auto parent = m_sourceList.parentOf(*node)) {
        parent->removeObjectFromChildren(node.get());
    } else {
        std::erase(contents, node);
        m_sourceList.setContents(contents);
    }
    // The removed node must not remain the selection, or reloadSourceList would look for a row
    // that no longer exists.
    m_sourceList.setSelection(nullptr);
    reloadSourceList();
}

// ---- opening a document ---------------------------------------------------------------------------

void HandbookViewer::openDocument(const QString& path, const std::optional<QString>& pageNumber) {
    auto* view = pdfView();
    // The same file is not loaded a second time, so edits still unsaved in the view are kept; at
    // most the page changes. The test for a document lets a file that failed to load be tried
    // again.
    if (fileViewController_->url() == path && view->document()) {
        if (pageNumber) {
            fileViewController_->setPageNumber(*pageNumber);
            view->goToPage(pageNumber->toInt());
        }
        return;
    }
    fileViewController_->setPageNumber(pageNumber.value_or(QStringLiteral("0")));
    fileViewController_->setUrl(path);
    view->setActiveAnnotation(nullptr);
    // The old panel belongs to the previous document. Its observer goes first, since
    // makeAnnotationPanel registers a new one and the handlers would otherwise pile up with each
    // document opened.
    if (localAnnotationPanel_) {
        platform::NotificationCenter::defaultCenter().removeObserver(this, kAnnotationPanelAnnotationDidChange);
        localAnnotationPanel_->close();
        delete localAnnotationPanel_.data();
    }
    // The edit flag is set again from the combo box, so a new document opens in the mode the
    // toolbar shows.
    view->setEditMode(_editTestButton->currentIndex() == 0);
    platform::NotificationCenter::defaultCenter().removeObserver(this, kNewActiveAnnotationNotification);
    platform::NotificationCenter::defaultCenter().addObserver(this, kNewActiveAnnotationNotification,
                                                              [](const platform::Notification&) {});
    _outline = view->document();
    fillOutline();
    // The drawer opens by itself only for an unlocked document that has outline entries; a
    // document without them leaves it open or closed as it was.
    if (_outline && !view->isLocked() && _outlineView->topLevelItemCount() > 0) {
        updateOutlineSelection();
        _drawer->show();
    }
    setupDocumentNotifications();
    makeAnnotationPanel();
    updatePageNumberField();
    updateWindowModified();
}

// A new panel receives the view's selections, and its edits repaint the view.
void HandbookViewer::makeAnnotationPanel() {
    // The caller makes sure that no panel is left: openDocument deletes the old one first, and
    // showAnnotationPanel calls this only when there is none.
    localAnnotationPanel_ = new AnnotationPanel(this);
    AnnotationPanel::setGlobalAnnotation(localAnnotationPanel_);
    AnnotationPanel* panel = localAnnotationPanel_;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kAnnotationPanelAnnotationDidChange, [this, panel](const platform::Notification& n) {
            // The pointer form of any_cast gives null for an object of another type instead of
            // throwing. Comparing the panel leaves out edits made in the panel of another viewer.
            const auto* change = std::any_cast<AnnotationPanelChange>(&n.object);
            if (change && change->panel == panel) annotationChanged();
        });
}

void HandbookViewer::setupDocumentNotifications() {
    // The search and the writer report to this viewer directly; nothing to subscribe.
}

void HandbookViewer::annotationChanged() {
    pdfView()->viewport()->update();
    pdfView()->annotationChanged();
}

void HandbookViewer::updateWindowModified() {
    if (QWidget* top = window()) top->setWindowModified(hasUnsavedChanges());
}

// ---- outline --------------------------------------------------------------------------------------

void HandbookViewer::fillOutline() {
    // Clearing the tree can change its selection; the flag keeps outlineSelectionChanged from
    // turning the page because of it.
    _ignoreNotification = true;
    _outlineView->clear();
    if (_outline && !pdfView()->isLocked()) {
        // The function calls itself for each entry's children. A null parent marks the top level,
        // whose items are attached to the tree itself.
        const std::function<void(QTreeWidgetItem*, const QList<Poppler::OutlineItem>&)> add =
            [&](QTreeWidgetItem* parent, const QList<Poppler::OutlineItem>& items) {
                for (const auto& entry : items) {
                    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(_outlineView);
                    item->setText(0, entry.name());
                    const auto destination = entry.destination();
                    // Poppler counts destination pages from 1 and the view from 0, so a
                    // destination on page 5 is stored as 4. An entry without a destination gets
                    // -1, which outlineSelectionChanged does not follow.
                    item->setData(0, kOutlinePageRole, destination ? destination->pageNumber() - 1 : -1);
                    add(item, entry.children());
                }
            };
        add(nullptr, _outline->outline());
        // A single top-level entry is opened; its children stay closed.
        if (_outlineView->topLevelItemCount() == 1) _outlineView->topLevelItem(0)->setExpanded(true);
    }
    _ignoreNotification = false;
}

std::vector<QTreeWidgetItem*> HandbookViewer::visibleOutlineRows() const {
    std::vector<QTreeWidgetItem*> rows;
    // itemBelow steps through the rows as they are laid out and skips the children of closed
    // branches. An empty tree has no first item, so the result is empty.
    for (QTreeWidgetItem* item = _outlineView->topLevelItem(0); item; item = _outlineView->itemBelow(item))
        rows.push_back(item);
    return rows;
}

// Marks the outline row that stands for the current page. The rows on show and the vector of their
// pages share one index, so the answer of outlineRowForPage is used directly as a position in
// rows; no answer leaves the selection alone.
void HandbookViewer::updateOutlineSelection() {
    if (!_outline) return;
    const auto rows = visibleOutlineRows();
    std::vector<int> pages;
    std::optional<int> selected;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        pages.push_back(rows[i]->data(0, kOutlinePageRole).toInt());
        if (rows[i]->isSelected()) selected = static_cast<int>(i);
    }
    const auto row = handbook::outlineRowForPage(pages, selected, pdfView()->currentPage());
    if (!row) return;
    // Without the flag, selecting the row would count as a click and jump to the start of that
    // entry's page, taking the reader away from the page just reached.
    _ignoreNotification = true;
    _outlineView->clearSelection();
    rows[*row]->setSelected(true);
    _outlineView->setCurrentItem(rows[*row]);
    _ignoreNotification = false;
}

void HandbookViewer::outlineSelectionChanged() {
    if (_ignoreNotification) return;
    const auto selected = _outlineView->selectedItems();
    if (selected.size() != 1) return;
    const int page = selected.front()->data(0, kOutlinePageRole).toInt();
    if (page >= 0) pdfView()->goToPage(page);
}

// ---- page navigation ------------------------------------------------------------------------------

int HandbookViewer::getPageIndexFromLabel(const QString& label) const {
    // Despite its name the result counts from 1: both callers accept 1 to pageCount and subtract 1
    // before turning the page. A page that cannot be had adds an empty label, so positions in the
    // vector still match page numbers.
    std::vector<std::string> labels;
    for (int i = 0; i < pdfView()->pageCount(); ++i)
        labels.push_back(pdfView()->page(i) ? pdfView()->page(i)->label().toStdString() : std::string());
    return handbook::getPageIndexFromLabel(labels, label.toStdString());
}

void HandbookViewer::doGoToPage() {
    const int p = getPageIndexFromLabel(_pageNumberView->text());
    // In a document of 10 pages, 3 leads to goToPage(2), while 0 or 11 puts the current label back
    // into the field and beeps.
    if (p >= 1 && p <= pdfView()->pageCount()) {
        pdfView()->goToPage(p - 1);
        return;
    }
    updatePageNumberField();
    systemBeep();
}

// Brings everything that depends on the current page up to date, including the outline row. It
// also runs with no document, when page() gives null and the field is emptied.
void HandbookViewer::updatePageNumberField() {
    const auto* page = pdfView()->page(pdfView()->currentPage());
    _pageNumberView->setText(page ? page->label() : QString());
    _backButton->setEnabled(pdfView()->canGoBack());
    _forwardButton->setEnabled(pdfView()->canGoForward());
    updateOutlineSelection();
}

void HandbookViewer::doGoToPagePanel() {
    const int count = pdfView()->pageCount();
    if (count == 0) return;
    const QString first = pdfView()->page(0)->label(), last = pdfView()->page(count - 1)->label();
    _pageNumberPanelRange->setText(
        qs(platform::stringWithFormat(handbookmsg::kGoToPageRange, first.toStdString(), last.toStdString())));
    _pageNumberPanelText->setText(pdfView()->page(pdfView()->currentPage())->label());
    _pageNumberPanelText->selectAll();
    // open() returns at once; the answer arrives later through goToPageNumberEntered or
    // goToPageNumberCanceled.
    _pageNumberPanel->open();
}

void HandbookViewer::goToPageNumberEntered() {
    goToPagePanelDidEnd(getPageIndexFromLabel(_pageNumberPanelText->text()));
}

void HandbookViewer::goToPageNumberCanceled() {
    goToPagePanelDidEnd(0);
}

// The code is a page number counted from 1. Zero is what cancelling sends and closes the sheet
// without a sound; any other number outside the document beeps.
void HandbookViewer::goToPagePanelDidEnd(int code) {
    _pageNumberPanel->hide();
    if (code >= 1 && code <= pdfView()->pageCount()) pdfView()->goToPage(code - 1);
    else if (code != 0) systemBeep();
}

void HandbookViewer::doViewMode(int tag) {
    if (const auto mode = handbook::displayModeForSegment(tag))
        pdfView()->setDisplayMode(static_cast<PDFViewerController::DisplayMode>(*mode));
}

void HandbookViewer::updateViewMode() {
    const int segment = handbook::segmentForDisplayMode(static_cast<int>(pdfView()->displayMode()));
    // setChecked does not raise idClicked, so showing the view's mode does not set it a second
    // time.
    if (auto* button = _viewModeView->button(segment)) button->setChecked(true);
}

// ---- search ---------------------------------------------------------------------------------------

void HandbookViewer::doSearch() {
    // A page of 0 or more means that a search is still running. It is stopped before the new text
    // is looked at, so pressing Return in an empty field simply cancels; the results found so far
    // stay, because they are cleared only further down.
    if (m_findPage >= 0) {
        m_findTimer->stop();
        m_findPage = -1;
    }
    const QString text = _searchFieldView->text();
    if (text.isEmpty() || pdfView()->isLocked()) return;
    // startFind
    _searchResults.clear();
    _sampleStrings.clear();
    m_sampleBold.clear();
    _searchTime = QDateTime::currentDateTime();
    // The search text and each page's text are decomposed in the same way, so an accented letter
    // stored as one character matches the same letter stored as base and accent, and a ligature
    // matches its separate letters.
    m_searchText = text.normalized(QString::NormalizationForm_KD);
    m_findPage = 0;
    m_findTimer->start();
}

// One page per step, so the window stays responsive on long documents.
void HandbookViewer::searchNextPage() {
    // Asking for a page past the end gives null, and that ends the search: the timer stops,
    // m_findPage returns to its idle value of -1 and searchFinished is sent.
    auto* page = pdfView()->page(m_findPage);
    if (!page) {
        m_findTimer->stop();
        m_findPage = -1;
        emit searchFinished();  // endFind
        return;
    }
    const QString pageText = page->text(QRectF()).normalized(QString::NormalizationForm_KD);
    // Poppler supplies the rectangles and the text scan below supplies the samples; the two are
    // paired by order. If the scan finds three hits and Poppler two boxes, the third result gets
    // an empty rectangle.
    const QList<QRectF> boxes = page->search(m_searchText, Poppler::Page::IgnoreCase);
    int found = 0;
    // The next look starts behind the whole match, so hits do not overlap: "aa" in "aaaa" is found
    // at 0 and 2, then the look from 4 ends the loop.
    for (qsizetype at = pageText.indexOf(m_searchText, 0, Qt::CaseInsensitive); at >= 0;
         at = pageText.indexOf(m_searchText, at + m_searchText.size(), Qt::CaseInsensitive), ++found) {
        // didMatchString
        const qsizetype start = std::max<qsizetype>(0, at - handbook::kContextBefore);
        // The sample is cut off at the ends of the page text: a hit at position 0 starts its
        // sample at 0, and one near the end stops at the last character.
        const qsizetype end = std::min(pageText.size(), at + m_searchText.size() + handbook::kContextAfter);
        const QString surrounding = pageText.mid(start, end - start);
        const auto context = handbook::contextForMatch(std::u16string_view(reinterpret_cast<const char16_t*>(surrounding.utf16()), surrounding.size()),
                                                       std::u16string_view(reinterpret_cast<const char16_t*>(pageText.utf16()) + at, m_searchText.size()));
        // The results, sample strings and bold spans are three vectors with a common index, so
        // each hit must add exactly one entry to each of them.
        _searchResults.emplace_back(m_findPage, found < boxes.size() ? boxes[found] : QRectF());
        _sampleStrings.push_back(QString::fromUtf16(context.text.data(), static_cast<qsizetype>(context.text.size())));
        std::vector<std::pair<int, int>> bold;
        for (const auto& [s, n] : context.boldSpans) bold.emplace_back(static_cast<int>(s), static_cast<int>(n));
        m_sampleBold.push_back(std::move(bold));
        if (_searchResults.size() == 1 || _searchTime.msecsTo(QDateTime::currentDateTime()) > 1000)
            _searchTime = QDateTime::currentDateTime();
    }
    ++m_findPage;
}

// Gathers the matches of every page, then picks the nearest one after, or before, the selection.
// Places are compared as page, then top, then left. The search does not wrap round: with no match
// left in that direction it beeps.
void HandbookViewer::findNext(bool backwards) {
    auto* view = pdfView();
    const QString text = _findPanelSearchField->text();
    if (text.isEmpty() || !view->document() || view->isLocked()) {
        systemBeep();
        return;
    }
    const auto flags = _ignoreCaseCheckbox->isChecked() ? Poppler::Page::IgnoreCase : Poppler::Page::NoSearchFlags;
    // Matches in reading order; the next one after (or before) the current selection.
    struct Match {
        int page;
        QRectF box;
    };
    std::vector<Match> matches;
    for (int i = 0; i < view->pageCount(); ++i)
        for (const QRectF& box : view->page(i)->search(text, flags)) matches.push_back({i, box});
    const auto& selection = view->currentSelection();
    const auto keyOf = [&](int page, QRectF box) { return std::tuple(page, box.top(), box.left()); };
    // Without a selection the search starts at the edge of the current page. Forwards, -1 lies
    // before any match on it, so its first match counts; backwards, 1e12 lies beyond them, so its
    // last one does.
    std::tuple<int, double, double> here{view->currentPage(), backwards ? 1e12 : -1.0, backwards ? 1e12 : -1.0};
    if (selection) {
        const auto box = view->pageBox(selection->page);
        // A selection is kept in page space, but Poppler's boxes are in points on the page as
        // shown. The helper gives fractions of the shown page, and the page size turns them into
        // points: a y of 0.25 on a page 800 high becomes 200.
        const auto shown = handbook::shownRectFromPageSpace(selection->bounds, box.width, box.height,
                                                            view->rotationOfPage(selection->page));
        const QSizeF size = view->page(selection->page)->pageSizeF();
        here = {selection->page, shown.y * size.height(), shown.x * size.width()};
    }
    const Match* chosen = nullptr;
    if (!backwards) {
        for (const auto& m : matches)
            if (keyOf(m.page, m.box) > here) {
                chosen = &m;
                break;
            }
    } else {
        // Running from the end, the first match that lies before the start place is the closest
        // one. The comparison is strict in both directions, so a match at exactly the start place
        // is passed over.
        for (auto it = matches.rbegin(); it != matches.rend(); ++it)
            if (keyOf(it->page, it->box) < here) {
                chosen = &*it;
                break;
            }
    }
    if (!chosen) {
        systemBeep();
        return;
    }
    const QSizeF size = view->page(chosen->page)->pageSizeF();
    const auto box = view->pageBox(chosen->page);
    // The way back: points are divided by the page size to give fractions, and these are converted
    // to page space with the page's rotation. The selection stored from them is the starting place
    // of the next call.
    const handbook::PageRect shown{chosen->box.x() / size.width(), chosen->box.y() / size.height(),
                                   chosen->box.width() / size.width(), chosen->box.height() / size.height()};
    view->goToPage(chosen->page);
    view->setCurrentSelection(PDFViewerController::Selection{
        chosen->page, handbook::pageSpaceRectFromShown(shown, box.width, box.height, view->rotationOfPage(chosen->page))});
}

void HandbookViewer::performFindPanelAction(int tag) {
    switch (tag) {
        case 1:
            _findPanel->show();
            _findPanel->activateWindow();
            break;
        case 2: findNext(false); break;
        case 3: findNext(true); break;
        case 7: {
            const QString selected = pdfView()->selectionText();
            if (selected.isEmpty()) return;
            // The find buffer exists on macOS, where other programs can pick up the text;
            // elsewhere only the panel's own field receives it.
            QApplication::clipboard()->setText(selected, QClipboard::FindBuffer);
            _findPanelSearchField->setText(selected);
            break;
        }
        case 4: case 5: case 6: case 8: case 9: case 10: systemBeep(); break;
        default: break;
    }
}

// ---- edit and test modes, annotations -------------------------------------------------------------

void HandbookViewer::setEditTestMode(int segment) {
    pdfView()->setEditMode(segment == 0);
}

// Sets the link mode, the combo box and a repaint, but not the view's edit flag; callers set that
// through setEditMode as well.
void HandbookViewer::doEditMode() {
    _linkMode = 0;
    _editTestButton->setCurrentIndex(0);
    pdfView()->viewport()->update();
}

void HandbookViewer::doTestMode() {
    _linkMode = 1;
    // Test mode starts with no annotation active, so none stays selected for editing.
    pdfView()->setActiveAnnotation(nullptr);
    _editTestButton->setCurrentIndex(1);
    pdfView()->viewport()->update();
}

void HandbookViewer::showAnnotationPanel() {
    if (!localAnnotationPanel_) makeAnnotationPanel();
    // The panel is given the active annotation on every call, or null when there is none, since
    // the selection may have changed while the panel was missing.
    localAnnotationPanel_->setAnnotation(pdfView()->activeAnnotation(), pdfView());
    localAnnotationPanel_->show();
    localAnnotationPanel_->raise();
}

void HandbookViewer::newAnnotation(int tag) {
    // The panel comes first so that it exists when the view makes the new annotation the active
    // one.
    showAnnotationPanel();
    pdfView()->newAnnotation(tag);
    updateWindowModified();
}

// ---- saving and printing --------------------------------------------------------------------------

bool HandbookViewer::saveDocument() {
    return writePDFToURL(std::nullopt);
}

bool HandbookViewer::saveDocumentAs(const QString& path) {
    return writePDFToURL(path);
}

// Writes the changed document to the given place or, without one, over the file it came from. The
// result is false when there is no document, when it is locked, or when converting or writing
// fails; only the last two show an alert.
bool HandbookViewer::writePDFToURL(const std::optional<QString>& location) {
    // A value still being typed into the annotation panel is taken first, so that the file holds it.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        field && localAnnotationPanel_ && localAnnotationPanel_->isAncestorOf(field))
        emit field->editingFinished();
    auto* view = pdfView();
    Poppler::Document* document = view->document();
    if (!document || view->isLocked()) return false;
    _outline = nullptr;  // the drawer lists nothing new until another document is opened
    const QString target = location.value_or(view->documentPath());
    _saveProgressBar->setRange(0, view->pageCount());
    _saveProgressBar->setValue(0);
    _saveWindow->show();
    // The document is converted in memory, then written beside the target and renamed over it, so a failed
    // write leaves the old file whole (a device or a pipe is written as it stands).
    QBuffer converted;
    converted.open(QIODevice::WriteOnly);
    std::unique_ptr<Poppler::PDFConverter> converter(document->pdfConverter());
    converter->setOutputDevice(&converted);
    // Without this option Poppler writes the document as it was loaded and leaves out the
    // annotations and form entries changed since.
    converter->setPDFOptions(Poppler::PDFConverter::WithChanges);
    bool written = converter->convert();
    if (written) {
        const QByteArray& bytes = converted.data();
        // writeTextFileAtomically returns something that counts as true on failure, hence the
        // negation. The length is passed explicitly because PDF data can contain zero bytes, which
        // would end a plain C string early.
        written = !platform::writeTextFileAtomically(
            target.toStdString(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    _saveProgressBar->setValue(view->pageCount());
    _saveWindow->hide();
    // A failed save returns before the unsaved mark is cleared, so the window still shows as
    // modified and the user can try another place.
    if (!written) {
        platform::alert(handbookmsg::kSaveErrorTitle,
                        platform::stringWithFormat(handbookmsg::kSaveErrorText, target.toStdString()), {"Ok"});
        return false;
    }
    // After Save As the viewer moves on to the new file at the page being read, so a later plain
    // save goes there. The page is kept at 0 or above in case the view reports no current page.
    if (location) {
        const QString page = QString::number(std::max(0, view->currentPage()));
        fileViewController_->setPageNumber(page);
        fileViewController_->setUrl(*location);
        setupDocumentNotifications();
    }
    // The mark is cleared only after the switch to the new file, so the window title reflects the
    // final state.
    view->setHasUnsavedChanges(false);
    updateWindowModified();
    return true;
}

void HandbookViewer::printDocument() {
    pdfView()->printDocument();
}

}  // namespace norvatek
