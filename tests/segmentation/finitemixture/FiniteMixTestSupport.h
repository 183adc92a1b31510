#pragma once
// An engine with a home folder of its own, its results report and numeric log open, and the data of a
// committed data set.

#include <string>
#include <vector>

#include "segmentation/SegmentationTestSupport.h"
#include "segmentation/finitemixture/FiniteMixEngine.h"

namespace norvatek::testing {

// Entities keyed "1", "2", ... from the rows of x (n x p).
inline ModelingData modelingData(const std::vector<double>& x, long p) {
    ModelingData data;
    for (std::size_t k = 0; k * p < x.size(); ++k)
        data.emplace_back(std::to_string(k + 1),
                          std::vector<double>(x.begin() + k * p, x.begin() + (k + 1) * p));
    return data;
}

struct EngineHarness {
    EngineHarness(const std::vector<double>& x, long p) : engine(modelingData(x, p)) {
        engine.homeFolderText = home.folder();
        engine.generatorKind = 1.0;
        engine.files[3].open(home.path("zoridFMStandardOutput.out"));
        engine.files[4].open(home.path("ZoridLogNumericComplete.out"));
        engine.prefs.entitiesText = std::to_string(static_cast<long>(x.size()) / p);
        engine.prefs.variablesText = std::to_string(p);
    }
    FiniteMixEngine::SetupOutcome setup(long mode) {
        engine.options[7] = mode;
        long n = 0, p = 0;
        return engine.setupRun(n, p);
    }
    // Writes the user's input file and points the options at it.
    void input(const std::string& text) { engine.prefs.inputOptionsFile = home.write("input.txt", text); }
    // A file of the run as it stands, under its temporary name until the run's files are put in place.
    std::string read(const std::string& name) {
        for (auto& f : engine.files)
            if (f.is_open()) f.flush();
        return home.read(engine.homeFilePath(name));
    }
    bool exists(const std::string& name) const { return home.exists(engine.homeFilePath(name)); }

    TempFolder home;
    FiniteMixEngine engine;
};

}  // namespace norvatek::testing
