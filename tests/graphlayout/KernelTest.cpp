/*
 * Exercises the physics kernel's life cycle: starting, settling, stopping on request and
 * destruction, along with the queue that applies changes to the simulation. A started kernel steps
 * on a timer away from the test's own flow, so tests poll with eventually() or drain the queue
 * with waitUntilIdle() before they read a snapshot. Results reach the outside through snapshots
 * and through redraw() on the delegate.
 */
#include "graphlayout/ATKernel.h"
#include "graphlayout/LayoutTestSupport.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

using namespace norvatek;
using norvatek::testing::eventually;
using norvatek::testing::LogCapture;

namespace {

// The count is atomic because tests read it while a running kernel may be calling redraw().
struct Renderer : ATDebugRendering {
    std::atomic<int> redraws{0};
    void redraw() override { ++redraws; }
};

// Has a redraw operation but is not a renderer: the kernel must leave it alone.
struct NotARenderer {
    int redraws = 0;
    void redraw() { ++redraws; }
};

// A graph that takes hundreds of steps to settle.
void addRandomGraph(ATKernel& kernel, int nodes) {
    // A fixed seed gives the same graph on each run.
    platform::random::seed(4);
    std::vector<std::shared_ptr<ATParticle>> particles;
    for (int i = 0; i < nodes; ++i) {
        particles.push_back(std::make_shared<ATParticle>("n", 1.0, layoutRandomSpread() * 5.0, false));
        kernel.addParticle(particles.back());
    }
    // Each node after the first is tied to a random earlier one, so the graph is a connected tree:
    // 40 nodes get 39 springs.
    for (int i = 1; i < nodes; ++i)
        kernel.addSpring(
            std::make_shared<ATSpring>(particles[static_cast<std::size_t>(platform::random::nextInt(i))],
                                       particles[static_cast<std::size_t>(i)], ATUserData{}));
}

}  // namespace

TEST(Kernel, StartAndStopFollowTheRunningAndPausedTable) {
    LogCapture log;
    ATKernel kernel;
    // Stopping a kernel that never ran is allowed: it logs each time, leaves the kernel paused and
    // creates no timer.
    kernel.stop();
    kernel.stop();
    EXPECT_EQ(log.count("Kernel stopped."), 2);
    EXPECT_TRUE(kernel.isPaused());
    EXPECT_EQ(kernel.physicsTimer(), nullptr);

    kernel.start(false);  // paused: only an unpausing start runs
    EXPECT_FALSE(kernel.isRunning());
    EXPECT_EQ(log.count("Kernel started."), 0);
    kernel.start(true);
    kernel.start(true);  // running: no change
    EXPECT_TRUE(kernel.isRunning());
    EXPECT_EQ(log.count("Kernel started."), 1);
    ASSERT_NE(kernel.physicsTimer(), nullptr);
    EXPECT_FALSE(kernel.physicsTimer()->isSuspended());
    EXPECT_EQ(kernel.physicsTimer()->interval(), std::chrono::milliseconds(50));

    kernel.stop();
    kernel.stop();
    EXPECT_TRUE(kernel.physicsTimer()->isSuspended());
    kernel.start(true);  // one start resumes after any number of stops
    EXPECT_FALSE(kernel.physicsTimer()->isSuspended());
}

TEST(Kernel, TheSettlingTickStopsTheTimerAndStillHandsItsStepOver) {
    LogCapture log;
    ATKernel kernel;
    Renderer renderer;
    kernel.setDelegate(&renderer);
    // Before the first step the kernel reports a fixed default rectangle and no energy.
    EXPECT_EQ(kernel.simulationBounds(), makeRect(-1, -1, 20, 2));
    EXPECT_EQ(kernel.simulationEnergy(), ATEnergy{});

    kernel.addParticle(std::make_shared<ATParticle>("lone", 1.0, ATPoint{2, 0}, false));
    kernel.start(true);
    // A lone particle settles at once: the first tick stops the timer and still hands its step over.
    ASSERT_TRUE(eventually([&] { return !kernel.isRunning() && renderer.redraws.load() > 0; }));
    // 120 ms leaves room for two more ticks of 50 ms, so a timer that was still running would show
    // up as extra redraws and steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(kernel.isPaused());
    EXPECT_EQ(renderer.redraws.load(), 1);
    const auto snapshot = kernel.snapshot();
    EXPECT_EQ(snapshot->steps, 1u);
    EXPECT_EQ(kernel.simulationEnergy(), snapshot->energy);
    EXPECT_EQ(kernel.simulationBounds(), snapshot->bounds);
    // The bounds of a single point have no extent.
    EXPECT_EQ(snapshot->bounds.size, (ATSize{0, 0}));

    log.clear();
    // Settling left the kernel paused, so a start that does not unpause neither runs nor logs.
    kernel.start(false);
    EXPECT_FALSE(kernel.isRunning());
    EXPECT_TRUE(log.lines().empty());
}

