/*
 * Shows and edits the attributes of one PDF annotation in a small tool window. setAnnotation()
 * stores the annotation with its view, and a refresh picks the page for the annotation's kind and
 * fills the controls. Edits take one of two routes: contents, colours, flags, line ends and
 * borders are set directly on the Poppler object, while form field data, backgrounds, link
 * destinations, the open state and mouse-up actions are read through record() and written through
 * editObject(). An edit that goes through ends in post(), which tells observers about the change.
 * Page numbers are zero-based in the data and one-based in the fields.
 */
#include "app/handbook/AnnotationPanel.h"

#include "app/handbook/PDFViewerController.h"
#include "handbookwindows/Messages.h"
#include "platform/FieldNumber.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <poppler-form.h>
#include <poppler-qt6.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace norvatek {

namespace {

// Plain, unsynchronised counter: systemBeep() has to stay on the GUI thread, where
// QApplication::beep() belongs anyway.
int g_beeps = 0;

// The values are page indexes in _attributesView, so their order must match the order of the
// page() calls in buildKindPages(). LinkPage is 6, for example, because the link form is the
// seventh page added. A new kind has to be inserted at the same position in both places, or the
// refresh shows the wrong form.
enum Page {
    ButtonPage = 0,
    ChoicePage,
    CirclePage,
    FreeTextPage,
    InkPage,
    LinePage,
    LinkPage,
    MarkupPage,
    StampPage,
    TextPage,
    TextWidgetPage,
    PopupPage,
    EmptyPage
};

// An unset colour arrives as an invalid QColor, and the wells then show black. A fully transparent
// colour is valid and passes through unchanged, so callers that need to know whether a colour is
// set test the original value, not this result.
QColor orBlack(const QColor& color) {
    return color.isValid() ? color : QColor(Qt::black);
}

// Hands the same pointer back with its type kept, so a widget can be created, named and assigned
// to its member in one expression.
template <typename T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A field's text is taken when the user changed it since the panel filled it or last took it: the field also
// reports the end of editing at every loss of focus (another window activated, a save panel shown), and taking
// the unchanged text again would mark a document just saved as edited.
template <class Take>
void onEdited(QObject* receiver, QLineEdit* field, Take take) {
    // The receiver is the connection's context object, so the connection ends when the receiver is
    // destroyed. The captured field is also the sender, so the pointer is still good whenever the
    // lambda runs.
    QObject::connect(field, &QLineEdit::editingFinished, receiver, [field, take = std::move(take)] {
        // Typing sets the modified flag and QLineEdit::setText() clears it, so text written by a
        // refresh does not count as an edit.
        if (!field->isModified()) return;
        // Cleared before take() runs, because take() may show an alert that pulls the focus away
        // and makes the field report the end of editing again. With the flag already down, that
        // second report does nothing.
        field->setModified(false);
        take();
    });
}

}  // namespace

// Gives the audible sign that a typed page number was refused, and counts the call so that
// systemBeepCount() can report it.
void systemBeep() {
    ++g_beeps;
    QApplication::beep();
}

int systemBeepCount() {
    return g_beeps;
}

// The button is its own colour display: a click opens the colour dialog, and an accepted colour is
// stored first and announced through colorPicked() afterwards, so a slot can read it from color().
ColorWell::ColorWell(QWidget* parent) : QPushButton(parent) {
    setFixedSize(44, 22);
    setColor(Qt::black);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(m_color, this, QString(), QColorDialog::ShowAlphaChannel);
        // Cancelling the dialog yields an invalid colour. The well then keeps its colour and emits
        // nothing, so no edit is made.
        if (!picked.isValid()) return;
        setColor(picked);
        emit colorPicked();
    });
}

// Does not emit colorPicked(), which lets the panel fill a well during a refresh without starting
// an edit.
void ColorWell::setColor(const QColor& color) {
    m_color = color;
    // The colour is written with its alpha first, so opaque black becomes #ff000000 and a half
    // transparent colour is painted as such.
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name(QColor::HexArgb)));
}

// A QPointer turns null when the panel is destroyed, so sharedAnnotationPanel() returns null after
// that instead of a dangling pointer.
QPointer<AnnotationPanel> AnnotationPanel::s_shared;

AnnotationPanel* AnnotationPanel::sharedAnnotationPanel() {
    return s_shared.data();
}

// Only records which panel is the shared one. It does not take ownership, and a panel registered
// earlier is simply replaced, not deleted.
void AnnotationPanel::setGlobalAnnotation(AnnotationPanel* panel) {
    s_shared = panel;
}

AnnotationPanel::AnnotationPanel(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("AnnotationPanel"));
    setWindowTitle(tr("Annotation"));
    auto* layout = new QVBoxLayout(this);
    _subtypeLabel = named(new QLabel(this), "_subtypeLabel");
    QFont bold = _subtypeLabel->font();
    bold.setBold(true);
    _subtypeLabel->setFont(bold);
    layout->addWidget(_subtypeLabel);
    layout->addWidget(buildKindPages());
    layout->addWidget(buildSharedControls());
    layout->addStretch(1);
    // Must come last: the refresh writes to widgets made by both builders, so their pointers have
    // to be set by now.
    updateAnnotationSubtypeAndAttributes();
}

AnnotationPanel::~AnnotationPanel() = default;

PDFViewerController* AnnotationPanel::view() const {
    return m_view.data();
}

