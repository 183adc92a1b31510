/*
 * Runs an attribute selection on the first batch of rows and then reduces each row to the chosen
 * attributes. While there is no output format, input buffers rows; batchFinished hands them to the
 * driver, stores the selected positions, builds the output format and converts the buffered rows.
 * Once the format exists, input converts rows at once with the same selection. The stored
 * positions refer to the input format or, with a transforming evaluator, to its transformed
 * header, so the evaluator must stay the one that made the selection.
 */
#include "attributeselection/AttributeSelection.h"

#include "attributeselection/BestFirst.h"
#include "attributeselection/Messages.h"
#include "attributeselection/Ranker.h"
#include "classifiers/framework/OptionElements.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"

namespace norvatek {

void AttributeSelection::resetOptions() {
    m_trainSelector = std::make_shared<AttributeSelection_cmd>();
    // The default evaluator is looked up by name, so the attribute-selection classes must be
    // registered before this runs.
    m_ASEvaluator = platform::ClassRegistry::createAs<ASEvaluation>("CfsSubsetEval");
    m_ASSearch = std::make_shared<BestFirst>();
    m_SelectedAttributes.reset();
}

bool AttributeSelection::input(const Instance& instance) {
    if (!requireInputFormat(asmsg::kFilterTitle, asmsg::kFilterNoInput)) return false;
    startBatchIfNew();
    // An output format means the selection is made: the row is converted and true says that output
    // is waiting. Before that the row is only buffered and the answer is false.
    if (m_OutputFormat) {
        convertInstance(instance);
        return true;
    }
    bufferInput(instance);
    return false;
}

bool AttributeSelection::batchFinished() {
    if (!requireInputFormat(asmsg::kFilterTitle, asmsg::kFilterNoInput)) return false;
    // Only the batch that makes the selection has buffered rows to convert; rows of later batches
    // were already converted by input.
    if (!m_OutputFormat) {
        auto batch = takeBufferedBatch();
        if (m_trainSelector && m_ASEvaluator && m_ASSearch) {
            // The evaluator and search are handed over at each selection, so ones set after the
            // driver was created are used.
            m_trainSelector->setEvaluator(m_ASEvaluator);
            m_trainSelector->setSearch(m_ASSearch);
            m_trainSelector->selectAttributes(batch);
            m_SelectedAttributes = m_trainSelector->m_selectedAttributeSet;
        }
        if (!m_SelectedAttributes) {
            // An evaluator that refused the data has said so already.
            if (!m_trainSelector || !m_trainSelector->evaluatorRefused())
                platform::alert(asmsg::kFilterTitle, asmsg::kFilterNoSelection);
            setOutputFormat(nullptr);
            return false;
        }
        // The driver may have given the batch a class (its last attribute); it then lists it last.
        m_hasClass = batch->classIndex() >= 0;
        buildOutputFormat();
        // The buffered rows can be reduced only now that the selection and the output format are
        // known.
        for (const auto& row : batch->enumerateInstances()) convertInstance(*row);
    }
    flushInput();
    m_NewBatch = true;
    return numPendingOutput() > 0;
}

void AttributeSelection::buildOutputFormat() {
    const bool transforms = m_ASEvaluator->getAttributeTransformer();
    // Selected positions count in the transformed space when the evaluator transforms, otherwise
    // in the input format; convertInstance makes the same distinction for the values.
    const auto source = transforms ? m_ASEvaluator->transformedHeader() : m_InputFormat;
    AttributeList attributes;
    for (long index : *m_SelectedAttributes) attributes.push_back(source->attributeIndex(index)->copy());
    auto format = InstancesDataset::create(m_InputFormat->relationName(), std::move(attributes));
    // The selection lists the class last, so the last output attribute becomes the class:
    // positions 0, 3 and 6 with class 6 give three attributes and class index 2.
    if (m_hasClass && format->numAttributes() > 0) format->setClassIndex(format->numAttributes() - 1);
    setOutputFormat(format.get());
}

void AttributeSelection::convertInstance(const Instance& instance) {
    std::shared_ptr<Instance> transformed;
    if (m_ASEvaluator->getAttributeTransformer()) transformed = m_ASEvaluator->convertInstance(instance);
    const Instance& row = transformed ? *transformed : instance;
    std::vector<double> values;
    values.reserve(m_SelectedAttributes->size());
    // Values are taken in the order in which buildOutputFormat took the attributes, so each value
    // lands under its own attribute. The row keeps its weight.
    for (long index : *m_SelectedAttributes) values.push_back(row.valueIndex(index));
    push(Instance::make(row.weight(), std::move(values)));
}

std::vector<Option> AttributeSelection::listOptions() const {
    std::vector<Option> options{
        Option("\tSets search method for subset evaluators.\n\teg. -S \"BestFirst -S 8\"", "S", 1,
               "-S <\"Name of search class [search options]\">"),
        Option("\tSets attribute/subset evaluator.\n\teg. -E \"CfsSubsetEval -L\"", "E", 1,
               "-E <\"Name of attribute/subset evaluation class [evaluator options]\">"),
    };
    const auto nested = [&options](const std::string& heading, const std::vector<Option>& listed) {
        // An option with no name and no arguments serves as a heading before the nested options.
        options.emplace_back("", "", 0, heading);
        options.insert(options.end(), listed.begin(), listed.end());
    };
    if (m_ASEvaluator)
        nested("\nOptions specific to evaluator " + m_ASEvaluator->className() + ":",
               m_ASEvaluator->listOptions());
    if (m_ASSearch)
        nested("\nOptions specific to search " + m_ASSearch->className() + ":", m_ASSearch->listOptions());
    return options;
}

namespace {

// "Name option option ..." split into the class name and its options.
std::pair<std::string, std::vector<std::string>> splitOptionText(const std::string& optionText) {
    auto parts = optionElements(optionText);
    if (parts.empty()) return {};
    std::string name = parts.front();
    // The name's element is blanked, not removed, so the options keep their places: "BestFirst -S
    // 8" gives the name BestFirst and the elements "", "-S", "8".
    parts.front().clear();
    return {name, parts};
}

}  // namespace

void AttributeSelection::setOptions(std::vector<std::string>& options) {
    // Starting from the defaults means that an option left out gives the default, not the earlier
    // setting, and that any earlier selection is dropped.
    resetOptions();
    if (Utilities::getFlag("X", options)) {
        platform::alert(asmsg::kFilterTitle, asmsg::kFilterNoXval);
        return;
    }
    if (auto e = Utilities::getOption("E", options); e && !e->empty()) {
        auto [name, rest] = splitOptionText(*e);
        // A name that no evaluator has leaves this null, and batchFinished then makes no
        // selection.
        m_ASEvaluator = ASEvaluation::forName(name, rest);
        // The default best-first search is for subsets, so an evaluator of single attributes gets
        // a Ranker. This comes before -S is read so that a search named there still replaces it.
        if (m_ASEvaluator && m_ASEvaluator->getAttributeEvaluator()) m_ASSearch = std::make_shared<Ranker>();
    }
    if (auto s = Utilities::getOption("S", options); s && !s->empty()) {
        auto [name, rest] = splitOptionText(*s);
        m_ASSearch = ASSearch::forName(name, rest);
    }
}

std::vector<std::string> AttributeSelection::getOptions() const {
    std::vector<std::string> options;
    if (m_ASEvaluator)
        options.push_back("-E  " + m_ASEvaluator->className() + " " +
                          Utilities::joinOptions(m_ASEvaluator->getOptions()));
    if (m_ASSearch)
        options.push_back("-S  " + m_ASSearch->className() + " " +
                          Utilities::joinOptions(m_ASSearch->getOptions()));
    return options;
}

void AttributeSelection::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The options are written only when there is a driver, so a filter that was never set up comes
    // back without one instead of with the defaults.
    if (m_trainSelector) coder.encodeStrings(getOptions(), "Options");
    // What the first batch selected, and a transforming evaluator as it was built: a copy converts rows
    // as its original.
    if (m_SelectedAttributes) {
        const std::vector<int> selected(m_SelectedAttributes->begin(), m_SelectedAttributes->end());
        coder.encodeInts(selected, "SelectedAttributes");
        coder.encodeBool(m_hasClass, "HasClass");
        // Converting rows needs what a transforming evaluator learned when it was built, which its
        // options don't hold. For other evaluators the selected positions are enough.
        if (m_ASEvaluator && m_ASEvaluator->getAttributeTransformer())
            coder.encodeObject(m_ASEvaluator.get(), "Evaluator");
    }
    Filter::encodeWithCoder(coder);
}

