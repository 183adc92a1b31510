#pragma once
// Every value of a saved learner, filter or estimator edited as a damaged or hand-edited file may hold it:
// each edit must be refused with a value named, or the loaded object answers as the original (a value it
// does not use) or, for an edit to a finite number, soundly.

#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace norvatek::testing {

using platform::Json;

// The same numbers bit for bit (two missing values count as equal).
inline bool sameBits(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::string listText(const std::vector<double>& values) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// One edit of an archive tree: the value at `path` replaced, or (an empty path) the object's class renamed.
struct Edit {
    Json::json_pointer path;
    Json value;
    std::string text() const {
        const bool finite = !value.is_number_float() || std::isfinite(value.get<double>());
        return path.to_string() + " = " + (finite ? value.dump() : std::to_string(value.get<double>()));
    }
};

// The numbers inside a value, followed into lists and records; of a long list its first two and its
// last element (the rows of a table are alike).
inline void numberPaths(const Json& value, const Json::json_pointer& at,
                        std::vector<Json::json_pointer>& out) {
    if (value.is_number() || value.is_boolean()) {
        out.push_back(at);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (i < 2 || i + 1 == value.size()) numberPaths(value[i], at / i, out);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) numberPaths(it.value(), at / it.key(), out);
    }
}

// Each number of each object's values replaced by what a damaged or hand-edited file may hold (negative,
// not a number, infinite, huge, an index past any bound of the small data, past a 32-bit integer), a
// reference turned to the top object (a learner holding itself), and each object renamed as the other
// classes of the archive.
inline std::vector<Edit> hostileEdits(const Json& tree) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Json> numbers{-1, nan, inf, 1e300, 1000, 2147483648.0};
    std::set<std::string> classes;
    for (const auto& object : tree["$objects"]) classes.insert(object["$class"].get<std::string>());
    std::vector<Edit> edits;
    const auto& objects = tree["$objects"];
    for (std::size_t o = 0; o < objects.size(); ++o) {
        const auto root = Json::json_pointer() / "$objects" / o;
        for (auto it = objects[o].begin(); it != objects[o].end(); ++it) {
            if (it.key() == "$class") continue;
            std::vector<Json::json_pointer> paths;
            numberPaths(it.value(), root / it.key(), paths);
            for (const auto& path : paths) {
                if (path.back() == "$ref") {
                    edits.push_back({path, 0});
                    continue;
                }
                for (const auto& n : numbers) edits.push_back({path, n});
            }
        }
        for (const auto& name : classes)
            if (objects[o]["$class"] != name) edits.push_back({root / "$class", name});
    }
    return edits;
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

// Every edit is refused with a value named, or the loaded object answers exactly as the original (a value
// it does not use) or, for an edit to a number, soundly. At most five failures are shown for an object.
inline void expectEditsRefusedOrHarmless(const std::string& name, const EditedUse& use) {
    platform::RecordingAlerts quiet;
    const auto original = use.makeOriginal();
    ASSERT_TRUE(original) << name;
    const Answers expected = use.answer(*original);
    const Json tree = platform::KeyedArchiver::archivedTree(*original);
    long failures = 0;
    for (const auto& edit : hostileEdits(tree)) {
        if (failures >= 5) break;
        Json edited = tree;
        edited[edit.path] = edit.value;
        std::shared_ptr<platform::Codable> loaded;
        try {
            loaded = use.load(Json::to_cbor(edited));
        } catch (const platform::ArchiveError& error) {
            const std::string what = error.what();
            // A value may be refused by the object holding it or by an object using it (a header without the
            // class a tree predicts); a renamed object for a value it does not read or by its holder.
            if (what.find("Archive value \"") == std::string::npos) {
                ADD_FAILURE() << name << ": " << edit.text() << " refused without naming a value: " << what;
                ++failures;
            }
            continue;
        } catch (const std::exception& error) {
            ADD_FAILURE() << name << ": " << edit.text() << " failed to load with " << typeid(error).name()
                          << ": " << error.what();
            ++failures;
            continue;
        }
        if (!loaded) continue;
        Answers got;
        try {
            got = use.answer(*loaded);
        } catch (const std::exception& error) {
            ADD_FAILURE() << name << ": " << edit.text() << " loaded, then failed with "
                          << typeid(error).name() << ": " << error.what();
            ++failures;
            continue;
        }
        bool equal = got.size() == expected.size();
        for (std::size_t k = 0; equal && k < got.size(); ++k) equal = sameBits(got[k], expected[k]);
        if (equal) continue;
        const bool finiteEdit = edit.value.is_number() && !std::isnan(edit.value.get<double>());
        if (finiteEdit && use.sound(got, expected)) continue;
        std::size_t k = 0;
        while (k < got.size() && k < expected.size() && sameBits(got[k], expected[k])) ++k;
        const auto around = [k](const Answers& a) {
            const std::size_t from = k < 4 ? 0 : k - 4;
            return listText(Answers(a.begin() + static_cast<long>(std::min(from, a.size())),
                                    a.begin() + static_cast<long>(std::min(from + 8, a.size()))));
        };
        ADD_FAILURE() << name << ": " << edit.text() << " loaded and answers " << around(got) << " against "
                      << around(expected) << " (answer " << k << ")";
        ++failures;
    }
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
