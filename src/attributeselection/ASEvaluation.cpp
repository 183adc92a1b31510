/*
 * Implements what the evaluator and search bases have in common: creating by class name, copying
 * through the keyed archive, and the tests an evaluator runs on its data before building. A copy
 * is written by encodeWithCoder and read back by initWithCoder, so a setting survives copying if
 * getOptions reports it and setOptions accepts it. The data tests share one refusal flag, which
 * callers read through buildFailed. The small helpers convert between membership flags, position
 * lists and text.
 */
#include "attributeselection/ASEvaluation.h"

#include "attributeselection/ASSearch.h"
#include "attributeselection/EvaluatorSupport.h"
#include "attributeselection/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/RowsThatWeigh.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/printf.h>

namespace norvatek {

namespace {

template <typename T>
std::optional<std::vector<std::shared_ptr<T>>> copiesOf(const T* model, long num, const char* title) {
    // Without a model the result is empty after the alert, which callers can tell from the empty
    // vector that a num of 0 gives.
    if (!model) {
        platform::alert(title, asmsg::kNoModel);
        return std::nullopt;
    }
    std::vector<std::shared_ptr<T>> copies;
    for (long i = 0; i < num; ++i) copies.push_back(platform::copyByArchiving(*model));
    return copies;
}

void restoreOptions(OptionHandler& handler, platform::KeyedUnarchiver& coder) {
    // An archive without options leaves the object's settings as they are instead of resetting
    // them.
    if (!coder.containsValueForKey("Options")) return;
    auto options = coder.decodeStrings("Options");
    handler.setOptions(options);
}

}  // namespace

std::vector<long> attributeList(const std::vector<bool>& group) {
    std::vector<long> list;
    // Flags {true, false, true} give positions {0, 2}.
    for (std::size_t i = 0; i < group.size(); ++i)
        if (group[i]) list.push_back(static_cast<long>(i));
    return list;
}

long countAboveThreshold(const Matrix& ranking, double threshold) {
    long count = 0;
    for (long r = 0; r < ranking.getRowDimension(); ++r)
        if (ranking.get(r, 1) > threshold) ++count;
    return count;
}

std::string startIndicesToString(const std::vector<long>& starting) {
    std::string text;
    for (std::size_t i = 0; i < starting.size(); ++i) {
        if (i > 0) text += ",";
        text += fmt::format("{:f}", static_cast<double>(starting[i] + 1));
    }
    return text;
}

std::shared_ptr<ASEvaluation> ASEvaluation::forName(std::string_view className,
                                                    std::vector<std::string> options) {
    return Utilities::forName<ASEvaluation>(className, &options);
}

std::optional<std::vector<std::shared_ptr<ASEvaluation>>> ASEvaluation::makeCopies(const ASEvaluation* model,
                                                                                   long num) {
    return copiesOf(model, num, asmsg::kEvaluatorError);
}

void ASEvaluation::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_DoNotCheckCapabilities ? 1 : 0, "Capabilities");
    coder.encodeStrings(getOptions(), "Options");
}

void ASEvaluation::initWithCoder(platform::KeyedUnarchiver& coder) {
    restoreOptions(*this, coder);
    // The flag is read after the options, so the archived value has the last word; an archive
    // without the key means false.
    m_DoNotCheckCapabilities =
        coder.containsValueForKey("Capabilities") && coder.decodeInt("Capabilities") != 0;
}

std::shared_ptr<ASSearch> ASSearch::forName(std::string_view className, std::vector<std::string> options) {
    return Utilities::forName<ASSearch>(className, &options);
}

std::optional<std::vector<std::shared_ptr<ASSearch>>> ASSearch::makeCopies(const ASSearch* model, long num) {
    return copiesOf(model, num, asmsg::kSearchModelError);
}

void ASSearch::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeStrings(getOptions(), "Options");
}

void ASSearch::initWithCoder(platform::KeyedUnarchiver& coder) {
    restoreOptions(*this, coder);
}

bool ASEvaluation::takesAttributeKinds(const InstancesDataset& data) {
    // Each of the two tests sets the refusal flag afresh, so an evaluator that runs both must stop
    // at the first false, or the second test would overwrite the refusal.
    m_BuildFailed = false;
    for (long a = 0; a < data.numAttributes(); ++a) {
        const auto& attribute = *data.attributeIndex(a);
        if (a == data.classIndex() || attribute.isNumeric() || attribute.isNominal()) continue;
        platform::alert(asmsg::kEvaluatorError, fmt::sprintf(asmsg::kEvaluatorRefusesAttribute, className(),
                                                             attribute.name(), attribute.isString() ? "string" : "relational"));
        m_BuildFailed = true;
        // Stopping at the first unusable attribute keeps it to one alert per build.
        break;
    }
    return !m_BuildFailed;
}

bool ASEvaluation::takesNominalClass(const InstancesDataset& data) {
    m_BuildFailed = !requireNominalClass(data, className());
    return !m_BuildFailed;
}

const InstancesDataset& ASEvaluation::rowsToEvaluate(const InstancesDataset& data) {
    const RowsThatWeigh rows(data);
    // The copy is null when there is nothing to leave out, and the data itself is then returned.
    // The next call replaces the stored copy, so don't keep the returned reference beyond it.
    m_RowsToEvaluate = rows.copy();
    return m_RowsToEvaluate ? *m_RowsToEvaluate : data;
}

}  // namespace norvatek
