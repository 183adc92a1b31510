// Every registered learner as two and as three members of one Vote and of one BatchPredictorVote, the members
// trained by the vote or handed to it trained (as the big-data jobs aggregate their models): the vote's copy
// and its archive file, read back in a new process of this program, answer every row as the vote does, bit
// for bit, and print the same model. Members of one class encode alike, so an archive that confused one
// member's parts with another's (a part written for the archive and freed, its address taken by the next
// member's part) shows here.

#include "DataShapes.h"
#include "FreshProcess.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/SweepData.h"
#include "classifiers/framework/Vote.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

using norvatek::testing::sweep::registerAll;
using norvatek::testing::sweep::registered;

// Bases that train nothing of their own.
const std::set<std::string> kBases{"AbstractClassifier",
                                   "SingleClassifierEnhancer",
                                   "IteratedSingleClassifierEnhancer",
                                   "MultipleClassifiersCombiner",
                                   "RandomizableMultipleClassifiersCombiner",
                                   "LogisticBase"};

// Small data, tried in this order: the first that a learner trains on with its defaults is its data.
std::shared_ptr<InstancesDataset> everyNth(const std::shared_ptr<InstancesDataset>& data, long n) {
    auto out = InstancesDataset::createFrom(*data, data->numInstances() / n + 1);
    for (long r = 0; r < data->numInstances(); r += n) out->add(*data->instance(r));
    return out;
}

struct SmallData {
    const char* name;
    std::shared_ptr<InstancesDataset> data;
};

const std::vector<SmallData>& smallData() {
    static const std::vector<SmallData> data{
        {"iris, every fifth row", everyNth(norvatek::testing::sweep::dataNamed("iris"), 5)},
        {"two iris species, every fourth row", everyNth(norvatek::testing::sweep::dataNamed("iris2"), 4)},
        {"weather", norvatek::testing::sweep::dataNamed("weather")},
        {"mtcars", norvatek::testing::sweep::dataNamed("mtcars")},
    };
    return data;
}

// Settings beyond the defaults that change how a member is made up (kernel densities, discretised
// attributes).
const std::multimap<std::string, std::vector<std::string>>& moreSettings() {
    static const std::multimap<std::string, std::vector<std::string>> settings{{"NaiveBayes", {"-K"}},
                                                                               {"NaiveBayes", {"-D"}}};
    return settings;
}

// A learner of the class with these settings; the wrappers the big-data jobs make keep the learner they are
// made with and are given their constructed filter, which no option names.
std::shared_ptr<AbstractClassifier> member(const std::string& name, const std::vector<std::string>& settings,
                                           const InstancesDataset& data) {
    auto learner = platform::ClassRegistry::createAs<AbstractClassifier>(name);
    if (!learner) return nullptr;
    if (auto* wrapper = dynamic_cast<AggregateableFilteredClassifier*>(learner.get())) {
        wrapper->setPreConstructedFilter(
            norvatek::testing::preconstructedChain(*InstancesDataset::createFrom(data, 0)));
        return learner;
    }
    auto options = settings;
    learner->setOptions(options);
    return learner;
}

// How the members come to the vote.
enum class Members { trainedByTheVote, aggregated };

struct Case {
    std::string learner;
    std::vector<std::string> settings;
    std::string vote;  // Vote or BatchPredictorVote
    int count;
    Members members;
    const SmallData* data;
    std::string name() const {
        std::string spec = learner;
        for (const auto& o : settings) spec += " " + o;
        return fmt::format("{} x {} in a {} ({}) on {}", spec, count, vote,
                           members == Members::aggregated ? "aggregated" : "trained by the vote", data->name);
    }
};

// The data a learner trains on, or nothing (and why) when it trains on none of them.
const SmallData* dataOf(const std::string& name, std::string& why) {
    for (const auto& d : smallData()) {
        platform::RecordingAlerts quiet;
        const auto learner = member(name, {}, *d.data);
        if (!learner) return nullptr;
        learner->buildClassifier(*d.data);
        if (!learner->trainingFailed() && quiet.empty()) return &d;
        why += std::string("\n") + d.name + ": " + (quiet.empty() ? "failed" : quiet.last().informativeText);
    }
    return nullptr;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const auto& name : registered<AbstractClassifier>()) {
        if (kBases.contains(name)) continue;
        std::string why;
        const SmallData* data = dataOf(name, why);
        if (!data) {
            ADD_FAILURE() << name << " trains on none of the small data:" << why;
            continue;
        }
        std::vector<std::vector<std::string>> settings{{}};
        const auto [from, to] = moreSettings().equal_range(name);
        for (auto it = from; it != to; ++it) settings.push_back(it->second);
        for (const auto& s : settings)
            for (const char* vote : {"Vote", "BatchPredictorVote"})
                for (const int count : norvatek::testing::kRepeatedMembers)
                    for (const Members members : {Members::trainedByTheVote, Members::aggregated})
                        out.push_back({name, s, vote, count, members, data});
    }
    return out;
}

