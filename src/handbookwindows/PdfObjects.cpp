/*
 * Reads a PDF from memory with qpdf, changes its annotations and form fields, and writes the
 * result back as bytes. Annotations are addressed by their /NM name, which is looked up in the
 * document on each call, so nameAllAnnotations has to run before annotations without a unique name
 * can be reached. Callers use page-space coordinates; rectangles and destinations are shifted by
 * the page's origin when written, and destinations are shifted back when read. Edits stay in the
 * object tree until bytes or pageBytes writes it out.
 */
#include "handbookwindows/PdfObjects.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace norvatek::pdfobjects {

namespace {

using Handle = QPDFObjectHandle;

// Button field flags (the field's /Ff): a radio button and a push button; a check box has neither.
constexpr long long kRadioFlag = 1LL << 15;
// PDF counts flag bits from 1, so the push button's bit 17 is a shift by 16, and the radio
// button's bit 16 a shift by 15.
constexpr long long kPushButtonFlag = 1LL << 16;
// The annotation flag that makes a widget print with the page.
constexpr long long kPrintFlag = 4;

// Four decimals are kept, so 12.34567 is written as 12.3457.
Handle number(double value) {
    return Handle::newReal(value, 4);
}

Handle colourArray(const Rgb& c) {
    Handle array = Handle::newArray();
    for (double channel : {c.red, c.green, c.blue}) array.appendItem(number(channel));
    return array;
}

// Only arrays of three numbers count as RGB. A grey value (one number), CMYK (four) or an empty,
// transparent array gives no colour.
std::optional<Rgb> colourOf(Handle array) {
    if (!array.isArray() || array.getArrayNItems() != 3) return std::nullopt;
    Rgb c;
    double* channels[] = {&c.red, &c.green, &c.blue};
    for (int i = 0; i < 3; ++i) {
        Handle item = array.getArrayItem(i);
        if (!item.isNumber()) return std::nullopt;
        *channels[i] = item.getNumericValue();
    }
    return c;
}

// getKey yields a null object for a missing key, so a missing entry and one of another type both
// read as empty text.
std::string textOf(Handle value) {
    return value.isString() ? value.getUTF8Value() : std::string();
}

// The entry `key` of `owner`, made from `fresh` when it is missing or of another type.
Handle ensuredEntry(Handle owner, const std::string& key, Handle fresh) {
    // Handles share the object they refer to, so what a caller changes through the result also
    // changes the document. An entry of the wrong type is overwritten and its content lost.
    Handle entry = owner.getKey(key);
    if (entry.getTypeCode() == fresh.getTypeCode()) return entry;
    owner.replaceKey(key, fresh);
    return fresh;
}

std::optional<double> coordinateOf(Handle value) {
    if (!value.isNumber()) return std::nullopt;
    return value.getNumericValue();
}

}  // namespace

// The order is part of the interface: an action's namedCode is the position in this list plus one,
// so FirstPage is 1 and SaveAs is 14. Moving or inserting a name would change the meaning of
// existing codes.
const std::vector<std::string>& namedActionNames() {
    static const std::vector<std::string> names = {"FirstPage", "PrevPage",   "NextPage",        "LastPage", "GoBack",
                                                   "GoForward", "Quit",       "FullScreen",      "EndPresentation",
                                                   "Find",      "GoToPage",   "Close",           "Print",    "SaveAs"};
    return names;
}

struct PdfDocument::Impl {
    std::string bytes;  // the parser reads from these bytes as long as the document lives
    // Declared after bytes, so it is destroyed first, while the memory it reads from still exists.
    QPDF pdf;
    // Only ever grows, so a name given out here is not given out again after its annotation is
    // removed.
    long nextName = 1;

    std::vector<Handle> pages() { return pdf.getAllPages(); }

    // The lower left corner of a page's crop box (or media box): page space starts there.
    std::pair<double, double> origin(Handle page) {
        Handle box = page.getKey("/CropBox");
        if (!box.isArray()) box = page.getKey("/MediaBox");
        if (!box.isArray() || box.getArrayNItems() < 2) return {0, 0};
        return {coordinateOf(box.getArrayItem(0)).value_or(0), coordinateOf(box.getArrayItem(1)).value_or(0)};
    }

