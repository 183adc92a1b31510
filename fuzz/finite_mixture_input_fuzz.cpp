// The finite-mixture engine's input file (starting groups, known groups, user parameters, posteriors) on any
// text, with the run's setting chosen by the input: the set-up accepts or refuses it, with no value
// converted outside its range and nothing read past the run's arrays.
//
// Input: byte 0 picks the analysis (2 one g, 3 a range of g, 4 and 5 the bootstrap analyses); byte 1 the
// start (user grouping, user parameters, automatic, user posteriors) and, in its high bits, the extra option
// of known groups; the rest is the input file.

#include "FuzzSupport.h"
#include "segmentation/finitemixture/FiniteMixEngine.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    if (size < 2) return 0;
    const long n = 12, p = 2;
    ZoridStatDistributions::ModelingData rows;
    for (long k = 0; k < n; ++k)
        rows.emplace_back(std::to_string(k + 1), std::vector<double>{(k * 37 % 101) * 0.01, 1.0 + (k % 5) * 0.3});
    const std::filesystem::path home = fuzz::scratchFile("-finite-mixture");
    std::filesystem::create_directories(home);
    FiniteMixEngine engine(rows);
    engine.homeFolderText = home.string();
    engine.generatorKind = 1.0;
    engine.files[3].open(home / "zoridFMStandardOutput.out");
    engine.files[4].open(home / "ZoridLogNumericComplete.out");
    engine.prefs.entitiesText = std::to_string(n);
    engine.prefs.variablesText = std::to_string(p);
    engine.prefs.initialInt = 1 + data[1] % 4;
    if (data[1] & 0x10) {
        engine.prefs.extraOptionsFlag = true;
        engine.prefs.extraOptionsArray = {5};
    }
    const std::string input = (home / "input.txt").string();
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    engine.prefs.inputOptionsFile = input;
    engine.options[7] = 2 + data[0] % 4;
    long entities = 0, variables = 0;
    try {
        (void)engine.setupRun(entities, variables);
    } catch (const FiniteMixRunEnded&) {
        // ended with a code of the failure table
    }
    return 0;
}
