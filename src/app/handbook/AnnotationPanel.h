#pragma once
// The annotation inspector: shows the kind of the annotation the PDF view is editing, switches to that
// kind's page of controls, fills them from the annotation and writes every change straight back, posting
// "AnnotationPanelAnnotationDidChange" (object: AnnotationPanelChange) after each edit.
//
// The page renderer writes notes, free text, lines, circles, squares, mark-ups, stamps and ink; form
// widgets, links and the mouse-up actions of every kind are written as PDF objects (PdfObjects.h).

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "handbookwindows/PdfObjects.h"

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace Poppler {
class Annotation;
}

namespace norvatek {

class PDFViewerController;

inline constexpr const char* kAnnotationPanelAnnotationDidChange = "AnnotationPanelAnnotationDidChange";
// The address a new URL action opens until the user types another.
inline constexpr const char* kDefaultActionURL = "https://www.example.org/norvatek/";

class AnnotationPanel;
// What the notification carries: the panel and, under "PDFAnnotation", the annotation.
struct AnnotationPanelChange {
    AnnotationPanel* panel;
    Poppler::Annotation* PDFAnnotation;
};

// A colour well: a button that shows its colour and asks for another when clicked.
class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
signals:
    void colorPicked();

private:
    QColor m_color = Qt::black;
};

class AnnotationPanel : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationPanel(QWidget* parent = nullptr);
    ~AnnotationPanel() override;

    // The panel that receives the PDF views' selections, or null.
    static AnnotationPanel* sharedAnnotationPanel();
    static void setGlobalAnnotation(AnnotationPanel* panel);

    Poppler::Annotation* annotation() const { return m_annotation; }
    PDFViewerController* view() const;
    // The annotation to edit (null for none) and the view that shows it; refreshes the controls.
    void setAnnotation(Poppler::Annotation* annotation, PDFViewerController* view);
    void updateAnnotationSubtypeAndAttributes();

    // Outlets.
    QLabel* _subtypeLabel = nullptr;
    QStackedWidget* _attributesView = nullptr;
    QLineEdit *_buttonFieldName = nullptr, *_onValue = nullptr;
    QComboBox* _controlType = nullptr;
    QCheckBox *_buttonHasBGColor = nullptr, *_buttonHasColor = nullptr;
    ColorWell *_buttonBGColor = nullptr, *_buttonColor = nullptr;
    QLineEdit* _choiceFieldName = nullptr;
    QLineEdit* _circleContents = nullptr;
    ColorWell *_circleColor = nullptr, *_circleInteriorColor = nullptr;
    QCheckBox* _circleHasInteriorColor = nullptr;
    QLineEdit* _freeTextContents = nullptr;
    ColorWell *_freeTextColor = nullptr, *_freeTextFontColor = nullptr;
    QLineEdit* _inkContents = nullptr;
    ColorWell* _inkColor = nullptr;
    QLineEdit* _lineContents = nullptr;
    ColorWell *_lineColor = nullptr, *_lineInteriorColor = nullptr;
    QCheckBox* _lineHasInteriorColor = nullptr;
    QComboBox *_startStyle = nullptr, *_endStyle = nullptr;
    QCheckBox *_linkHasDestination = nullptr, *_linkHasColor = nullptr;
    QLineEdit *_linkPage = nullptr, *_linkPointX = nullptr, *_linkPointY = nullptr;
    ColorWell* _linkColor = nullptr;
    QLineEdit* _markupContents = nullptr;
    ColorWell* _markupColor = nullptr;
    QComboBox* _markupType = nullptr;
    QLineEdit *_stampContents = nullptr, *_stampName = nullptr;
    QLineEdit* _textContents = nullptr;
    ColorWell* _textColor = nullptr;
    QComboBox* _textIcon = nullptr;
    QCheckBox* _textIsOpen = nullptr;
    QLineEdit *_textFieldName = nullptr, *_maxLen = nullptr;
    QComboBox* _textAlignment = nullptr;
    QCheckBox* _textHasBGColor = nullptr;
    ColorWell* _textBGColor = nullptr;
    QCheckBox *_displayFlag = nullptr, *_printFlag = nullptr;
    QComboBox* _actionType = nullptr;
    QStackedWidget* _actionView = nullptr;
    QLineEdit *_gotoPage = nullptr, *_gotoPointX = nullptr, *_gotoPointY = nullptr;
    QCheckBox *_hasGotoPointX = nullptr, *_hasGotoPointY = nullptr;
    QComboBox* _actionName = nullptr;
    QCheckBox* _resetExclude = nullptr;
    QLineEdit *_resetText = nullptr, *_actionURL = nullptr;
    QCheckBox *_hasBorder = nullptr, *_dashed = nullptr;
    QLineEdit* _thickness = nullptr;