// Builds one form for each value of Page and stacks them in that order. The small helpers create a
// named control and tie the user's edit of it to a member function, which receives the control as
// its sender. This is how one slot, such as setContents(), serves the fields of several pages.
QWidget* AnnotationPanel::buildKindPages() {
    _attributesView = named(new QStackedWidget(this), "_attributesView");
    // Fills the form before adding it to the stack. The index comes from the order of the calls,
    // not from an argument.
    const auto page = [this](auto fill) {
        auto* widget = new QWidget(_attributesView);
        auto* form = new QFormLayout(widget);
        fill(widget, form);
        _attributesView->addWidget(widget);
    };
    const auto text = [this](QWidget* owner, const char* name, void (AnnotationPanel::*slot)(QLineEdit*)) {
        auto* field = named(new QLineEdit(owner), name);
        // The connected lambda outlives this function, so the field and the slot are captured by
        // value. A null slot leaves the field unconnected, as for the name of a choice field.
        if (slot) onEdited(this, field, [this, field, slot] { (this->*slot)(field); });
        return field;
    };
    const auto well = [this](QWidget* owner, const char* name, void (AnnotationPanel::*slot)(ColorWell*)) {
        auto* field = named(new ColorWell(owner), name);
        if (slot) connect(field, &ColorWell::colorPicked, this, [this, field, slot] { (this->*slot)(field); });
        return field;
    };
    const auto box = [this](QWidget* owner, const char* name, const QString& title,
                            void (AnnotationPanel::*slot)(QCheckBox*)) {
        auto* field = named(new QCheckBox(title, owner), name);
        // clicked is emitted when the user acts and not by setChecked(), so a refresh can set the
        // box without running the slot.
        if (slot) connect(field, &QCheckBox::clicked, this, [this, field, slot] { (this->*slot)(field); });
        return field;
    };
    const auto popup = [this](QWidget* owner, const char* name, const QStringList& items,
                              void (AnnotationPanel::*slot)(QComboBox*)) {
        auto* field = named(new QComboBox(owner), name);
        field->addItems(items);
        // activated reports the user's choice only. setCurrentIndex() does not emit it, so filling
        // the list during a refresh makes no edit.
        if (slot) connect(field, &QComboBox::activated, this, [this, field, slot] { (this->*slot)(field); });
        return field;
    };

    page([&](QWidget* w, QFormLayout* f) {  // 0 button widget; control types in the order of their codes
        f->addRow(tr("Field name:"), _buttonFieldName = text(w, "_buttonFieldName", &AnnotationPanel::setFieldName));
        // The index of the chosen entry is itself the code passed to setControlType(): Push is 0,
        // Radio 1 and Check box 2. Reordering the entries would change what gets written.
        f->addRow(tr("Type:"), _controlType = popup(w, "_controlType", {tr("Push"), tr("Radio"), tr("Check box")},
                                                    &AnnotationPanel::setButtonType));
        f->addRow(tr("On value:"), _onValue = text(w, "_onValue", &AnnotationPanel::setOnValue));
        // The box takes the label's place in the row and says whether a colour is set. The well
        // beside it is enabled by the refresh only when one is.
        f->addRow(_buttonHasBGColor = box(w, "_buttonHasBGColor", tr("Background"), &AnnotationPanel::setHasBackgroundColor),
                  _buttonBGColor = well(w, "_buttonBGColor", &AnnotationPanel::setBGColor));
        f->addRow(_buttonHasColor = box(w, "_buttonHasColor", tr("Colour"), &AnnotationPanel::setHasColor),
                  _buttonColor = well(w, "_buttonColor", &AnnotationPanel::setColor));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 1 choice widget
        f->addRow(tr("Field name:"), _choiceFieldName = text(w, "_choiceFieldName", nullptr));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 2 circle or square
        f->addRow(tr("Contents:"), _circleContents = text(w, "_circleContents", &AnnotationPanel::setContents));
        f->addRow(tr("Colour:"), _circleColor = well(w, "_circleColor", &AnnotationPanel::setColor));
        f->addRow(_circleHasInteriorColor = box(w, "_circleHasInteriorColor", tr("Interior"), &AnnotationPanel::setHasInteriorColor),
                  _circleInteriorColor = well(w, "_circleInteriorColor", &AnnotationPanel::setInteriorColor));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 3 free text
        f->addRow(tr("Contents:"), _freeTextContents = text(w, "_freeTextContents", &AnnotationPanel::setContents));
        f->addRow(tr("Colour:"), _freeTextColor = well(w, "_freeTextColor", &AnnotationPanel::setColor));
        f->addRow(tr("Font colour:"), _freeTextFontColor = well(w, "_freeTextFontColor", &AnnotationPanel::setFontColor));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 4 ink
        f->addRow(tr("Contents:"), _inkContents = text(w, "_inkContents", &AnnotationPanel::setContents));
        f->addRow(tr("Colour:"), _inkColor = well(w, "_inkColor", &AnnotationPanel::setColor));
    });
    // Line ends in the order of the PDF library's codes.
    const QStringList ends{tr("Square"), tr("Circle"), tr("Diamond"), tr("Open arrow"), tr("Closed arrow"),
                           tr("None"), tr("Butt"), tr("Reversed open arrow"), tr("Reversed closed arrow"), tr("Slash")};
    page([&](QWidget* w, QFormLayout* f) {  // 5 line
        f->addRow(tr("Contents:"), _lineContents = text(w, "_lineContents", &AnnotationPanel::setContents));
        f->addRow(tr("Colour:"), _lineColor = well(w, "_lineColor", &AnnotationPanel::setColor));
        f->addRow(_lineHasInteriorColor = box(w, "_lineHasInteriorColor", tr("Interior"), &AnnotationPanel::setHasInteriorColor),
                  _lineInteriorColor = well(w, "_lineInteriorColor", &AnnotationPanel::setInteriorColor));
        f->addRow(tr("Start:"), _startStyle = popup(w, "_startStyle", ends, &AnnotationPanel::setStartStyle));
        f->addRow(tr("End:"), _endStyle = popup(w, "_endStyle", ends, &AnnotationPanel::setEndStyle));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 6 link
        f->addRow(_linkHasDestination = box(w, "_linkHasDestination", tr("Destination"), &AnnotationPanel::setLinkHasDestination));
        f->addRow(tr("Page:"), _linkPage = text(w, "_linkPage", &AnnotationPanel::setLinkPage));
        f->addRow(tr("X:"), _linkPointX = text(w, "_linkPointX", &AnnotationPanel::setLinkPointX));
        f->addRow(tr("Y:"), _linkPointY = text(w, "_linkPointY", &AnnotationPanel::setLinkPointY));
        f->addRow(_linkHasColor = box(w, "_linkHasColor", tr("Colour"), &AnnotationPanel::setHasColor),
                  _linkColor = well(w, "_linkColor", &AnnotationPanel::setColor));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 7 markup, types in the library's order
        f->addRow(tr("Contents:"), _markupContents = text(w, "_markupContents", &AnnotationPanel::setContents));
        f->addRow(tr("Colour:"), _markupColor = well(w, "_markupColor", &AnnotationPanel::setColor));
        // The index is cast to and from Poppler's HighlightType, so Underline must remain at 2.
        f->addRow(tr("Type:"), _markupType = popup(w, "_markupType", {tr("Highlight"), tr("Squiggly"), tr("Underline"), tr("Strike out")},
                                                   &AnnotationPanel::setMarkupType));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 8 stamp
        f->addRow(tr("Contents:"), _stampContents = text(w, "_stampContents", &AnnotationPanel::setContents));
        f->addRow(tr("Name:"), _stampName = text(w, "_stampName", &AnnotationPanel::setStampName));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 9 text note, icons in the standard names' order
        f->addRow(tr("Contents:"), _textContents = text(w, "_textContents", &AnnotationPanel::setContents));
        f->addRow(tr("Colour:"), _textColor = well(w, "_textColor", &AnnotationPanel::setColor));
        // These names are left untranslated because the text itself is the value: the refresh
        // looks it up with findText() and setTextIcon() writes currentText().
        f->addRow(tr("Icon:"), _textIcon = popup(w, "_textIcon", {"Comment", "Help", "Insert", "Key", "NewParagraph", "Note", "Paragraph"},
                                                 &AnnotationPanel::setTextIcon));
        f->addRow(_textIsOpen = box(w, "_textIsOpen", tr("Open"), &AnnotationPanel::setIsOpen));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 10 text widget; alignments in the order of their codes
        f->addRow(tr("Field name:"), _textFieldName = text(w, "_textFieldName", &AnnotationPanel::setFieldName));
        f->addRow(tr("Maximum length:"), _maxLen = text(w, "_maxLen", &AnnotationPanel::setMaxLen));
        // The index goes to setAlignment() unchanged, so Centre must stay at 1.
        f->addRow(tr("Alignment:"), _textAlignment = popup(w, "_textAlignment", {tr("Left"), tr("Centre"), tr("Right")},
                                                           &AnnotationPanel::setAlignment));
        f->addRow(_textHasBGColor = box(w, "_textHasBGColor", tr("Background"), &AnnotationPanel::setHasBackgroundColor),
                  _textBGColor = well(w, "_textBGColor", &AnnotationPanel::setBGColor));
    });
    // The two blank pages fill indexes 11 and 12. Without the first, EmptyPage would point past
    // the end of the stack.
    page([](QWidget*, QFormLayout*) {});  // 11 pop-up
    page([](QWidget*, QFormLayout*) {});  // 12 unknown or none
    // The field's name of a choice is shown, not edited.
    _choiceFieldName->setReadOnly(true);
    return _attributesView;
}

