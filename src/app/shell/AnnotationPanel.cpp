/*
 * Builds a tool window that shows the attributes of one Poppler annotation and writes the user's
 * edits back into it. On selection, setAnnotation stores the annotation and its view, and
 * updateAnnotationSubtypeAndAttributes copies the annotation's values into the widgets and brings
 * up the stacked page for its kind. Edits run the other way: a widget's signal calls a setter with
 * that widget, the setter changes the annotation, and observers are told through post. Several
 * setters also refill the panel before posting, so that dependent controls follow the change. The
 * widgets must all be built before the first refill, which writes to them without null checks.
 */
#include "app/shell/AnnotationPanel.h"

#include "app/explorer/PDFViewerController.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"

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

#include <cmath>
#include <limits>

namespace norvatek {

namespace {

int g_beeps = 0;

// The values are indexes into _attributesView, so they must keep the order of the page(...) calls
// in buildKindPages. A new kind needs an entry here and a page call at the same position, or each
// later kind shows the wrong page.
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

// Poppler reports a missing colour as an invalid QColor. A colour well has to paint something, so
// it gets black, and where a kind has a check box beside the well, that box shows whether a colour
// is really set.
QColor orBlack(const QColor& color) {
    return color.isValid() ? color : QColor(Qt::black);
}

// Returns the widget with its own type, so that creating, naming and storing it fit into one
// expression inside an addRow call.
template <typename T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

void systemBeep() {
    ++g_beeps;
    QApplication::beep();
}

// The count goes up by one with each systemBeep call, so comparing it before and after an edit
// shows whether setLinkPage refused the value.
int systemBeepCount() {
    return g_beeps;
}

// A push button whose background is its value. A click opens the colour dialog, and colorPicked is
// emitted from that path alone: a setColor call from the panel stays silent, so a refill cannot
// trigger an edit.
ColorWell::ColorWell(QWidget* parent) : QPushButton(parent) {
    setFixedSize(44, 22);
    setColor(Qt::black);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(m_color, this, QString(), QColorDialog::ShowAlphaChannel);
        // Cancelling the dialog yields an invalid colour. Returning here keeps the old colour and
        // sends no signal, so the annotation is left as it was.
        if (!picked.isValid()) return;
        // The colour is stored before the signal goes out, because the connected setters read it
        // back through sender->color().
        setColor(picked);
        emit colorPicked();
    });
}

void ColorWell::setColor(const QColor& color) {
    m_color = color;
    // HexArgb keeps the alpha the dialog lets the user choose, with alpha first: half-transparent
    // red becomes #80ff0000.
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name(QColor::HexArgb)));
}

// A QPointer turns null by itself when the panel is destroyed, so sharedAnnotationPanel then
// returns null and not a dangling pointer.
QPointer<AnnotationPanel> AnnotationPanel::s_shared;

AnnotationPanel* AnnotationPanel::sharedAnnotationPanel() {
    return s_shared.data();
}

// Registers the panel without taking ownership. A null argument clears the registration.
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
    // Has to come last: the refill writes to widgets that buildKindPages and buildSharedControls
    // create.
    updateAnnotationSubtypeAndAttributes();
}

AnnotationPanel::~AnnotationPanel() = default;

PDFViewerController* AnnotationPanel::view() const {
    return m_view.data();
}

