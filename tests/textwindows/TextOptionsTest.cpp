// The text options window without its widgets: evaluator and search kept compatible, option controls
// filled from the resource property lists, and its three buttons.

#include "textwindows/TextWindowFixture.h"

#include "attributeselection/BestFirst.h"
#include "attributeselection/CfsSubsetEval.h"
#include "attributeselection/CorrelationAttributeEval.h"
#include "attributeselection/GainRatioAttributeEval.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/InfoGainAttributeEval.h"
#include "attributeselection/OneRattributeEval.h"
#include "attributeselection/PrincipalComponents.h"
#include "attributeselection/Ranker.h"
#include "attributeselection/ReliefFAttributeEval.h"
#include "platform/NotificationCenter.h"
#include "textwindows/Messages.h"
#include "textwindows/TextOptionsController.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

using namespace norvatek;

namespace {

// Runs the options controller headless: a test moves a named control, calls the handler its widget
// would call, then reads back the controls and the recorded alerts. The current evaluator and
// search exist twice, as pop-up selections and as the fields textEvaluator and
// textSearchAlgorithm, so setting a pop-up alone is not a choice until its change handler has run.
// Filled controls pass through settings() into textoptions, which builds the option arrays that
// the evaluator and search classes parse. Questions put to the user take their answer from the
// fixture's alert recorder, which must be scripted beforehand.
class TextOptionsTest : public norvatek::testing::TextWindowFixture {
protected:
    // The window as the panel prepares it: the first evaluator and search, their defaults shown.
    std::unique_ptr<TextOptionsController> window() {
        auto w = std::make_unique<TextOptionsController>();
        w->windowDidLoad();
        w->textModelName = textwindow::kAttributeSelection;
        // No change handler runs during this preparation, so the two fields are copied from the
        // pop-ups by hand, before the defaults are filled for them.
        w->textEvaluator = w->control("evaluatorModel").selectedTitle();
        w->textSearchAlgorithm = w->control("searchAlgorithm").selectedTitle();
        w->defaultOptionsSetupModel();
        // Drops anything recorded while preparing, so that a test's checks for an empty alert list
        // concern its own actions.
        alerts().clear();
        return w;
    }
    // Moves the selection only; the caller still has to run changeEvaluator or
    // changeSearchAlgorithm. A title that is not in the pop-up fails the test, but the ASSERT
    // leaves just this helper and the caller carries on.
    static void choose(TextOptionsController& w, const char* popUp, const char* title) {
        ASSERT_TRUE(w.control(popUp).selectTitle(title)) << title;
    }
};

}  // namespace

TEST_F(TextOptionsTest, StartsWithTheSubsetEvaluatorAndBestFirstFilled) {
    auto w = window();
    EXPECT_EQ(w->textEvaluator, "CFS Subset");
    EXPECT_EQ(w->textSearchAlgorithm, "Best First");
    EXPECT_TRUE(w->control("missingAsSeparate").enabled);
    EXPECT_EQ(w->control("nonImprovingNodes").text, "5");
    EXPECT_TRUE(w->highlighted("nonImprovingNodes"));
    EXPECT_FALSE(w->control("proportionVariance").enabled) << "another evaluator's option";
}

TEST_F(TextOptionsTest, RankingEvaluatorsTakeRankerWithBothOptionSetsFilled) {
    for (const char* evaluator : {"Gain Ratio", "Info Gain Attribute", "One R", "Principal Components",
                                  "Relief Attribute"}) {
        // A new window per evaluator puts the search back to Best First, so finding Ranker below
        // is the work of this one changeEvaluator call.
        auto w = window();
        choose(*w, "evaluatorModel", evaluator);
        w->changeEvaluator();
        EXPECT_EQ(w->control("searchAlgorithm").selectedTitle(), "Ranker") << evaluator;
        EXPECT_EQ(w->textSearchAlgorithm, "Ranker");
        EXPECT_TRUE(w->control("numberSelectAttributes").enabled);
        EXPECT_EQ(w->control("numberSelectAttributes").text, "-1");
        EXPECT_TRUE(alerts().empty());
    }
    auto w = window();
    choose(*w, "evaluatorModel", "Principal Components");
    w->changeEvaluator();
    EXPECT_EQ(w->control("proportionVariance").text, "0.95");
    // Controls enabled for CFS Subset at the start are not disabled by the switch, so an enabled
    // control does not prove that its option belongs to the current evaluator.
    EXPECT_TRUE(w->control("missingAsSeparate").enabled) << "the earlier evaluator's controls stay enabled";

    // Best First with a ranking evaluator: an alert and back to Ranker, nothing refilled.
    w->control("proportionVariance").text = "0.5";
    choose(*w, "searchAlgorithm", "Best First");
    w->changeSearchAlgorithm();
    EXPECT_TRUE(alerts().contains(textwindow::kTextModelSetupTitle, textwindow::kRankingNeedsRankerText));
    EXPECT_EQ(w->control("searchAlgorithm").selectedTitle(), "Ranker");
    // The typed 0.5 differs from the default 0.95, so a refusal that also refilled the options
    // would show here.
    EXPECT_EQ(w->control("proportionVariance").text, "0.5");
}

