// Editable Bayes-network benchmarks: 10^4 random edits of a 50-node network, every one of them undone and
// then redone (the first and the last text must come back), and the paste of a 500-node XML BIF file into
// an empty network. Target: under a second each.

#include <benchmark/benchmark.h>

#include "bayesnet/BayesNetGenerator.h"
#include "platform/Random.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace norvatek;

// The undo stack is emptied once the network is generated, so undoing everything later stops at
// this generated network and not at an earlier state.
std::unique_ptr<BayesNetGenerator> randomNetwork(long nodes, long arcs) {
    auto net = std::make_unique<BayesNetGenerator>();
    std::vector<std::string> options{"-N " + std::to_string(nodes), "-A " + std::to_string(arcs), "-C 3"};
    net->setOptions(options);
    net->generateRandomNetwork();
    net->clearUndoStack();
    return net;
}

// A draw from 0 to bound - 1. The bound must be positive: the cast would turn a negative one into
// a huge unsigned number.
long below(long bound) {
    return static_cast<long>(platform::random::nextBounded(static_cast<std::uint64_t>(bound)));
}

// One random edit of any kind; refused edits (a cycle, an arc that is there) record nothing.
void randomEdit(EditableBayesNet& net) {
    const long n = net.getNrOfNodes();
    // The two nodes are drawn independently and may be the same one.
    const long a = below(n);
    const long b = below(n);
    switch (below(9)) {
        case 0:
            // Few parents per node, so that the tables stay small.
            if (net.getNrOfParents(std::max(a, b)) < 3) net.addArc(std::min(a, b), std::max(a, b));
            break;
        case 1:
            // The parent is picked by its position in b's own list, so the arc to delete exists;
            // the guard keeps below from being called with 0.
            if (net.getNrOfParents(b) > 0) net.deleteArc(net.getParent(b, below(net.getNrOfParents(b))), b);
            break;
        case 2:
            net.setPosition(a, below(1000), below(1000));
            break;
        case 3:
            net.setPosition(a, below(1000), below(1000), {a, b});
            break;
        case 4: {
            // One row per combination of parent values, filled with weights from 1 to 9 that need
            // not add up to 1.
            std::vector<std::vector<double>> rows(static_cast<std::size_t>(net.getParentCardinality(a)));
            for (auto& row : rows)
                for (long k = 0; k < net.getCardinality(a); ++k) row.push_back(static_cast<double>(1 + below(9)));
            net.setDistribution(a, rows);
            break;
        }
        case 5:
            // A node of three values gains "extra"; the next edit of this kind finds four and
            // takes it away, which bounds the table sizes.
            if (net.getCardinality(a) < 4) net.addNodeValue(a, "extra");
            else net.delNodeValue(a, "extra");
            break;
        case 6:
            // The name alternates, so each such edit is a real change.
            net.renameNodeValue(a, net.getNodeValue(a, 0), net.getNodeValue(a, 0) == "first" ? "Value 1" : "first");
            break;
        case 7:
            net.alignLeft({a, b});
            break;
        default:
            // The third index is the midpoint and can repeat one of the others: 4 and 5 give 4.
            net.spaceVertical({a, b, (a + b) / 2});
            break;
    }
}

// Seeding inside the loop gives each iteration the same network and edits. Only the edits, undos
// and redos are timed; writing and comparing the texts is not.
void BM_RandomEditsUndoneAndRedone(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        platform::random::seed(7);
        auto net = randomNetwork(50, 60);
        const std::string first = net->toXMLBIF03();
        state.ResumeTiming();
        for (int e = 0; e < 10000; ++e) randomEdit(*net);
        state.PauseTiming();
        const std::string last = net->toXMLBIF03();
        const long records = net->undoStackSize();
        state.ResumeTiming();
        while (net->canUndo()) net->undo();
        state.PauseTiming();
        if (net->toXMLBIF03() != first) state.SkipWithError("the undone network differs from the first");
        state.ResumeTiming();
        while (net->canRedo()) net->redo();
        state.PauseTiming();
        if (net->toXMLBIF03() != last) state.SkipWithError("the redone network differs from the last");
        state.counters["records"] = static_cast<double>(records);
        // The clock must run again here, since the next iteration begins by pausing it.
        state.ResumeTiming();
    }
}

void BM_Paste500Nodes(benchmark::State& state) {
    platform::random::seed(11);
    const auto path = std::filesystem::temp_directory_path() / "norvatek-bench-paste500.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the first paste reads it.
    std::ofstream(path) << randomNetwork(500, 700)->toXMLBIF03();
    for (auto _ : state) {
        EditableBayesNet net;
        net.editableBayesNetInitialize(true);
        net.paste(path.string());
        if (net.getNrOfNodes() != 500) state.SkipWithError("the paste lost nodes");
    }
}

}  // namespace

BENCHMARK(BM_RandomEditsUndoneAndRedone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste500Nodes)->Unit(benchmark::kMillisecond);
