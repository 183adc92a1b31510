/*
 * Drives the Bayes models window the way a user would, but through plain fields and method calls.
 * A test gets a window from the fixture, sets a control's column, row, text or flag, and then
 * calls the action method, because setting the field alone triggers nothing. The usual path is
 * model, dependent and predictors, then search algorithm, set-up and OK in the options window,
 * then the run, which leaves its result in option strings, report text, files, alerts and a status
 * line. Alerts, the status message, the notification centre, the random generator and the time
 * zone live outside the window, so tests clear, seed or restore them around the step they check.
 */
#include "../platform/ProcessLocaleScope.h"
#include "BayesWindowFixture.h"
#include "DataShapes.h"
#include "ReportMask.h"

#include "bayesnet/BayesNet.h"
#include "bayesnet/Messages.h"
#include "classifiers/bayes/AODE.h"
#include "classifiers/bayes/BayesianLogisticRegression.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "text/DMNBtext.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <filesystem>
#include <regex>

namespace norvatek::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace bayeswinmsg;
namespace fs = std::filesystem;


// ---- Variable lists and model choice ------------------------------------------------------------------------

TEST_F(BayesWindowTest, TheBrowserLeavesOutIdentifierColumnsAndNeverOffersTheDependentBack) {
    auto w = window();
    // Sorted without regard to case; "observation" and "IDENTIFIER" never listed.
    EXPECT_THAT(w->variablesBrowserBayes.rows, ElementsAre("Age", "Group", "Height", "Sex", "Visit"));
    // select() only moves the choice; selectDependent() is the action that rebuilds the browser.
    // ASSERT stops the test here if the name is not offered, since the later lists depend on it.
    ASSERT_TRUE(w->dependentVariable.select("Group"));
    w->selectDependent();
    EXPECT_THAT(w->variablesBrowserBayes.rows, ElementsAre("Age", "Height", "Sex", "Visit"));

    // "The others": every name not chosen before, and never the dependent.
    w->variablesBrowserBayes.selected = {true, false, false, false};  // Age
    // Column 2 turns the chosen set round: with Age chosen, the refreshed table lists the three
    // remaining names.
    w->selectVariableMatrix.column = 2;
    w->refreshTable();
    EXPECT_THAT(w->variablesBrowserBayes.rows, ElementsAre("Height", "Sex", "Visit"));
    // In this mode the listed rows themselves become the predictors; no row needs to be flagged
    // first.
    w->rowSelected();
    EXPECT_THAT(w->selectedVariables(), ElementsAre("Height", "Sex", "Visit"));
}

TEST_F(BayesWindowTest, AModelChoiceNeedsNativeDataAndSetsTheButtons) {
    auto csv = window("CSV");
    // The refusal leaves the model empty as well as raising the alert, so later steps cannot take
    // the rejected choice for a valid one.
    csv->bayesModels.select(kNaiveBayes);
    csv->modelSelection();
    EXPECT_TRUE(alerts().contains(kFormatTitle, kFormatText));
    EXPECT_TRUE(csv->bayesModel().empty());

    auto w = window();
    // The two flags hold the expected state of the set-up and run buttons. In these cases exactly
    // one is true: a search with options must be set up before it can run, while the fixed
    // family's first entry can run at once.
    struct Case {
        long family;
        std::string context, firstAlgorithm;
        bool setup, run;
    };
    for (const Case& c : {Case{0, kGlobal, "Genetic Search Global", true, false},
                          Case{1, kLocal, "Genetic Search Local", true, false},
                          Case{2, kFixed, kNaiveBayes, false, true},
                          Case{3, kConditionalIndependence, "Conditional Independence Search", true, false}}) {
        w->bayesModels.select(kBayesNetwork);
        w->searchAlgorithMatrix.column = c.family;
        // Changing the family refills the algorithm list and picks its first entry. The buttons
        // must follow that entry although searchAlgorithmSelection() is not called here.
        w->searchMatrix();
        EXPECT_EQ(w->algorithmContext(), c.context);
        EXPECT_EQ(w->bayesNetAlgorithmName(), c.firstAlgorithm);
        EXPECT_EQ(w->setupModelButtonEnabled, c.setup) << c.context;
        EXPECT_EQ(w->runModelButtonEnabled, c.run) << c.context;
    }
    EXPECT_THAT(w->bayesNetEstimator.items, ElementsAre(kBMAEstimator, kMultinomialBMAEstimator, kSimpleEstimator));
    w->searchAlgorithMatrix.column = 2;
    w->searchMatrix();
    // FromFile is not the first entry of the fixed family, so it has to be chosen explicitly; like
    // the first one, it has nothing to set up.
    ASSERT_TRUE(w->bayesNetAlgorithm.select(kFromFile));
    w->searchAlgorithmSelection();
    EXPECT_FALSE(w->setupModelButtonEnabled);
    EXPECT_TRUE(w->runModelButtonEnabled);
}

// ---- Options window ----------------------------------------------------------------------------------------------