TEST_F(TextOptionsTest, TheSubsetEvaluatorRefusesRanker) {
    auto w = window();
    choose(*w, "evaluatorModel", "Gain Ratio");
    w->changeEvaluator();
    // A marker value: the control still exists under Ranker, and the Best First default is 5, so 9
    // survives only if nothing refills it.
    w->control("nonImprovingNodes").text = "9";
    choose(*w, "evaluatorModel", "CFS Subset");
    w->changeEvaluator();
    EXPECT_TRUE(alerts().contains(textwindow::kTextModelSetupTitle, textwindow::kSubsetWithRankerText));
    // The refusal moves the search, not the evaluator: the pop-up goes from Ranker to Best First
    // while the evaluator chosen by the user is accepted.
    EXPECT_EQ(w->control("searchAlgorithm").selectedTitle(), "Best First");
    EXPECT_EQ(w->control("nonImprovingNodes").text, "9") << "the option controls are not refilled";

    // Choosing Best First then enables the direction and fills its options.
    choose(*w, "searchAlgorithm", "Best First");
    // Best First was already selected by the refusal; it is this handler that fills the options,
    // taking the marker from 9 back to 5.
    w->changeSearchAlgorithm();
    EXPECT_TRUE(w->control("directionSearch").enabled);
    EXPECT_EQ(w->control("nonImprovingNodes").text, "5");

    // The correlation evaluator forces no search.
    choose(*w, "searchAlgorithm", "Greedy Stepwise");
    w->changeSearchAlgorithm();
    choose(*w, "evaluatorModel", "Correlation Attribute");
    // The refusal of Ranker is still recorded from earlier in the test, and the check for no
    // alerts below would fail on it.
    alerts().clear();
    w->changeEvaluator();
    // Greedy Stepwise is neither of the two searches the window switches to by itself, so a forced
    // change could not go unnoticed.
    EXPECT_EQ(w->control("searchAlgorithm").selectedTitle(), "Greedy Stepwise");
    EXPECT_TRUE(alerts().empty());
}