    // Creates /Annots when it is missing, so it is for adding only; the walk over existing
    // annotations reads the key directly and leaves the page unchanged.
    Handle annotationsOf(Handle page) { return ensuredEntry(page, "/Annots", Handle::newArray()); }

    // Every annotation with its page, in page order.
    template <typename Visit>
    void forEachAnnotation(Visit visit) {
        auto all = pages();
        for (std::size_t p = 0; p < all.size(); ++p) {
            Handle annots = all[p].getKey("/Annots");
            if (!annots.isArray()) continue;
            for (int i = 0; i < annots.getArrayNItems(); ++i) {
                Handle annotation = annots.getArrayItem(i);
                if (annotation.isDictionary()) visit(static_cast<int>(p), annotation);
            }
        }
    }

    std::optional<std::pair<int, Handle>> find(const std::string& name) {
        std::optional<std::pair<int, Handle>> found;
        // The walk cannot stop early, so the test on found keeps the first match in page order.
        forEachAnnotation([&](int page, Handle annotation) {
            if (!found && textOf(annotation.getKey("/NM")) == name) found.emplace(page, annotation);
        });
        return found;
    }

    Handle annotationNamed(const std::string& name) {
        auto found = find(name);
        if (!found) throw PdfObjectsError("No annotation is named \"" + name + "\".");
        return found->second;
    }

    std::string freshName() {
        // The names are collected anew on each call, so those that came with the file are avoided
        // too: with norvatek-1 and norvatek-2 taken, the result is norvatek-3.
        std::set<std::string> taken;
        forEachAnnotation([&](int, Handle annotation) { taken.insert(textOf(annotation.getKey("/NM"))); });
        std::string name;
        do name = fmt::format("norvatek-{}", nextName++);
        while (taken.count(name));
        return name;
    }

    // Page numbers are 0-based here and in the callers, but the message counts from 1 as a reader
    // would.
    Handle pageAt(int page) {
        auto all = pages();
        if (page < 0 || page >= static_cast<int>(all.size()))
            throw PdfObjectsError(fmt::format("The document has no page {}.", page + 1));
        return all[static_cast<std::size_t>(page)];
    }

    Handle rectangle(Handle page, const Rect& r) {
        // PDF stores two corners, not an origin and a size. With a page origin of (36, 36), the
        // rectangle {10, 20, 200, 80} becomes [46 56 246 136].
        const auto [x0, y0] = origin(page);
        Handle array = Handle::newArray();
        for (double value : {x0 + r.x, y0 + r.y, x0 + r.x + r.width, y0 + r.y + r.height}) array.appendItem(number(value));
        return array;
    }

    // The form of the document, made with a default appearance (Helvetica) when missing; viewers make the
    // fields' appearances.
    Handle acroForm() {
        Handle root = pdf.getRoot();
        Handle form = root.getKey("/AcroForm");
        if (!form.isDictionary()) {
            // Indirect, so the catalog holds a reference and the handle returned here is the same
            // object.
            form = pdf.makeIndirectObject(Handle::newDictionary());
            root.replaceKey("/AcroForm", form);
        }
        ensuredEntry(form, "/Fields", Handle::newArray());
        ensuredEntry(form, "/DA", Handle::newString("/Helv 0 Tf 0 g"));
        // The default appearance names the font /Helv, so that name must exist in the form's
        // resources for a viewer to resolve it.
        Handle fonts = ensuredEntry(ensuredEntry(form, "/DR", Handle::newDictionary()), "/Font", Handle::newDictionary());
        if (!fonts.hasKey("/Helv")) {
            Handle helvetica = Handle::newDictionary();
            helvetica.replaceKey("/Type", Handle::newName("/Font"));
            helvetica.replaceKey("/Subtype", Handle::newName("/Type1"));
            helvetica.replaceKey("/BaseFont", Handle::newName("/Helvetica"));
            helvetica.replaceKey("/Encoding", Handle::newName("/WinAnsiEncoding"));
            fonts.replaceKey("/Helv", pdf.makeIndirectObject(helvetica));
        }
        // The widgets made here carry no appearance streams, and this entry asks the viewer to
        // build them.
        form.replaceKey("/NeedAppearances", Handle::newBool(true));
        return form;
    }

