// The text-analytics panel's word selection: the attribute-selection run over the word vectors with the
// evaluator and search of the options window, and the dataset of the selected words.

#include "attributeselection/AttributeSelection_cmd.h"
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
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "textwindows/FieldNumbers.h"
#include "textwindows/Messages.h"
#include "textwindows/TextProcessController.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace norvatek {

using namespace textwindow;

// ---- Word selection ----------------------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> TextProcessController::newStructure(const std::vector<std::string>& names) const {
    const auto source = getModelData();
    if (!source) return nullptr;
    AttributeList attributes;
    std::vector<long> sources;
    long classPosition = -1;
    for (const auto& name : names)
        for (long a = 0; a < source->numAttributes(); ++a) {
            const auto& attribute = source->attributeIndex(a);
            if (attribute->name() != name) continue;
            if (a == source->classIndex()) classPosition = static_cast<long>(attributes.size());
            attributes.push_back(attribute->copy());
            sources.push_back(a);
        }
    if (classPosition < 0 && source->classIndex() >= 0) {
        classPosition = static_cast<long>(attributes.size());
        attributes.push_back(source->attributeIndex(source->classIndex())->copy());
        sources.push_back(source->classIndex());
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) attributes[i]->setIndex(static_cast<long>(i));
    auto subset = InstancesDataset::create(source->relationName(), attributes, source->numInstances());
    subset->setClassIndex(classPosition);
    for (const auto& row : source->enumerateInstances()) {
        // Values are copied in double precision: nothing is lost on the way.
        std::vector<double> values;
        values.reserve(sources.size());
        for (long position : sources) values.push_back(row->valueIndex(position));
        subset->add(*Instance::make(row->weight(), std::move(values)));
    }
    return subset;
}

// Steps 2 to 7 of a selection: the dependent variable, the evaluator and search chosen in the options and the
// folds; false after the alert that ends the run.
bool TextProcessController::configureSelection(AttributeSelection_cmd& driver, std::shared_ptr<ASEvaluation>& evaluator,
                                               std::string& evaluatorTitle) {
    const auto title = dependentTitle();
    if (!title) {
        platform::alert(kMissingDependentTitle, kDependentText);
        return false;
    }
    const auto data = m_instances;
    const auto dependent = data ? data->attributeName(*title) : nullptr;
    if (!dependent) {
        platform::alert(kWrongOrMissingDependentTitle, kDependentText);
        return false;
    }
    data->setClassIndex(dependent->index());
    const auto& s = m_selection;
    const std::string& e = s.evaluatorModel;
    const bool nominalChecked =
        e == "Correlation Attribute" || e == "Gain Ratio" || e == "Info Gain Attribute" || e == "One R";
    if (e == "CFS Subset")
        evaluator = std::make_shared<CfsSubsetEval>();
    else if (e == "Correlation Attribute")
        evaluator = std::make_shared<CorrelationAttributeEval>();
    else if (e == "Gain Ratio")
        evaluator = std::make_shared<GainRatioAttributeEval>();
    else if (e == "Info Gain Attribute")
        evaluator = std::make_shared<InfoGainAttributeEval>();
    else if (e == "One R")
        evaluator = std::make_shared<OneRattributeEval>();
    else if (e == "Principal Components")
        evaluator = std::make_shared<PrincipalComponents>();
    else if (e == "Relief Attribute")
        evaluator = std::make_shared<ReliefFAttributeEval>();
    auto evaluatorOptions = textoptions::evaluatorOptions(s);
    if (!evaluator || !evaluatorOptions) {
        platform::alert(kEvaluatorErrorTitle, kEvaluatorErrorText);
        return false;
    }
    if (nominalChecked && !(dependent->isNominal() && dependent->numValues() >= 2)) {
        const std::string name = e == "Correlation Attribute" ? "Correlation Evaluator"
                                 : e == "Gain Ratio"          ? "Gain Ratio Evaluator"
                                 : e == "One R"               ? "One R Evaluator"
                                                              : "Information Gain Evaluator";
        platform::alert(kWrongDependentTitle, name + kNominalDependentTail);
        return false;
    }
    std::shared_ptr<ASSearch> search;
    if (s.searchAlgorithm == "Ranker")
        search = std::make_shared<Ranker>();
    else if (s.searchAlgorithm == "Greedy Stepwise")
        search = std::make_shared<GreedyStepwise>();
    else if (s.searchAlgorithm == "Best First")
        search = std::make_shared<BestFirst>();
    auto searchOptions = textoptions::searchOptions(s, data->numAttributes());
    try {
        if (search) search->setOptions(searchOptions);
        evaluator->setOptions(*evaluatorOptions);
    } catch (const OptionValueError&) {
        return false;  // the class's alert has named the value; the run ends here, not the application
    }

    driver.setEvaluator(evaluator);
    if (search) driver.setSearch(search);
    long folds = textwindow::fieldInteger(control("iterationsPopUp").selectedTitle());
    if (folds < 1) {
        if (platform::alert(kDefaultFoldsTitle, kDefaultFoldsText, {"Continue", "Cancel"}) != 0) return false;
        folds = 10;
    }
    driver.setFolds(folds);
    evaluatorTitle = e;
    return true;
}