void AttributeSelection::initWithCoder(platform::KeyedUnarchiver& coder) {
    using Coder = platform::KeyedUnarchiver;
    Filter::initWithCoder(coder);
    if (coder.containsValueForKey("Options")) {
        auto options = coder.decodeStrings("Options");
        // This must come before the selection is read, because setOptions resets it.
        setOptions(options);
    }
    // Without a stored selection the filter had not yet finished a first batch, and the settings
    // are all there is to restore.
    if (!coder.containsValueForKey("SelectedAttributes")) return;
    m_hasClass = coder.decodeBool("HasClass");
    // A transforming evaluator comes back built, as the options name it.
    const bool transforms = m_ASEvaluator && m_ASEvaluator->getAttributeTransformer();
    const auto evaluator = coder.decodeObjectOfClass<ASEvaluation>("Evaluator");
    // A built evaluator must be present exactly when the options name a transforming one, and be
    // of the same class; otherwise the stored positions would be read against the wrong space.
    Coder::require(transforms == (evaluator != nullptr) &&
                       (!evaluator || evaluator->className() == m_ASEvaluator->className()),
                   "Evaluator", "is not the transforming evaluator the options name");
    // The built evaluator replaces the unbuilt one that setOptions created; its transformed header
    // is needed next.
    if (evaluator) m_ASEvaluator = evaluator;
    // Positions of the input format, or of the transformed space, one for each output attribute.
    const auto source = transforms ? m_ASEvaluator->transformedHeader() : m_InputFormat;
    Coder::require(source != nullptr && m_OutputFormat != nullptr, "SelectedAttributes",
                   "is a selection without the formats it was made for");
    // convertInstance uses these positions without checking them, so they are read against the
    // number of source attributes and the number of output attributes.
    const auto selected = coder.decodeIndices("SelectedAttributes", source->numAttributes(),
                                              static_cast<std::size_t>(m_OutputFormat->numAttributes()));
    m_SelectedAttributes.emplace(selected.begin(), selected.end());
}

}  // namespace norvatek