// Builds the controls below the kind pages: the visibility flags, the mouse-up action and the
// border. They exist once and serve whichever kind is shown, and the refresh enables or disables
// them to suit the annotation.
QWidget* AnnotationPanel::buildSharedControls() {
    auto* shared = new QWidget(this);
    auto* form = new QFormLayout(shared);
    _displayFlag = named(new QCheckBox(tr("Display"), shared), "_displayFlag");
    _printFlag = named(new QCheckBox(tr("Print"), shared), "_printFlag");
    connect(_displayFlag, &QCheckBox::clicked, this, [this] { setDisplay(_displayFlag); });
    connect(_printFlag, &QCheckBox::clicked, this, [this] { setPrint(_printFlag); });
    form->addRow(_displayFlag, _printFlag);

    // The mouse-up action.
    _actionType = named(new QComboBox(shared), "_actionType");
    // Entry order is fixed by the index tests in setActionType() and by the indexes set in
    // refreshAction().
    _actionType->addItems({tr("None"), tr("Go to page"), tr("Named action"), tr("Reset form"), tr("URL")});
    connect(_actionType, &QComboBox::activated, this, [this] { setActionType(_actionType); });
    form->addRow(tr("Action:"), _actionType);
    // The pages here run one behind the entries of _actionType: go to is entry 1 and page 0, URL
    // is entry 4 and page 3. The entry None is 0 and uses the blank page 4, added last.
    _actionView = named(new QStackedWidget(shared), "_actionView");
    auto* gotoPage = new QWidget(_actionView);
    auto* gotoForm = new QFormLayout(gotoPage);
    gotoForm->addRow(tr("Page:"), _gotoPage = named(new QLineEdit(gotoPage), "_gotoPage"));
    gotoForm->addRow(_hasGotoPointX = named(new QCheckBox(tr("X"), gotoPage), "_hasGotoPointX"),
                     _gotoPointX = named(new QLineEdit(gotoPage), "_gotoPointX"));
    gotoForm->addRow(_hasGotoPointY = named(new QCheckBox(tr("Y"), gotoPage), "_hasGotoPointY"),
                     _gotoPointY = named(new QLineEdit(gotoPage), "_gotoPointY"));
    _actionView->addWidget(gotoPage);
    // Named actions in the order of their codes, from 1.
    _actionName = named(new QComboBox(_actionView), "_actionName");
    // Codes start at 1 and indexes at 0, so Page next at index 2 stands for code 3.
    // setActionName() adds the one and refreshAction() takes it off.
    _actionName->addItems({tr("Page first"), tr("Page previous"), tr("Page next"), tr("Page last"), tr("History back"),
                           tr("History forward"), tr("Quit"), tr("Presentation"), tr("End presentation"), tr("Find"),
                           tr("Go to page"), tr("Close"), tr("Print"), tr("Save as")});
    _actionView->addWidget(_actionName);
    auto* reset = new QWidget(_actionView);
    auto* resetForm = new QFormLayout(reset);
    resetForm->addRow(_resetExclude = named(new QCheckBox(tr("Exclude"), reset), "_resetExclude"));
    resetForm->addRow(tr("Fields:"), _resetText = named(new QLineEdit(reset), "_resetText"));
    _actionView->addWidget(reset);
    _actionURL = named(new QLineEdit(_actionView), "_actionURL");
    _actionView->addWidget(_actionURL);
    // Blank page 4, shown when there is no action to edit.
    _actionView->addWidget(new QWidget(_actionView));
    form->addRow(_actionView);
    onEdited(this, _gotoPage, [this] { setActionPage(_gotoPage); });
    connect(_hasGotoPointX, &QCheckBox::clicked, this, [this] { setHasActionPointX(_hasGotoPointX); });
    connect(_hasGotoPointY, &QCheckBox::clicked, this, [this] { setHasActionPointY(_hasGotoPointY); });
    onEdited(this, _gotoPointX, [this] { setActionPointX(_gotoPointX); });
    onEdited(this, _gotoPointY, [this] { setActionPointY(_gotoPointY); });
    connect(_actionName, &QComboBox::activated, this, [this] { setActionName(_actionName); });
    connect(_resetExclude, &QCheckBox::clicked, this, [this] { setResetExclude(_resetExclude); });
    onEdited(this, _resetText, [this] { setResetFields(_resetText); });
    onEdited(this, _actionURL, [this] { setActionURL(_actionURL); });

    _hasBorder = named(new QCheckBox(tr("Border"), shared), "_hasBorder");
    _thickness = named(new QLineEdit(shared), "_thickness");
    _dashed = named(new QCheckBox(tr("Dashed"), shared), "_dashed");
    connect(_hasBorder, &QCheckBox::clicked, this, [this] { setHasBorder(_hasBorder); });
    onEdited(this, _thickness, [this] { setThickness(_thickness); });
    connect(_dashed, &QCheckBox::clicked, this, [this] { setDashed(_dashed); });
    form->addRow(_hasBorder, _thickness);
    form->addRow(_dashed);
    return shared;
}

