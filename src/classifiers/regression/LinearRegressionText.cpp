// Options, help texts, model text and keyed archive of the linear regression.

#include "classifiers/regression/LinearRegression.h"

#include "classifiers/regression/OptionNumberText.h"
#include "classifiers/regression/RegressionMessages.h"
#include "matrix/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace norvatek {

// Holds just the options that setOptions reads itself; those of AbstractClassifier are not in the
// list. The third argument is the number of values that follow the option: 1 for -S and -R, 0 for
// the plain flags.
std::vector<Option> LinearRegression::listOptions() const {
    return {
        Option("\tSet the attribute selection method to use. 1 = None, 2 = Greedy.\n\t(default 0 = M5' method)", "S",
               1, "-S <number of selection method>"),
        Option("\tDo not try to eliminate colinear attributes.\n", "C", 0, "-C"),
        Option("\tSet ridge parameter (default 1.0e-8).\n", "R", 1, "-R <double>"),
        Option("\tConserve memory, don't keep dataset header and means/stdevs.\n\tModel cannot be printed out if "
               "this option is enabled.\t(default: keep data)",
               "minimal", 0, "-minimal"),
        Option("\tOutput additional statistics.", "additional-stats", 0, "-additional-stats"),
    };
}

// Parsing works on the copy own, so the caller's vector stays unchanged although it is passed by
// non-const reference. An option of this class that is absent goes back to its default and does
// not keep its earlier setting.
void LinearRegression::setOptions(std::vector<std::string>& options) {
    std::vector<std::string> own = options;
    // Every value is read before any is set: a refused option leaves the learner as it was.
    const auto method = Utilities::getOption("S", own);
    // Without -S, or with an empty value, the id stays 0, the M5' method of the help text. A given
    // value is read with SELECTION_M5 and SELECTION_GREEDY as its bounds.
    long id = 0;
    if (method && !method->empty()) id = integerOptionValue("S", *method, SELECTION_M5, SELECTION_GREEDY);
    SelectedTag tag;
    tag.selectedTag(id, TAGS_SELECTION());
    const auto ridge = Utilities::getOption("R", own);
    // A given ridge is read with 0 as its lower bound: a negative penalty would reward large
    // coefficients.
    double ridgeValue = 1.0e-8;
    if (ridge && !ridge->empty()) ridgeValue = numberOptionValue("R", *ridge, 0.0, kAnyNumber.second);

    setAttributeSelectionMethod(tag);
    setRidge(ridgeValue);
    // The flag is inverted: -C switches the elimination off, so without it colinear attributes are
    // eliminated. getOptions writes it back by the same inversion.
    setEliminateColinearAttributes(!Utilities::getFlag("C", own));
    setMinimal(Utilities::getFlag("minimal", own));
    setOutputAdditionalStats(Utilities::getFlag("additional-stats", own));
    AbstractClassifier::setOptions(own);
    // The capability flag, which the base read from a copy, is no conflict.
    takeCapabilityFlag(own);
    Utilities::checkForRemainingOptions(own);
}

// -S and -R are written even at their defaults, while a flag is written just when it departs from
// what its absence means. An option and its value form one entry, such as "-S 1".
std::vector<std::string> LinearRegression::getOptions() const {
    std::vector<std::string> options;
    options.push_back(platform::stringWithFormat("-S %ld", m_AttributeSelection));
    if (b_Debug) options.emplace_back("-D");
    if (!m_EliminateColinearAttributes) options.emplace_back("-C");
    options.push_back("-R " + optionNumberText(m_Ridge));
    if (m_Minimal) options.emplace_back("-minimal");
    if (m_outputAdditionalStats) options.emplace_back("-additional-stats");
    for (auto& option : AbstractClassifier::getOptions()) options.push_back(std::move(option));
    return options;
}

// Pairs the stored id with TAGS_SELECTION, the tag set that setAttributeSelectionMethod asks for,
// so a tag obtained here is accepted there.
SelectedTag LinearRegression::getAttributeSelectionMethod() const {
    SelectedTag tag;
    tag.selectedTag(m_AttributeSelection, TAGS_SELECTION());
    return tag;
}