void TextProcessController::selectAttributes() {
    // The words are those of a word-vector run: before one, the step to take first, and nothing else.
    if (!holdsWordVectors()) {
        platform::alert(kWordVectorsFirstTitle, kSelectWordVectorsFirstText);
        return;
    }
    if (!numberFieldsHold()) {
        platform::clearMessage("");
        return;
    }
    platform::StopScope running;
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    std::shared_ptr<ASEvaluation> evaluator;
    // The evaluator that actually runs: the chosen one in the application, where the main window has set
    // the application-controller reference; without it the driver's own defaults (subset evaluation with
    // a greedy stepwise search, 10 folds, seed 1) on the dataset's class as it stands.
    std::string e = "CFS Subset";
    if (appControl && !configureSelection(driver, evaluator, e)) return;
    const auto data = m_instances;
    if (!data || data->classIndex() < 0 || data->classIndex() >= data->numAttributes()) {
        platform::alert(kWrongOrMissingDependentTitle, kDependentText);
        return;
    }
    const auto dependent = data->classAttribute();
    const bool nominalChecked =
        e == "Correlation Attribute" || e == "Gain Ratio" || e == "Info Gain Attribute" || e == "One R";
    std::string message;
    if (!dependent->isNominal() && nominalChecked) message = kDiscretizeText;
    if (dependent->isString()) message = kStringClassText;
    if (!message.empty()) {
        platform::alert(kSelectionErrorTitle, message, {"Cancel"});
        return;
    }
    platform::setMessage(platform::stringWithFormat(kTextRunStatus, kWordSelection));
    try {
        driver.selectAttributes(data);
    } catch (const platform::StopRequestedError&) {
    }
    // The driver ends a stopped search itself, with nothing selected: that is a stop, not a failure.
    if (platform::stopRequested()) {
        platform::clearMessage(kTextRunStoppedStatus);
        return;
    }
    // The line says how the selection ended (it was left blank), before any alert about it.
    std::optional<std::vector<long>> selected;
    if (!driver.evaluatorRefused()) selected = driver.selectedAttributes();
    const bool chosen = selected && !selected->empty();
    platform::clearMessage(platform::stringWithFormat(chosen ? kTextRunFinishedStatus : kTextRunNoResultStatus,
                                                      kWordSelection));
    if (driver.evaluatorRefused()) return;  // the evaluator's alert has said why
    if (!chosen) {
        platform::alert(kSelectionFailedTitle, kSelectionFailedText, {"Cancel"});
        return;
    }
    std::vector<std::string> names;
    if (e == "Principal Components") {
        std::set<std::string> seen;
        if (const auto& ranked = std::static_pointer_cast<PrincipalComponents>(evaluator)->getAttributesRankedPC())
            for (const auto& [key, list] : *ranked)
                for (const auto& name : list)
                    if (seen.insert(name).second) names.push_back(name);
    } else if (e == "CFS Subset") {
        if (driver.m_selectedAttributeSet)
            for (long position : *driver.m_selectedAttributeSet)
                if (position >= 0 && position < data->numAttributes())
                    names.push_back(data->attributeIndex(position)->name());
    } else {
        long n = textwindow::fieldInteger(control("maxSelectedAttributes").text);
        const long setSize = driver.m_selectedAttributeSet ? static_cast<long>(driver.m_selectedAttributeSet->size()) : 0;
        n = n < 1 ? setSize : std::min(n, data->numAttributes());
        // The first n rows of the ranking, best first, as the report's heading says.
        if (driver.m_attributeRanking) {
            const auto& ranking = *driver.m_attributeRanking;
            for (long row = 0; row < std::min<long>(n, ranking.getRowDimension()); ++row) {
                const long position = static_cast<long>(ranking.get(row, 0));
                if (position >= 0 && position < data->numAttributes())
                    names.push_back(data->attributeIndex(position)->name());
            }
        } else if (driver.m_selectedAttributeSet) {
            for (long position : *driver.m_selectedAttributeSet)
                if (static_cast<long>(names.size()) < n && position >= 0 && position < data->numAttributes())
                    names.push_back(data->attributeIndex(position)->name());
        }
    }
    const auto subset = newStructure(names);
    clearOutput();
    displayOutputAndLog("%Attribute Selection Results: \n%+++++++++++++\n\n" + driver.toResultsString());
    displayOutputAndLog("%Data with words or n-grams in the order of selection \n%+++++++++++++\n\n" +
                        (subset ? subset->toString() : std::string()));
    control("attributeSelectionButton").enabled = true;
    control("wordsSelectionOptions").enabled = true;
    control("dependentVariablePopUp").enabled = true;
    control("runClassifierButton").enabled = false;
    notifyControls();
}

}  // namespace norvatek