TEST_F(BayesWindowTest, EveryOptionOfTheResourcesNamesAWidgetOfThatNameAndHasADefault) {
    // The two resources are trees of the same shape: one holds a widget tag at each option, the
    // other the default value under the same keys.
    const auto models = readPropertyListResource(kModelsResource);
    const auto defaults = readPropertyListResource(kDefaultsResource);
    ASSERT_EQ(models.size(), 10u);
    const auto widgets = BayesModelsOptionsController::optionWidgets();
    long options = 0, searches = 0;
    // A std::function with a written type, because the lambda calls itself for nested objects. It
    // returns void, as ASSERT requires, and a failed ASSERT leaves just the current level of the
    // walk.
    std::function<void(const nlohmann::ordered_json&, const nlohmann::ordered_json&, const std::string&)> walk =
        [&](const nlohmann::ordered_json& tags, const nlohmann::ordered_json& values, const std::string& path) {
            for (const auto& [key, value] : tags.items()) {
                if (value.is_number()) {
                    ++options;
                    // The widget is found by its tag and then compared by name, so a tag that
                    // points to another option's widget fails here even though a widget was found.
                    const auto widget = std::find_if(widgets.begin(), widgets.end(),
                                                     [&](const OptionWidget& w) { return w.tag == value.get<long>(); });
                    ASSERT_NE(widget, widgets.end()) << path << key;
                    EXPECT_EQ(widget->name, key) << path;
                    EXPECT_TRUE(values.contains(key)) << path << key;
                } else if (value.is_object()) {
                    ASSERT_TRUE(values.contains(key)) << path << key;
                    // Tags and defaults go down together, which keeps both at the same place in
                    // their trees; the path serves only the failure messages.
                    walk(value, values[key], path + key + "/");
                } else {
                    ++searches;  // an algorithm without options
                }
            }
        };
    walk(models, defaults, "");
    // The walk counts an entry as a search only if it is neither a number nor an object. Searches
    // that carry options are objects, so they are added here by the size of their family; the
    // fixed family adds 0.
    for (const auto& [family, algorithms] : models[kBayesNetwork][kSearchAlgorithmKey].items())
        searches += family == kFixed ? 0 : static_cast<long>(algorithms.size());
    EXPECT_EQ(searches, 19);  // 18 searches and FromFile
    EXPECT_GT(options, 100);
}

// Follows one options window through its whole life: set-up, OK, second set-up, cancel, reset, and
// a search that has no options.
TEST_F(BayesWindowTest, SetUpEnablesTheModelsWidgetsWithDefaultsAndOkPostsTheNotification) {
    auto w = window();
    choose(*w, kBayesNetwork, "Sex", {"Age", "Group"});
    w->searchAlgorithMatrix.column = 1;
    w->searchMatrix();
    ASSERT_TRUE(w->bayesNetAlgorithm.select("K2 Local"));
    w->searchAlgorithmSelection();
    w->bayesModelSetup();
    // This reference is used through all the later set-ups, so the window has to keep the same
    // options controller rather than make a new one each time.
    auto& options = *w->bayesOptionsController();
    EXPECT_TRUE(w->runModelButtonEnabled);
    // Collected in the order of the widget table. ElementsAre therefore checks the order as well
    // as that no widget of another model is left enabled.
    std::vector<std::string> enabled;
    for (const auto& widget : options.widgets())
        if (widget.enabled) enabled.push_back(widget.name);
    EXPECT_THAT(enabled, ElementsAre("initAsNaiveBayes", "markovBlanket", "randomOrder", "scoreType", "maxNrOfParents"));
    EXPECT_TRUE(options.widget("initAsNaiveBayes").on);   // default YES
    EXPECT_FALSE(options.widget("randomOrder").on);       // default NO
    EXPECT_TRUE(options.widget("scoreType").highlighted);
    EXPECT_EQ(options.widget("scoreType").items, BayesNetworkModelsController::scoreTypes());

    // The fields hold text; OK turns them into typed options, here "2" into the number 2 checked
    // below.
    options.widget("maxNrOfParents").text = "2";
    options.widget("scoreType").text = "MDL";
    int posts = 0;
    // The observer captures a local counter by reference, so it is removed right after the one
    // call it counts; left registered, it would write to a dead variable after the test.
    platform::NotificationCenter::defaultCenter().addObserver(this, kBayesModelsNotification,
                                                              [&](const platform::Notification&) { ++posts; });
    options.okOptions();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(alerts().contains(kSetupTitle, kSetupText));
    EXPECT_FALSE(options.visible);
    EXPECT_EQ(w->options().maxNrOfParents, 2);
    EXPECT_EQ(w->options().scoreTypeName, "MDL");
    // The next set-up can be confirmed, cancelled and reset again.
    w->bayesModelSetup();
    EXPECT_TRUE(options.okEnabled && options.cancelEnabled && options.refreshEnabled);

    // Cancelling after an edit posts nothing: the fields keep the values of the last OK.
    options.widget("maxNrOfParents").text = "5";
    // The answer is queued before the call that asks the question, because cancelOptions() needs
    // it while it is running.
    alerts().scriptAnswer(1);  // "Yes"
    options.cancelOptions();
    EXPECT_TRUE(options.closed);
    // Still 2 from the last OK, not the 5 typed afterwards: editing a field changes no option
    // until OK.
    EXPECT_EQ(w->options().maxNrOfParents, 2);

    // Reset gives the defaults back.
    alerts().scriptAnswer(1);
    options.resetOptions();
    // Reset goes back to the resource's default of 1, not to the 2 that was last confirmed.
    EXPECT_EQ(options.widget("maxNrOfParents").text, "1");

    // A search without options closes the window at once.
    w->searchAlgorithMatrix.column = 2;
    w->searchMatrix();
    ASSERT_TRUE(w->bayesNetAlgorithm.select(kFromFile));
    // With FromFile there is nothing to confirm, so set-up leaves the window closed and OK
    // disabled.
    w->bayesModelSetup();
    EXPECT_TRUE(options.closed);
    EXPECT_FALSE(options.okEnabled);
}