    std::string freshFieldName(const std::string& stem) {
        std::set<std::string> taken;
        // Going through acroForm creates the form if there is none, so asking for a name already
        // changes the document. Only the top-level fields are compared.
        Handle fields = acroForm().getKey("/Fields");
        for (int i = 0; i < fields.getArrayNItems(); ++i) taken.insert(textOf(fields.getArrayItem(i).getKey("/T")));
        // Takes the lowest free number: with "Text 1" and "Text 3" present, the next is "Text 2".
        for (long n = 1;; ++n) {
            const std::string candidate = fmt::format("{} {}", stem, n);
            if (!taken.count(candidate)) return candidate;
        }
    }

    Handle explicitDestination(const GoToTarget& target) {
        Handle array = Handle::newArray();
        array.appendItem(pageAt(target.page));
        array.appendItem(Handle::newName("/XYZ"));
        const auto [x0, y0] = origin(pageAt(target.page));
        // In an /XYZ destination null means "keep the current value". A missing coordinate is
        // therefore written as null rather than 0, and the final null leaves the zoom alone.
        array.appendItem(target.x ? number(x0 + *target.x) : Handle::newNull());
        array.appendItem(target.y ? number(y0 + *target.y) : Handle::newNull());
        array.appendItem(Handle::newNull());
        return array;
    }

    std::optional<GoToTarget> targetOf(Handle destination) {
        if (destination.isDictionary()) destination = destination.getKey("/D");
        // A named destination is a name or a string, not an array, so it gives no target here and
        // actionOf reports such a GoTo action as Other.
        if (!destination.isArray() || destination.getArrayNItems() < 1) return std::nullopt;
        Handle page = destination.getArrayItem(0);
        auto all = pages();
        GoToTarget target;
        // Pages are matched by object and generation number, because the destination holds a
        // reference to the page and not its index.
        const auto at = std::find_if(all.begin(), all.end(), [&](Handle p) { return p.getObjGen() == page.getObjGen(); });
        if (at == all.end()) return std::nullopt;
        target.page = static_cast<int>(at - all.begin());
        const auto [x0, y0] = origin(*at);
        // Other kinds of destination, such as /Fit, keep the page and leave both coordinates
        // empty.
        if (destination.getArrayNItems() >= 4 && destination.getArrayItem(1).isNameAndEquals("/XYZ")) {
            if (auto x = coordinateOf(destination.getArrayItem(2))) target.x = *x - x0;
            if (auto y = coordinateOf(destination.getArrayItem(3))) target.y = *y - y0;
        }
        return target;
    }