// A tag with no tag set, with a different one or with nothing selected is ignored without a
// message, and the earlier method stays. The null test comes first because the comparison
// dereferences the set.
void LinearRegression::setAttributeSelectionMethod(const SelectedTag& method) {
    if (!method.getTags() || !sameTagSets(*method.getTags(), *TAGS_SELECTION())) return;
    if (const auto selected = method.getSelectedTag()) m_AttributeSelection = selected->getID();
}

std::string LinearRegression::globalInfo() const {
    return "Class for using linear regression for prediction. Uses the Akaike criterion for model selection, and "
           "is able to deal with weighted instances.";
}

std::string LinearRegression::attributeSelectionMethodTipText() const {
    return "Set the method used to select attributes for use in the linear regression. Available methods are: no "
           "attribute selection, attribute selection using M5's method (step through the attributes removing the "
           "one with the smallest standardised coefficient until no improvement is observed in the estimate of "
           "the error given by the Akaike information criterion), and a greedy selection using the Akaike "
           "information metric.";
}

std::string LinearRegression::minimalTipText() const {
    return "If enabled, dataset header, means and stdevs get discarded to conserve memory; also, the model cannot "
           "be printed out.";
}

std::string LinearRegression::outputAdditionalStatsTipText() const {
    return "Output additional statistics (such as std deviation of coefficients and t-statistics)";
}

// A minimal model is answered first: it keeps no header to print from, so the next test would take
// it for a missing model. Without transformed data the user is alerted and nothing is returned;
// with data but no finished model the answer is a plain message.
std::optional<std::string> LinearRegression::toString() const {
    if (m_ModelBuilt && m_Minimal) return std::string(regressionmsg::kModelBuilt);
    if (!m_TransformedData) {
        platform::alert(regressionmsg::kLinearRegressionError, regressionmsg::kNoModelBuilt);
        return std::nullopt;
    }
    if (!m_ModelBuilt) return std::string(regressionmsg::kNoModelBuilt);

    const auto& data = *m_TransformedData;
    // Position j in this list is also the position of the attribute's coefficient. With flags 1,
    // 0, 1, 1 and class index 3 the list is 0, 2: coefficient 0 belongs to attribute 0,
    // coefficient 1 to attribute 2, and coefficient 2 is the constant.
    std::vector<long> listed;
    for (long i = 0; i < data.numAttributes() && i < static_cast<long>(m_SelectedAttributes.size()); ++i)
        if (i != m_ClassIndex && m_SelectedAttributes[static_cast<std::size_t>(i)]) listed.push_back(i);
    // Valid positions run from 0 to listed.size(), the last being the constant. A position past
    // the stored coefficients gives the missing value and not a read past the end.
    auto coefficient = [&](std::size_t j) {
        return j < m_Coefficients.size() ? m_Coefficients[j] : Instance::missingValue();
    };

    std::string text = "\n\nLinear Regression Model\n\n";
    text += data.attributeIndex(m_ClassIndex)->name() + " =\n\n";
    for (std::size_t j = 0; j < listed.size(); ++j) {
        if (j > 0) text += " +\n";
        text += Utilities::doubleToString(coefficient(j), 12, 4) + " * " + data.attributeIndex(listed[j])->name();
    }
    text += " +\n" + Utilities::doubleToString(coefficient(listed.size()), 12, 4);
    // These indices refer to the transformed data. One outside its attributes is skipped, since
    // the list can also come from an archive.
    if (!m_AliasedAttributes.empty()) {
        text += std::string("\n") + matrixmsg::kOmittedCollinear;
        for (const long a : m_AliasedAttributes)
            if (a >= 0 && a < data.numAttributes()) text += " " + data.attributeIndex(a)->name();
    }
    text += "\n=======================\n";
    text += platform::stringWithFormat(" AIC: %lf\n", m_AIC);
    text += "=======================\n";

    if (m_outputAdditionalStats) {
        // The first column is at least as wide as its heading "Variable", 8 characters, plus a gap
        // of 3. A longest name of 12 characters makes it 15 wide.
        long width = 8;
        for (long a : listed) width = std::max<long>(width, static_cast<long>(data.attributeIndex(a)->name().size()));
        width += 3;
        // Standard errors are optional and may be fewer than the coefficients; a position without
        // one reads as 0.
        auto error = [&](std::size_t j) {
            return m_StdErrorOfCoef && j < m_StdErrorOfCoef->size() ? (*m_StdErrorOfCoef)[j] : 0.0;
        };
        // Computed from the coefficient and the error printed beside it; the stored m_TStats is
        // not read for this table.
        auto tStat = [&](std::size_t j) { return coefficient(j) / error(j); };
        text += "\n\nRegression Analysis:\n\n" + Utilities::padRight("Variable", width) +
                "  Coefficient     SE of Coef        t-Stat";
        auto line = [&](std::size_t j) {
            return Utilities::doubleToString(coefficient(j), 12, 4) + "   " +
                   Utilities::doubleToString(error(j), 12, 5) + "   " + Utilities::doubleToString(tStat(j), 12, 5);
        };
        for (std::size_t j = 0; j < listed.size(); ++j)
            text += "\n" + Utilities::padRight(data.attributeIndex(listed[j])->name(), width) + line(j);
        // The line break is part of the padded string and counts as a character, hence width + 1.
        // Without the extra one the constant's numbers would stand one column to the left of the
        // others.
        text += Utilities::padRight("\nconst", width + 1) + line(listed.size());
        text += platform::stringWithFormat("\n\nDegrees of freedom = %ld", m_df);
        text += "\nR^2 value = " + Utilities::doubleToString(m_RSquared, 5);
        text += "\nAdjusted R^2 = " + Utilities::doubleToString(m_RSquaredAdj, 5);
        text += "\nF-statistic = " + Utilities::doubleToString(m_FStat, 5);
    }
    return text;
}

