#pragma once
// The PDF objects of annotations that the page renderer cannot create or change: form widgets (button,
// choice and text fields), links with their destinations, and the mouse-up action of any annotation. The
// document is edited as PDF objects (the qpdf library) and handed back as bytes, which the view then
// shows again. Annotations are addressed by their unique name (the /NM entry), which every annotation of
// a document gets when it is opened.
//
// Rectangles and points are in page space: PDF points from the lower left of the page's crop box.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QPDF;

namespace norvatek::pdfobjects {

class PdfObjectsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A place in the document: a page (from 0) and a point on it; a coordinate left unspecified keeps the
// reader's current one.
struct GoToTarget {
    int page = 0;
    std::optional<double> x;
    std::optional<double> y;
    bool operator==(const GoToTarget&) const = default;
};

enum class ActionKind { None, GoTo, Named, ResetForm, URL, Other };

// What happens when the mouse is released over an annotation.
struct MouseUpAction {
    ActionKind kind = ActionKind::None;
    GoToTarget target;                // GoTo
    int namedCode = 1;                // Named: 1 first page ... 14 save as (namedActionName)
    std::vector<std::string> fields;  // ResetForm: the fields it names
    bool exclude = false;             // ResetForm: clears every field but the named ones
    std::string url;                  // URL
    bool operator==(const MouseUpAction&) const = default;
};

// The names of the named actions by code, from 1: FirstPage, PrevPage, NextPage, LastPage, GoBack,
// GoForward, Quit, FullScreen, EndPresentation, Find, GoToPage, Close, Print, SaveAs.
const std::vector<std::string>& namedActionNames();

enum class FieldKind { None, Button, Choice, Text };
// The control of a button field, by the codes the panel lists: a push button, a radio button, a check box.
enum ButtonControl { PushButton = 0, RadioButton = 1, CheckBox = 2 };

// What the panel shows of one annotation.
struct AnnotationRecord {
    std::string subtype;  // "Widget", "Link", "Circle", ...
    FieldKind field = FieldKind::None;
    std::string fieldName;
    int controlType = PushButton;
    std::string onValue;  // the button's "on" appearance state
    std::optional<Rgb> background;
    long maxLength = 0;  // 0: no limit
    int alignment = 0;   // 0 left, 1 centred, 2 right
    std::optional<GoToTarget> destination;  // a link's own destination
    bool open = false;                      // a note's pop-up window is open
    MouseUpAction action;
};

class PdfDocument {
public:
    // Reads the document; throws PdfObjectsError when the bytes are not a PDF it can read.
    explicit PdfDocument(std::string bytes);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int pageCount() const;
    // Gives every annotation that has none (or shares one) a unique name; true when one was given.
    bool nameAllAnnotations();

    // Adds a widget of a new form field (named after its kind and a number) or a link without a destination
    // to the page; answers the new annotation's unique name.
    std::string addWidget(int page, const Rect& bounds, FieldKind kind);
    std::string addLink(int page, const Rect& bounds);

    // Removes the annotation from its page and, for a widget, from the form's fields (or its field's kids).
    void removeAnnotation(const std::string& name);

    // The annotation with that unique name, or nothing.
    std::optional<AnnotationRecord> record(const std::string& name) const;

    // Each edit throws PdfObjectsError when no annotation has that name; edits of an attribute that the
    // annotation's kind lacks change nothing.
    void setFieldName(const std::string& name, const std::string& fieldName);
    void setControlType(const std::string& name, int controlType);
    void setOnValue(const std::string& name, const std::string& onValue);
    void setBackground(const std::string& name, const std::optional<Rgb>& background);
    void setMaxLength(const std::string& name, long maxLength);
    void setAlignment(const std::string& name, int alignment);
    void setDestination(const std::string& name, const std::optional<GoToTarget>& destination);
    void setAction(const std::string& name, const MouseUpAction& action);
    // Whether a note shows its pop-up window open (its own flag and its pop-up's).
    void setOpen(const std::string& name, bool open);

    // The document as bytes.
    std::string bytes();
    // A document of the one page (from 0) with its annotations, as bytes; throws PdfObjectsError when
    // there is no such page.
    std::string pageBytes(int page);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace norvatek::pdfobjects