// Creates one form page per annotation kind. The local helpers each make a named widget and
// connect it to a setter; passing nullptr for the setter makes the widget display-only.
QWidget* AnnotationPanel::buildKindPages() {
    _attributesView = named(new QStackedWidget(this), "_attributesView");
    // QStackedWidget appends each added page, so the position of a call decides its index: the
    // first call gives 0, which is ButtonPage, and the last gives 12, which is EmptyPage.
    const auto page = [this](auto fill) {
        auto* widget = new QWidget(_attributesView);
        auto* form = new QFormLayout(widget);
        fill(widget, form);
        _attributesView->addWidget(widget);
    };
    // editingFinished fires on Return or loss of focus, not on each key, so a text is written once
    // per edit. The field and slot are captured by value because the connection outlives this
    // function.
    const auto text = [this](QWidget* owner, const char* name, void (AnnotationPanel::*slot)(QLineEdit*)) {
        auto* field = named(new QLineEdit(owner), name);
        if (slot) connect(field, &QLineEdit::editingFinished, this, [this, field, slot] { (this->*slot)(field); });
        return field;
    };
    const auto well = [this](QWidget* owner, const char* name, void (AnnotationPanel::*slot)(ColorWell*)) {
        auto* field = named(new ColorWell(owner), name);
        if (slot) connect(field, &ColorWell::colorPicked, this, [this, field, slot] { (this->*slot)(field); });
        return field;
    };
    // Uses clicked and not toggled, since clicked is not emitted by setChecked. With toggled,
    // filling the panel would call the setters and alter the annotation being shown.
    const auto box = [this](QWidget* owner, const char* name, const QString& title,
                            void (AnnotationPanel::*slot)(QCheckBox*)) {
        auto* field = named(new QCheckBox(title, owner), name);
        if (slot) connect(field, &QCheckBox::clicked, this, [this, field, slot] { (this->*slot)(field); });
        return field;
    };
    // activated is emitted for a choice by the user but not by setCurrentIndex, so a refill does
    // not run the setter.
    const auto popup = [this](QWidget* owner, const char* name, const QStringList& items,
                              void (AnnotationPanel::*slot)(QComboBox*)) {
        auto* field = named(new QComboBox(owner), name);
        field->addItems(items);
        if (slot) connect(field, &QComboBox::activated, this, [this, field, slot] { (this->*slot)(field); });
        return field;
    };

    page([&](QWidget* w, QFormLayout* f) {  // 0 button widget (shown, not writable)
        f->addRow(tr("Field name:"), _buttonFieldName = text(w, "_buttonFieldName", nullptr));
        f->addRow(tr("Type:"), _controlType = popup(w, "_controlType", {tr("Push"), tr("Check box"), tr("Radio")}, nullptr));
        f->addRow(tr("On value:"), _onValue = text(w, "_onValue", nullptr));
        f->addRow(_buttonHasBGColor = box(w, "_buttonHasBGColor", tr("Background"), nullptr),
                  _buttonBGColor = well(w, "_buttonBGColor", nullptr));
        f->addRow(_buttonHasColor = box(w, "_buttonHasColor", tr("Colour"), nullptr),
                  _buttonColor = well(w, "_buttonColor", nullptr));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 1 choice widget
        f->addRow(tr("Field name:"), _choiceFieldName = text(w, "_choiceFieldName", nullptr));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 2 circle or square
        f->addRow(tr("Contents:"), _circleContents = text(w, "_circleContents", &AnnotationPanel::setContents));
        f->addRow(tr("Colour:"), _circleColor = well(w, "_circleColor", &AnnotationPanel::setColor));
        // The check box sits on the label side of the row and governs the well beside it: the
        // refill enables the well only while an interior colour is set.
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
        // Both lists share one order because the combo index is cast directly to and from the
        // library's TermStyle. Index 5, for example, is None; moving an entry would store a
        // different line end from the one shown.
        f->addRow(tr("Start:"), _startStyle = popup(w, "_startStyle", ends, &AnnotationPanel::setStartStyle));
        f->addRow(tr("End:"), _endStyle = popup(w, "_endStyle", ends, &AnnotationPanel::setEndStyle));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 6 link (shown; the destination page is checked)
        f->addRow(_linkHasDestination = box(w, "_linkHasDestination", tr("Destination"), nullptr));
        // The one link field with a setter. It is left out of the read-only list below because
        // fillLink enables or disables it for each link.
        f->addRow(tr("Page:"), _linkPage = text(w, "_linkPage", &AnnotationPanel::setLinkPage));
        f->addRow(tr("X:"), _linkPointX = text(w, "_linkPointX", nullptr));
        f->addRow(tr("Y:"), _linkPointY = text(w, "_linkPointY", nullptr));
        f->addRow(_linkHasColor = box(w, "_linkHasColor", tr("Colour"), nullptr), _linkColor = well(w, "_linkColor", nullptr));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 7 markup, types in the library's order
        f->addRow(tr("Contents:"), _markupContents = text(w, "_markupContents", &AnnotationPanel::setContents));
        f->addRow(tr("Colour:"), _markupColor = well(w, "_markupColor", &AnnotationPanel::setColor));
        // The index is cast to and from HighlightType, so the order is fixed: Underline must stay
        // at index 2.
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
        // The icon names are not translated, because the refill looks them up with findText and
        // setTextIcon writes the chosen text into the annotation. A translated entry would break
        // both directions.
        f->addRow(tr("Icon:"), _textIcon = popup(w, "_textIcon", {"Comment", "Help", "Insert", "Key", "NewParagraph", "Note", "Paragraph"},
                                                 &AnnotationPanel::setTextIcon));
        f->addRow(_textIsOpen = box(w, "_textIsOpen", tr("Open"), nullptr));
    });
    page([&](QWidget* w, QFormLayout* f) {  // 10 text widget
        f->addRow(tr("Field name:"), _textFieldName = text(w, "_textFieldName", nullptr));
        f->addRow(tr("Maximum length:"), _maxLen = text(w, "_maxLen", nullptr));
        f->addRow(tr("Alignment:"), _textAlignment = popup(w, "_textAlignment", {tr("Left"), tr("Centre"), tr("Right")}, nullptr));
        f->addRow(_textHasBGColor = box(w, "_textHasBGColor", tr("Background"), nullptr),
                  _textBGColor = well(w, "_textBGColor", nullptr));
    });
    // The two blank pages count in the numbering: without this one, EmptyPage would have no page
    // at index 12.
    page([](QWidget*, QFormLayout*) {});  // 11 pop-up
    page([](QWidget*, QFormLayout*) {});  // 12 unknown or none
    // Widgets and links cannot be written back.
    for (QWidget* readOnly : std::initializer_list<QWidget*>{
             _buttonFieldName, _controlType, _onValue, _buttonHasBGColor, _buttonBGColor, _buttonHasColor, _buttonColor,
             _choiceFieldName, _linkHasDestination, _linkPointX, _linkPointY, _linkHasColor, _linkColor, _textIsOpen,
             _textFieldName, _maxLen, _textAlignment, _textHasBGColor, _textBGColor})
        readOnly->setEnabled(false);
    return _attributesView;
}

