#pragma once
// Every value of a saved learner, filter or estimator edited as a damaged or hand-edited file may hold it:
// each edit must be refused with a value named, or the loaded object answers as the original (a value it
// does not use) or, for an edit to a finite number, soundly.

#include "LocaleFree.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/AlertCapture.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

namespace norvatek::testing {

using platform::Json;

// The same numbers bit for bit (two missing values count as equal).
inline bool sameBits(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::string listText(const std::vector<double>& values) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : " ") + testing::fixedText(v);
    return text;
}

// The text of a place in an archive tree as a JSON pointer names it: "~" and "/" in a key escaped.
inline void appendPathToken(std::string& path, std::string_view token) {
    path += '/';
    for (const char ch : token) {
        if (ch == '~') path += "~0";
        else if (ch == '/') path += "~1";
        else path += ch;
    }
}

inline std::string editText(const std::string& path, const Json& value) {
    const bool finite = !value.is_number_float() || std::isfinite(value.get<double>());
    return path + " = " + (finite ? value.dump() : testing::fixedText(value.get<double>()));
}

// Holds `value` in the place of a tree's value while it lives, then puts the value back: one tree serves
// every edit, however the check of an edit ends.
class EditInPlace {
public:
    EditInPlace(Json& slot, Json value) : m_slot(slot), m_saved(std::exchange(slot, std::move(value))) {}
    ~EditInPlace() { m_slot = std::move(m_saved); }
    EditInPlace(const EditInPlace&) = delete;
    EditInPlace& operator=(const EditInPlace&) = delete;

private:
    Json& m_slot;
    Json m_saved;
};

// Calls visit(slot, isReference, path) for each number inside a value, followed into lists and records; of a
// long list its first two and its last element (the rows of a table are alike). `path` is the value's place
// on entry and each slot's during its visit; `isReference` says the slot is a "$ref".
template <typename Visit>
void forEachNumber(Json& value, bool isReference, std::string& path, const Visit& visit) {
    const std::size_t length = path.size();
    if (value.is_number() || value.is_boolean()) {
        visit(value, isReference, path);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i >= 2 && i + 1 != value.size()) continue;
            path += '/';
            path += std::to_string(i);
            forEachNumber(value[i], false, path, visit);
            path.resize(length);
        }
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            appendPathToken(path, it.key());
            forEachNumber(it.value(), it.key() == "$ref", path, visit);
            path.resize(length);
        }
    }
}

// Edits a tree in place as a damaged or hand-edited file may hold it, calling check(path, value) with each
// edit made and putting the value back after it: each number of each object's values replaced by what such a
// file holds (negative, not a number, infinite, huge, an index past any bound of the small data, past a
// 32-bit integer), a reference turned to the top object (a learner holding itself), and each object renamed
// as the other classes of the archive.
template <typename Check>
void forEachHostileEdit(Json& tree, const Check& check) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Json> numbers{-1, nan, inf, 1e300, 1000, 2147483648.0};
    const Json topReference = 0;
    auto& objects = tree.at("$objects");
    std::set<std::string> classes;
    for (const auto& object : objects) classes.insert(object.at("$class").get<std::string>());
    std::string path;
    for (std::size_t o = 0; o < objects.size(); ++o) {
        path = "/$objects/" + std::to_string(o);
        const std::size_t length = path.size();
        for (auto it = objects[o].begin(); it != objects[o].end(); ++it) {
            if (it.key() == "$class") continue;
            appendPathToken(path, it.key());
            forEachNumber(it.value(), it.key() == "$ref", path,
                          [&](Json& slot, bool isReference, const std::string& at) {
                              if (isReference) {
                                  const EditInPlace edit(slot, topReference);
                                  check(at, topReference);
                                  return;
                              }
                              for (const auto& n : numbers) {
                                  const EditInPlace edit(slot, n);
                                  check(at, n);
                              }
                          });
            path.resize(length);
        }
        Json& className = objects[o].at("$class");
        const std::string own = className.get<std::string>();
        path += "/$class";
        for (const auto& name : classes) {
            if (name == own) continue;
            const Json renamed = name;
            const EditInPlace edit(className, renamed);
            check(path, renamed);
        }
    }
}

// What a loaded object answers for the test's inputs, or nullopt when it refuses to answer.
using Answers = std::vector<double>;

struct EditedUse {
    std::function<std::shared_ptr<platform::Codable>()> makeOriginal;
    // Unarchives as the object's users do, refusing an object of another kind.
    std::function<std::shared_ptr<platform::Codable>(const std::vector<std::uint8_t>&)> load;
    // The object's answers; an exception is a failure of the loaded object.
    std::function<Answers(platform::Codable&)> answer;
    // Answers a loaded object may give when its edited values are finite (a changed weight or mean).
    std::function<bool(const Answers& got, const Answers& original)> sound;
};