// The panel keeps the bare pointer, so the caller has to pass another annotation, or null, before
// the current one is deleted. Passing null empties and disables the panel. Both members are set
// before the refresh because record() needs the two together.
void AnnotationPanel::setAnnotation(Poppler::Annotation* annotation, PDFViewerController* view) {
    m_annotation = annotation;
    m_view = view;
    updateAnnotationSubtypeAndAttributes();
}

// Without a view the count is 0, and pageNumberIn() then refuses any number typed.
int AnnotationPanel::annotationPageCount() const {
    return m_view ? m_view->pageCount() : 0;
}

// Asks the view for what the document's objects say about the annotation, such as its form field,
// destination and action. The result is empty without a view, and the setters that depend on it
// then do nothing. It is fetched anew at each call, so it reflects earlier edits.
std::optional<pdfobjects::AnnotationRecord> AnnotationPanel::record() const {
    return m_view ? m_view->objectRecord(m_annotation) : std::nullopt;
}

// Runs a change on the document's objects, with the annotation identified by its unique name, and
// returns whether the view carried it out. Callers post only on true. Since the annotation comes
// back through setAnnotation(), the controls may be refilled before this returns, so a caller
// reads its sender's value first.
bool AnnotationPanel::editObject(const std::function<void(pdfobjects::PdfDocument&, const std::string&)>& edit) {
    if (!m_annotation || !m_view) return false;
    // The name is copied out beforehand because m_annotation can be set again while the edit runs.
    const std::string name = m_annotation->uniqueName().toStdString();
    // The view shows the changed document and hands the same annotation back through setAnnotation.
    return m_view->editObjects([&](pdfobjects::PdfDocument& objects) { edit(objects, name); });
}

// Fills the panel from the current annotation. The switch on the subtype chooses a label, a page
// and whether a border can be edited, and fills that page; the flags, the action and the border
// follow for whatever kind it was. A kind without a case keeps the label Unknown and the empty
// page.
void AnnotationPanel::updateAnnotationSubtypeAndAttributes() {
    // Raised while the controls are written: hiding or disabling a field that has the focus can
    // make it report the end of editing, and setContents(), among others, ignores the report while
    // this is set. Both ways out of the function must lower it again, or those fields would stop
    // taking edits.
    _ignoreTextEnter = true;
    Poppler::Annotation* a = m_annotation;
    if (!a) {
        _subtypeLabel->setText(QString());
        _attributesView->setCurrentIndex(EmptyPage);
        _actionType->setCurrentIndex(0);
        // Page 4 is the blank one, matching the entry None.
        _actionView->setCurrentIndex(4);
        _displayFlag->setEnabled(false);
        _printFlag->setEnabled(false);
        _ignoreTextEnter = false;
        return;
    }
    const QColor colour = orBlack(a->style().color());
    QString label = QStringLiteral("Unknown");
    int page = EmptyPage;
    bool borderEditable = false;
    switch (a->subType()) {
        case Poppler::Annotation::AWidget: {
            // The kind of a widget is the kind of its form field, read from the document's objects.
            const auto r = record();
            const QString name = r ? QString::fromStdString(r->fieldName) : QString();
            // Shared by button and text fields. Without a background the box is cleared and the
            // well is disabled and black, so no colour of an earlier annotation stays visible.
            const auto fillBackground = [&](QCheckBox* has, ColorWell* well) {
                has->setChecked(r && r->background.has_value());
                well->setEnabled(r && r->background.has_value());
                well->setColor(r && r->background ? QColor::fromRgbF(r->background->red, r->background->green,
                                                                     r->background->blue)
                                                  : QColor(Qt::black));
            };
            borderEditable = true;
            if (r && r->field == pdfobjects::FieldKind::Button) {
                label = QStringLiteral("Widget (Button)"), page = ButtonPage;
                _buttonFieldName->setText(name);
                _controlType->setCurrentIndex(r->controlType);
                _onValue->setText(QString::fromStdString(r->onValue));
                fillBackground(_buttonHasBGColor, _buttonBGColor);
                const QColor own = a->style().color();
                // A transparent colour counts as none, because setHasColor() clears a colour by
                // writing a transparent one. A test of isValid() alone would show the box ticked
                // after it was cleared.
                _buttonHasColor->setChecked(own.isValid() && own.alpha() > 0);
                _buttonColor->setEnabled(own.isValid() && own.alpha() > 0);
                _buttonColor->setColor(orBlack(own));
            } else if (r && r->field == pdfobjects::FieldKind::Choice) {
                label = QStringLiteral("Widget (Choice)"), page = ChoicePage;
                _choiceFieldName->setText(name);
            } else if (r && r->field == pdfobjects::FieldKind::Text) {
                label = QStringLiteral("Widget (Text)"), page = TextWidgetPage;
                _textFieldName->setText(name);
                _maxLen->setText(QString::number(r->maxLength));
                _textAlignment->setCurrentIndex(r->alignment);
                fillBackground(_textHasBGColor, _textBGColor);
            } else {
                // A widget of any other field kind, or one without a record, gets the empty page
                // and no border controls.
                borderEditable = false;
            }
            break;
        }
        case Poppler::Annotation::AGeom: {
            // The static casts in this switch rely on subType() having named the class. The
            // setters cannot assume that and use dynamic_cast.
            auto* geom = static_cast<Poppler::GeomAnnotation*>(a);
            label = geom->geomType() == Poppler::GeomAnnotation::InscribedCircle ? QStringLiteral("Circle")
                                                                                  : QStringLiteral("Square");
            page = CirclePage, borderEditable = true;
            _circleContents->setText(a->contents());
            _circleColor->setColor(colour);
            // An interior colour is absent when it is invalid, which is what setHasInteriorColor()
            // writes when its box is cleared.
            const bool interior = geom->geomInnerColor().isValid();
            _circleHasInteriorColor->setChecked(interior);
            _circleInteriorColor->setEnabled(interior);
            _circleInteriorColor->setColor(orBlack(geom->geomInnerColor()));
            break;
        }
        case Poppler::Annotation::AText: {
            auto* text = static_cast<Poppler::TextAnnotation*>(a);
            // Poppler uses one class for free text and for pop-up notes. The text type separates
            // them, and with it the page, the font colour and the border.
            if (text->textType() == Poppler::TextAnnotation::InPlace) {
                label = QStringLiteral("Free Text"), page = FreeTextPage, borderEditable = true;
                _freeTextContents->setText(a->contents());
                _freeTextColor->setColor(colour);
                _freeTextFontColor->setColor(orBlack(text->textColor()));
            } else {
                label = QStringLiteral("Text"), page = TextPage;
                _textContents->setText(a->contents());
                _textColor->setColor(colour);
                // A name that is not in the list gives -1, which leaves the combo box with no
                // selection. setTextIcon() ignores that index.
                _textIcon->setCurrentIndex(_textIcon->findText(text->textIcon()));
                // The open state comes from the document's objects, so the box is usable only when
                // a record was found.
                const auto r = record();
                _textIsOpen->setEnabled(r.has_value());
                _textIsOpen->setChecked(r && r->open);
            }
            break;
        }
        case Poppler::Annotation::AInk:
            label = QStringLiteral("Ink"), page = InkPage, borderEditable = true;
            _inkContents->setText(a->contents());
            _inkColor->setColor(colour);
            break;
        case Poppler::Annotation::ALine: {
            auto* line = static_cast<Poppler::LineAnnotation*>(a);
            label = QStringLiteral("Line"), page = LinePage, borderEditable = true;
            _lineContents->setText(a->contents());
            _lineColor->setColor(colour);
            const bool interior = line->lineInnerColor().isValid();
            _lineHasInteriorColor->setChecked(interior);
            _lineInteriorColor->setEnabled(interior);
            _lineInteriorColor->setColor(orBlack(line->lineInnerColor()));
            _startStyle->setCurrentIndex(static_cast<int>(line->lineStartStyle()));
            _endStyle->setCurrentIndex(static_cast<int>(line->lineEndStyle()));
            break;
        }
        case Poppler::Annotation::ALink:
            label = QStringLiteral("Link"), page = LinkPage, borderEditable = true;
            fillLink();
            break;
        case Poppler::Annotation::AHighlight:
            label = QStringLiteral("Mark-Up"), page = MarkupPage;
            _markupContents->setText(a->contents());
            _markupColor->setColor(colour);
            _markupType->setCurrentIndex(static_cast<int>(static_cast<Poppler::HighlightAnnotation*>(a)->highlightType()));
            break;
        case Poppler::Annotation::AStamp:
            label = QStringLiteral("Stamp"), page = StampPage;
            _stampContents->setText(a->contents());
            _stampName->setText(static_cast<Poppler::StampAnnotation*>(a)->stampIconName());
            break;
        default: break;
    }
    _subtypeLabel->setText(label);
    _attributesView->setCurrentIndex(page);
    _displayFlag->setEnabled(true);
    _printFlag->setEnabled(true);
    // The boxes are phrased positively and the flags negatively: Hidden set means Display is
    // unticked, and DenyPrint set means Print is unticked. setDisplay() and setPrint() invert in
    // the same way.
    _displayFlag->setChecked(!(a->flags() & Poppler::Annotation::Hidden));
    _printFlag->setChecked(!(a->flags() & Poppler::Annotation::DenyPrint));
    refreshAction();
    refreshBorder(borderEditable);
    _ignoreTextEnter = false;
}