// Builds the controls below the stacked pages, which stay visible for each kind: the display and
// print flags, the action, and the border.
QWidget* AnnotationPanel::buildSharedControls() {
    auto* shared = new QWidget(this);
    auto* form = new QFormLayout(shared);
    _displayFlag = named(new QCheckBox(tr("Display"), shared), "_displayFlag");
    _printFlag = named(new QCheckBox(tr("Print"), shared), "_printFlag");
    connect(_displayFlag, &QCheckBox::clicked, this, [this] { setDisplay(_displayFlag); });
    connect(_printFlag, &QCheckBox::clicked, this, [this] { setPrint(_printFlag); });
    form->addRow(_displayFlag, _printFlag);

    // The mouse-up action, shown as the document holds it.
    _actionType = named(new QComboBox(shared), "_actionType");
    // refreshAction picks entries by number: 0 for none, 2 for a named action, 4 for a URL. Keep
    // the order in step with it.
    _actionType->addItems({tr("None"), tr("Go to page"), tr("Named action"), tr("Reset form"), tr("URL")});
    _actionType->setEnabled(false);
    form->addRow(tr("Action:"), _actionType);
    // The pages run go-to 0, name 1, reset 2, URL 3 and blank 4. The blank page comes last, while
    // "None" comes first in _actionType, so a URL is item 4 there but page 3 here.
    _actionView = named(new QStackedWidget(shared), "_actionView");
    auto* gotoPage = new QWidget(_actionView);
    auto* gotoForm = new QFormLayout(gotoPage);
    gotoForm->addRow(tr("Page:"), _gotoPage = named(new QLineEdit(gotoPage), "_gotoPage"));
    gotoForm->addRow(_hasGotoPointX = named(new QCheckBox(tr("X"), gotoPage), "_hasGotoPointX"),
                     _gotoPointX = named(new QLineEdit(gotoPage), "_gotoPointX"));
    gotoForm->addRow(_hasGotoPointY = named(new QCheckBox(tr("Y"), gotoPage), "_hasGotoPointY"),
                     _gotoPointY = named(new QLineEdit(gotoPage), "_gotoPointY"));
    _actionView->addWidget(gotoPage);
    _actionName = named(new QComboBox(_actionView), "_actionName");
    _actionName->addItems({tr("Page first"), tr("Page previous"), tr("Page next"), tr("Page last"), tr("History back"),
                           tr("History forward"), tr("Go to page"), tr("Presentation"), tr("End presentation"),
                           tr("Find"), tr("Go to page"), tr("Close"), tr("Print"), tr("Save as")});
    _actionView->addWidget(_actionName);
    auto* reset = new QWidget(_actionView);
    auto* resetForm = new QFormLayout(reset);
    resetForm->addRow(_resetExclude = named(new QCheckBox(tr("Exclude"), reset), "_resetExclude"));
    resetForm->addRow(tr("Fields:"), _resetText = named(new QLineEdit(reset), "_resetText"));
    _actionView->addWidget(reset);
    _actionURL = named(new QLineEdit(_actionView), "_actionURL");
    _actionView->addWidget(_actionURL);
    // Blank page at index 4, shown when there is no action to display.
    _actionView->addWidget(new QWidget(_actionView));
    // Disabling the stack disables the fields on its pages too, so the whole action area is
    // display-only without treating each field separately.
    _actionView->setEnabled(false);
    form->addRow(_actionView);

    _hasBorder = named(new QCheckBox(tr("Border"), shared), "_hasBorder");
    _thickness = named(new QLineEdit(shared), "_thickness");
    _dashed = named(new QCheckBox(tr("Dashed"), shared), "_dashed");
    // These three setters work together: ticking the border gives it a width, and the refill that
    // follows enables the thickness and dash controls.
    connect(_hasBorder, &QCheckBox::clicked, this, [this] { setHasBorder(_hasBorder); });
    connect(_thickness, &QLineEdit::editingFinished, this, [this] { setThickness(_thickness); });
    connect(_dashed, &QCheckBox::clicked, this, [this] { setDashed(_dashed); });
    form->addRow(_hasBorder, _thickness);
    form->addRow(_dashed);
    return shared;
}

