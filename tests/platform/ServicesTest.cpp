#include "platform/ClassRegistry.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/Random.h"
#include "platform/ThreadGenerator.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <thread>

using namespace norvatek::platform;
namespace fs = std::filesystem;

TEST(NotificationCenter, DeliversSynchronouslyAndRemovesByObserver) {
    NotificationCenter center;
    int a = 0, b = 0;
    center.addObserver(&a, "DataDidChangeNotification", [&](const Notification&) { ++a; });
    center.addObserver(&b, "DataDidChangeNotification", [&](const Notification& n) {
        b += std::any_cast<int>(n.object);
        center.removeObserver(&a);  // removal during delivery stops later deliveries to it
    });
    center.addObserver(&a, "Other", [&](const Notification&) { a += 100; });
    center.post("DataDidChangeNotification", 5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);
    center.post("DataDidChangeNotification", 1);
    center.post("Other");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 6);
    center.removeObserver(&b, "DataDidChangeNotification");
    EXPECT_EQ(center.observerCount("DataDidChangeNotification"), 0u);
}

TEST(StatusLine, ForwardsToHandlerAndKeepsStopRequest) {
    struct Recorder : StatusHandler {
        std::vector<std::string> log;
        void setMessage(std::string_view t) override { log.push_back("set:" + std::string(t)); }
        void clearMessage(std::string_view t) override { log.push_back("clear:" + std::string(t)); }
        void startProgress() override { log.push_back("start"); }
        void stopProgress() override { log.push_back("stop"); }
    };
    setMessage("before any handler");  // no effect, no crash
    auto recorder = std::make_shared<Recorder>();
    auto previous = setStatusHandler(recorder);
    requestStop();
    {
        StopScope scope;
        EXPECT_FALSE(stopRequested());  // a stale request does not stop the next computation
        setMessage("Finished Launching");
        requestStop();
        EXPECT_TRUE(stopRequested());
    }
    clearMessage("Ready");
    EXPECT_EQ(currentStatusMessage(), "Ready");
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"start", "set:Finished Launching", "stop", "clear:Ready"}));
    setStatusHandler(previous);
    clearStopRequest();
}

// Polls call the hook at most every 50 ms, but a hook just installed is called at the first poll: a test (or
// a window) that installs one to press Stop as soon as a run lets the interface in is heard whenever the
// hook before it last ran, not only when 50 ms have passed since.
TEST(StatusLine, AHookJustInstalledIsCalledAtTheFirstPoll) {
    int first = 0, second = 0;
    const auto previous = setResponsivenessHook([&first] { ++first; });
    pollStopRequest();
    pollStopRequest();  // within 50 ms of the first on any machine that reaches it this soon
    setResponsivenessHook([&second] { ++second; });
    EXPECT_FALSE(pollStopRequest());
    EXPECT_EQ(second, 1);
    EXPECT_GE(first, 1);
    setResponsivenessHook(previous);
}

TEST(Folders, SupportAndCachesFoldersAreOurs) {
    const auto root = fs::temp_directory_path() / "norvatek_folders_test";
    fs::remove_all(root);
    setApplicationSupportFolder((root / "Norvatek").string());
    EXPECT_EQ(applicationSupportFolder(), (root / "Norvatek").string());
    const std::string home = applicationHomeFolder();
    EXPECT_EQ(fs::path(home).parent_path(), root / "Norvatek" / "Caches");
    EXPECT_EQ(cachesFolder(), (root / "Norvatek" / "Caches").string());
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_EQ(applicationHomeFolder(), home);
    // A file where the folder should be is a fault, reported with the system's text.
    setApplicationSupportFolder((root / "file").string());
    std::ofstream((root / "file").string()) << "x";
    try {
        applicationSupportFolder();
        ADD_FAILURE() << "expected an error";
    } catch (const norvatek::InternalError& e) {
        EXPECT_STREQ(e.what(), "Application Support File Error");
    }
    setApplicationSupportFolder("");
    fs::remove_all(root);
}