// Fills the link page from the record's destination. Without one the fields are cleared and
// disabled, and the user has to tick the box first, which creates a destination.
void AnnotationPanel::fillLink() {
    const auto r = record();
    // The conditional yields a temporary copy, and binding it to a const reference keeps it alive
    // to the end of the function.
    const auto& destination = r ? r->destination : std::nullopt;
    _linkHasDestination->setChecked(destination.has_value());
    if (destination) {
        // A destination on page 0 is shown as 1. setLinkPage() subtracts the one again.
        _linkPage->setText(QString::number(destination->page + 1));
        // A missing coordinate is shown as 0, yet the stored one stays missing until the user
        // types in that field.
        _linkPointX->setText(QString::number(destination->x.value_or(0)));
        _linkPointY->setText(QString::number(destination->y.value_or(0)));
    } else {
        _linkPage->clear();
        _linkPointX->clear();
        _linkPointY->clear();
    }
    for (QLineEdit* field : {_linkPage, _linkPointX, _linkPointY}) field->setEnabled(destination.has_value());
    const QColor colour = m_annotation->style().color();
    const bool hasColour = colour.isValid() && colour.alpha() > 0;
    _linkHasColor->setChecked(hasColour);
    _linkColor->setEnabled(hasColour);
    _linkColor->setColor(orBlack(colour));
}

// Sets the action controls from the record: the type list, the matching page of _actionView and
// the fields on it. Without a record a default action is used and the controls are disabled.
void AnnotationPanel::refreshAction() {
    using pdfobjects::ActionKind;
    const auto r = record();
    const pdfobjects::MouseUpAction action = r ? r->action : pdfobjects::MouseUpAction{};
    const bool editable = r.has_value();
    _actionType->setEnabled(editable);
    _actionView->setEnabled(editable);
    // A go-to action of a link with its own destination shows as no action, as the link page shows it.
    const bool linkWithDestination = r && r->destination.has_value();
    switch (action.kind) {
        case ActionKind::GoTo:
            if (linkWithDestination) {
                _actionType->setCurrentIndex(0);
                _actionView->setCurrentIndex(4);
                break;
            }
            _actionType->setCurrentIndex(1);
            _actionView->setCurrentIndex(0);
            _gotoPage->setText(QString::number(action.target.page + 1));
            // Treats X and Y alike. A coordinate that is not set clears its box and shows 0 in a
            // disabled field, so ticking the box later starts from 0.
            for (auto [has, field, value] : {std::tuple{_hasGotoPointX, _gotoPointX, action.target.x},
                                            std::tuple{_hasGotoPointY, _gotoPointY, action.target.y}}) {
                has->setChecked(value.has_value());
                field->setText(QString::number(value.value_or(0)));
                field->setEnabled(value.has_value());
            }
            break;
        case ActionKind::Named:
            _actionType->setCurrentIndex(2);
            _actionView->setCurrentIndex(1);
            // Code 1 selects index 0, Page first.
            _actionName->setCurrentIndex(action.namedCode - 1);
            break;
        case ActionKind::ResetForm: {
            _actionType->setCurrentIndex(3);
            _actionView->setCurrentIndex(2);
            _resetExclude->setChecked(action.exclude);
            QStringList fields;
            for (const auto& field : action.fields) fields << QString::fromStdString(field);
            // Joined with a comma and a blank, the same separator at which setResetFields()
            // splits.
            _resetText->setText(fields.join(QStringLiteral(", ")));
            break;
        }
        case ActionKind::URL:
            _actionType->setCurrentIndex(4);
            _actionView->setCurrentIndex(3);
            _actionURL->setText(QString::fromStdString(action.url));
            break;
        case ActionKind::None:
            _actionType->setCurrentIndex(0);
            _actionView->setCurrentIndex(4);
            break;
        case ActionKind::Other: break;  // the controls stay as they were
    }
}