// Several options windows can post the same notification, so the models window has to tell its own
// from the others.
TEST_F(BayesWindowTest, OnlyTheWindowsOwnOptionsWindowIsGathered) {
    auto w = window();
    // 3 is neither the default 1 nor a value from the other window, so any gathering at the wrong
    // moment would show.
    w->options().maxNrOfParents = 3;
    // An options window opened elsewhere (the application menu) posts before this one has its own.
    BayesModelsOptionsController menuWindow;
    menuWindow.okOptions();
    EXPECT_EQ(w->options().maxNrOfParents, 3);

    choose(*w, kBayesNetwork, "Sex", {"Age"});
    w->searchAlgorithMatrix.column = 1;
    w->searchMatrix();
    ASSERT_TRUE(w->bayesNetAlgorithm.select("K2 Local"));
    w->bayesModelSetup();
    menuWindow.widget("maxNrOfParents").text = "9";
    menuWindow.okOptions();
    // The three values tell the outcomes apart: 9 would mean the other window's field was read, 3
    // that this window's own fields were not gathered, and 1 that they were.
    EXPECT_EQ(w->options().maxNrOfParents, 1);  // this window's default, not the menu window's 9
}

// ---- Run checks and evaluation options ------------------------------------------------------------------------

TEST_F(BayesWindowTest, AModelTheDataCannotTakeIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::string model, dependent;
        std::vector<std::string> predictors;
        bool refused;
    };
    // The pairs isolate the cause. Age alone suits naive Bayes elsewhere, so Visit is what it
    // refuses; logistic regression takes the same predictors with Sex but not with Group, so there
    // it is the class; HNB refuses the numeric Age, while AODE accepts the nominal Sex.
    for (const Case& c : {Case{kNaiveBayes, "Group", {"Age", "Visit"}, true},
                          Case{kBayesianLogistic, "Group", {"Age", "Height"}, true},
                          Case{kBayesianLogistic, "Sex", {"Age", "Height"}, false},
                          Case{kHNB, "Group", {"Age", "Sex"}, true},
                          Case{kAODE, "Group", {"Sex"}, false}}) {
        auto w = window();
        // Cleared for each case so that positions 0 and 1 below belong to this case and not to the
        // one before.
        alerts().clear();
        choose(*w, c.model, c.dependent, c.predictors);
        w->validationMatrix.row = 3;  // training data
        // The cache folder may not exist yet, and a directory_iterator on a missing folder throws,
        // so that counts as 0 files.
        const auto filesBefore = fs::exists(caches()) ? std::distance(fs::directory_iterator(caches()), {}) : 0;
        w->bayesModelRun();
        EXPECT_EQ(w->dataNotCapable(), c.refused) << c.model;
        if (c.refused) {
            // At least two alerts must be there before they are read by position. The refusal
            // comes first and the error second, and both give the same explanation.
            ASSERT_GE(alerts().count(), 2u);
            EXPECT_EQ(alerts().alerts()[0].title, kRequirementRefusedTitle);
            EXPECT_EQ(alerts().alerts()[1].title, kRequirementErrorTitle);
            EXPECT_EQ(alerts().alerts()[0].informativeText, alerts().alerts()[1].informativeText);
            EXPECT_TRUE(w->outputFilelist().empty());
            EXPECT_EQ(fs::exists(caches()) ? std::distance(fs::directory_iterator(caches()), {}) : 0, filesBefore)
                << c.model;
        } else {
            EXPECT_EQ(w->outputFilelist().size(), 1u) << c.model;
        }
    }
}

