#pragma once
// The text options window without its widgets: the evaluator and search algorithm of the word selection,
// their option controls found by tag, filled with their defaults from two property lists
// ("TextAnalysisModels" maps each option key to its control's tag, "TextAnalysisModelsDefaults" to its
// default), the checks that keep evaluator and search compatible, and the OK, Cancel and Reset buttons.

#include "textwindows/TextControl.h"
#include "textwindows/TextOptionArrays.h"

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace norvatek {

// One option control of the window: its outlet name, tag and kind.
struct TextOptionControl {
    enum class Kind { CheckBox, ComboBox, TextField };
    const char* name;
    int tag;
    Kind kind;
    std::vector<std::string> items;  // a combo box's items
};

class TextOptionsController {
public:
    TextOptionsController();

    // The option controls of the window, in their order in the option box.
    static const std::vector<TextOptionControl>& optionControls();

    // Enables the buttons, disables every option control and reads the property lists (once).
    void windowDidLoad();
    // The control with this tag in the option box (none for an unknown tag); a text field or combo box
    // found gets a green background.
    TextControl* getSubViewInViewWithTag(int tag);

    void changeEvaluator();
    void changeSearchAlgorithm();
    void defaultOptionsSetupModel();
    // Takes the settings, unless a field that needs a number holds other text: that field is named in an
    // alert and the window stays open on it.
    void okOptions();
    void cancelOptions();
    void resetOptions();

    // The settings the controls show, as the panel copies them on OK: an empty field or a combo box without
    // a selected item gives 0.
    AttributeSelectionSettings settings() const;
    // Whether every enabled field that needs a number holds one or nothing; the first that holds other text
    // is named in an alert.
    bool numbersHold() const;
    // The label the window shows beside a control ("numberSelectAttributes" -> "Number select attributes").
    static std::string label(std::string_view name);

    // The control of this outlet name; an InternalError when the window has none of that name.
    TextControl& control(const std::string& name) { return m_controls[name]; }
    TextControls& controls() { return m_controls; }
    const TextControls& controls() const { return m_controls; }
    // Whether the control shows the green background of an option in use.
    bool highlighted(const std::string& name) const { return m_highlighted.contains(name); }

    std::string textModelName = "Attribute Selection";
    std::string textEvaluator;
    std::string textSearchAlgorithm;

    // Hides or closes the window (each may be empty).
    std::function<void()> hideWindow;
    std::function<void()> closeWindow;
    std::function<void()> controlsChanged;

    // Replaces the property lists (tests).
    void setPropertyLists(nlohmann::ordered_json models, nlohmann::ordered_json defaults);

private:
    void fillOptions(const nlohmann::ordered_json& map, const nlohmann::ordered_json& defaults, bool search);
    void notify();
    static bool isRankingEvaluator(const std::string& name);

    TextControls m_controls;
    std::map<std::string, bool> m_highlighted;
    platform::JsonValue m_textModelDict;
    platform::JsonValue m_textDefaultsDict;
    bool m_listsLoaded = false;
};

}  // namespace norvatek
