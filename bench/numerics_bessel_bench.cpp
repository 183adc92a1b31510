// Bessel and Airy functions: 10^6 calls each of j0, y0, i0, k0, jn(5, x), kn(5, x), Jv of orders 2.5 and 50,
// iv of order 1.5, airy (at x - 15), netlib_bessel_K of order 2.5 and hyp2f1(0.5, 1.5; 2; x / 31) on the same
// arrays that bench/numerics_bessel_peer.py hands to scipy.special (x_i = 0.01 + 30 i / 10^6).

#include <benchmark/benchmark.h>

#include <vector>

#include "numerics/Bessel.h"
#include "numerics/BesselK.h"
#include "numerics/BesselRealOrder.h"
#include "numerics/Hypergeometric.h"

namespace {

using namespace norvatek::cephes;

const std::vector<double>& arguments() {
    static const std::vector<double> xs = [] {
        std::vector<double> v(1000000);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = 0.01 + 30.0 * static_cast<double>(i) / 1e6;
        return v;
    }();
    return xs;
}

template <typename F>
void run(benchmark::State& state, F f) {
    // Fetched before the timed loop, so building the array is never part of a measurement.
    const auto& xs = arguments();
    for (auto _ : state) {
        double sum = 0.0;
        for (double x : xs) sum += f(x);
        // Using the sum keeps the compiler from discarding the calls as dead code.
        benchmark::DoNotOptimize(sum);
    }
    // One iteration is a full pass over the array, so the reported rate is function calls per
    // second.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(xs.size()));
}

void BM_j0(benchmark::State& s) { run(s, [](double x) { return j0(x); }); }
void BM_y0(benchmark::State& s) { run(s, [](double x) { return y0(x); }); }
void BM_i0(benchmark::State& s) { run(s, [](double x) { return i0(x); }); }
void BM_k0(benchmark::State& s) { run(s, [](double x) { return k0(x); }); }
void BM_jn5(benchmark::State& s) { run(s, [](double x) { return jn(5, x); }); }
void BM_kn5(benchmark::State& s) { run(s, [](double x) { return kn(5, x); }); }
void BM_jv2_5(benchmark::State& s) { run(s, [](double x) { return Jv(2.5, x); }); }
// The order exceeds every argument (at most about 30.01), so this stays where J is small and not
// yet oscillating.
void BM_jv50(benchmark::State& s) { run(s, [](double x) { return Jv(50.0, x); }); }
void BM_iv1_5(benchmark::State& s) { run(s, [](double x) { return iv(1.5, x); }); }
void BM_airy(benchmark::State& s) {
    run(s, [](double x) {
        double ai, aip, bi, bip;
        // The shift gives arguments from -14.99 to about 15.01, covering both the oscillating and
        // the exponential side. All four results enter the sum.
        airy(x - 15.0, &ai, &aip, &bi, &bip);
        return ai + aip + bi + bip;
    });
}
// Dividing by 31 keeps the last argument below about 0.969; with c = a + b the function diverges
// at 1.
void BM_hyp2f1(benchmark::State& s) { run(s, [](double x) { return hyp2f1(0.5, 1.5, 2.0, x / 31.0); }); }
// Here x comes first and the order second, the reverse of Jv and iv.
void BM_kv2_5(benchmark::State& s) { run(s, [](double x) { return netlib_bessel_K(x, 2.5, 1.0); }); }
// With 10^6 calls per iteration, a time in milliseconds reads directly as nanoseconds per call.
BENCHMARK(BM_kv2_5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hyp2f1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_jv2_5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_jv50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iv1_5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_airy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_y0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_i0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_k0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_jn5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kn5)->Unit(benchmark::kMillisecond);

}  // namespace
