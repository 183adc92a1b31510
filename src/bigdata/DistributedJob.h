#pragma once
// The frame that distributed jobs share: `DistributedJob` (name and description, status, stop request,
// message prefix and log, an environment for "${name}" references, the parsing of one text row against a
// header, a text listing of an object's options) and `DistributedJobConfig` (job properties and the
// user properties of repeated "-user-prop" options, and the emptiness test the tasks use for texts).

#include "data/options/OptionHandler.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class CSVToZoridHeaderMapTask;
class Environment;
class Instance;
class InstancesDataset;
class Logger;

namespace platform {
class Object;
}

// Objects that accept an environment for variable substitution.
class EnvironmentHandler {
public:
    virtual ~EnvironmentHandler() = default;
    virtual void setEnvironment(std::shared_ptr<Environment> /*env*/) {}
};

class DistributedJobConfig : public OptionHandler {
public:
    std::vector<Option> listOptions() const override;
    // Replaces the user properties by the "-user-prop name=value" elements (a malformed one is skipped
    // after an alert).
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    void setProperty(const std::string& name, const std::optional<std::string>& value);
    std::string getProperty(const std::string& name) const;
    std::vector<std::string> getPropertyNames() const;
    void setUserSuppliedProperty(const std::string& name, const std::optional<std::string>& value);
    std::string getUserSuppliedProperty(const std::string& name) const;
    std::vector<std::string> getUserSuppliedPropertyNames() const;
    const std::vector<std::pair<std::string, std::string>>& getUserSuppliedProperties() const {
        return m_additionalUserSuppliedProperties;
    }
    void clearUserSuppliedProperties() { m_additionalUserSuppliedProperties.clear(); }

    // True for an absent text or one of length 0.
    static bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

private:
    // Insertion order is the enumeration order of both tables.
    static void store(std::vector<std::pair<std::string, std::string>>& table, const std::string& name,
                      const std::optional<std::string>& value);
    static std::string lookUp(const std::vector<std::pair<std::string, std::string>>& table,
                              const std::string& name);

    std::vector<std::pair<std::string, std::string>> m_configProperties;
    std::vector<std::pair<std::string, std::string>> m_additionalUserSuppliedProperties;
};

class DistributedJob : public EnvironmentHandler {
public:
    static constexpr const char* ADDITIONAL_PACKAGES_KEY = "*distributed";
    static constexpr int RUNNING = 1;

    DistributedJob();
    ~DistributedJob() override;

    void distributedJob(const std::string& jobName, const std::string& jobDescription);
    void setJobName(const std::string& name);
    const std::string& getJobName() const { return m_jobName; }
    void setJobDescription(const std::string& description);
    const std::string& getJobDescription() const { return m_jobDescription; }

    // The text with its "${name}" references replaced when the job has an environment; unchanged
    // without one, or as far as the environment got when it reports an unknown variable.
    std::string environmentSubstitute(const std::string& text) const;

    void setStatusMessagePrefix(std::string prefix) { m_statusMessagePrefix = std::move(prefix); }
    const std::string& getStatusMessagePrefix() const { return m_statusMessagePrefix; }
    void setJobStatus(int status) { m_status = status; }
    int getJobStatus() const { return m_status; }
    void setLog(std::shared_ptr<Logger> log) { m_log = std::move(log); }
    const std::shared_ptr<Logger>& getLog() const { return m_log; }
    void setEnvironment(std::shared_ptr<Environment> env) override { m_env = std::move(env); }
    const std::shared_ptr<Environment>& getEnvironment() const { return m_env; }

    // The prefix and the text to the log (the system log without one).
    void logMessage(const std::string& message) const;
    void statusMessage(const std::string& message) const;

    // A concrete job runs itself and says whether it succeeded; the base runs nothing.
    virtual bool runJob() { return false; }
    // Asks a running job to stop; a job that is not running is left alone.
    void stopJob();
    bool stopRequested() const { return m_stopRunningJob; }

    // The packages listed (comma-separated) by the configuration's user property "*distributed".
    std::vector<std::string> getAdditionalPackageNames(const DistributedJobConfig& config) const;
    // "\n" and the class name; for an option handler its options' synopses and descriptions follow.
    static std::string makeOptionsStr(const platform::Object& object);
    // One row of `headerNoSummary` from a text row, read by the map task's row reader. A row with another
    // number of fields than the header has attributes is refused (ParseError) after an alert.
    static std::shared_ptr<Instance> parseInstance(std::string_view row, const CSVToZoridHeaderMapTask& rowHelper,
                                                   const std::shared_ptr<InstancesDataset>& headerNoSummary,
                                                   bool setStringValues);

protected:
    std::string m_jobName = "Job";
    std::string m_jobDescription = "A distributed job";
    std::string m_statusMessagePrefix;
    std::shared_ptr<Logger> m_log;
    std::shared_ptr<Environment> m_env;
    // Read by the threads that map chunks while the job runs.
    std::atomic<bool> m_stopRunningJob{false};
    int m_status = 0;
};

}  // namespace norvatek