    MouseUpAction actionOf(Handle annotation) {
        MouseUpAction action;
        Handle a = annotation.getKey("/A");
        if (!a.isDictionary()) return action;
        Handle s = a.getKey("/S");
        if (s.isNameAndEquals("/GoTo")) {
            const auto target = targetOf(a.getKey("/D"));
            action.kind = target ? ActionKind::GoTo : ActionKind::Other;
            if (target) action.target = *target;
        } else if (s.isNameAndEquals("/Named")) {
            const auto& names = namedActionNames();
            Handle n = a.getKey("/N");
            // qpdf returns names with their slash, which is cut off before the search: "/NextPage"
            // is found at index 2 and becomes code 3. An unknown name gives Other, with the code
            // left at 1 so that it stays in range.
            const auto at = n.isName() ? std::find(names.begin(), names.end(), n.getName().substr(1)) : names.end();
            action.kind = at != names.end() ? ActionKind::Named : ActionKind::Other;
            action.namedCode = at != names.end() ? static_cast<int>(at - names.begin()) + 1 : 1;
        } else if (s.isNameAndEquals("/ResetForm")) {
            action.kind = ActionKind::ResetForm;
            Handle fields = a.getKey("/Fields");
            // Without a /Fields array the list stays empty, which stands for the whole form.
            // Fields may be given by name or by reference; a reference is turned into the field's
            // own /T.
            for (int i = 0; fields.isArray() && i < fields.getArrayNItems(); ++i) {
                Handle field = fields.getArrayItem(i);
                action.fields.push_back(field.isString() ? field.getUTF8Value() : textOf(field.getKey("/T")));
            }
            // The lowest bit reverses the list: the named fields are then the ones that are not
            // reset.
            action.exclude = a.getKey("/Flags").isInteger() && (a.getKey("/Flags").getIntValue() & 1);
        } else if (s.isNameAndEquals("/URI")) {
            action.kind = ActionKind::URL;
            action.url = textOf(a.getKey("/URI"));
        } else {
            action.kind = ActionKind::Other;
        }
        return action;
    }

    Handle actionObject(const MouseUpAction& action) {
        Handle a = Handle::newDictionary();
        a.replaceKey("/Type", Handle::newName("/Action"));
        switch (action.kind) {
            case ActionKind::GoTo:
                a.replaceKey("/S", Handle::newName("/GoTo"));
                a.replaceKey("/D", explicitDestination(action.target));
                break;
            case ActionKind::Named: {
                const auto& names = namedActionNames();
                // The clamp keeps the index valid for any code: 0 becomes FirstPage and 99 becomes
                // SaveAs.
                const int code = std::clamp(action.namedCode, 1, static_cast<int>(names.size()));
                a.replaceKey("/S", Handle::newName("/Named"));
                a.replaceKey("/N", Handle::newName("/" + names[static_cast<std::size_t>(code - 1)]));
                break;
            }
            case ActionKind::ResetForm: {
                a.replaceKey("/S", Handle::newName("/ResetForm"));
                // An empty list is left out rather than written, because a missing /Fields resets
                // every field while an empty array names none.
                if (!action.fields.empty()) {
                    Handle fields = Handle::newArray();
                    for (const auto& field : action.fields) fields.appendItem(Handle::newUnicodeString(field));
                    a.replaceKey("/Fields", fields);
                }
                a.replaceKey("/Flags", Handle::newInteger(action.exclude ? 1 : 0));
                break;
            }
            case ActionKind::URL:
                a.replaceKey("/S", Handle::newName("/URI"));
                a.replaceKey("/URI", Handle::newString(action.url));
                break;
            // setAction handles None and Other itself, so no action without a /S entry is written
            // from here.
            default: break;
        }
        return a;
    }

    FieldKind fieldKindOf(Handle annotation) {
        // A widget's field is the widget itself or its parent.
        Handle field = annotation.hasKey("/FT") ? annotation : annotation.getKey("/Parent");
        Handle type = field.isDictionary() ? field.getKey("/FT") : Handle::newNull();
        if (type.isNameAndEquals("/Btn")) return FieldKind::Button;
        if (type.isNameAndEquals("/Ch")) return FieldKind::Choice;
        if (type.isNameAndEquals("/Tx")) return FieldKind::Text;
        return FieldKind::None;
    }

    // The dictionary that holds the field's entries of a widget.
    Handle fieldOf(Handle annotation) {
        // Name, flags, length limit and alignment belong to the field. When several widgets share
        // a parent, as radio buttons do, changing them through one widget changes them for all of
        // its siblings, whereas /MK and /AP stay with the single widget.
        if (annotation.hasKey("/FT") || !annotation.getKey("/Parent").isDictionary()) return annotation;
        return annotation.getKey("/Parent");
    }

    Handle appearanceCharacteristics(Handle annotation) {
        return ensuredEntry(annotation, "/MK", Handle::newDictionary());
    }