public slots:
    void setContents(QLineEdit* sender);
    void setColor(ColorWell* sender);
    void setHasColor(QCheckBox* sender);
    void setHasInteriorColor(QCheckBox* sender);
    void setInteriorColor(ColorWell* sender);
    void setFontColor(ColorWell* sender);
    void setStartStyle(QComboBox* sender);
    void setEndStyle(QComboBox* sender);
    void setLinkPage(QLineEdit* sender);
    void setLinkHasDestination(QCheckBox* sender);
    void setLinkPointX(QLineEdit* sender);
    void setLinkPointY(QLineEdit* sender);
    void setIsOpen(QCheckBox* sender);
    void setFieldName(QLineEdit* sender);
    void setButtonType(QComboBox* sender);
    void setOnValue(QLineEdit* sender);
    void setHasBackgroundColor(QCheckBox* sender);
    void setBGColor(ColorWell* sender);
    void setMaxLen(QLineEdit* sender);
    void setAlignment(QComboBox* sender);
    void setActionType(QComboBox* sender);
    void setActionPage(QLineEdit* sender);
    void setHasActionPointX(QCheckBox* sender);
    void setHasActionPointY(QCheckBox* sender);
    void setActionPointX(QLineEdit* sender);
    void setActionPointY(QLineEdit* sender);
    void setActionName(QComboBox* sender);
    void setResetExclude(QCheckBox* sender);
    void setResetFields(QLineEdit* sender);
    void setActionURL(QLineEdit* sender);
    void setMarkupType(QComboBox* sender);
    void setStampName(QLineEdit* sender);
    void setTextIcon(QComboBox* sender);
    void setPrint(QCheckBox* sender);
    void setDisplay(QCheckBox* sender);
    void setHasBorder(QCheckBox* sender);
    void setThickness(QLineEdit* sender);
    void setDashed(QCheckBox* sender);

private:
    QWidget* buildKindPages();
    QWidget* buildSharedControls();
    void post();
    void refreshBorder(bool editable);
    void refreshAction();
    void fillLink();
    int annotationPageCount() const;
    // The annotation's widget, link and action attributes as the document's objects hold them.
    std::optional<pdfobjects::AnnotationRecord> record() const;
    // Changes the annotation's objects (the view shows the changed document and hands the annotation back).
    bool editObject(const std::function<void(pdfobjects::PdfDocument&, const std::string& name)>& edit);
    bool changeAction(const std::function<void(pdfobjects::MouseUpAction&)>& change);
    void setLinkPoint(QLineEdit* sender, bool x);
    void setHasActionPoint(QCheckBox* sender, bool x);
    void setActionPoint(QLineEdit* sender, bool x);

    Poppler::Annotation* m_annotation = nullptr;
    QPointer<PDFViewerController> m_view;
    bool _ignoreTextEnter = false;
    static QPointer<AnnotationPanel> s_shared;
};

// The system beep; tests read how often it sounded.
void systemBeep();
int systemBeepCount();

}  // namespace norvatek
