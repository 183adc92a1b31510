#pragma once
// Runs a layout in the background: one physics, stepped by a repeating timer (first tick 50 ms after the
// timer is made, then every 50 ms) on a private serial queue. Every change to the simulation (particles,
// springs, parameters, drags) is queued onto the same queue, so the physics is touched by one step or one
// change at a time. The kernel stops by itself once the physics and the viewport have settled.
//
// After every step the kernel publishes a snapshot of the layout (positions, springs, tree cells, energy,
// bounds) for readers on any thread, and hands the step's energy and bounds to the interface thread
// (platform::dispatchToMain), where it asks the delegate to redraw when the delegate is an
// ATDebugRendering. A stop request of the stop button made while the kernel runs stops it.

#include "graphlayout/ATEnergy.h"
#include "graphlayout/ATPhysics.h"
#include "graphlayout/ATSystemParams.h"
#include "platform/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace norvatek {

// The delegate protocol of a kernel: redraw, sent on the interface thread after every step.
class ATDebugRendering {
public:
    virtual ~ATDebugRendering() = default;
    virtual void redraw() = 0;
};

// One consistent picture of a layout, taken on the physics queue at the end of a step or of a change.
struct ATLayoutSnapshot {
    struct Particle {
        std::shared_ptr<ATParticle> particle;
        ATPoint position;
        bool fixed = false;
    };
    struct Spring {
        std::shared_ptr<ATSpring> spring;
        ATPoint from;
        ATPoint to;
    };
    std::vector<Particle> particles;  // in the physics' order
    std::vector<Spring> springs;      // in the physics' order
    // Barnes-Hut cells of the last step in drawing order (a branch, then its quadrants se, sw, ne, nw).
    std::vector<ATRect> cells;
    ATEnergy energy;
    ATRect bounds;
    std::uint64_t steps = 0;  // steps taken so far
};

class ATKernel {
public:
    ATKernel();
    virtual ~ATKernel();
    ATKernel(const ATKernel&) = delete;
    ATKernel& operator=(const ATKernel&) = delete;

    // Starts the timer. A kernel stopped by `stop` or by settling only starts again with `unpause` true.
    void start(bool unpause);
    // Pauses and suspends the timer; logs "Kernel stopped." every time.
    void stop();
    // One tick. The timer calls it on the physics queue; called elsewhere it runs there and waits.
    void stepSimulation();
    // Whether the viewport is still moving; the kernel's own viewport never moves.
    virtual bool updateViewport();

    // Queued onto the physics queue. The change holds the parameters object: edits made to it before the
    // change runs are seen.
    void updateSimulation(const std::shared_ptr<ATSystemParams>& params);
    void addParticle(std::shared_ptr<ATParticle> particle);
    void removeParticle(std::shared_ptr<ATParticle> particle);
    void addSpring(std::shared_ptr<ATSpring> spring);
    void removeSpring(std::shared_ptr<ATSpring> spring);
    // Moves a particle and sets its fixed flag between steps (node dragging).
    void moveParticle(std::shared_ptr<ATParticle> particle, ATPoint position, bool fixed);
    // Pins or frees a particle between steps.
    void setParticleFixed(std::shared_ptr<ATParticle> particle, bool fixed);

    // Runs `work` with the physics on its queue and waits for it.
    void withPhysics(const std::function<void(ATPhysics&)>& work);
    // Waits until every change queued so far has run.
    void waitUntilIdle();

    platform::SerialQueue& physicsQueue() { return *m_queue; }
    // The timer, made by the first start (null before).
    const platform::RepeatingTimer* physicsTimer() const { return m_timer.get(); }

    // The delegate is not retained; its owner clears it (or destroys the kernel) before going away. It is
    // redrawn only when it is an ATDebugRendering.
    template <typename T>
    void setDelegate(T* delegate) {
        ATDebugRendering* renderer = nullptr;
        if constexpr (std::is_polymorphic_v<T>) renderer = dynamic_cast<ATDebugRendering*>(delegate);
        setDelegateObject(delegate, renderer);
    }
    void setDelegate(std::nullptr_t) { setDelegateObject(nullptr, nullptr); }
    const void* delegate() const;

    // Copies of the last step handed to the interface thread; before the first, zeros and (-1, -1, 20, 2).
    ATEnergy simulationEnergy() const;
    ATRect simulationBounds() const;
    std::shared_ptr<const ATLayoutSnapshot> snapshot() const;

    bool isRunning() const;
    bool isPaused() const;

protected:
    // Stops the timer and joins the queue; a subclass calls it first in its destructor, so that no tick
    // runs its overrides while it is being destroyed.
    void shutDown();

private:
    void setDelegateObject(const void* object, ATDebugRendering* renderer);
    void tick();
    void enqueueChange(std::function<void()> change);
    void publishSnapshot();
    void handOff(ATEnergy energy, ATRect bounds);

    ATPhysics m_physics{0.02, 1000.0, 600.0, 0.5};
    std::unique_ptr<platform::SerialQueue> m_queue;
    std::unique_ptr<platform::RepeatingTimer> m_timer;

    mutable std::mutex m_runMutex;
    bool m_running = false;
    bool m_paused = false;
    std::uint64_t m_stopCountAtStart = 0;
    bool m_shutDown = false;

    mutable std::mutex m_sharedMutex;
    const void* m_delegate = nullptr;
    ATDebugRendering* m_renderer = nullptr;
    ATEnergy m_simulationEnergy;
    ATRect m_simulationBounds = makeRect(-1.0, -1.0, 20.0, 2.0);
    std::shared_ptr<const ATLayoutSnapshot> m_snapshot;

    std::atomic<std::size_t> m_pendingChanges{0};
    std::uint64_t m_steps = 0;
    // Hand-offs waiting on the interface thread check it, so none reaches a destroyed kernel.
    std::shared_ptr<char> m_life = std::make_shared<char>();
};

}  // namespace norvatek