TEST_F(TextOptionsTest, OkPostsTheNotificationAndResetRestoresTheDefaults) {
    auto w = window();
    int posts = 0, hides = 0;
    // The observer is registered under the fixture and its lambda refers to a local counter. It
    // must be removed before the test returns, so an ASSERT added in between would skip the
    // removal and leave a dangling reference for later posts.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, textwindow::kTextModelsNotification, [&](const platform::Notification&) { ++posts; });
    w->hideWindow = [&] { ++hides; };
    w->okOptions();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(alerts().contains(textwindow::kOptionsSetTitle, textwindow::kOptionsSetText));

    // Cancel answered "Yes" hides without posting.
    alerts().scriptAnswer(1);
    w->cancelOptions();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(hides, 2);

    // Reset: "No" changes nothing, "Yes" restores the current evaluator's and search's defaults.
    w->control("nonImprovingNodes").text = "42";
    // One changed option of each kind: the number belongs to Best First and the check box to CFS
    // Subset, so the reset has to cover the search and the evaluator alike.
    w->control("missingAsSeparate").on = true;
    alerts().scriptAnswer(0);
    w->resetOptions();
    EXPECT_EQ(w->control("nonImprovingNodes").text, "42");
    alerts().scriptAnswer(1);
    w->resetOptions();
    EXPECT_EQ(w->control("nonImprovingNodes").text, "5");
    EXPECT_FALSE(w->control("missingAsSeparate").on);
    EXPECT_TRUE(w->control("okButton").on);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(TextOptionsTest, MissingPropertyListsEnableNothing) {
    TextOptionsController w;
    // The lists are replaced before windowDidLoad, which is why this test cannot use window():
    // that helper returns a controller already loaded and filled.
    w.setPropertyLists(nlohmann::ordered_json::object(), nlohmann::ordered_json::object());
    w.windowDidLoad();
    w.textEvaluator = "Gain Ratio";
    w.textSearchAlgorithm = "Ranker";
    w.defaultOptionsSetupModel();
    // Walks the controller's own table of options, so a control added to that table is covered
    // without a change here.
    for (const auto& option : TextOptionsController::optionControls())
        EXPECT_FALSE(w.control(option.name).enabled) << option.name;
    EXPECT_TRUE(alerts().empty());
}

TEST_F(TextOptionsTest, TheSettingsReadEmptyFieldsAsZero) {
    auto w = window();
    choose(*w, "evaluatorModel", "Relief Attribute");
    w->changeEvaluator();
    w->control("threshold").text.clear();
    w->control("sigmaValue").text = "2.5";
    // An index of -1 means no item is selected; settings() turns that into 0, as it does the
    // cleared threshold.
    w->control("sampleSize").selected = -1;
    const auto s = w->settings();
    EXPECT_EQ(s.evaluatorModel, "Relief Attribute");
    EXPECT_EQ(s.searchAlgorithm, "Ranker");
    EXPECT_EQ(s.threshold, 0.0);
    // The fraction is kept at this stage. It is dropped later, on the way to the evaluator's
    // option array, as the next test shows.
    EXPECT_EQ(s.sigmaValue, 2.5);
    EXPECT_EQ(s.sampleSize, 0);
    // The fields left alone keep the defaults filled by changeEvaluator, so zero is the reading of
    // an empty field and not a general fallback.
    EXPECT_EQ(s.numberFolds, 10);
    EXPECT_EQ(s.numberSelectAttributes, -1);
}

// Every option array the window's choices give is one the receiving class reads: each evaluator with each
// search the window lets it keep, from the defaults the window fills in (the sigma of the relief evaluator
// was written "-A 2.000000", which the evaluator refused as not whole, so that word selection with it
// never ran). A sigma typed with a fractional part reads as its integer part.
TEST_F(TextOptionsTest, EveryOptionArrayOfTheWindowIsReadByItsClass) {
    // The keys must match the pop-up titles exactly, because settings() returns the title that is
    // looked up here. An evaluator added to the window without an entry fails the contains check.
    // Each call makes a new object, so options parsed for one pair cannot reach the next.
    const std::map<std::string, std::function<std::shared_ptr<ASEvaluation>()>> evaluators = {
        {"CFS Subset", [] { return std::make_shared<CfsSubsetEval>(); }},
        {"Correlation Attribute", [] { return std::make_shared<CorrelationAttributeEval>(); }},
        {"Gain Ratio", [] { return std::make_shared<GainRatioAttributeEval>(); }},
        {"Info Gain Attribute", [] { return std::make_shared<InfoGainAttributeEval>(); }},
        {"One R", [] { return std::make_shared<OneRattributeEval>(); }},
        {"Principal Components", [] { return std::make_shared<PrincipalComponents>(); }},
        {"Relief Attribute", [] { return std::make_shared<ReliefFAttributeEval>(); }},
    };
    const std::map<std::string, std::function<std::shared_ptr<ASSearch>()>> searches = {
        {"Ranker", [] { return std::make_shared<Ranker>(); }},
        {"Greedy Stepwise", [] { return std::make_shared<GreedyStepwise>(); }},
        {"Best First", [] { return std::make_shared<BestFirst>(); }},
    };
    // The items are copied, since the window is a temporary that is destroyed at the end of this
    // statement.
    const auto evaluatorTitles = window()->control("evaluatorModel").items;
    const auto searchTitles = window()->control("searchAlgorithm").items;
    // An empty list would skip the loops and let the test pass with nothing checked.
    ASSERT_FALSE(evaluatorTitles.empty());
    long walked = 0;
    for (const std::string& evaluator : evaluatorTitles) {
        for (const std::string& search : searchTitles) {
            SCOPED_TRACE(evaluator + " with " + search);
            auto w = window();
            choose(*w, "evaluatorModel", evaluator.c_str());
            w->changeEvaluator();
            choose(*w, "searchAlgorithm", search.c_str());
            w->changeSearchAlgorithm();
            alerts().clear();  // an incompatible pair was put right by the window, which said so
            // Holds the pair the window kept, which may differ from the pair chosen: Gain Ratio
            // with Best First comes back as Gain Ratio with Ranker. The lookups below therefore
            // use these names and not the loop variables.
            const AttributeSelectionSettings settings = w->settings();
            const auto evaluatorOptions = textoptions::evaluatorOptions(settings);
            ASSERT_TRUE(evaluatorOptions);
            ASSERT_TRUE(evaluators.contains(settings.evaluatorModel));
            ASSERT_TRUE(searches.contains(settings.searchAlgorithm));
            // The optional is const, so setOptions gets a modifiable copy.
            auto evaluatorArray = *evaluatorOptions;
            auto searchArray = textoptions::searchOptions(settings, 10);
            EXPECT_NO_THROW(evaluators.at(settings.evaluatorModel)()->setOptions(evaluatorArray));
            EXPECT_NO_THROW(searches.at(settings.searchAlgorithm)()->setOptions(searchArray));
            // The list was emptied after the pop-up changes, so an alert here comes from building
            // or parsing the options. The streamed text is evaluated only on failure, when there
            // is a last alert to quote.
            EXPECT_TRUE(alerts().empty()) << alerts().last().informativeText;
            ++walked;
        }
    }
    // Confirms that no pair was passed over; seven evaluators with three searches, for example,
    // make 21.
    EXPECT_EQ(walked, static_cast<long>(evaluatorTitles.size() * searchTitles.size()));

    // 7.9 is the telling case: it must give 7, where rounding would give 8.
    for (const auto& [typed, sigma] : {std::pair{"2.5", 2L}, std::pair{"3", 3L}, std::pair{"7.9", 7L}}) {
        auto w = window();
        choose(*w, "evaluatorModel", "Relief Attribute");
        w->changeEvaluator();
        w->control("sigmaValue").text = typed;
        auto options = *textoptions::evaluatorOptions(w->settings());
        ReliefFAttributeEval relief;
        relief.setOptions(options);
        EXPECT_EQ(relief.getSigma(), sigma) << typed;
        EXPECT_TRUE(alerts().empty());
    }
}
