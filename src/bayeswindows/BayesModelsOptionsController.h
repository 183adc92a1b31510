#pragma once
// The Bayes options window without its widgets: one option widget per option of every Bayes model, each
// with a distinct tag. Which widgets a model uses, and their defaults, come from two property lists
// ("BayesianModels": option name -> tag; "BayesianModelsDefaults": option name -> default, on the same
// paths). Set-up enables and fills the chosen model's widgets; OK posts "BayesModelsNotification", on which
// the models window that opened this window reads the widgets.

#include "platform/ControlBoard.h"
#include "platform/OptionalJson.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

enum class OptionWidgetKind { CheckBox, ComboBox, TextField, Button };

// One control of the options box on the window's board. A combo box is editable: its text is its value,
// its items the list. Unlike the other families' controls this one carries data beside its ControlState:
// the form it was declared with (outlet name, kind, tag), which the set-up finds it by and the window
// builds it from, and the green highlight of a field the chosen model uses, which only this window shows.
// They travel with the state because the set-up and the window's tests list the controls with them.
struct OptionWidget : ControlState {
    std::string name;
    OptionWidgetKind kind = OptionWidgetKind::TextField;
    long tag = 0;
    bool highlighted = false;  // a text field or combo box found by tag is drawn on green
};

class BayesModelsOptionsController {
public:
    // The window's controls in tag order (the options box's subviews), as the window loads them.
    static std::vector<OptionWidget> optionWidgets();

    BayesModelsOptionsController();

    // Every button enabled, every option control disabled and without its highlight.
    void windowDidLoad();
    // Enables and fills the widgets of the chosen model (and, for a Bayes network, of its estimator and
    // search); a search without options hides and closes the window at once.
    void defaultOptionsSetupModel();
    // The first control with this tag (highlighted when it holds text), or nothing.
    OptionWidget* getSubViewInViewWithTag(long tag);

    void okOptions();      // "Bayes Model Setup"; hides the window; posts the notification
    void cancelOptions();  // asks; on "Yes" closes the window without posting
    void resetOptions();   // asks; on "Yes" applies the defaults again

    // The control of that outlet name; throws InternalError for an undeclared name.
    OptionWidget& widget(std::string_view name) { return m_board[std::string(name)]; }
    const OptionWidget& widget(std::string_view name) const { return m_board.at(std::string(name)); }
    // The option controls in tag order.
    auto widgets() const {
        return m_tagOrder |
               std::views::transform([this](const std::string& name) -> const OptionWidget& { return m_board.at(name); });
    }
    // Every control on the board by its outlet name: the options and the OK, cancel and refresh buttons.
    BasicControlBoard<OptionWidget>& board() { return m_board; }

    // Values as the models window reads them: the number the text holds (0 for an empty field), the check
    // box's state, the text.
    long intValue(std::string_view name) const;
    double doubleValue(std::string_view name) const;
    bool state(std::string_view name) const;
    const std::string& stringValue(std::string_view name) const;
    // Whether every option of the set-up that needs a number (an enabled field or box the models window
    // reads as one) holds one or nothing; the first that holds other text is named in an alert.
    bool numbersHold() const;
    // The label the window shows beside a control: its outlet name in words ("maxNrOfParents" -> "Max nr of
    // parents").
    static std::string label(std::string_view name);

    // Set by the models window before each set-up.
    std::string bayesModelName, bayesNetEstimator, bayesNetAlgorithm, algorithmContext;

private:
    std::vector<std::string> m_tagOrder;  // filled as the board is declared
    BasicControlBoard<OptionWidget> m_board;

public:
    bool &okEnabled, &cancelEnabled, &refreshEnabled;
    bool visible = false;  // shown on screen
    bool closed = false;   // closed (not only hidden) by a cancel or a search without options
    // Called after every change of the controls or the window's state (the widgets follow it).
    std::function<void()> changed;

private:
    void applyTagMap(const nlohmann::ordered_json& tags, const nlohmann::ordered_json& defaults);
    void loadResources();
    void notifyChanged() const {
        if (changed) changed();
    }

    platform::OptionalJson m_bayesModelDict;
    platform::OptionalJson m_bayesDefaultsDict;
};

}  // namespace norvatek