// A border counts as present when its width is above 0. If there is none, or the kind has no
// editable border, the thickness is blank and both it and the dashed box are disabled.
void AnnotationPanel::refreshBorder(bool editable) {
    const Poppler::Annotation::Style style = m_annotation->style();
    const bool border = editable && style.width() > 0;
    _hasBorder->setEnabled(editable);
    _hasBorder->setChecked(border);
    _thickness->setEnabled(border);
    // Shown with one decimal, so a width of 1.26 reads 1.3. As setText() leaves the field
    // unmodified, merely passing through it does not write the rounded figure back.
    _thickness->setText(border ? QString::fromStdString(platform::stringWithFormat("%.1f", style.width())) : QString());
    _dashed->setEnabled(border);
    _dashed->setChecked(border && style.lineStyle() == Poppler::Annotation::Dashed);
}

// The last step of an edit, called once the change is in place, since observers receive the panel
// and the current annotation and may read it at once.
void AnnotationPanel::post() {
    platform::NotificationCenter::defaultCenter().post(kAnnotationPanelAnnotationDidChange,
                                                       AnnotationPanelChange{this, m_annotation});
}

// ---- edits ---------------------------------------------------------------------------------------

void AnnotationPanel::setContents(QLineEdit* sender) {
    if (!m_annotation || _ignoreTextEnter) return;
    m_annotation->setContents(sender->text());
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setColor(ColorWell* sender) {
    if (!m_annotation) return;
    // style() gives a copy. The changed copy has to be set back, and doing so keeps the width, the
    // line style and the rest.
    auto style = m_annotation->style();
    style.setColor(sender->color());
    m_annotation->setStyle(style);
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setHasColor(QCheckBox* sender) {
    if (!m_annotation) return;
    auto style = m_annotation->style();
    // Off is a transparent colour, not an invalid one. The refresh and fillLink() recognise it by
    // its alpha of 0.
    style.setColor(sender->isChecked() ? QColor(Qt::black) : QColor(Qt::transparent));
    m_annotation->setStyle(style);
    post();
}

void AnnotationPanel::setHasInteriorColor(QCheckBox* sender) {
    if (!m_annotation) return;
    // Off is an invalid colour here, unlike in setHasColor(), and on starts from black.
    const QColor colour = sender->isChecked() ? QColor(Qt::black) : QColor();
    // The box is on the circle page and on the line page. Whichever cast succeeds takes the
    // colour, and another kind of annotation is left as it is.
    if (auto* geom = dynamic_cast<Poppler::GeomAnnotation*>(m_annotation)) geom->setGeomInnerColor(colour);
    if (auto* line = dynamic_cast<Poppler::LineAnnotation*>(m_annotation)) line->setLineInnerColor(colour);
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setInteriorColor(ColorWell* sender) {
    if (!m_annotation) return;
    if (auto* geom = dynamic_cast<Poppler::GeomAnnotation*>(m_annotation)) geom->setGeomInnerColor(sender->color());
    if (auto* line = dynamic_cast<Poppler::LineAnnotation*>(m_annotation)) line->setLineInnerColor(sender->color());
    post();
}

void AnnotationPanel::setFontColor(ColorWell* sender) {
    if (!m_annotation) return;
    // Only free text has a font colour here; a pop-up note of the same class is passed over.
    if (auto* text = dynamic_cast<Poppler::TextAnnotation*>(m_annotation);
        text && text->textType() == Poppler::TextAnnotation::InPlace)
        text->setTextColor(sender->color());
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setStartStyle(QComboBox* sender) {
    // An index of -1 means nothing is selected and has no matching line end.
    if (!m_annotation || sender->currentIndex() < 0) return;
    if (auto* line = dynamic_cast<Poppler::LineAnnotation*>(m_annotation))
        line->setLineStartStyle(static_cast<Poppler::LineAnnotation::TermStyle>(sender->currentIndex()));
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setEndStyle(QComboBox* sender) {
    if (!m_annotation || sender->currentIndex() < 0) return;
    if (auto* line = dynamic_cast<Poppler::LineAnnotation*>(m_annotation))
        line->setLineEndStyle(static_cast<Poppler::LineAnnotation::TermStyle>(sender->currentIndex()));
    post();
}

namespace {

// A page number typed in a field: 1 to `pages`, else nothing.
std::optional<int> pageNumberIn(const QLineEdit* field, int pages) {
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    if (!ok || v < 1 || v > pages) return std::nullopt;
    return v;
}

// The number typed in a field, 0 when it is empty; nothing, after the alert naming `label`, when it holds
// other text ("1,5", "abc"), and the annotation is then left as it is.
std::optional<double> typedNumber(const QLineEdit* field, const char* label) {
    const std::string text = field->text().toStdString();
    // An empty field is a deliberate 0 and must be caught before fieldNumber(), so that it raises
    // no alert.
    if (platform::trimBlanks(text).empty()) return 0.0;
    return platform::fieldNumber(text, label);
}

// A coordinate typed in a field, as a single-precision number.
std::optional<double> coordinateIn(const QLineEdit* field, bool x) {
    // The flag picks the field's name for the alert as well, so the user can see which coordinate
    // was refused.
    const auto typed = typedNumber(field, x ? handbookmsg::kPointXField : handbookmsg::kPointYField);
    if (!typed) return std::nullopt;
    // Rounding to float and back stores what single precision can hold: 0.1 becomes about
    // 0.1000000015.
    return static_cast<double>(static_cast<float>(*typed));
}

std::optional<pdfobjects::Rgb> rgbOf(const QColor& colour) {
    // The alpha is dropped, as Rgb has three components only. The optional return type lets
    // setHasBackgroundColor() use this in one expression with nullopt.
    return pdfobjects::Rgb{colour.redF(), colour.greenF(), colour.blueF()};
}

}  // namespace

// Changes the page and keeps the coordinates of the present destination. A refused number beeps
// and puts the stored page back in the field, so the field never goes on showing a page the link
// does not have.
void AnnotationPanel::setLinkPage(QLineEdit* sender) {
    const auto r = record();
    if (!m_annotation || !r) return;
    const auto v = pageNumberIn(sender, annotationPageCount());
    if (!v) {
        systemBeep();
        sender->setText(r->destination ? QString::number(r->destination->page + 1) : QString());
        return;
    }
    pdfobjects::GoToTarget target = r->destination.value_or(pdfobjects::GoToTarget{});
    // Typing 3 stores page 2.
    target.page = *v - 1;
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setDestination(name, target); }))
        post();
}

void AnnotationPanel::setLinkHasDestination(QCheckBox* sender) {
    if (!m_annotation || !m_view) return;
    // A new destination starts at the point 0, 0 of the annotation's own page. Clearing the box
    // passes an empty target instead.
    const int page = m_view->pageOfAnnotation(m_annotation);
    const std::optional<pdfobjects::GoToTarget> target =
        sender->isChecked() ? std::optional(pdfobjects::GoToTarget{page, 0.0, 0.0}) : std::nullopt;
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setDestination(name, target); })) {
        updateAnnotationSubtypeAndAttributes();
        post();
    }
}

