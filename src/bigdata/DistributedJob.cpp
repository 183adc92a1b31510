/*
 * Holds a job's settings and the services that concrete jobs share. The configuration keeps two
 * separate ordered tables of name-value pairs, one for job properties and one for user properties,
 * and both go through the same store and look-up helpers. Option parsing fills the user table, and
 * the list of additional packages is read back from it. The job side resolves variables through
 * its environment, sends messages to its log or else to the system log, and turns text rows into
 * instances. Set the environment before the name and description, because those are resolved at
 * the moment they are set.
 */
#include "bigdata/DistributedJob.h"

#include "bigdata/BigDataText.h"
#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/Messages.h"
#include "data/DataErrors.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Logger.h"
#include "data/core/Utilities.h"
#include "data/options/Environment.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Object.h"

#include <fmt/printf.h>

#include <algorithm>

namespace norvatek {

using bigdatatext::splitAt;
using bigdatatext::trimBlanks;

// ---- DistributedJobConfig ------------------------------------------------------------------------

std::vector<Option> DistributedJobConfig::listOptions() const {
    return {Option("\tUser supplied property-value pair (format propName=propValue).\n\tMay be supplied multiple "
                   "times to set more than one property.",
                   "user-prop", 1, "-user-prop <property=value>")};
}

void DistributedJobConfig::setOptions(std::vector<std::string>& options) {
    clearUserSuppliedProperties();
    // Each pass asks for the same flag again, so the loop relies on `getOption` taking the pair it
    // returns out of `options`. It ends as soon as an absent or empty value comes back.
    for (auto value = Utilities::getOption("user-prop", options); !isEmpty(value);
         value = Utilities::getOption("user-prop", options)) {
        const auto parts = splitAt(*value, '=');
        // Exactly two parts are accepted: "size = 10" is stored as "size" with "10", while a text
        // without '=' is reported and the loop goes on with the next pair.
        if (parts.size() != 2) {
            platform::alert(bigdatamsg::kIllegalOption, fmt::sprintf(bigdatamsg::kIllegalUserProperty, *value), {"Ok"});
            continue;
        }
        setUserSuppliedProperty(std::string(trimBlanks(parts[0])), std::string(trimBlanks(parts[1])));
    }
}

std::vector<std::string> DistributedJobConfig::getOptions() const {
    std::vector<std::string> out;
    // `store` keeps an absent value as an empty text, so properties set without a value are left
    // out here.
    for (const auto& [name, value] : m_additionalUserSuppliedProperties)
        if (!value.empty()) out.push_back("-user-prop " + name + " = " + value);
    return out;
}

void DistributedJobConfig::store(std::vector<std::pair<std::string, std::string>>& table, const std::string& name,
                                 const std::optional<std::string>& value) {
    // A known name is overwritten where it stands and keeps its place in the enumeration; a new
    // name goes to the end. An absent value does not remove the entry, it only empties it.
    const auto at = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == name; });
    if (at != table.end()) at->second = value.value_or("");
    else table.emplace_back(name, value.value_or(""));
}

std::string DistributedJobConfig::lookUp(const std::vector<std::pair<std::string, std::string>>& table,
                                         const std::string& name) {
    // An unset name and a name with an empty value both give "". A caller that must tell them
    // apart has to look through the list of names.
    const auto at = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == name; });
    return at == table.end() ? std::string() : at->second;
}

void DistributedJobConfig::setProperty(const std::string& name, const std::optional<std::string>& value) {
    store(m_configProperties, name, value);
}

std::string DistributedJobConfig::getProperty(const std::string& name) const { return lookUp(m_configProperties, name); }

std::vector<std::string> DistributedJobConfig::getPropertyNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_configProperties) names.push_back(entry.first);
    return names;
}

void DistributedJobConfig::setUserSuppliedProperty(const std::string& name, const std::optional<std::string>& value) {
    store(m_additionalUserSuppliedProperties, name, value);
}

