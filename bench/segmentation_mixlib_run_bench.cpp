// A whole mixture-library run: the 14 Gaussian models with free proportions, 2 to 6 clusters, 10^4
// samples of 5 variables, selected by BIC (70 estimations from random starts, EM of at most 200 iterations).
// segmentation_mixlib_run_peer.py times Mclust(G = 2:6, modelNames = the same 14) in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "segmentation/mixlib/MixLib.h"

namespace {

using namespace norvatek;

// Sample i lies in cluster i mod 4, as in segmentation_mixlib_em_bench.
std::filesystem::path runFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "norvatek-mixlib-run-bench";
    std::filesystem::create_directories(folder);
    std::ofstream data(folder / "data.txt");
    char buffer[32];
    for (long i = 0; i < 10000; ++i) {
        const long k = i % 4;
        for (int j = 0; j < 5; ++j) {
            const double v = 3.0 * k * (j % 2 == 0 ? 1 : -1) +
                             ((i * 7919 + j * 104729 + i * j * 31) % 1000) / 1000.0 - 0.5 +
                             0.2 * k * ((i + j) % 7) / 7.0;
            std::snprintf(buffer, sizeof buffer, "%.6f ", v);
            data << buffer;
        }
        data << '\n';
    }
    std::ofstream keywords(folder / "run.mxl");
    keywords
        << "NbLines 10000\nPbDimension 5\nNbNbCluster 5\nListNbCluster 2 3 4 5 6\nDataFile data.txt\nNbModel "
           "14\n"
           "ListModel Gaussian_pk_L_I Gaussian_pk_Lk_I Gaussian_pk_L_B Gaussian_pk_Lk_B Gaussian_pk_L_Bk "
           "Gaussian_pk_Lk_Bk Gaussian_pk_L_C Gaussian_pk_Lk_C Gaussian_pk_L_D_Ak_D Gaussian_pk_Lk_D_Ak_D "
           "Gaussian_pk_L_Dk_A_Dk Gaussian_pk_Lk_Dk_A_Dk Gaussian_pk_L_Ck Gaussian_pk_Lk_Ck\n";
    return folder;
}

void BM_MixlibRun14ModelsBIC(benchmark::State& state) {
    const auto folder = runFolder();
    MixLib lib;
    lib.setQuietMode(true);
    for (auto _ : state) {
        lib.openModelFile((folder / "run.mxl").string());
        benchmark::DoNotOptimize(lib.xmodmix.size());
    }
}
BENCHMARK(BM_MixlibRun14ModelsBIC)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