// Keeps the raw pointer and takes no ownership. The caller must keep the annotation alive while it
// is shown, and pass null before deleting it. Both members are set before the refill, because
// finding a widget's form field needs the view as well as the annotation.
void AnnotationPanel::setAnnotation(Poppler::Annotation* annotation, PDFViewerController* view) {
    m_annotation = annotation;
    m_view = view;
    updateAnnotationSubtypeAndAttributes();
}

// Without a view the count is 0, so setLinkPage then refuses any number typed.
int AnnotationPanel::annotationPageCount() const {
    return m_view ? m_view->pageCount() : 0;
}

// Returns the target page counted from 1, or 0 when the annotation is not a link, has no
// destination, or leads to something other than a page. Callers use 0 as "no page target". The
// link type is checked before the static_cast, which would otherwise be invalid for a URL or a
// named action.
int AnnotationPanel::linkDestinationPage() const {
    auto* link = dynamic_cast<Poppler::LinkAnnotation*>(m_annotation);
    const Poppler::Link* target = link ? link->linkDestination() : nullptr;
    if (!target || target->linkType() != Poppler::Link::Goto) return 0;
    return static_cast<const Poppler::LinkGoto*>(target)->destination().pageNumber();
}

void AnnotationPanel::updateAnnotationSubtypeAndAttributes() {
    // Raised while the widgets change. Hiding or disabling a line edit that has focus can make it
    // emit editingFinished; without the flag, setContents or setStampName could then write text
    // typed for the previous annotation into the new one. Both ways out of this method must lower
    // it again, or those two setters would ignore later edits.
    _ignoreTextEnter = true;
    Poppler::Annotation* a = m_annotation;
    if (!a) {
        _subtypeLabel->setText(QString());
        _attributesView->setCurrentIndex(EmptyPage);
        _actionType->setCurrentIndex(0);
        // Index 4 is the blank action page.
        _actionView->setCurrentIndex(4);
        _displayFlag->setEnabled(false);
        _printFlag->setEnabled(false);
        _ignoreTextEnter = false;
        return;
    }
    const QColor colour = orBlack(a->style().color());
    // These defaults stand for a kind that no case handles: it gets the label "Unknown" and the
    // blank page, while its flags, action and border controls are still refreshed below.
    QString label = QStringLiteral("Unknown");
    int page = EmptyPage;
    bool borderEditable = false;
    switch (a->subType()) {
        case Poppler::Annotation::AWidget: {
            // The kind of a widget is the kind of its form field.
            const int index = m_view ? m_view->pageOfAnnotation(a) : -1;
            // Without a view the index is -1 and the page is null, so the widget keeps the
            // "Unknown" defaults.
            if (auto* p = m_view ? m_view->page(index) : nullptr)
                for (const auto& field : p->formFields()) {
                    // The field is found by position: both rectangles are in page fractions from 0
                    // to 1, and the first field that overlaps the annotation is taken. A field
                    // spanning 0.1 to 0.3 and a widget spanning 0.2 to 0.4 on both axes share 0.2
                    // to 0.3 and match; rectangles that merely touch at an edge give an empty
                    // intersection and are skipped.
                    if ((field->rect() & a->boundary()).isEmpty()) continue;
                    const QString name = field->fullyQualifiedName();
                    if (field->type() == Poppler::FormField::FormButton) {
                        label = QStringLiteral("Widget (Button)"), page = ButtonPage;
                        _buttonFieldName->setText(name);
                    } else if (field->type() == Poppler::FormField::FormChoice) {
                        label = QStringLiteral("Widget (Choice)"), page = ChoicePage;
                        _choiceFieldName->setText(name);
                    } else if (field->type() == Poppler::FormField::FormText) {
                        label = QStringLiteral("Widget (Text)"), page = TextWidgetPage;
                        _textFieldName->setText(name);
                        _maxLen->setText(QString::number(
                            static_cast<Poppler::FormFieldText*>(field.get())->maximumLength()));
                    }
                    // Ends the search at the first overlapping field even if its type is none of
                    // the three above, such as a signature, which stays "Unknown".
                    break;
                }
            break;
        }
        // The library has one class for circles and squares, so they share a page and differ here
        // in the label alone.
        case Poppler::Annotation::AGeom: {
            auto* geom = static_cast<Poppler::GeomAnnotation*>(a);
            label = geom->geomType() == Poppler::GeomAnnotation::InscribedCircle ? QStringLiteral("Circle")
                                                                                  : QStringLiteral("Square");
            page = CirclePage, borderEditable = true;
            _circleContents->setText(a->contents());
            _circleColor->setColor(colour);
            // An invalid inner colour means no fill. The box is then unticked and the well
            // disabled, which is the state setHasInteriorColor produces when the user unticks the
            // box.
            const bool interior = geom->geomInnerColor().isValid();
            _circleHasInteriorColor->setChecked(interior);
            _circleInteriorColor->setEnabled(interior);
            _circleInteriorColor->setColor(orBlack(geom->geomInnerColor()));
            break;
        }
        case Poppler::Annotation::AText: {
            auto* text = static_cast<Poppler::TextAnnotation*>(a);
            // One annotation class covers both text typed onto the page and pop-up notes. The text
            // type decides the page, and only the in-place form gets a font colour and border
            // controls.
            if (text->textType() == Poppler::TextAnnotation::InPlace) {
                label = QStringLiteral("Free Text"), page = FreeTextPage, borderEditable = true;
                _freeTextContents->setText(a->contents());
                _freeTextColor->setColor(colour);
                _freeTextFontColor->setColor(orBlack(text->textColor()));
            } else {
                label = QStringLiteral("Text"), page = TextPage;
                _textContents->setText(a->contents());
                _textColor->setColor(colour);
                // findText returns -1 for an icon that is not listed. The combo box then shows no
                // selection, and setTextIcon ignores a negative index, so the document's own icon
                // name is kept.
                _textIcon->setCurrentIndex(_textIcon->findText(text->textIcon()));
                _textIsOpen->setChecked(false);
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
            // Relies on the list of ends having the library's order; see where that list is built.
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
    // The boxes are worded positively but the flags are negative, so each is inverted: with
    // neither Hidden nor DenyPrint set, both boxes are ticked. setDisplay and setPrint invert them
    // back.
    _displayFlag->setChecked(!(a->flags() & Poppler::Annotation::Hidden));
    _printFlag->setChecked(!(a->flags() & Poppler::Annotation::DenyPrint));
    refreshAction();
    // The border of widgets and links is shown, not written.
    const bool writable = borderEditable && page != LinkPage && page != ButtonPage && page != ChoicePage &&
                          page != TextWidgetPage;
    // The argument is true for circles, squares, in-place text, ink and lines.
    refreshBorder(writable);
    _ignoreTextEnter = false;
}

// Expects m_annotation to be a non-null link, which the ALink case that calls it guarantees.
void AnnotationPanel::fillLink() {
    const int target = linkDestinationPage();
    _linkHasDestination->setChecked(target > 0);
    if (target > 0) {
        auto* link = static_cast<Poppler::LinkAnnotation*>(m_annotation);
        // The casts hold because linkDestinationPage returns a number above 0 only for a link
        // whose destination is of the Goto type.
        const auto destination = static_cast<const Poppler::LinkGoto*>(link->linkDestination())->destination();
        _linkPage->setText(QString::number(target));
        _linkPointX->setText(QString::number(destination.left()));
        _linkPointY->setText(QString::number(destination.top()));
    } else {
        _linkPage->clear();
        _linkPointX->clear();
        _linkPointY->clear();
    }
    _linkPage->setEnabled(target > 0);
    // Reads the colour afresh because the caller's copy has already passed through orBlack, which
    // hides whether the link had a colour at all.
    const QColor colour = m_annotation->style().color();
    _linkHasColor->setChecked(colour.isValid());
    _linkColor->setColor(orBlack(colour));
}

void AnnotationPanel::refreshAction() {
    // A link's own destination is its action and is shown on the link page; other kinds carry no
    // mouse-up action the library exposes.
    int item = 0, page = 4;
    // A go-to link matches neither branch below and keeps item 0 and page 4, as does an annotation
    // that is not a link.
    if (auto* link = dynamic_cast<Poppler::LinkAnnotation*>(m_annotation); link && link->linkDestination()) {
        const Poppler::Link* action = link->linkDestination();
        if (action->linkType() == Poppler::Link::Browse) {
            item = 4, page = 3;
            _actionURL->setText(static_cast<const Poppler::LinkBrowse*>(action)->url());
        } else if (action->linkType() == Poppler::Link::Action) {
            item = 2, page = 1;
            _actionName->setCurrentIndex(static_cast<int>(static_cast<const Poppler::LinkAction*>(action)->actionType()));
        }
    }
    _actionType->setCurrentIndex(item);
    _actionView->setCurrentIndex(page);
}

// Dereferences m_annotation, so the caller must have checked it for null.
void AnnotationPanel::refreshBorder(bool editable) {
    const Poppler::Annotation::Style style = m_annotation->style();
    // A width of 0 stands for no border. A kind that is not editable also counts as having none
    // here, so its boxes are unticked, the thickness is emptied and the controls are disabled.
    const bool border = editable && style.width() > 0;
    _hasBorder->setEnabled(editable);
    _hasBorder->setChecked(border);
    _thickness->setEnabled(border);
    // One decimal is shown, so a width of 2 reads 2.0.
    _thickness->setText(border ? QString::fromStdString(platform::stringWithFormat("%.1f", style.width())) : QString());
    _dashed->setEnabled(border);
    _dashed->setChecked(border && style.lineStyle() == Poppler::Annotation::Dashed);
}

// Passes the panel and the annotation to observers. Call it after the annotation has been changed,
// so that an observer reading it finds the new value.
void AnnotationPanel::post() {
    platform::NotificationCenter::defaultCenter().post(kAnnotationPanelAnnotationDidChange,
                                                       AnnotationPanelChange{this, m_annotation});
}

// ---- edits ---------------------------------------------------------------------------------------

void AnnotationPanel::setContents(QLineEdit* sender) {
    // The flag rejects signals raised by a refill in progress. Outside a refill the text is
    // written and posted without comparing it to the old contents, so pressing Return on unchanged
    // text also sends a notification.
    if (!m_annotation || _ignoreTextEnter) return;
    m_annotation->setContents(sender->text());
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setColor(ColorWell* sender) {
    if (!m_annotation) return;
    // style() returns a copy, so the change takes effect only through setStyle. Starting from the
    // current style keeps the width, line style and other entries as they were.
    auto style = m_annotation->style();
    style.setColor(sender->color());
    m_annotation->setStyle(style);
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setHasColor(QCheckBox* sender) {
    if (!m_annotation) return;
    auto style = m_annotation->style();
    style.setColor(sender->isChecked() ? QColor(Qt::black) : QColor(Qt::transparent));
    m_annotation->setStyle(style);
    post();
}

void AnnotationPanel::setHasInteriorColor(QCheckBox* sender) {
    if (!m_annotation) return;
    // A default QColor is invalid, and the refill reads that as no interior. Ticking the box
    // starts with black, after which the enabled well can change it.
    const QColor colour = sender->isChecked() ? QColor(Qt::black) : QColor();
    // The page for circles and the page for lines share this setter. The casts pick the right
    // class, and for other kinds both give null and nothing is set.
    if (auto* geom = dynamic_cast<Poppler::GeomAnnotation*>(m_annotation)) geom->setGeomInnerColor(colour);
    if (auto* line = dynamic_cast<Poppler::LineAnnotation*>(m_annotation)) line->setLineInnerColor(colour);
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setInteriorColor(ColorWell* sender) {
    if (!m_annotation) return;
    if (auto* geom = dynamic_cast<Poppler::GeomAnnotation*>(m_annotation)) geom->setGeomInnerColor(sender->color());
    if (auto* line = dynamic_cast<Poppler::LineAnnotation*>(m_annotation)) line->setLineInnerColor(sender->color());
    // No refill is needed: the well already shows the colour it was given before its signal, and
    // it can be clicked only while the interior box is ticked.
    post();
}

void AnnotationPanel::setFontColor(ColorWell* sender) {
    if (!m_annotation) return;
    // A note is a TextAnnotation too, so the cast alone is not enough; the text type limits the
    // font colour to in-place text.
    if (auto* text = dynamic_cast<Poppler::TextAnnotation*>(m_annotation);
        text && text->textType() == Poppler::TextAnnotation::InPlace)
        text->setTextColor(sender->color());
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setStartStyle(QComboBox* sender) {
    // An index of -1 means no selection and must not be cast to a TermStyle.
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

void AnnotationPanel::setLinkPage(QLineEdit* sender) {
    // Checks the entry without changing the annotation, so nothing is posted. With 10 pages and a
    // link to page 4, typing 4 is accepted quietly. Typing 7 passes the range test but differs
    // from the target, and "abc" fails to parse; both beep and put 4 back.
    if (!m_annotation) return;
    bool ok = false;
    const int v = sender->text().trimmed().toInt(&ok);
    // Link destinations are kept as the document has them: any other page is refused.
    if (!ok || v < 1 || v > annotationPageCount() || v != linkDestinationPage()) {
        systemBeep();
        const int current = linkDestinationPage();
        // setText does not emit editingFinished, so restoring the old number does not call this
        // method again.
        sender->setText(current > 0 ? QString::number(current) : QString());
    }
}

void AnnotationPanel::setMarkupType(QComboBox* sender) {
    // As with the line ends, a negative index is stopped before the cast to HighlightType.
    if (!m_annotation || sender->currentIndex() < 0) return;
    if (auto* markup = dynamic_cast<Poppler::HighlightAnnotation*>(m_annotation))
        markup->setHighlightType(static_cast<Poppler::HighlightAnnotation::HighlightType>(sender->currentIndex()));
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setStampName(QLineEdit* sender) {
    if (!m_annotation || _ignoreTextEnter) return;
    if (auto* stamp = dynamic_cast<Poppler::StampAnnotation*>(m_annotation)) stamp->setStampIconName(sender->text());
    // No refill is made, as the field already holds the name just written.
    post();
}

void AnnotationPanel::setTextIcon(QComboBox* sender) {
    if (!m_annotation || sender->currentIndex() < 0) return;
    // Writes the visible text and not the index, which is why the entries in that list are the
    // literal icon names.
    if (auto* text = dynamic_cast<Poppler::TextAnnotation*>(m_annotation)) text->setTextIcon(sender->currentText());
    post();
}

void AnnotationPanel::setPrint(QCheckBox* sender) {
    if (!m_annotation) return;
    auto flags = m_annotation->flags();
    // Unticking sets DenyPrint and ticking clears it. The other flags are kept because the current
    // set is read first.
    flags.setFlag(Poppler::Annotation::DenyPrint, !sender->isChecked());
    m_annotation->setFlags(flags);
    post();
}

void AnnotationPanel::setDisplay(QCheckBox* sender) {
    if (!m_annotation) return;
    auto flags = m_annotation->flags();
    // Inverted in the same way: an unticked box sets Hidden.
    flags.setFlag(Poppler::Annotation::Hidden, !sender->isChecked());
    m_annotation->setFlags(flags);
    post();
}

void AnnotationPanel::setHasBorder(QCheckBox* sender) {
    if (!m_annotation) return;
    auto style = m_annotation->style();
    // Ticking gives a border 1 wide and unticking gives 0, which refreshBorder treats as no
    // border. The solid style set next means that a border switched on again does not come back
    // dashed.
    style.setWidth(sender->isChecked() ? 1.0 : 0.0);
    style.setLineStyle(Poppler::Annotation::Solid);
    m_annotation->setStyle(style);
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setThickness(QLineEdit* sender) {
    if (!m_annotation) return;
    bool ok = false;
    const float width = sender->text().trimmed().toFloat(&ok);
    auto style = m_annotation->style();
    // Text that is empty or not a number becomes width 0, so the refill unticks the border and
    // disables this field. Parsing ignores the user's locale: "2.5" gives 2.5, while "2,5" fails
    // and gives 0.
    style.setWidth(ok ? width : 0.0f);
    m_annotation->setStyle(style);
    updateAnnotationSubtypeAndAttributes();
    post();
}

void AnnotationPanel::setDashed(QCheckBox* sender) {
    if (!m_annotation) return;
    auto style = m_annotation->style();
    style.setLineStyle(sender->isChecked() ? Poppler::Annotation::Dashed : Poppler::Annotation::Solid);
    // The pattern is 3 on and 3 off. It is set only when dashing is turned on; turning it off
    // changes the line style and leaves the array as it is.
    if (sender->isChecked()) style.setDashArray({3.0, 3.0});
    m_annotation->setStyle(style);
    updateAnnotationSubtypeAndAttributes();
    post();
}

}  // namespace norvatek