// Two running instances never touch each other's files: each works in a folder of its own inside Caches,
// held by a lock while it runs, and a launch empties only what no running instance holds. Another instance
// is played by a folder locked through a descriptor of its own, as that instance's lock is.
TEST(Folders, EachInstanceWorksInAFolderOfItsOwnThatAnotherLaunchLeaves) {
    const auto root = fs::temp_directory_path() / ("norvatek_instances_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    setApplicationSupportFolder((root / "Norvatek").string());
    const fs::path caches = cachesFolder();
    const auto write = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "results";
    };
    // A running instance's folder with its previous results, a folder of an instance that has ended, and
    // left-overs in Caches itself (a link among them, never followed).
    write(caches / "Instance-running" / "ZoridDataAndCompleteClassification.out");
    const int running = ::open((caches / "Instance-running").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    write(caches / "Instance-ended" / "zoridFMStandardOutput.out");
    write(caches / "old.out");
    write(root / "elsewhere" / "precious.txt");
    fs::create_directory_symlink(root / "elsewhere", caches / "link");

    const fs::path home = applicationHomeFolder();
    EXPECT_EQ(home.parent_path(), caches);
    write(home / "mixture.out");
    std::vector<std::string> failures;
    const auto failed = [&](const std::string& name, const std::string& reason) {
        failures.push_back(name + ": " + reason);
    };
    emptyCaches(failed);
    EXPECT_TRUE(fs::exists(caches / "Instance-running" / "ZoridDataAndCompleteClassification.out"));
    EXPECT_FALSE(fs::exists(caches / "Instance-ended"));
    EXPECT_FALSE(fs::exists(caches / "old.out"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(caches / "link")));
    EXPECT_TRUE(fs::exists(root / "elsewhere" / "precious.txt"));
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_EQ(applicationHomeFolder(), home.string());
    // Another instance's launch finds this one's folder held.
    const int other = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    // Once the running instance ends, the next launch empties its folder.
    ::close(running);
    emptyCaches(failed);
    EXPECT_FALSE(fs::exists(caches / "Instance-running"));
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_TRUE(failures.empty()) << failures.front();
    // A working folder removed behind the instance's back is made anew.
    fs::remove_all(home);
    const fs::path again = applicationHomeFolder();
    EXPECT_TRUE(fs::is_directory(again));
    EXPECT_NE(again, home);
    setApplicationSupportFolder("");
    fs::remove_all(root);
}

TEST(Resources, FindsFilesByNameAndType) {
    const auto dir = fs::temp_directory_path() / "norvatek_resources_test" / "sub";
    fs::create_directories(dir);
    std::ofstream((dir / "Sample.plist").string()) << "<plist/>";
    addResourceFolder(dir.parent_path().string());
    auto found = resourcePath("Sample", "plist");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (dir / "Sample.plist").string());
    EXPECT_FALSE(resourcePath("Sample", "csv"));
    EXPECT_FALSE(resourcePath("NoSuchResource", "plist"));
    fs::remove_all(dir.parent_path());
}

TEST(Random, ReseedingRepeatsTheSequenceAndBoundedDrawsAreUniform) {
    random::seed(42);
    const double first = random::nextDouble();
    const auto firstInt = random::nextBounded(1000);
    random::seed(42);
    EXPECT_EQ(random::nextDouble(), first);
    EXPECT_EQ(random::nextBounded(1000), firstInt);

    std::map<std::uint64_t, int> counts;
    for (int i = 0; i < 60000; ++i) {
        const auto x = random::nextBounded(6);
        ASSERT_LT(x, 6u);
        ++counts[x];
    }
    for (const auto& [face, n] : counts) EXPECT_NEAR(n, 10000, 500) << face;
    for (int i = 0; i < 1000; ++i) {
        const double u = random::nextDouble();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    EXPECT_EQ(random::nextBounded(0), 0u);
    EXPECT_EQ(random::nextInt(-3), 0);
}

TEST(Random, AThreadGeneratorDrawsTheSameOnAnyThreadAndLeavesTheSharedOneAlone) {
    const auto drawAfterReseed = [] {
        random::ThreadGenerator own(9);
        const double first = random::nextDouble();
        random::seed(3);  // reseeds this thread's generator only
        return std::pair{first, random::nextUInt64()};
    };
    random::seed(42);
    const auto expected = drawAfterReseed();
    const double shared = random::nextDouble();
    std::pair<double, std::uint64_t> elsewhere;
    std::thread([&] { elsewhere = drawAfterReseed(); }).join();
    EXPECT_EQ(elsewhere, expected);
    random::seed(42);
    EXPECT_EQ(random::nextDouble(), shared);  // the scope neither drew from nor reseeded the shared one
}

namespace {
struct Named : Object {
    std::string className() const override { return "NamedThing"; }
};
}  // namespace

TEST(ClassRegistry, CreatesRegisteredClassesByName) {
    ClassRegistry::add<Named>();
    EXPECT_TRUE(ClassRegistry::contains("NamedThing"));
    auto object = ClassRegistry::createAs<Named>("NamedThing");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->className(), "NamedThing");
    EXPECT_EQ(ClassRegistry::create("Missing"), nullptr);
}