// Loads a tree holding one edit and checks the object: refused with a value named, or answering exactly as
// the original (a value it does not use) or, for an edit to a number, soundly. Adds a failure and answers
// true otherwise. `bytes` is room for the tree's encoding, kept from one edit to the next.
inline bool editFails(const std::string& name, const EditedUse& use, const Answers& expected, const Json& tree,
                      std::vector<std::uint8_t>& bytes, const std::string& path, const Json& value) {
    bytes.clear();
    Json::to_cbor(tree, bytes);
    std::shared_ptr<platform::Codable> loaded;
    try {
        loaded = use.load(bytes);
    } catch (const platform::ArchiveError& error) {
        const std::string what = error.what();
        // A value may be refused by the object holding it or by an object using it (a header without the
        // class a tree predicts); a renamed object for a value it does not read or by its holder.
        if (what.find("Archive value \"") != std::string::npos) return false;
        ADD_FAILURE() << name << ": " << editText(path, value) << " refused without naming a value: " << what;
        return true;
    } catch (const std::exception& error) {
        ADD_FAILURE() << name << ": " << editText(path, value) << " failed to load with " << typeid(error).name()
                      << ": " << error.what();
        return true;
    }
    if (!loaded) return false;
    Answers got;
    try {
        got = use.answer(*loaded);
    } catch (const std::exception& error) {
        ADD_FAILURE() << name << ": " << editText(path, value) << " loaded, then failed with "
                      << typeid(error).name() << ": " << error.what();
        return true;
    }
    bool equal = got.size() == expected.size();
    for (std::size_t k = 0; equal && k < got.size(); ++k) equal = sameBits(got[k], expected[k]);
    if (equal) return false;
    const bool finiteEdit = value.is_number() && !std::isnan(value.get<double>());
    if (finiteEdit && use.sound(got, expected)) return false;
    std::size_t k = 0;
    while (k < got.size() && k < expected.size() && sameBits(got[k], expected[k])) ++k;
    const auto around = [k](const Answers& a) {
        const std::size_t from = k < 4 ? 0 : k - 4;
        return listText(Answers(a.begin() + static_cast<long>(std::min(from, a.size())),
                                a.begin() + static_cast<long>(std::min(from + 8, a.size()))));
    };
    ADD_FAILURE() << name << ": " << editText(path, value) << " loaded and answers " << around(got) << " against "
                  << around(expected) << " (answer " << k << ")";
    return true;
}

// Every edit is refused with a value named, or the loaded object answers exactly as the original (a value
// it does not use) or, for an edit to a number, soundly. About five failures are shown for an object. The
// edits are shared among a few threads, each with its own copy of the tree and its own use: `makeUse` is
// called on this thread, once for each, so that no two threads share the test's data.
inline void expectEditsRefusedOrHarmless(const std::string& name, const std::function<EditedUse()>& makeUse) {
    platform::RecordingAlerts quiet;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
    std::vector<EditedUse> uses;
    for (unsigned t = 0; t < threads; ++t) uses.push_back(makeUse());
    const auto original = uses.front().makeOriginal();
    ASSERT_TRUE(original) << name;
    const Answers expected = uses.front().answer(*original);
    const Json tree = platform::KeyedArchiver::archivedTree(*original);
    std::atomic<long> failures = 0;
    const auto checkShare = [&](unsigned share) {
        Json edited = tree;
        std::vector<std::uint8_t> bytes;
        std::size_t index = 0;
        forEachHostileEdit(edited, [&](const std::string& path, const Json& value) {
            if (index++ % threads != share || failures >= 5) return;
            // Alerts raised by one edit's load and answers go with it.
            const platform::AlertCapture alerts;
            try {
                if (editFails(name, uses[share], expected, edited, bytes, path, value)) ++failures;
            } catch (const std::exception& error) {
                ADD_FAILURE() << name << ": " << editText(path, value) << " failed with " << typeid(error).name()
                              << ": " << error.what();
                ++failures;
            }
        });
    };
    std::vector<std::jthread> workers;
    for (unsigned share = 1; share < threads; ++share) workers.emplace_back(checkShare, share);
    checkShare(0);
}

template <typename T>
std::function<std::shared_ptr<platform::Codable>(const std::vector<std::uint8_t>&)> loaderOf() {
    return [](const std::vector<std::uint8_t>& bytes) {
        return std::static_pointer_cast<platform::Codable>(
            platform::KeyedUnarchiver::unarchiveWithData<T>(bytes));
    };
}

// A learner's distributions for every row of `data`: as many as the classes, probabilities summing to 1
// (a numeric class: one finite number or a missing value).
inline EditedUse distributionsUse(std::function<std::shared_ptr<AbstractClassifier>()> train,
                                  std::shared_ptr<InstancesDataset> data) {
    return {[train] { return std::static_pointer_cast<platform::Codable>(train()); },
            loaderOf<AbstractClassifier>(),
            [data](platform::Codable& object) {
                auto& learner = dynamic_cast<AbstractClassifier&>(object);
                Answers out;
                // Ten rows spread over the data.
                const long step = std::max(1L, data->numInstances() / 10);
                for (long r = 0; r < data->numInstances(); r += step) {
                    const auto distribution = learner.distributionForInstance(*data->instance(r));
                    out.push_back(distribution ? static_cast<double>(distribution->size()) : -1.0);
                    if (distribution) out.insert(out.end(), distribution->begin(), distribution->end());
                }
                return out;
            },
            [data](const Answers& got, const Answers& original) {
                if (got.size() != original.size()) return false;
                const bool numeric = data->classAttribute()->isNumeric();
                for (std::size_t i = 0; i < got.size();) {
                    if (got[i] != original[i]) return false;
                    const auto n = static_cast<std::size_t>(std::max(got[i], 0.0));
                    double sum = 0;
                    for (std::size_t k = 1; k <= n; ++k) {
                        const double p = got[i + k];
                        if (numeric ? std::isinf(p) : !(p >= 0 && p <= 1)) return false;
                        sum += p;
                    }
                    if (!numeric && n > 0 && std::fabs(sum - 1) > 1e-6 && sum != 0) return false;
                    i += n + 1;
                }
                return true;
            }};
}

}  // namespace norvatek::testing