void AnnotationPanel::setLinkPoint(QLineEdit* sender, bool x) {
    const auto r = record();
    if (!m_annotation || !r || !r->destination) return;
    pdfobjects::GoToTarget target = *r->destination;
    // On text that is not a number the user has already been alerted, and the destination stays as
    // it was.
    const auto typed = coordinateIn(sender, x);
    if (!typed) return;
    (x ? target.x : target.y) = *typed;
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setDestination(name, target); }))
        post();
}

void AnnotationPanel::setLinkPointX(QLineEdit* sender) {
    setLinkPoint(sender, true);
}

void AnnotationPanel::setLinkPointY(QLineEdit* sender) {
    setLinkPoint(sender, false);
}

void AnnotationPanel::setIsOpen(QCheckBox* sender) {
    if (!m_annotation) return;
    // Read before the edit, because the refresh that follows it writes to this same box.
    const bool open = sender->isChecked();
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setOpen(name, open); })) post();
}

void AnnotationPanel::setFieldName(QLineEdit* sender) {
    // The flag keeps a report that arrives in the middle of a refresh from writing a half-updated
    // value to the document.
    if (!m_annotation || _ignoreTextEnter) return;
    const std::string text = sender->text().toStdString();
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setFieldName(name, text); }))
        post();
}

void AnnotationPanel::setButtonType(QComboBox* sender) {
    if (!m_annotation || sender->currentIndex() < 0) return;
    const int type = sender->currentIndex();
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setControlType(name, type); }))
        post();
}

void AnnotationPanel::setOnValue(QLineEdit* sender) {
    if (!m_annotation || _ignoreTextEnter) return;
    const std::string text = sender->text().toStdString();
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setOnValue(name, text); }))
        post();
}

void AnnotationPanel::setHasBackgroundColor(QCheckBox* sender) {
    if (!m_annotation) return;
    // Ticking the box starts with a black background, and clearing it passes an empty colour to
    // remove the background.
    const auto colour = sender->isChecked() ? rgbOf(Qt::black) : std::nullopt;
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setBackground(name, colour); })) {
        updateAnnotationSubtypeAndAttributes();
        post();
    }
}

void AnnotationPanel::setBGColor(ColorWell* sender) {
    if (!m_annotation) return;
    const auto colour = rgbOf(sender->color());
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setBackground(name, colour); }))
        post();
}

void AnnotationPanel::setMaxLen(QLineEdit* sender) {
    if (!m_annotation) return;
    const auto typed = typedNumber(sender, handbookmsg::kMaximumLengthField);
    if (!typed) return;
    // The fraction is cut off and the value limited to the range of a 32-bit integer before the
    // cast, as converting a double that does not fit is undefined. So 12.9 gives 12 and 3e10 gives
    // 2147483647. An empty field gives 0.
    const long length = static_cast<long>(std::clamp(std::trunc(*typed), -2147483648.0, 2147483647.0));
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setMaxLength(name, length); }))
        post();
}

void AnnotationPanel::setAlignment(QComboBox* sender) {
    if (!m_annotation || sender->currentIndex() < 0) return;
    const int alignment = sender->currentIndex();
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setAlignment(name, alignment); }))
        post();
}

// ---- the mouse-up action ---------------------------------------------------------------------------

bool AnnotationPanel::changeAction(const std::function<void(pdfobjects::MouseUpAction&)>& change) {
    const auto r = record();
    if (!m_annotation || !r) return false;
    pdfobjects::MouseUpAction action = r->action;
    change(action);
    return editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setAction(name, action); });
}

// Replaces the action with a fresh one of the chosen type, so nothing of the former action is
// carried over, and then refreshes to bring up the matching page. Entry 0 sends the default-made
// action as it is.
void AnnotationPanel::setActionType(QComboBox* sender) {
    if (!m_annotation || !m_view || sender->currentIndex() < 0) return;
    using pdfobjects::ActionKind;
    const int page = m_view->pageOfAnnotation(m_annotation);
    const int index = sender->currentIndex();
    pdfobjects::MouseUpAction action;
    if (index == 1) {
        action.kind = ActionKind::GoTo;
        // The target begins as the page the annotation is on, at the point 0, 0.
        action.target = {page, 0.0, 0.0};
    } else if (index == 2) {
        action.kind = ActionKind::Named;
        // The lowest code, which the list shows as Page first.
        action.namedCode = 1;
    } else if (index == 3) {
        action.kind = ActionKind::ResetForm;
    } else if (index == 4) {
        action.kind = ActionKind::URL;
        action.url = kDefaultActionURL;
    }
    if (editObject([&](pdfobjects::PdfDocument& objects, const std::string& name) { objects.setAction(name, action); })) {
        updateAnnotationSubtypeAndAttributes();
        post();
    }
}

void AnnotationPanel::setActionPage(QLineEdit* sender) {
    const auto r = record();
    // The kind is checked against the record and not the combo box, so a late report from this
    // field cannot put a page into an action of another kind.
    if (!m_annotation || !r || r->action.kind != pdfobjects::ActionKind::GoTo) return;
    const auto v = pageNumberIn(sender, annotationPageCount());
    if (!v) {
        systemBeep();
        // Restores the stored page, one-based, so the field agrees with the action again.
        sender->setText(QString::number(r->action.target.page + 1));
        return;
    }
    if (changeAction([&](pdfobjects::MouseUpAction& action) { action.target.page = *v - 1; })) post();
}

void AnnotationPanel::setHasActionPoint(QCheckBox* sender, bool x) {
    const auto r = record();
    if (!m_annotation || !r || r->action.kind != pdfobjects::ActionKind::GoTo) return;
    const bool on = sender->isChecked();
    // Ticking takes the number that stands in the field. Clearing needs no number, and the 0 only
    // keeps it from being mistaken for a refused entry below; it is not stored.
    const auto typed = on ? coordinateIn(x ? _gotoPointX : _gotoPointY, x) : std::optional(0.0);
    if (!typed) {
        updateAnnotationSubtypeAndAttributes();  // the box shows the point as it stays
        return;
    }
    if (changeAction([&](pdfobjects::MouseUpAction& action) {
            (x ? action.target.x : action.target.y) = on ? typed : std::nullopt;
        })) {
        updateAnnotationSubtypeAndAttributes();
        post();
    }
}

