// Benchmarks of the econometric family's product layer and covariance. The inputs come from the formula of
// matrix_bench.cpp, so that bench/matrix_family_peer.py times the same work in numpy on the same data and
// prints both in one run.

#include <benchmark/benchmark.h>

#include <memory>

#include "matrix/Matrix.h"

namespace {

using norvatek::Matrix;
using norvatek::MatrixPtr;

// Values run from -0.5 to 0.499 in steps of 0.001, for indices and salts that are not negative.
// For example element(1, 0, 1) is 7936 % 1000 = 936, giving 0.436. Adding 1000 to i changes the
// sum by a multiple of 1000, so rows repeat every 1000 rows.
double element(long i, long j, long salt) {
    return static_cast<double>((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5;
}

MatrixPtr generated(long rows, long cols, long salt) {
    auto m = std::make_shared<Matrix>(rows, cols);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) m->set(i, j, element(i, j, salt));
    return m;
}

void BM_FamilyProduct1000(benchmark::State& state) {
    const auto a = generated(1000, 1000, 1), b = generated(1000, 1000, 2);
    // The result matrix is allocated once and handed to each pass, which keeps its allocation out
    // of the timing.
    auto c = std::make_shared<Matrix>(1000, 1000);
    Matrix service;
    for (auto _ : state) benchmark::DoNotOptimize(service.matrix_multiply_mod(a, 0, b, 0, c, 0));
}
BENCHMARK(BM_FamilyProduct1000)->Unit(benchmark::kMillisecond);

void BM_FamilyProductTransposed1000(benchmark::State& state) {
    const auto a = generated(1000, 1000, 1), b = generated(1000, 1000, 2);
    auto c = std::make_shared<Matrix>(1000, 1000);
    Matrix service;
    // The 1 after a is the only difference from the call in the plain product benchmark; inputs
    // and sizes are the same, so the two times compare directly.
    for (auto _ : state) benchmark::DoNotOptimize(service.matrix_multiply_mod(a, 1, b, 0, c, 0));
}
BENCHMARK(BM_FamilyProductTransposed1000)->Unit(benchmark::kMillisecond);

void BM_FamilyQform500(benchmark::State& state) {
    const auto a = generated(500, 500, 1), x = generated(500, 500, 3);
    auto c = std::make_shared<Matrix>(500, 500);
    Matrix service;
    for (auto _ : state) benchmark::DoNotOptimize(service.matrix_qform(a, 0, x, c, 0));
}
BENCHMARK(BM_FamilyQform500)->Unit(benchmark::kMillisecond);

void BM_FamilyXTX(benchmark::State& state) {
    // 100000 x 50 doubles take 40 MB. Only 1000 rows can be distinct, each occurring 100 times.
    const auto x = generated(100000, 50, 4);
    Matrix service;
    for (auto _ : state) benchmark::DoNotOptimize(service.matrix_XTX_new(x));
}
BENCHMARK(BM_FamilyXTX)->Unit(benchmark::kMillisecond);

void BM_FamilyCovariance(benchmark::State& state) {
    // Same shape and salt as in the XTX benchmark, so both work on identical data.
    const auto x = generated(100000, 50, 4);
    Matrix service;
    long err = 0;
    for (auto _ : state) benchmark::DoNotOptimize(service.covariance_matrix(x, 0, &err));
}
BENCHMARK(BM_FamilyCovariance)->Unit(benchmark::kMillisecond);

}  // namespace