std::shared_ptr<Vote> builtVote(const Case& c) {
    platform::random::seed(3);
    auto vote = platform::ClassRegistry::createAs<Vote>(c.vote);
    std::vector<std::string> options{"-R AVG"};
    vote->setOptions(options);
    const auto& data = *c.data->data;
    if (c.members == Members::trainedByTheVote) {
        std::vector<std::shared_ptr<AbstractClassifier>> members;
        for (int k = 0; k < c.count; ++k) members.push_back(member(c.learner, c.settings, data));
        vote->setClassifiers(std::move(members));
        vote->buildClassifier(data);
    } else {
        for (int k = 0; k < c.count; ++k) {
            auto learner = member(c.learner, c.settings, data);
            learner->buildClassifier(data);
            vote->aggregate(learner);
        }
        vote->finalizeAggregation();
    }
    return vote;
}

// The vote's model text and every row's distribution, its prediction and (a batch predictor) the batch's
// distributions, every number in hexadecimal so that equal texts are equal bits.
std::string answersOf(Vote& vote, const InstancesDataset& data) {
    std::string text = vote.toString().value_or("(no text)") + "\n";
    for (const auto& row : data.enumerateInstances()) {
        const auto d = vote.distributionForInstance(*row);
        if (!d) text += "-";
        for (double p : d.value_or(std::vector<double>{})) text += fmt::format("{:a} ", p);
        text += fmt::format("-> {:a}\n", vote.classifyInstance(*row));
    }
    if (auto* batch = dynamic_cast<BatchPredictorVote*>(&vote))
        for (const auto& d : batch->distributionsForInstances(data)) {
            for (double p : d) text += fmt::format("{:a} ", p);
            text += "\n";
        }
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The first line on which two answer texts differ, with the line of each.
std::string firstDifference(const std::string& got, const std::string& expected) {
    std::istringstream a(got), b(expected);
    std::string x, y;
    for (long line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(a, x)),
                   moreExpected = static_cast<bool>(std::getline(b, y));
        if (!more && !moreExpected) return "";
        if (!more || !moreExpected || x != y)
            return fmt::format("line {}: \"{}\" where the vote answered \"{}\"", line, more ? x : "(end)",
                               moreExpected ? y : "(end)");
    }
}

// Set for the new process that reads the archives back: the folder they were written to.
constexpr const char* kFolderVariable = "NORVATEK_REPEATED_MEMBERS_FOLDER";

// The folder the archives are written to, removed when the test ends, and the variable that names it to the
// new process.
struct ArchiveFolder {
    std::filesystem::path path;
    bool owned;
    ~ArchiveFolder() {
        if (!owned) return;
        ::unsetenv(kFolderVariable);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Trains the case's vote, checks its copy and writes its archive and answers as file k of the folder.
void writeCase(const Case& c, std::size_t k, const std::filesystem::path& folder) {
    platform::RecordingAlerts quiet;
    const auto vote = builtVote(c);
    ASSERT_FALSE(vote->trainingFailed());
    const auto& data = *c.data->data;
    const std::string expected = answersOf(*vote, data);
    // The copy an evaluation makes.
    const auto copy = std::dynamic_pointer_cast<Vote>(AbstractClassifier::makeCopy(*vote));
    ASSERT_TRUE(copy);
    EXPECT_EQ(firstDifference(answersOf(*copy, data), expected), "") << "the copy";
    // The saved model, read back by the new process.
    platform::KeyedArchiver::archiveRootObject(*vote, (folder / (std::to_string(k) + ".model")).string());
    std::ofstream((folder / (std::to_string(k) + ".answers")).string(), std::ios::binary) << expected;
}

// What the archive k of the folder answers, against what the vote answered; empty when they agree.
std::string readBack(const Case& c, std::size_t k, const std::filesystem::path& folder) {
    platform::RecordingAlerts quiet;
    std::shared_ptr<Vote> vote;
    try {
        vote = std::dynamic_pointer_cast<Vote>(platform::KeyedUnarchiver::unarchiveObjectWithFile(
            (folder / (std::to_string(k) + ".model")).string()));
    } catch (const std::exception& error) {
        return c.name() + ": the archive was refused: " + error.what() + "\n";
    }
    if (!vote) return c.name() + ": the archive holds no vote\n";
    const std::string difference = firstDifference(
        answersOf(*vote, *c.data->data), readFile((folder / (std::to_string(k) + ".answers")).string()));
    return difference.empty() ? "" : c.name() + " read back: " + difference + "\n";
}

}  // namespace

TEST(RepeatedMembers, EveryLearnerRepeatedInAVoteIsCopiedAndReadBackInANewProcessAsItAnswers) {
    registerAll();
    const std::vector<Case> walk = cases();
    ASSERT_FALSE(walk.empty());
    // The new process below runs this test from its start: it finds the folder named and only reads.
    const char* given = std::getenv(kFolderVariable);
    const ArchiveFolder folder{given ? std::filesystem::path(given)
                                     : std::filesystem::temp_directory_path() /
                                           ("norvatek-repeated-members-" + std::to_string(::getpid())),
                               given == nullptr};
    if (folder.owned) {
        std::filesystem::remove_all(folder.path);
        std::filesystem::create_directories(folder.path);
        for (std::size_t k = 0; k < walk.size(); ++k) {
            SCOPED_TRACE(walk[k].name());
            writeCase(walk[k], k, folder.path);
        }
        ::setenv(kFolderVariable, folder.path.c_str(), 1);
    }
    norvatek::testing::expectInFreshProcess([&walk, &folder] {
        std::string failures;
        for (std::size_t k = 0; k < walk.size(); ++k) failures += readBack(walk[k], k, folder.path);
        return failures;
    });
}