void AnnotationPanel::setHasActionPointX(QCheckBox* sender) {
    setHasActionPoint(sender, true);
}

void AnnotationPanel::setHasActionPointY(QCheckBox* sender) {
    setHasActionPoint(sender, false);
}

void AnnotationPanel::setActionPoint(QLineEdit* sender, bool x) {
    const auto r = record();
    if (!m_annotation || !r || r->action.kind != pdfobjects::ActionKind::GoTo) return;
    const auto typed = coordinateIn(sender, x);
    if (!typed) return;
    // The kind was checked above, so only the one coordinate of an existing target changes. The
    // page and the other coordinate come along in the copy.
    if (changeAction([&](pdfobjects::MouseUpAction& action) { (x ? action.target.x : action.target.y) = *typed; }))
        post();
}

void AnnotationPanel::setActionPointX(QLineEdit* sender) {
    setActionPoint(sender, true);
}

void AnnotationPanel::setActionPointY(QLineEdit* sender) {
    setActionPoint(sender, false);
}

void AnnotationPanel::setActionName(QComboBox* sender) {
    const auto r = record();
    if (!m_annotation || !r || r->action.kind != pdfobjects::ActionKind::Named || sender->currentIndex() < 0) return;
    // Index 4, History back, gives code 5.
    const int code = sender->currentIndex() + 1;
    if (changeAction([&](pdfobjects::MouseUpAction& action) { action.namedCode = code; })) post();
}

void AnnotationPanel::setResetExclude(QCheckBox* sender) {
    const auto r = record();
    if (!m_annotation || !r || r->action.kind != pdfobjects::ActionKind::ResetForm) return;
    const bool exclude = sender->isChecked();
    if (changeAction([&](pdfobjects::MouseUpAction& action) { action.exclude = exclude; })) post();
}

void AnnotationPanel::setResetFields(QLineEdit* sender) {
    const auto r = record();
    if (!m_annotation || _ignoreTextEnter || !r || r->action.kind != pdfobjects::ActionKind::ResetForm) return;
    std::vector<std::string> fields;
    // Only a comma followed by a blank separates names, and empty parts are dropped: "name, email"
    // gives two fields, while "name,email" remains a single one. An empty text gives an empty
    // list.
    for (const QString& field : sender->text().split(QStringLiteral(", "), Qt::SkipEmptyParts))
        fields.push_back(field.toStdString());
    if (changeAction([&](pdfobjects::MouseUpAction& action) { action.fields = fields; })) post();
}

void AnnotationPanel::setActionURL(QLineEdit* sender) {
    if (!m_annotation || _ignoreTextEnter) return;
    // Blanks at the ends, easily picked up when pasting, are removed; the rest is stored as typed.
    const std::string url = sender->text().trimmed().toStdString();
    if (changeAction([&](pdfobjects::MouseUpAction& action) {
            // Starts from a fresh action so that no target, code or field list of an earlier one
            // remains beside the address. For the same reason the former kind needs no check.
            action = pdfobjects::MouseUpAction{};
            action.kind = pdfobjects::ActionKind::URL;
            action.url = url;
        }))
        post();
}

void AnnotationPanel::setMarkupType(QComboBox* sender) {
    if (!m_annotation || sender->currentIndex() < 0) return;
    if (auto* markup = dynamic_cast<Poppler::HighlightAnnotation*>(m_annotation))
        markup->setHighlightType(static_cast<Poppler::HighlightAnnotation::HighlightType>(sender->currentIndex()));
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setStampName(QLineEdit* sender) {
    if (!m_annotation || _ignoreTextEnter) return;
    if (auto* stamp = dynamic_cast<Poppler::StampAnnotation*>(m_annotation)) stamp->setStampIconName(sender->text());
    post();
}

void AnnotationPanel::setTextIcon(QComboBox* sender) {
    if (!m_annotation || sender->currentIndex() < 0) return;
    // Writes the entry's text, not its index, since Poppler identifies icons by name.
    if (auto* text = dynamic_cast<Poppler::TextAnnotation*>(m_annotation)) text->setTextIcon(sender->currentText());
    post();
}

void AnnotationPanel::setPrint(QCheckBox* sender) {
    if (!m_annotation) return;
    auto flags = m_annotation->flags();
    // Only this one bit changes in the copied flags. Ticked means the denial is removed.
    flags.setFlag(Poppler::Annotation::DenyPrint, !sender->isChecked());
    m_annotation->setFlags(flags);
    post();
}

void AnnotationPanel::setDisplay(QCheckBox* sender) {
    if (!m_annotation) return;
    auto flags = m_annotation->flags();
    flags.setFlag(Poppler::Annotation::Hidden, !sender->isChecked());
    m_annotation->setFlags(flags);
    post();
}

void AnnotationPanel::setHasBorder(QCheckBox* sender) {
    if (!m_annotation) return;
    auto style = m_annotation->style();
    // Off is a width of 0, which refreshBorder() reads as no border. On begins at width 1, and as
    // the line style is reset to solid either way, a dashed border does not come back dashed.
    style.setWidth(sender->isChecked() ? 1.0 : 0.0);
    style.setLineStyle(Poppler::Annotation::Solid);
    m_annotation->setStyle(style);
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setThickness(QLineEdit* sender) {
    if (!m_annotation) return;
    // An empty field gives 0 and so removes the border: the refresh then unticks the box and
    // disables this field. Other text that is no number leaves the border alone.
    const auto width = typedNumber(sender, handbookmsg::kBorderField);
    if (!width) return;
    auto style = m_annotation->style();
    style.setWidth(static_cast<float>(*width));
    m_annotation->setStyle(style);
    // Brings the field back to the one-decimal form, so a typed 2 then reads 2.0.
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setDashed(QCheckBox* sender) {
    if (!m_annotation) return;
    auto style = m_annotation->style();
    style.setLineStyle(sender->isChecked() ? Poppler::Annotation::Dashed : Poppler::Annotation::Solid);
    // Dashes of 3 with gaps of 3. The pattern is written only when dashing is switched on; a solid
    // line leaves the stored one unchanged.
    if (sender->isChecked()) style.setDashArray({3.0, 3.0});
    m_annotation->setStyle(style);
    updateAnnotationSubtypeAndAttributes();
    post();
}

}  // namespace norvatek