TEST_F(BayesWindowTest, ARunOnDataThatIsNotNativeOrWithoutPredictorsIsRefused) {
    struct Case {
        std::string format;
        std::vector<std::string> predictors;
        std::string title, text;
    };
    for (const Case& c : {Case{"CSV", {"Age", "Sex"}, kFormatTitle, kFormatText},
                          Case{"zorid", {}, kNoPredictorsTitle, kNoPredictorsText}}) {
        auto w = window(c.format);
        choose(*w, kNaiveBayes, "Group", c.predictors);
        w->validationMatrix.row = 3;
        // Cleared after the choices, because choosing a model on data that is not native already
        // raises the format alert; the count of 1 below is for the run alone.
        alerts().clear();
        w->bayesModelRun();
        ASSERT_EQ(alerts().count(), 1u) << c.title;
        EXPECT_EQ(alerts().last().title, c.title);
        EXPECT_EQ(alerts().last().informativeText, c.text);
        EXPECT_TRUE(w->outputFilelist().empty()) << c.title;
        EXPECT_EQ(w->outputResults(), "") << c.title;
    }
}

TEST_F(BayesWindowTest, ValidationChoicesBecomeEvaluationOptions) {
    auto w = window();
    // Empty split and seed fields stand for their fallbacks, and folds is a position in the list,
    // not a number of folds.
    struct Case {
        long row;
        std::string split, seed;
        std::optional<std::size_t> folds;
        bool preserve;
        std::vector<std::string> expected;
    };
    // Rows are 0 percentage split, 1 cross-validation, 3 training data. Empty fields give 67
    // percent, seed 7 and 10 folds; position 1 in the folds list gives "-x 3". The order of the
    // strings counts, with -preserve-order between the split and the seed.
    for (const Case& c : {Case{0, "", "", {}, false, {"-split-percentage 67", "-s 7"}},
                          Case{0, "50", "1", {}, false, {"-split-percentage 50", "-s 1"}},
                          Case{0, "80", "", {}, true, {"-split-percentage 80", "-preserve-order", "-s 7"}},
                          Case{1, "", "", {}, false, {"-s 7", "-x 10"}},
                          Case{1, "", "3", 1, false, {"-s 3", "-x 3"}},
                          Case{3, "", "", {}, false, {"-no-cv", "-s 7"}}}) {
        w->validationMatrix.row = c.row;
        w->pctSplitField.text = c.split;
        w->seedField.text = c.seed;
        w->runsCombobox.selected = c.folds;
        w->preserveOrderButton.on = c.preserve;
        EXPECT_EQ(w->validationOptions(), c.expected) << c.row;
    }

    // Supplied validation data: cancel, continue, a missing file, a good file.
    w->validationMatrix.row = 2;
    w->seedField.text.clear();
    w->runsCombobox.selected.reset();
    // Answer 2 cancels and gives an empty optional, which differs from an empty list of options.
    alerts().scriptAnswer(2);
    EXPECT_FALSE(w->validationOptions());
    // Answer 1 goes on without a file and falls back to cross-validation with the default seed and
    // folds.
    alerts().scriptAnswer(1);
    EXPECT_EQ(w->validationOptions(), (std::vector<std::string>{"-s 7", "-x 10"}));
    const auto file = root() / "valid.zorid";
    writeFile(file, "x");
    // The file chooser is a replaceable service. This one reports a successful choice of a path
    // that does not exist, so the window must check the file itself.
    w->services().chooseValidationFile = [&] {
        return ValidationFileChoice{ValidationFileChoice::Outcome::Chosen, (root() / "gone").string()};
    };
    alerts().clear();
    EXPECT_FALSE(w->validationOptions());
    EXPECT_TRUE(alerts().contains(kMissingModelDataTitle, kMissingModelDataText));
    w->services().chooseValidationFile = [&] {
        return ValidationFileChoice{ValidationFileChoice::Outcome::Chosen, file.string()};
    };
    // With a validation file the options name it after -T and carry no -x, since no folds are
    // needed.
    EXPECT_EQ(w->validationOptions(), (std::vector<std::string>{"-T " + file.string(), "-s 7"}));
}

// A validation file whose labels first appear in another order than the workspace data's (a delimited text
// file numbers them as its rows show them): the model is tested on it. It was refused as "Train and test file
// not compatible!".
TEST_F(BayesWindowTest, AValidationFileWhoseLabelsComeInAnotherOrderIsTestedOn) {
    auto w = window();
    choose(*w, kNaiveBayes, "Group", {"Age", "Height", "Sex"});
    // The same structure the window builds for its own run, so the written file differs from the
    // training data in label order and not in its columns.
    const auto structure = w->newStructure("Group", {"Age", "Height", "Sex"});
    ASSERT_TRUE(structure);
    const auto file = root() / "valid.csv";
    ASSERT_TRUE(DataSourcesConverters().write(file.string(), testing::withLabelsInAnotherOrder(*structure)));
    w->validationMatrix.row = 2;
    w->services().chooseValidationFile = [&] {
        return ValidationFileChoice{ValidationFileChoice::Outcome::Chosen, file.string()};
    };
    alerts().clear();
    alerts().scriptAnswer(0);
    w->bayesModelRun();
    // The heading proves that the file was really tested on; a run that fell back to another
    // validation would not print it.
    EXPECT_NE(w->outputResults().find("=== Error on test data ==="), std::string::npos) << w->outputResults();
    for (const auto& a : alerts().alerts()) EXPECT_EQ(a.informativeText.find("not compatible"), std::string::npos);
}

