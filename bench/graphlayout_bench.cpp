// Layout physics benchmarks: one step of the force-directed layout at 10^3 and 10^4 nodes, with the
// Barnes-Hut tree (theta 0.4, as the windows use it) and with the pairwise repulsion. The graph is a
// binary tree with start positions from a fixed formula, so that bench/graphlayout_peer.py times one
// iteration of a peer's spring layout on the same graph.

#include "graphlayout/ATPhysics.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace norvatek;

namespace {

// The same formula as graphlayout_peer.py: positions in [-1, 1), no two alike.
ATPoint startPosition(long i) {
    return {static_cast<double>((i * 7919) % 10007) / 5003.5 - 1.0,
            static_cast<double>((i * 104729) % 10009) / 5004.5 - 1.0};
}

struct Layout {
    ATPhysics physics{0.02, 600.0, 1000.0, 0.5};
    std::vector<std::shared_ptr<ATParticle>> particles;

    Layout(long n, double theta) {
        physics.setGravity(true);
        physics.setTheta(theta);
        for (long i = 0; i < n; ++i) {
            particles.push_back(std::make_shared<ATParticle>("n", 1.0, startPosition(i), false));
            physics.addParticle(particles.back());
        }
        for (long i = 1; i < n; ++i)
            physics.addSpring(std::make_shared<ATSpring>(particles[static_cast<std::size_t>((i - 1) / 2)],
                                                         particles[static_cast<std::size_t>(i)],
                                                         ATUserData{}));
    }
    void reset() {
        for (std::size_t i = 0; i < particles.size(); ++i)
            particles[i]->setPosition(startPosition(static_cast<long>(i)));
    }
};

void stepFromStart(benchmark::State& state, double theta) {
    Layout layout(state.range(0), theta);
    for (auto _ : state) {
        state.PauseTiming();
        layout.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(layout.physics.update());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LayoutStepBarnesHut(benchmark::State& state) {
    stepFromStart(state, 0.4);
}
void BM_LayoutStepPairwise(benchmark::State& state) {
    stepFromStart(state, 0.0);
}

}  // namespace

BENCHMARK(BM_LayoutStepBarnesHut)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutStepPairwise)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