// Each key has to match the one that initWithCoder asks for, letter by letter. Renaming a key cuts
// archives already written off from that value.
void LinearRegression::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_TransformedData, "TransformedData");
    coder.encodeDoubles(m_Coefficients, "Coefficients");
    std::vector<int> flags;
    for (bool selected : m_SelectedAttributes) flags.push_back(selected ? 1 : 0);
    coder.encodeInts(flags, "SelectedAttributes");
    coder.encodeDouble(m_Ridge, "Ridge");
    coder.encodeObject(m_TransformFilter, "TransformFilter");
    // The odd capital in this key is also what initWithCoder asks for; changing it on one side
    // alone loses the filter.
    coder.encodeObject(m_MissingFilter, "MissingFIlter");
    coder.encodeDouble(m_ClassStdDev, "ClassStandardDeviation");
    coder.encodeDouble(m_ClassMean, "ClassMean");
    coder.encodeInt(m_ClassIndex, "ClassIndex");
    coder.encodeDoubles(m_Means, "Means");
    coder.encodeDoubles(m_StdDevs, "StandardDeviation");
    coder.encodeInt(m_AttributeSelection, "AttributeSelection");
    coder.encodeJson(*tags, "Tags");
    coder.encodeBool(m_Intercept, "Intercept");
    coder.encodeDouble(m_AIC, "AIC");
    coder.encodeBool(m_outputAdditionalStats, "AdditionalStats");
    // Goes out as a double but comes back through decodeIntInRange, bounded by the range of long.
    coder.encodeDouble(static_cast<double>(m_df), "df");
    coder.encodeDouble(m_RSquared, "RSquared");
    coder.encodeDouble(m_RSquaredAdj, "RSquaredAdj");
    coder.encodeDouble(m_FStat, "FStat");
    // An absent key stands for an absent vector, so initWithCoder asks whether the key is there
    // before it decodes.
    if (m_StdErrorOfCoef) coder.encodeDoubles(*m_StdErrorOfCoef, "StdError");
    if (m_TStats) coder.encodeDoubles(*m_TStats, "TStats");
    // The settings and the state that the keys above leave out, so a copy trains and predicts alike.
    coder.encodeBool(m_EliminateColinearAttributes, "EliminateColinearAttributes");
    coder.encodeBool(m_checksTurnedOff, "ChecksTurnedOff");
    coder.encodeBool(m_Minimal, "Minimal");
    coder.encodeBool(m_ModelBuilt, "ModelBuilt");
    std::vector<int> aliased(m_AliasedAttributes.begin(), m_AliasedAttributes.end());
    coder.encodeInts(aliased, "AliasedAttributes");
}

