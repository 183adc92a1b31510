// Data of the mixture library at realistic sizes: reading a data file of 10^6 samples of 10 variables,
// and merging 10^6 binary rows of 10 variables into weighted distinct rows. The peer script
// segmentation_mixlib_peer.py times numpy.loadtxt and numpy.unique on the same data in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "segmentation/mixlib/MXLData.h"

namespace {

using namespace norvatek;

constexpr std::int64_t kSamples = 1000000;
constexpr std::int32_t kVariables = 10;

// The same values as the peer script: ((i 7919 + j 104729) mod 100000) / 1000 - 50, three decimals.
const std::string& dataFile() {
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "norvatek-mixlib-bench-data.txt";
        std::ofstream out(file);
        char buffer[32];
        for (std::int64_t i = 0; i < kSamples; ++i) {
            for (std::int32_t j = 0; j < kVariables; ++j) {
                std::snprintf(buffer, sizeof buffer, "%.3f ",
                              ((i * 7919 + j * 104729) % 100000) / 1000.0 - 50.0);
                out << buffer;
            }
            out << '\n';
        }
        return file.string();
    }();
    return path;
}

// Modality ((i 31 + j 17 + i j) mod 3) + 1 of variable j of sample i.
MXLBinaryData binaryData() {
    std::vector<std::shared_ptr<MXLBinarySample>> samples;
    samples.reserve(kSamples);
    for (std::int64_t i = 0; i < kSamples; ++i) {
        auto sample = std::make_shared<MXLBinarySample>(kVariables);
        for (std::int32_t j = 0; j < kVariables; ++j)
            sample->values[j] = static_cast<std::int32_t>((i * 31 + j * 17 + i * j) % 3 + 1);
        samples.push_back(std::move(sample));
    }
    return MXLBinaryData(kSamples, kVariables, std::vector<std::int32_t>(kVariables, 3), std::move(samples),
                         std::vector<double>(kSamples, 1.0), static_cast<double>(kSamples));
}

void BM_MixlibReadData(benchmark::State& state) {
    const std::string& path = dataFile();
    for (auto _ : state) {
        MXLGaussianData data(kSamples, kVariables, path);
        benchmark::DoNotOptimize(data.tabSampleValues.data());
    }
}
BENCHMARK(BM_MixlibReadData)->Unit(benchmark::kMillisecond);

void BM_MixlibMergeBinary(benchmark::State& state) {
    const MXLBinaryData data = binaryData();
    std::vector<std::int64_t> correspondence;
    for (auto _ : state) {
        auto merged = data.mergeDuplicateRows(correspondence, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(merged->nbSample);
    }
}
BENCHMARK(BM_MixlibMergeBinary)->Unit(benchmark::kMillisecond);

}  // namespace