TEST(Kernel, RedrawsOnlyDelegatesThatAreRenderers) {
    ATKernel kernel;
    NotARenderer plain;
    // Any object is accepted and returned as the delegate; being a renderer matters only when a
    // step ends.
    kernel.setDelegate(&plain);
    EXPECT_EQ(kernel.delegate(), &plain);
    kernel.stepSimulation();
    EXPECT_EQ(plain.redraws, 0);

    Renderer renderer;
    kernel.setDelegate(&renderer);
    kernel.stepSimulation();
    kernel.stepSimulation();
    EXPECT_EQ(renderer.redraws.load(), 2);
    // The renderer is declared after the kernel and so is destroyed first; the kernel lets go of
    // it before that.
    kernel.setDelegate(nullptr);
}

TEST(Kernel, ChangesRunInOrderOnTheQueueAndTheParametersObjectIsHeld) {
    ATKernel kernel;
    auto a = std::make_shared<ATParticle>("a", 1.0, ATPoint{0, 0}, false);
    auto b = std::make_shared<ATParticle>("b", 1.0, ATPoint{3, 0}, false);
    kernel.addParticle(a);
    kernel.addParticle(b);
    auto spring = std::make_shared<ATSpring>(a, b, ATUserData{});
    kernel.addSpring(spring);
    kernel.moveParticle(b, {5, 5}, true);
    // The queue is held while the parameters are handed over and then edited: the change sees the edit.
    std::promise<void> gate;
    // Blocks the queue until the gate opens, so nothing queued after this can run yet. The future
    // is shared so that the block holding it can be copied.
    kernel.physicsQueue().async([opened = gate.get_future().share()] { opened.wait(); });
    auto params = std::make_shared<ATSystemParams>();
    params->repulsion = 12.0;
    params->precision = 0.25;
    params->gravity = false;
    kernel.updateSimulation(params);
    // The update is still waiting behind the gate. It later reads 99 and not 12, because the queue
    // holds the parameters object itself and not a copy of its values.
    params->repulsion = 99.0;
    gate.set_value();
    // The changes are only queued, so the snapshot is read after the queue has drained.
    kernel.waitUntilIdle();

    const auto snapshot = kernel.snapshot();
    ASSERT_EQ(snapshot->particles.size(), 2u);
    ASSERT_EQ(snapshot->springs.size(), 1u);
    EXPECT_EQ(snapshot->particles[1].position, (ATPoint{5, 5}));
    EXPECT_TRUE(snapshot->particles[1].fixed);
    // The spring's end follows the particle, which was moved after the spring was added.
    EXPECT_EQ(snapshot->springs[0].to, (ATPoint{5, 5}));
    kernel.withPhysics([](ATPhysics& physics) {
        EXPECT_EQ(physics.repulsion(), 99.0);
        // The precision parameter arrives in the physics as theta. Stiffness 600 and friction 0.5
        // were not set here and come from the defaults.
        EXPECT_EQ(physics.theta(), 0.25);
        EXPECT_EQ(physics.stiffness(), 600.0);
        EXPECT_FALSE(physics.gravity());
        EXPECT_EQ(physics.friction(), 0.5);
    });

    kernel.removeSpring(spring);
    kernel.removeParticle(a);
    kernel.waitUntilIdle();
    EXPECT_EQ(kernel.snapshot()->particles.size(), 1u);
    EXPECT_TRUE(kernel.snapshot()->springs.empty());
}

TEST(Kernel, AStopRequestMadeWhileRunningStopsItAndAnOlderOneDoesNot) {
    ATKernel kernel;
    addRandomGraph(kernel, 40);
    platform::requestStop();  // left over from an earlier computation
    kernel.start(true);
    // Two completed steps show that the old request did not stop the run at its first tick.
    ASSERT_TRUE(eventually([&] { return kernel.snapshot()->steps >= 2; }));
    EXPECT_TRUE(kernel.isRunning());

    platform::requestStop();
    ASSERT_TRUE(eventually([&] { return !kernel.isRunning(); }));
    EXPECT_TRUE(kernel.isPaused());
    // The request is global state, so it is cleared to keep it from reaching later tests.
    platform::clearStopRequest();
}

TEST(Kernel, DestructionStopsTheTimerAndJoinsTheQueue) {
    LogCapture log;
    Renderer renderer;
    {
        auto kernel = std::make_unique<ATKernel>();
        addRandomGraph(*kernel, 40);
        kernel->setDelegate(&renderer);
        kernel->start(true);
        // Waits until the kernel is in the middle of its work. The graph is far from settled, so
        // the destructor has to stop a live timer.
        ASSERT_TRUE(eventually([&] { return renderer.redraws.load() >= 2; }));
    }
    const int redraws = renderer.redraws.load();
    // 150 ms spans three tick intervals; a redraw after destruction would raise the count. The
    // renderer outlives the kernel, so the count can still be read.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(renderer.redraws.load(), redraws);
    EXPECT_EQ(log.count("Kernel stopped."), 1);
}