std::string DistributedJobConfig::getUserSuppliedProperty(const std::string& name) const {
    return lookUp(m_additionalUserSuppliedProperties, name);
}

std::vector<std::string> DistributedJobConfig::getUserSuppliedPropertyNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_additionalUserSuppliedProperties) names.push_back(entry.first);
    return names;
}

// ---- DistributedJob ------------------------------------------------------------------------------

DistributedJob::DistributedJob() = default;
DistributedJob::~DistributedJob() = default;

void DistributedJob::distributedJob(const std::string& jobName, const std::string& jobDescription) {
    setJobName(jobName);
    setJobDescription(jobDescription);
}

void DistributedJob::setJobName(const std::string& name) { m_jobName = environmentSubstitute(name); }

void DistributedJob::setJobDescription(const std::string& description) {
    m_jobDescription = environmentSubstitute(description);
}

std::string DistributedJob::environmentSubstitute(const std::string& text) const {
    if (!m_env) return text;
    // When `substitute` returns nothing, the caller gets its own text back.
    return m_env->substitute(text).value_or(text);
}

void DistributedJob::logMessage(const std::string& message) const {
    // Without a log, this and `statusMessage` write the same form to the system log, where the two
    // kinds can no longer be told apart.
    if (m_log) m_log->logMessage(m_statusMessagePrefix + message);
    else platform::logInfo("{}{}", m_statusMessagePrefix, message);
}

void DistributedJob::statusMessage(const std::string& message) const {
    if (m_log) m_log->statusMessage(m_statusMessagePrefix + message);
    else platform::logInfo("{}{}", m_statusMessagePrefix, message);
}

void DistributedJob::stopJob() {
    // Only raises a flag; the running job has to poll `stopRequested()` and end by itself. A
    // request made before the status is RUNNING is dropped, not kept for later.
    if (m_status == RUNNING) m_stopRunningJob = true;
}

std::vector<std::string> DistributedJob::getAdditionalPackageNames(const DistributedJobConfig& config) const {
    std::vector<std::string> names;
    const std::string packages = config.getUserSuppliedProperty(ADDITIONAL_PACKAGES_KEY);
    if (packages.empty()) return names;
    // Variables are resolved before the split, so one reference may expand to several
    // comma-separated packages.
    for (const auto& piece : splitAt(environmentSubstitute(packages), ','))
        names.emplace_back(trimBlanks(piece));
    return names;
}

std::string DistributedJob::makeOptionsStr(const platform::Object& object) {
    std::string text = "\n" + object.className();
    // Only objects that also implement OptionHandler have options to list; for others the text
    // ends after the class name.
    if (const auto* handler = dynamic_cast<const OptionHandler*>(&object)) {
        text += " options:\n\n";
        for (const auto& option : handler->listOptions()) text += option.synopsis() + "\n" + option.description() + "\n";
    }
    return text;
}

std::shared_ptr<Instance> DistributedJob::parseInstance(std::string_view row, const CSVToZoridHeaderMapTask& rowHelper,
                                                        const std::shared_ptr<InstancesDataset>& headerNoSummary,
                                                        bool setStringValues) {
    // The row is parsed without the header, so the field count can be compared before an instance
    // is built: four fields against five attributes end in ParseError, which the caller must catch
    // to go on with the next row.
    const auto parsed = rowHelper.parseRow(row);
    // Such a row is left out, as the header pass leaves it out: filled up with missing values or cut short
    // it would count in one pass and not in the other.
    if (static_cast<long>(parsed.values.size()) != headerNoSummary->numAttributes()) {
        platform::alert(bigdatamsg::kIllegalOptions, fmt::sprintf(bigdatamsg::kRowLengthDiffers, std::string(row)),
                        {"Ok"});
        throw ParseError();
    }
    return rowHelper.makeInstance(headerNoSummary, setStringValues, parsed.values, &parsed.enclosed);
}

}  // namespace norvatek