    std::string onValueOf(Handle annotation) {
        Handle normal = annotation.getKey("/AP").isDictionary() ? annotation.getKey("/AP").getKey("/N") : Handle::newNull();
        if (!normal.isDictionary()) return {};
        // The states are the keys of the normal appearance, so {"/Off", "/Yes"} gives "Yes". A
        // push button usually has a single stream here instead of a dictionary and gives empty
        // text.
        for (const auto& key : normal.getKeys())
            if (key != "/Off") return key.substr(1);
        return {};
    }
};

PdfDocument::PdfDocument(std::string bytes) : m_impl(std::make_unique<Impl>()) {
    // processMemoryFile does not copy its input, so the bytes must be in their final place before
    // parsing starts.
    m_impl->bytes = std::move(bytes);
    m_impl->pdf.setSuppressWarnings(true);
    try {
        m_impl->pdf.processMemoryFile("document", m_impl->bytes.data(), m_impl->bytes.size());
        // The page tree is walked inside the try, so a damaged one is reported by the constructor
        // as PdfObjectsError and not by some later call.
        m_impl->pdf.getAllPages();
    } catch (const std::exception& error) {
        throw PdfObjectsError(error.what());
    }
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const {
    return static_cast<int>(m_impl->pages().size());
}

bool PdfDocument::nameAllAnnotations() {
    std::set<std::string> seen;
    std::vector<Handle> unnamed;
    m_impl->forEachAnnotation([&](int, Handle annotation) {
        const std::string name = textOf(annotation.getKey("/NM"));
        // The first bearer of a name keeps it; later duplicates and empty names are collected.
        // With "a", "a" and "", the second and third get new names.
        if (name.empty() || !seen.insert(name).second) unnamed.push_back(annotation);
    });
    // Renaming waits until the walk has ended, and each name is stored before the next is made, so
    // freshName sees the names given so far. The result tells the caller whether the document was
    // changed.
    for (Handle annotation : unnamed) annotation.replaceKey("/NM", Handle::newUnicodeString(m_impl->freshName()));
    return !unnamed.empty();
}

std::string PdfDocument::addWidget(int page, const Rect& bounds, FieldKind kind) {
    if (kind == FieldKind::None) throw PdfObjectsError("A widget needs the kind of its field.");
    // The kind and the page are checked before acroForm is called, so a bad argument throws before
    // anything in the document has changed.
    Handle pageObject = m_impl->pageAt(page);
    Handle form = m_impl->acroForm();
    // The widget and its field in one dictionary.
    Handle widget = Handle::newDictionary();
    widget.replaceKey("/Type", Handle::newName("/Annot"));
    widget.replaceKey("/Subtype", Handle::newName("/Widget"));
    widget.replaceKey("/Rect", m_impl->rectangle(pageObject, bounds));
    widget.replaceKey("/P", pageObject);
    widget.replaceKey("/F", Handle::newInteger(kPrintFlag));
    const char* type = kind == FieldKind::Button ? "/Btn" : kind == FieldKind::Choice ? "/Ch" : "/Tx";
    const char* stem = kind == FieldKind::Button ? "Button" : kind == FieldKind::Choice ? "Choice" : "Text";
    widget.replaceKey("/FT", Handle::newName(type));
    widget.replaceKey("/T", Handle::newUnicodeString(m_impl->freshFieldName(stem)));
    widget.replaceKey("/DA", Handle::newString("/Helv 12 Tf 0 g"));
    // A new button starts as a push button with its caption in /MK; setControlType can turn it
    // into a check box or a radio button later.
    if (kind == FieldKind::Button) {
        widget.replaceKey("/Ff", Handle::newInteger(kPushButtonFlag));
        Handle mk = Handle::newDictionary();
        mk.replaceKey("/CA", Handle::newString(stem));
        widget.replaceKey("/MK", mk);
    }
    if (kind == FieldKind::Choice) {
        widget.replaceKey("/Ff", Handle::newInteger(1LL << 17));  // a combo box
        widget.replaceKey("/Opt", Handle::newArray());
    }
    const std::string name = m_impl->freshName();
    widget.replaceKey("/NM", Handle::newUnicodeString(name));
    // Must come before the two insertions: as an indirect object, the widget is one object that
    // both the page and the form refer to. A direct dictionary would be written out twice, as two
    // separate objects.
    widget = m_impl->pdf.makeIndirectObject(widget);
    m_impl->annotationsOf(pageObject).appendItem(widget);
    form.getKey("/Fields").appendItem(widget);
    return name;
}

std::string PdfDocument::addLink(int page, const Rect& bounds) {
    Handle pageObject = m_impl->pageAt(page);
    Handle link = Handle::newDictionary();
    link.replaceKey("/Type", Handle::newName("/Annot"));
    link.replaceKey("/Subtype", Handle::newName("/Link"));
    link.replaceKey("/Rect", m_impl->rectangle(pageObject, bounds));
    link.replaceKey("/P", pageObject);
    // The three numbers are the two corner radii and the line width, so the link gets a square
    // border one unit wide. It leads nowhere until setDestination or setAction is called.
    Handle border = Handle::newArray();
    for (int value : {0, 0, 1}) border.appendItem(Handle::newInteger(value));
    link.replaceKey("/Border", border);
    const std::string name = m_impl->freshName();
    link.replaceKey("/NM", Handle::newUnicodeString(name));
    m_impl->annotationsOf(pageObject).appendItem(m_impl->pdf.makeIndirectObject(link));
    return name;
}

void PdfDocument::removeAnnotation(const std::string& name) {
    const auto found = m_impl->find(name);
    if (!found) throw PdfObjectsError("No annotation is named \"" + name + "\".");
    Handle annotation = found->second;
    // Takes the annotation out of an array of annotations or fields (by its name, which is unique).
    const auto takeOut = [&](Handle array) {
        // Runs backwards, because erasing an item moves the later ones down and a forward loop
        // would skip the next item.
        for (int i = array.isArray() ? array.getArrayNItems() - 1 : -1; i >= 0; --i)
            if (textOf(array.getArrayItem(i).getKey("/NM")) == name) array.eraseItem(i);
    };
    takeOut(m_impl->pageAt(found->first).getKey("/Annots"));
    if (!annotation.getKey("/Subtype").isNameAndEquals("/Widget")) return;
    Handle form = m_impl->pdf.getRoot().getKey("/AcroForm");
    // A widget that is its own field is listed in /Fields, while one that belongs to a separate
    // field is listed in the parent's /Kids. Both are searched, since a leftover reference would
    // keep the widget in the form.
    if (form.isDictionary()) takeOut(form.getKey("/Fields"));
    Handle parent = annotation.getKey("/Parent");
    if (parent.isDictionary()) takeOut(parent.getKey("/Kids"));
}

std::optional<AnnotationRecord> PdfDocument::record(const std::string& name) const {
    const auto found = m_impl->find(name);
    if (!found) return std::nullopt;
    Handle annotation = found->second;
    AnnotationRecord r;
    Handle subtype = annotation.getKey("/Subtype");
    r.subtype = subtype.isName() ? subtype.getName().substr(1) : std::string();
    r.action = m_impl->actionOf(annotation);
    r.open = annotation.getKey("/Open").isBool() && annotation.getKey("/Open").getBoolValue();
    if (r.subtype == "Link") {
        r.destination = m_impl->targetOf(annotation.getKey("/Dest"));
    } else if (r.subtype == "Widget") {
        r.field = m_impl->fieldKindOf(annotation);
        Handle field = m_impl->fieldOf(annotation);
        r.fieldName = textOf(field.getKey("/T"));
        const long long flags = field.getKey("/Ff").isInteger() ? field.getKey("/Ff").getIntValue() : 0;
        // The push button flag is tested first and wins if both are set. The value is computed for
        // every widget but has a meaning only when the field is a button.
        r.controlType = flags & kPushButtonFlag ? PushButton : flags & kRadioFlag ? RadioButton : CheckBox;
        r.onValue = m_impl->onValueOf(annotation);
        Handle mk = annotation.getKey("/MK");
        if (mk.isDictionary()) r.background = colourOf(mk.getKey("/BG"));
        // 0 stands for no limit, the same value that makes setMaxLength remove the entry.
        r.maxLength = field.getKey("/MaxLen").isInteger() ? static_cast<long>(field.getKey("/MaxLen").getIntValue()) : 0;
        r.alignment = field.getKey("/Q").isInteger() ? static_cast<int>(field.getKey("/Q").getIntValue()) : 0;
    }
    return r;
}

void PdfDocument::setFieldName(const std::string& name, const std::string& fieldName) {
    Handle annotation = m_impl->annotationNamed(name);
    // An unknown annotation name throws, whereas an annotation of the wrong kind is left alone
    // without an error. The other field setters follow the same rule.
    if (m_impl->fieldKindOf(annotation) == FieldKind::None) return;
    m_impl->fieldOf(annotation).replaceKey("/T", Handle::newUnicodeString(fieldName));
}

void PdfDocument::setControlType(const std::string& name, int controlType) {
    Handle annotation = m_impl->annotationNamed(name);
    if (m_impl->fieldKindOf(annotation) != FieldKind::Button) return;
    Handle field = m_impl->fieldOf(annotation);
    long long flags = field.getKey("/Ff").isInteger() ? field.getKey("/Ff").getIntValue() : 0;
    // Both bits are cleared before one is set, so the types exclude each other and the field's
    // other flags survive. From push button (65536) to radio button gives 32768, and to check box
    // gives 0.
    flags &= ~(kRadioFlag | kPushButtonFlag);
    if (controlType == PushButton) flags |= kPushButtonFlag;
    if (controlType == RadioButton) flags |= kRadioFlag;
    field.replaceKey("/Ff", Handle::newInteger(flags));
}

void PdfDocument::setOnValue(const std::string& name, const std::string& onValue) {
    Handle annotation = m_impl->annotationNamed(name);
    if (m_impl->fieldKindOf(annotation) != FieldKind::Button) return;
    // The on state is the name of the appearance beside "Off"; both look alike until a viewer redraws them.
    Handle normal = Handle::newDictionary();
    // Each call makes a separate stream, a form of 1 x 1 with no content, which draws nothing.
    const auto empty = [&] {
        Handle stream = m_impl->pdf.newStream(std::string());
        Handle dictionary = stream.getDict();
        dictionary.replaceKey("/Type", Handle::newName("/XObject"));
        dictionary.replaceKey("/Subtype", Handle::newName("/Form"));
        Handle box = Handle::newArray();
        for (int value : {0, 0, 1, 1}) box.appendItem(Handle::newInteger(value));
        dictionary.replaceKey("/BBox", box);
        return stream;
    };
    // The name becomes a key, so "Yes" is stored as "/Yes" and onValueOf reads it back as "Yes".
    // Without an on value only the off state remains.
    if (!onValue.empty()) normal.replaceKey("/" + onValue, empty());
    normal.replaceKey("/Off", empty());
    Handle appearance = Handle::newDictionary();
    appearance.replaceKey("/N", normal);
    // Replaces the whole appearance dictionary, so earlier drawings of the widget are dropped. The
    // current state is then set to Off, which exists in the new dictionary whatever the on value
    // is.
    annotation.replaceKey("/AP", appearance);
    annotation.replaceKey("/AS", Handle::newName("/Off"));
}

void PdfDocument::setBackground(const std::string& name, const std::optional<Rgb>& background) {
    Handle annotation = m_impl->annotationNamed(name);
    if (m_impl->fieldKindOf(annotation) == FieldKind::None) return;
    // The background belongs to the widget itself, not to its field, so siblings under the same
    // parent keep theirs.
    Handle mk = m_impl->appearanceCharacteristics(annotation);
    if (background)
        mk.replaceKey("/BG", colourArray(*background));
    else
        mk.removeKey("/BG");
}

void PdfDocument::setMaxLength(const std::string& name, long maxLength) {
    Handle annotation = m_impl->annotationNamed(name);
    if (m_impl->fieldKindOf(annotation) != FieldKind::Text) return;
    Handle field = m_impl->fieldOf(annotation);
    if (maxLength > 0)
        field.replaceKey("/MaxLen", Handle::newInteger(maxLength));
    else
        field.removeKey("/MaxLen");
}

void PdfDocument::setAlignment(const std::string& name, int alignment) {
    Handle annotation = m_impl->annotationNamed(name);
    if (m_impl->fieldKindOf(annotation) != FieldKind::Text) return;
    // PDF defines 0 as left, 1 as centred and 2 as right; other values are moved to the nearest of
    // these.
    m_impl->fieldOf(annotation).replaceKey("/Q", Handle::newInteger(std::clamp(alignment, 0, 2)));
}

void PdfDocument::setDestination(const std::string& name, const std::optional<GoToTarget>& destination) {
    Handle annotation = m_impl->annotationNamed(name);
    if (!annotation.getKey("/Subtype").isNameAndEquals("/Link")) return;
    if (destination) {
        // explicitDestination throws for a page that does not exist. It runs before the action is
        // removed, so a failed call leaves the link as it was.
        annotation.replaceKey("/Dest", m_impl->explicitDestination(*destination));
        annotation.removeKey("/A");  // a link has a destination or an action, not both
    } else {
        annotation.removeKey("/Dest");
    }
}

void PdfDocument::setAction(const std::string& name, const MouseUpAction& action) {
    Handle annotation = m_impl->annotationNamed(name);
    // Other marks an action that actionOf could not represent. Passing such a record back
    // therefore removes the action from the document instead of keeping it.
    if (action.kind == ActionKind::None || action.kind == ActionKind::Other) {
        annotation.removeKey("/A");
        return;
    }
    annotation.replaceKey("/A", m_impl->actionObject(action));
    // The counterpart of the rule in setDestination: a link that receives an action gives up its
    // destination.
    if (annotation.getKey("/Subtype").isNameAndEquals("/Link")) annotation.removeKey("/Dest");
}

void PdfDocument::setOpen(const std::string& name, bool open) {
    Handle annotation = m_impl->annotationNamed(name);
    if (!annotation.getKey("/Subtype").isNameAndEquals("/Text")) return;
    annotation.replaceKey("/Open", Handle::newBool(open));
    // The note and its popup window each have an open state, so both are set to keep them in step.
    Handle popup = annotation.getKey("/Popup");
    if (popup.isDictionary()) popup.replaceKey("/Open", Handle::newBool(open));
}

namespace {
// The document written out as bytes.
std::string writtenBytes(QPDF& pdf) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    // The buffer is available only after write has finished. Its content is copied into the
    // string, so the result does not depend on the writer.
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}
}  // namespace

// Writes the current state with all edits made so far, not the bytes the document was read from.
// Errors from qpdf reach the caller as PdfObjectsError.
std::string PdfDocument::bytes() {
    try {
        return writtenBytes(m_impl->pdf);
    } catch (const std::exception& error) {
        throw PdfObjectsError(error.what());
    }
}

std::string PdfDocument::pageBytes(int page) {
    const auto pages = m_impl->pages();
    if (page < 0 || page >= static_cast<int>(pages.size()))
        throw PdfObjectsError(fmt::format("the document has no page {}", page + 1));
    try {
        QPDF single;
        single.emptyPDF();
        single.setSuppressWarnings(true);
        // Adding a page from another document copies it with the objects it refers to; false
        // appends it at the end. Stream data may still be read from the source while writing, so
        // this document must outlive the call to writtenBytes. The form in the catalog is not part
        // of the page and is not carried over.
        QPDFPageDocumentHelper(single).addPage(QPDFPageObjectHelper(pages[static_cast<std::size_t>(page)]), false);
        return writtenBytes(single);
    } catch (const std::exception& error) {
        throw PdfObjectsError(error.what());
    }
}

}  // namespace norvatek::pdfobjects