// The object may already hold a model, so lists that are filled by appending are cleared first. A
// missing Ridge, ClassIndex, Tags or EliminateColinearAttributes key leaves that member at its
// present value.
void LinearRegression::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_TransformedData = coder.decodeObjectOfClass<InstancesDataset>("TransformedData");
    m_Coefficients = coder.decodeFinites("Coefficients");
    m_SelectedAttributes.clear();
    for (int flag : coder.decodeInts("SelectedAttributes")) m_SelectedAttributes.push_back(flag != 0);
    if (coder.containsValueForKey("Ridge")) m_Ridge = coder.decodeDouble("Ridge");
    m_TransformFilter = coder.decodeObjectOfClass<NominalToBinary>("TransformFilter");
    m_MissingFilter = coder.decodeObjectOfClass<ReplaceMissingValues>("MissingFIlter");
    m_ClassStdDev = coder.decodeFinite("ClassStandardDeviation");
    m_ClassMean = coder.decodeFinite("ClassMean");
    if (coder.containsValueForKey("ClassIndex")) m_ClassIndex = coder.decodeInt("ClassIndex");
    m_Means = coder.decodeDoubles("Means");
    m_StdDevs = coder.decodeDoubles("StandardDeviation");
    m_AttributeSelection = coder.decodeInt("AttributeSelection");
    if (coder.containsValueForKey("Tags")) tags = coder.decodeJson("Tags");
    // Without this key the model counts as having a constant, in line with the check at the end,
    // which expects one coefficient more than there are selected attributes.
    m_Intercept = coder.containsValueForKey("Intercept") ? coder.decodeBool("Intercept") : true;
    m_AIC = coder.decodeDouble("AIC");
    m_outputAdditionalStats = coder.decodeBool("AdditionalStats");
    m_df = static_cast<long>(
        coder.decodeIntInRange("df", std::numeric_limits<long>::min(), std::numeric_limits<long>::max()));
    m_RSquared = coder.decodeDouble("RSquared");
    m_RSquaredAdj = coder.decodeDouble("RSquaredAdj");
    m_FStat = coder.decodeDouble("FStat");
    // Both are emptied before the keys are tested; otherwise statistics of an earlier model would
    // survive an archive that has none.
    m_StdErrorOfCoef.reset();
    m_TStats.reset();
    if (coder.containsValueForKey("StdError")) m_StdErrorOfCoef = coder.decodeDoubles("StdError");
    if (coder.containsValueForKey("TStats")) m_TStats = coder.decodeDoubles("TStats");
    if (coder.containsValueForKey("EliminateColinearAttributes"))
        m_EliminateColinearAttributes = coder.decodeBool("EliminateColinearAttributes");
    m_checksTurnedOff = coder.decodeBool("ChecksTurnedOff");
    m_Minimal = coder.decodeBool("Minimal");
    m_ModelBuilt = coder.decodeBool("ModelBuilt");
    m_AliasedAttributes.clear();
    if (coder.containsValueForKey("AliasedAttributes"))
        for (int a : coder.decodeInts("AliasedAttributes")) m_AliasedAttributes.push_back(a);
    // A prediction takes one coefficient for each selected attribute other than the class, then the
    // constant: flags that select another number of attributes left every prediction missing.
    if (m_Coefficients.empty()) return;
    // Reached just when there are coefficients, so an untrained learner can be restored. Flags 1,
    // 0, 1, 1 with class index 3 count 2 selected attributes and call for 3 coefficients. The
    // class index must be decoded before this count.
    std::size_t selected = 0;
    for (std::size_t i = 0; i < m_SelectedAttributes.size(); ++i)
        selected += m_SelectedAttributes[i] && static_cast<long>(i) != m_ClassIndex ? 1 : 0;
    coder.require(selected + 1 == m_Coefficients.size(), "SelectedAttributes",
                  "selects another number of attributes than the model has coefficients for");
}

}  // namespace norvatek