// The percentage split shuffles with the seed the window shows: two runs of the same model give the same
// report, the one the learner gives alone with that seed (the split once drew unseeded: 19 and then 20 of
// 66 rows correct).
TEST_F(BayesWindowTest, APercentageSplitDrawsWithTheSeedShown) {
    auto w = window();
    choose(*w, kNaiveBayes, "Group", {"Age", "Height", "Sex"});
    w->validationMatrix.row = 0;
    // The field starts at "1", which differs from the 7 used when it is empty, so the options
    // below show that the visible seed was taken.
    ASSERT_EQ(w->seedField.text, "1");
    const auto report = [&] {
        w->bayesModelRun();
        const std::string text = w->outputResults();
        // Cuts off the header, which ends at the first blank line and holds the date, so that two
        // runs can be compared.
        return maskMeasured(text.substr(text.find("\n\n") + 2));
    };
    const std::string first = report();
    EXPECT_THAT(w->bayesOptions(), ElementsAre("-split-percentage 67", "-s 1"));
    EXPECT_EQ(report(), first);
    AbstractClassifier runner;
    NaiveBayes alone;
    // Puts the shared generator in an arbitrary state, so the reports can agree only if -s 1 alone
    // decides the split.
    platform::random::seedFromSystem();
    EXPECT_EQ(first, maskMeasured(runner.runClassifier(alone, w->newStructure("Group", {"Age", "Height", "Sex"}),
                                                      {"-split-percentage 67", "-s 1"})));
}

