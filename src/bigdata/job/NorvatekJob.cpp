// norvatek-job: runs a big-data job from the console, on one machine or on several under mpirun.
//
//   mpirun -np 8 --hostfile hosts norvatek-job header -i data/ -o header.zorid -compute-quartiles
//
// Every process reads the same input (a shared folder), maps its share of the chunks on its threads
// (-threads, by default the cores of its machine shared out among the processes running there) and
// reduces each step itself; the first process writes the result files. The result is byte for byte the one the same
// job gives in the application, whatever the number of processes.
//
// A run says each thing once: the first process prints the messages (those of the chunks the others mapped
// reach it with their partials), and a message repeated in one run is printed once. A refused option, a
// column an option names that the data lack, or a failure ends the run with its message, no result file
// and a failing exit status.

#include "bigdata/BigDataClasses.h"
#include "bigdata/ClassifierJob.h"
#include "bigdata/CorrelationMatrixJob.h"
#include "bigdata/HeaderJob.h"
#include "bigdata/Messages.h"
#include "bigdata/ScoringJob.h"
#include "bigdata/job/MapReduceExecutor.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/OptionElements.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/StatusLine.h"

#include <dlfcn.h>
#include <fmt/printf.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace norvatek;

namespace {

std::unique_ptr<ChunkedJob> jobNamed(const std::string& name) {
    if (name == "header") return std::make_unique<HeaderJob>();
    if (name == "correlation") return std::make_unique<CorrelationMatrixJob>();
    if (name == "classifier") return std::make_unique<ClassifierJob>();
    if (name == "scoring") return std::make_unique<ScoringJob>();
    return nullptr;
}

void usage() {
    std::fprintf(stderr,
                 "Usage: norvatek-job header|correlation|classifier|scoring -i <file or folder> -o <file> [options]\n"
                 "Under mpirun the chunks are shared by the processes. Options of a job: norvatek-job <job> -help\n");
}

void listOptions(const ChunkedJob& job) {
    std::fprintf(stderr, "%s options:\n", job.title().c_str());
    for (const auto& option : job.listOptions())
        std::fprintf(stderr, "%s\n%s\n", option.synopsis().c_str(), option.description().c_str());
}

// Status lines on the console of the first process.
class ConsoleStatus : public platform::StatusHandler {
public:
    void setMessage(std::string_view text) override { std::fprintf(stderr, "%.*s\n", int(text.size()), text.data()); }
    void clearMessage(std::string_view text) override { setMessage(text); }
    void startProgress() override {}
    void stopProgress() override {}
};

// Both flags are lock-free atomics: the mapping polls the executor's, the reduce and the writing of the
// results the platform's stop request.
extern "C" void onSignal(int) {
    MapReduceExecutor::requestStop();
    platform::requestStop();
}

// A process that no launcher started runs alone, and then starts no MPI at all: starting it (a runtime
// daemon to register with, every transport and its devices probed, the machine's hardware discovered)
// took a lone run of a few rows from 0.05 s to over 0.6 s, and a lone process has no one to talk to.
bool launched() {
    for (const char* variable : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
        if (std::getenv(variable) != nullptr) return true;
    return false;
}

// The processes of a launched run, through the message-passing module next to this program; on failure
// the reason, naming the module's path.
std::unique_ptr<ProcessGroup> startProcessGroup(int* argc, char*** argv, std::string& failure) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto module = (error ? std::filesystem::path(**argv).parent_path() : program.parent_path()) / kProcessGroupModule;
    // Global: the transports MPI loads as plug-ins of its own look up the library's symbols.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL);
    const auto start = handle ? reinterpret_cast<StartProcessGroup>(::dlsym(handle, kStartProcessGroup)) : nullptr;
    std::unique_ptr<ProcessGroup> group;
    if (start) start(argc, argv, group);
    if (!group)
        failure = fmt::sprintf(bigdatamsg::kNoMessagePassing, module.string(),
                               !start ? ::dlerror() : "message passing did not start");
    return group;
}

}  // namespace

int main(int argc, char** argv) {
    // The same allocation policy as the application: a job's passes take and free blocks of a few megabytes.
    platform::keepFreedRoomForReuse();
    std::unique_ptr<ProcessGroup> group;
    if (launched()) {
        std::string failure;
        group = startProcessGroup(&argc, &argv, failure);
        if (!group) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            return 1;
        }
    }
    int status = 1;
    {
        MapReduceExecutor executor(group.get());
        const bool first = executor.rank() == 0;
        const std::string prefix = executor.processes() > 1 ? "[" + std::to_string(executor.rank()) + "] " : "";
        // Every process reads the same options and reduces the same partials, so raises the same alerts:
        // the first one prints them.
        platform::setAlertHandler([first](const platform::AlertRequest& request) {
            if (first) std::fprintf(stderr, "%s: %s\n", request.title.c_str(), request.informativeText.c_str());
            return 0;
        });
        // The job's own log lines repeat what its status line says; warnings of the library stay, with the
        // process that wrote them.
        platform::setLogLevel(platform::LogLevel::Warning);
        platform::setLogSink([prefix](platform::LogLevel, std::string_view line) {
            std::fprintf(stderr, "%s%.*s\n", prefix.c_str(), int(line.size()), line.data());
        });
        if (first) platform::setStatusHandler(std::make_shared<ConsoleStatus>());
        platform::UserActionScope oneRun;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        registerBigDataClasses();
        auto job = argc > 1 ? jobNamed(argv[1]) : nullptr;
        if (!job) {
            if (executor.rank() == 0) usage();
        } else {
            std::vector<std::string> options(argv + 2, argv + argc);
            const bool help = options.size() == 1 && options.front() == "-help";
            if (help) {
                if (executor.rank() == 0) listOptions(*job);
                status = 0;
            } else {
                // Each "-name" with its value in one element, as the option readers expect; a value with
                // blanks (a filter's class name and options) comes as one quoted argument.
                // The job's name stands first, where an option text has its class name.
                auto joined = optionElements(std::string(argv[1]) + " " + Utilities::joinOptions(options));
                joined.erase(joined.begin());
                bool ready = false;
                try {
                    job->setOptions(joined);
                    ready = true;
                } catch (const OptionValueError&) {
                    // The refusal has been printed as an alert; every process refuses the same options.
                } catch (const std::exception& error) {
                    if (first) std::fprintf(stderr, "%s\n", error.what());
                }
                if (ready) {
                    try {
                        status = job->runWith(executor) ? 0 : 1;
                    } catch (const std::exception& error) {
                        // The other processes may be waiting for this one: end them all, with the reason.
                        std::fprintf(stderr, "%s%s\n", prefix.c_str(), error.what());
                        if (group) group->abortRun();
                    }
                }
            }
        }
    }
    // Ends the message passing; the module stays loaded until the process ends.
    group.reset();
    return status;
}
