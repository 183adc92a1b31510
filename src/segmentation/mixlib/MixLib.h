#pragma once
// The application's entry to the mixture library: one call runs a whole library run on a keyword input
// file (seeding the generator, writing the 52 result files next to the input file, running every
// estimation and selection) and reads each observation's values and cluster back into `xmodmix`: the
// cluster BIC chose when BIC was among the run's criteria, else the one its first criterion chose. A
// failed run shows one alert and leaves `xmodmix` empty. Also the QR decomposition of a rectangular
// matrix for the distribution object.

#include <filesystem>
#include <iosfwd>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "segmentation/mixlib/MixtureTypes.h"

namespace norvatek {

class MixtureError;

class MixLib {
public:
    // The console of a run that is not quiet (quiet runs print nothing).
    explicit MixLib(std::ostream* console = nullptr) : m_console(console) {}

    void setQuietMode(bool mode) { quiet = mode; }
    // The seed of the next runs; without one every run seeds itself from the clock. Either way the seed a
    // run used is written into its folder ("ZoridGMseed.txt") and kept in `usedSeed`, so that any run can
    // be repeated.
    void setSeed(std::optional<std::uint64_t> seed) { m_seed = seed; }
    std::optional<std::uint64_t> usedSeed() const { return m_usedSeed; }
    static constexpr const char* kSeedFileName = "ZoridGMseed.txt";
    // Runs the library on the keyword file (a path with a folder; a bare file name runs nothing).
    void openModelFile(const std::string& path);
    void mixLibRun();

    // x = q r for a row x col matrix: q row x col with orthonormal columns, r's upper triangle (col x col);
    // a matrix of lower rank gets zeros on the diagonal of r. Always answers 0; a wide matrix (row < col),
    // which has no such factorisation, leaves q and r not numbers.
    static int QR_Solve(const std::vector<std::vector<double>>& x, int row, int col,
                        std::vector<std::vector<double>>& q, std::vector<std::vector<double>>& r);

    std::filesystem::path fileDirectory;
    bool quiet = false;
    std::string dataFile;
    std::filesystem::path modelInputFile;
    // Observation index -> its values, then its label (1-based cluster) under the criterion read back.
    std::map<long, std::vector<double>> xmodmix;

private:
    void readBack(MXLCriterionKind labelKind);
    void reportFailure(const MixtureError& error);
    std::ostream* m_console;
    std::optional<std::uint64_t> m_seed;
    std::optional<std::uint64_t> m_usedSeed;
};

}  // namespace norvatek