// A network searched in a random order of its variables learns the same network on every run with the
// seed the window shows, whatever the validation (the seed once went only with the folds and an unordered
// split, so that a run on the training rows drew its order unseeded).
TEST_F(BayesWindowTest, ARandomOrderSearchRepeatsWithTheSeedShownUnderEveryValidation) {
    auto w = window();
    choose(*w, kBayesNetwork, "Sex", {"Age", "Group", "Height"});
    w->searchAlgorithMatrix.column = 1;
    w->searchMatrix();
    ASSERT_TRUE(w->bayesNetAlgorithm.select("K2 Local"));
    w->searchAlgorithmSelection();
    w->bayesModelSetup();
    w->bayesOptionsController()->widget("randomOrder").on = true;
    // A naive Bayes start already gives each predictor the class as its parent, and the default
    // maximum is one parent, so with it on the variable order would have no effect to test.
    w->bayesOptionsController()->widget("initAsNaiveBayes").on = false;
    w->bayesOptionsController()->okOptions();
    ASSERT_EQ(w->seedField.text, "1");
    const auto report = [&](std::uint64_t state) {
        // Whatever the process-wide generator holds before the run.
        platform::random::seed(state);
        w->bayesModelRun();
        const std::string text = w->outputResults();
        return maskMeasured(text.substr(text.find("\n\n") + 2));
    };
    // Training data and percentage split.
    for (const long row : {3L, 0L}) {
        SCOPED_TRACE(row);
        w->validationMatrix.row = row;
        // With the order kept the split itself shuffles nothing, which leaves the search as the
        // step that needs the seed.
        w->preserveOrderButton.on = true;
        const std::string first = report(1);
        EXPECT_THAT(first, HasSubstr("Correctly Classified"));
        // Four variables have 24 possible orders, so one matching run could be chance; six more
        // starting states make that unlikely.
        for (const std::uint64_t state : {2u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(report(state), first);
    }
}

TEST_F(BayesWindowTest, OptionFieldsReachTheLearners) {
    auto w = window();
    auto& o = w->options();
    // Values at the edge of what the learners take: 0 iterations reach them as 10, and the
    // fractions lose their decimals, 1.9 becoming 1 and 2.7 becoming 2.
    o.maxIterations = 0;
    o.frequencyLimit = 1.9;
    o.criticalValue = 2.7;
    o.useMEstimate = true;
    o.MEstimateWeight = 0.5;
    o.hyperparameterSelection = 2;
    o.priorClass = 2;
    // Goes through modelSelection() because configuredClassifier() builds the model currently
    // chosen, from the option values set above.
    auto configured = [&](const char* model) {
        w->bayesModels.select(model);
        w->modelSelection();
        return w->configuredClassifier();
    };
    // The cast gives null if the window built another type, and the ASSERT then stops before the
    // getters are called.
    const auto blr = std::dynamic_pointer_cast<BayesianLogisticRegression>(configured(kBayesianLogistic));
    ASSERT_TRUE(blr);
    EXPECT_EQ(blr->getMaxIterations(), 10);
    EXPECT_EQ(blr->getHyperparameterSelection().getSelectedTag()->getID(), 2);
    EXPECT_EQ(blr->getPriorClass().getSelectedTag()->getID(), 2);
    const auto dmnb = std::dynamic_pointer_cast<DMNBtext>(configured(kDMNB));
    ASSERT_TRUE(dmnb);
    EXPECT_EQ(dmnb->getNumIterations(), 10);
    const auto aode = std::dynamic_pointer_cast<AODE>(configured(kAODE));
    ASSERT_TRUE(aode);
    EXPECT_EQ(aode->getFrequencyLimit(), 1);
    EXPECT_EQ(aode->getWeight(), 1);  // 0.5 truncates to 0, raised to 1
    const auto aodesr = std::dynamic_pointer_cast<AODEsr>(configured(kAODEsr));
    ASSERT_TRUE(aodesr);
    EXPECT_EQ(aodesr->getCriticalValue(), 2);
    // Added to the list first so that it can be selected at all; a name without a learner then
    // yields null.
    w->bayesModels.items.push_back("Not A Model");
    EXPECT_FALSE(configured("Not A Model"));

    // Score and cross-validation names: an unknown one is the first code.
    EXPECT_EQ(BayesNetworkModelsController::scoreTypeCode(""), 0);
    EXPECT_EQ(BayesNetworkModelsController::scoreTypeCode("AIC"), 4);
    EXPECT_EQ(BayesNetworkModelsController::cvTypeCode("Cumulative-CV"), 2);
    EXPECT_EQ(BayesNetworkModelsController::cvTypeCode("k-fold"), 0);
}

TEST_F(BayesWindowTest, ReportOptionsFollowTheCheckBoxesButTheDiscriminativeModelGetsNoClassDetails) {
    auto w = window();
    choose(*w, kDMNB, "Sex", {"Age"});
    w->modelClassOutputButton.on = true;
    w->modelEntropyOutputButton.on = true;
    w->validationMatrix.row = 3;
    w->bayesModelRun();
    // The class details box is on, yet "-i" is absent; "-k" from the entropy box still gets
    // through.
    EXPECT_EQ(std::count(w->bayesOptions().begin(), w->bayesOptions().end(), "-i"), 0);
    EXPECT_EQ(w->bayesOptions()[0], "-no-cv");
    EXPECT_EQ(w->bayesOptions()[1], "-s 1");
    EXPECT_EQ(w->bayesOptions()[2], "-k");

    // The check boxes and the validation row stay as they were, so the "-i" that now appears comes
    // from the change of model alone.
    choose(*w, kNaiveBayes, "Sex", {"Age"});
    w->bayesModelRun();
    EXPECT_THAT(std::vector<std::string>(w->bayesOptions().begin(), w->bayesOptions().begin() + 4),
                ElementsAre("-no-cv", "-s 1", "-i", "-k"));
}

// ---- The model dataset and the report files --------------------------------------------------------------------

// The report's date has the form of every other report's, whatever the user's locale: under German it read
// "17.12.2026, 03:28:27 GMT+13:45".
TEST_F(BayesWindowTest, TheReportsDateHasTheOneFormOfReports) {
    const norvatek::testing::ProcessLocaleScope scope("de_DE.UTF-8");
    platform::setDefaultTimeZone("Pacific/Chatham");
    auto w = window();
    choose(*w, kNaiveBayes, "Group", {"Age", "Height", "Sex"});
    w->validationMatrix.row = 3;
    w->bayesModelRun();
    // Nothing restores the time zone by itself, unlike the locale scope, so it is set back before
    // the checks.
    platform::setDefaultTimeZone("UTC");
    const std::string report = w->outputResults();
    // The date stands on the report's first line; regex_match requires that whole line to fit,
    // with nothing before or after.
    const std::string line = report.substr(0, report.find('\n'));
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(Date: [A-Z][a-z]{2} \d{1,2}, \d{4}, \d{1,2}:\d{2}:\d{2} [AP]M GMT\+13:45)")))
        << line;
}

TEST_F(BayesWindowTest, TheModelDatasetKeepsDoublePrecisionAndPutsTheClassLast) {
    auto w = window();
    // Group is given both as dependent and among the predictors; it must appear once, and last.
    const auto model = w->newStructure("Group", {"Age", "Group", "Sex"});
    ASSERT_TRUE(model);
    ASSERT_EQ(model->numAttributes(), 3);
    EXPECT_EQ(model->attributeIndex(0)->name(), "Age");
    EXPECT_EQ(model->attributeIndex(2)->name(), "Group");
    EXPECT_EQ(model->classIndex(), 2);
    // A float near 20 moves in steps of about 0.0000019, so it would store this as exactly 20. The
    // exact comparison therefore fails if the value passes through single precision.
    EXPECT_EQ(model->instance(0)->valueIndex(0), 20.0000001);
    EXPECT_FALSE(w->newStructure("Nothing", {"Age"}));
}

TEST_F(BayesWindowTest, ARunWritesItsReportListsItAndShowsIt) {
    // The time is 5 March 2014, 12:00 UTC; noon keeps the date the same in most time zones.
    EXPECT_EQ(BayesNetworkModelsController::reportFileName(kNaiveBayes, 1394020800.0), "zorid_Naive Bayes_5-Mar-14");
    EXPECT_EQ(BayesNetworkModelsController::tableRowText("/x/zorid_Naive Bayes_5-Mar-14"),
              "zorid_Naive Bayes_5-Mar-14");

    auto w = window();
    choose(*w, kNaiveBayes, "Group", {"Age", "Height", "Sex"});
    w->validationMatrix.row = 1;
    w->seedField.text.clear();
    w->bayesModelRun();
    ASSERT_EQ(w->outputFilelist().size(), 1u);
    const std::string path = w->outputFilelist()[0];
    EXPECT_EQ(fs::path(path).parent_path(), caches());
    // rfind with position 0 tests for a prefix. The rest of the name is the day of the run and is
    // left open.
    EXPECT_EQ(fs::path(path).filename().string().rfind("zorid_Naive Bayes_", 0), 0u);
    EXPECT_TRUE(alerts().contains(kExecutedSuccessfully, kResultsInViewer));
    EXPECT_EQ(platform::currentStatusMessage(), kRunFinishedStatus);
    EXPECT_THAT(w->bayesOptions(), ElementsAre("-s 7", "-x 10"));

    // The file holds the header and the evaluation that the learner gives alone with the same options.
    const std::string report = readFile(path);
    EXPECT_EQ(report, w->outputResults());
    EXPECT_EQ(report.rfind("Date: ", 0), 0u);
    EXPECT_THAT(report, HasSubstr("\nModel: Naive Bayes\n===============================\n\n"));
    AbstractClassifier runner;
    NaiveBayes alone;
    const std::string expected =
        runner.runClassifier(alone, w->newStructure("Group", {"Age", "Height", "Sex"}), {"-s 7", "-x 10"});
    // Without this, two empty texts would count as equal below.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(maskMeasured(report.substr(report.find("\n\n") + 2)), maskMeasured(expected));
    EXPECT_EQ(w->outputText(), "\n\nOutput: " + path + "\n" + report);

    // A second run the same day, on the training data, keeps its own file beside the first; each row shows
    // its own run.
    w->validationMatrix.row = 3;
    w->bayesModelRun();
    ASSERT_EQ(w->outputFilelist().size(), 2u);
    const std::string second = w->outputFilelist()[1];
    // The day is part of the name, so a second run would otherwise overwrite the first; the suffix
    // "_2" keeps both.
    EXPECT_EQ(second, path + "_2");
    EXPECT_EQ(readFile(path), report);
    EXPECT_EQ(readFile(second), w->outputResults());
    w->clearOutput();
    // outputResults() now holds the second run, so showing the first again has to come from its
    // own file. clearOutput() empties the text but keeps the list.
    w->tableViewSelectionDidChange(0);
    EXPECT_EQ(w->outputText(), "\n\nOutput: " + path + "\n" + report);
    w->clearOutput();
    w->tableViewSelectionDidChange(1);
    EXPECT_EQ(w->outputText(), "\n\nOutput: " + second + "\n" + readFile(second));
}

TEST_F(BayesWindowTest, AReportThatCannotBeWrittenIsReportedAndNotListed) {
    auto w = window();
    choose(*w, kNaiveBayes, "Group", {"Age"});
    w->validationMatrix.row = 3;
    // A folder where the report file would go.
    const auto blocked = caches() / BayesNetworkModelsController::reportFileName(
                                        kNaiveBayes, std::chrono::duration<double>(
                                                         std::chrono::system_clock::now().time_since_epoch())
                                                         .count());
    // The folder takes the exact name of today's report and is not empty, so a file can neither be
    // opened there nor simply replace it.
    fs::create_directories(blocked / "inside");
    w->bayesModelRun();
    EXPECT_TRUE(alerts().contains(kReportWriteTitle));
    EXPECT_TRUE(w->outputFilelist().empty());
    EXPECT_TRUE(w->outputText().empty());
}

TEST_F(BayesWindowTest, ADataChangeEmptiesOnlyTheBayesianFolder) {
    auto w = window();
    writeFile(caches() / kBayesianFolder / "old.txt", "x");
    writeFile(caches() / "keep.txt", "x");
    w->newDataLoaded();
    // The folder itself must remain: is_empty() throws on a path that does not exist.
    EXPECT_TRUE(fs::is_empty(caches() / kBayesianFolder));
    EXPECT_TRUE(fs::exists(caches() / "keep.txt"));
    EXPECT_EQ(platform::currentStatusMessage(), kSelectModelStatus);
}

TEST_F(BayesWindowTest, ALinkInPlaceOfTheBayesianFolderIsRemovedNotFollowed) {
    auto w = window();
    writeFile(root() / "elsewhere" / "precious.txt", "kept");
    fs::create_directory_symlink(root() / "elsewhere", caches() / kBayesianFolder);
    w->newDataLoaded();
    // symlink_status looks at the link itself; a plain exists() would follow it and could not tell
    // a removed link from a dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(caches() / kBayesianFolder)));
    EXPECT_EQ(readFile(root() / "elsewhere" / "precious.txt"), "kept");

    // A link inside the real folder goes as a link too.
    fs::create_directories(caches() / kBayesianFolder);
    fs::create_directory_symlink(root() / "elsewhere", caches() / kBayesianFolder / "inner");
    w->newDataLoaded();
    EXPECT_TRUE(fs::is_empty(caches() / kBayesianFolder));
    EXPECT_EQ(readFile(root() / "elsewhere" / "precious.txt"), "kept");
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BayesWindowTest, ABayesNetworkRunReportsItsGraphAndAStoppedRunWritesNothing) {
    auto w = window();
    std::string drawn;
    w->services().drawNetwork = [&](const std::string& xml) { drawn = xml; };
    choose(*w, kBayesNetwork, "Sex", {"Age", "Group", "Height"});
    w->searchAlgorithMatrix.column = 1;
    w->searchMatrix();
    ASSERT_TRUE(w->bayesNetAlgorithm.select("K2 Local"));
    w->searchAlgorithmSelection();
    w->bayesModelSetup();
    w->bayesOptionsController()->widget("maxNrOfParents").text = "2";
    w->bayesOptionsController()->okOptions();
    w->validationMatrix.row = 3;

    // The stop button is pressed as soon as the run lets the interface in: the run ends without a report.
    auto previous = platform::setResponsivenessHook([] { platform::requestStop(); });
    // The hook asks for a stop whenever the run yields, so the run is left partway and must list
    // no report.
    w->bayesModelRun();
    platform::setResponsivenessHook(previous);
    EXPECT_TRUE(w->outputFilelist().empty());
    EXPECT_EQ(platform::currentStatusMessage(), kRunStoppedStatus);

    // The same window runs again with nothing reset in between, so a stop request must not outlast
    // the run it ended.
    w->bayesModelRun();
    ASSERT_EQ(w->outputFilelist().size(), 1u);
    EXPECT_THAT(w->outputResults(), HasSubstr("Estimator: Bayes Model Averaging (BMA) Estimator\nAlgorithm: K2 Local\n"));
    // The report must contain, right after the graph heading, the very XML that was handed to the
    // drawing service.
    EXPECT_THAT(w->outputResults(), HasSubstr(std::string(kGraphHeading) + drawn));
    EXPECT_THAT(drawn, HasSubstr("<BIF VERSION=\"0.3\">"));
    // The network's prepared data replaced the model dataset (numbers discretized).
    EXPECT_TRUE(w->instanceModelDataset()->attributeIndex(0)->isNominal());
}

// From the window's start to Run: the model, the dependent and three predictors chosen, the estimator and the
// cross-validated search the window starts with, their options as the options window sets them, the window's
// own validation; and so for every cross-validated search with every estimator the window offers. Each run
// learns a network and reports it with its graph, or says why not (model averaging takes no node with two
// parents).
TEST_F(BayesWindowTest, EveryCrossValidatedSearchWithEveryEstimatorRunsFromTheWindowsStart) {
    auto w = window();
    choose(*w, kBayesNetwork, "Sex", {"Age", "Group", "Height"});
    ASSERT_EQ(w->algorithmContext(), kGlobal);
    // Copies, because the loops select in the same lists they go through, and the window may
    // refill those.
    const auto estimators = w->bayesNetEstimator.items;
    const auto algorithms = w->bayesNetAlgorithm.items;
    ASSERT_EQ(w->bayesNetEstimator.title(), estimators.front());
    ASSERT_EQ(w->bayesNetAlgorithm.title(), algorithms.front());
    long learnt = 0;
    for (const auto& estimator : estimators)
        for (const auto& algorithm : algorithms) {
            SCOPED_TRACE(estimator + " with " + algorithm);
            ASSERT_TRUE(w->bayesNetEstimator.select(estimator));
            w->EstimatorSelection();
            ASSERT_TRUE(w->bayesNetAlgorithm.select(algorithm));
            w->searchAlgorithmSelection();
            // Set-up and OK are repeated for each pair, as a newly selected search needs its
            // options confirmed before its run.
            w->bayesModelSetup();
            w->bayesOptionsController()->okOptions();
            ASSERT_TRUE(w->runModelButtonEnabled);
            // Cleared so that a refusal seen below belongs to this pair and not to an earlier one.
            alerts().clear();
            w->bayesModelRun();
            if (alerts().contains(bayesmsg::kBMAError, bayesmsg::kBMATooManyParents) ||
                alerts().contains(bayesmsg::kMultinomialBMAError, bayesmsg::kBMATooManyParents)) {
                // The simple estimator has no limit on parents, so this refusal is accepted from
                // the two averaging estimators only.
                EXPECT_NE(estimator, kSimpleEstimator);
                continue;
            }
            ++learnt;
            EXPECT_THAT(w->outputResults(), HasSubstr("Correctly Classified"));
            EXPECT_THAT(w->outputResults(), HasSubstr(kGraphHeading));
        }
    // With n searches and three estimators there are 3n pairs. The simple estimator must learn all
    // its n, so the two averaging ones together must learn at least another n; this keeps the test
    // from passing on refusals.
    EXPECT_GE(learnt, static_cast<long>(2 * algorithms.size()));
}

}  // namespace
}  // namespace norvatek::testing
