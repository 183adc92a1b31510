/*
 * Steps a physics on a serial queue and passes the results out in two ways. The timer and
 * stepSimulation both lead to tick, which updates the physics, decides whether to stop, publishes
 * a snapshot and posts energy and bounds to the interface thread. Changes from callers go through
 * enqueueChange to the same queue. The run state is guarded by m_runMutex and the data for readers
 * by m_sharedMutex; the physics has no lock and must be touched only on the queue.
 */
#include "graphlayout/ATKernel.h"

#include "graphlayout/Messages.h"
#include "platform/Log.h"
#include "platform/Precondition.h"
#include "platform/StatusLine.h"

#include <chrono>

namespace norvatek {

using namespace std::chrono_literals;

ATKernel::ATKernel() : m_queue(std::make_unique<platform::SerialQueue>("norvatek.layout.physics")) {
    // An empty snapshot from the start means snapshot() does not return null before the first
    // step.
    m_snapshot = std::make_shared<ATLayoutSnapshot>();
}

ATKernel::~ATKernel() {
    shutDown();
}

// A second call returns at the flag, so a subclass destructor can call this and the base
// destructor may follow. The flag is set first so that no later start can resume the timer. The
// wait on the queue happens outside m_runMutex, because the tick it waits for takes that mutex
// itself.
void ATKernel::shutDown() {
    {
        std::lock_guard lock(m_runMutex);
        if (m_shutDown) return;
        m_shutDown = true;
    }
    setDelegateObject(nullptr, nullptr);
    stop();
    {
        std::lock_guard lock(m_runMutex);
        if (m_timer) m_timer->cancel();
    }
    m_queue->sync([] {});  // a tick under way ends; no other starts after the cancel
    m_timer.reset();
    m_queue.reset();  // drops changes not yet run and joins the worker
    m_life.reset();
}

void ATKernel::start(bool unpause) {
    std::lock_guard lock(m_runMutex);
    if (m_shutDown || m_running || (m_paused && !unpause)) return;
    m_paused = false;
    m_running = true;
    // Remembering the count here means that only stop requests made after this start end the run.
    m_stopCountAtStart = platform::stopRequestCount();
    if (!m_timer) m_timer = std::make_unique<platform::RepeatingTimer>(*m_queue, 50ms, 50ms, 25ms);
    m_timer->setHandler([this] { tick(); });
    // The m_running flag keeps resume and suspend paired: a second start returns before this line,
    // and stop suspends only a running timer.
    m_timer->resume();
    platform::logInfo("{}", graphlayoutmsg::kKernelStarted);
}

void ATKernel::stop() {
    std::lock_guard lock(m_runMutex);
    // Set even when the timer is not running, so a stop before the first start also makes
    // start(false) do nothing.
    m_paused = true;
    if (m_timer && m_running) {
        m_running = false;
        m_timer->suspend();
    }
    platform::logInfo("{}", graphlayoutmsg::kKernelStopped);
}

bool ATKernel::isRunning() const {
    std::lock_guard lock(m_runMutex);
    return m_running;
}

bool ATKernel::isPaused() const {
    std::lock_guard lock(m_runMutex);
    return m_paused;
}

void ATKernel::stepSimulation() {
    if (!m_queue) return;
    m_queue->sync([this] { tick(); });
}

bool ATKernel::updateViewport() {
    return false;
}

// Both updates run before the decision, so the viewport keeps moving after the physics has
// settled. The lock is released before stop, which takes the same non-recursive mutex. The step
// that stops the kernel is still counted, published and handed off, so readers get the final
// layout.
void ATKernel::tick() {
    const bool moving = m_physics.update();
    const bool viewportMoving = updateViewport();
    bool stopAsked;
    {
        std::lock_guard lock(m_runMutex);
        stopAsked = m_running && platform::stopRequestCount() != m_stopCountAtStart;
    }
    if ((!moving && !viewportMoving) || stopAsked) stop();
    ++m_steps;
    publishSnapshot();
    handOff(m_physics.energy(), m_physics.bounds());
}

void ATKernel::handOff(ATEnergy energy, ATRect bounds) {
    platform::dispatchToMain([this, life = std::weak_ptr<char>(m_life), energy, bounds] {
        if (!life.lock()) return;
        ATDebugRendering* renderer;
        {
            std::lock_guard lock(m_sharedMutex);
            m_simulationEnergy = energy;
            m_simulationBounds = bounds;
            // The renderer is read when the hand-off runs, so a delegate cleared in the meantime
            // is not redrawn. The redraw comes after the lock is released, so that it may call
            // snapshot() or simulationEnergy(), which take the same mutex.
            renderer = m_renderer;
        }
        if (renderer) renderer->redraw();
    });
}

// The snapshot is built without the lock, which is held only for the swap. A new object is made
// each time, so a reader keeps an unchanged picture for as long as it holds the old one. Both ends
// of a spring are dereferenced and must be set.
void ATKernel::publishSnapshot() {
    auto snapshot = std::make_shared<ATLayoutSnapshot>();
    snapshot->particles.reserve(m_physics.particles().size());
    for (const auto& particle : m_physics.particles())
        snapshot->particles.push_back({particle, particle->position(), particle->isFixed()});
    snapshot->springs.reserve(m_physics.springs().size());
    for (const auto& spring : m_physics.springs())
        snapshot->springs.push_back({spring, spring->source()->position(), spring->target()->position()});
    snapshot->cells = m_physics.bhTree().cellBounds();
    snapshot->energy = m_physics.energy();
    snapshot->bounds = m_physics.bounds();
    snapshot->steps = m_steps;
    std::lock_guard lock(m_sharedMutex);
    m_snapshot = std::move(snapshot);
}

void ATKernel::enqueueChange(std::function<void()> change) {
    if (!m_queue) return;
    // Counted before queueing: otherwise the change could run first and take the unsigned counter
    // below zero. Three changes queued before the first one ends count down 2, 1, 0 and publish
    // once.
    ++m_pendingChanges;
    m_queue->async([this, change = std::move(change)] {
        change();
        // A run of changes is published once, when the last of them has run.
        if (--m_pendingChanges == 0) publishSnapshot();
    });
}

void ATKernel::updateSimulation(const std::shared_ptr<ATSystemParams>& params) {
    if (!platform::require(params != nullptr, "params != nil")) return;
    // The change holds the object itself: edits made before it runs are seen.
    enqueueChange([this, params] {
        m_physics.setRepulsion(params->repulsion);
        m_physics.setStiffness(params->stiffness);
        m_physics.setFriction(params->friction);
        m_physics.setDeltaTime(params->deltaTime);
        m_physics.setGravity(params->gravity);
        m_physics.setTheta(params->precision);
    });
}

void ATKernel::addParticle(std::shared_ptr<ATParticle> particle) {
    if (!platform::require(particle != nullptr, "particle != nil")) return;
    enqueueChange([this, particle = std::move(particle)] { m_physics.addParticle(particle); });
}

void ATKernel::removeParticle(std::shared_ptr<ATParticle> particle) {
    if (!platform::require(particle != nullptr, "particle != nil")) return;
    enqueueChange([this, particle = std::move(particle)] { m_physics.removeParticle(particle); });
}

void ATKernel::addSpring(std::shared_ptr<ATSpring> spring) {
    if (!platform::require(spring != nullptr, "spring != nil")) return;
    enqueueChange([this, spring = std::move(spring)] { m_physics.addSpring(spring); });
}

void ATKernel::removeSpring(std::shared_ptr<ATSpring> spring) {
    if (!platform::require(spring != nullptr, "spring != nil")) return;
    enqueueChange([this, spring = std::move(spring)] { m_physics.removeSpring(spring); });
}

void ATKernel::moveParticle(std::shared_ptr<ATParticle> particle, ATPoint position, bool fixed) {
    if (!platform::require(particle != nullptr, "particle != nil")) return;
    // Position and flag are set in one change, so no step sees the one without the other.
    enqueueChange([particle = std::move(particle), position, fixed] {
        particle->setPosition(position);
        particle->setFixed(fixed);
    });
}

void ATKernel::setParticleFixed(std::shared_ptr<ATParticle> particle, bool fixed) {
    if (!platform::require(particle != nullptr, "particle != nil")) return;
    enqueueChange([particle = std::move(particle), fixed] { particle->setFixed(fixed); });
}

// Publishes no snapshot, so what `work` alters reaches snapshot readers only with the next step or
// queued change.
void ATKernel::withPhysics(const std::function<void(ATPhysics&)>& work) {
    if (m_queue) m_queue->sync([&] { work(m_physics); });
}

void ATKernel::waitUntilIdle() {
    if (m_queue) m_queue->sync([] {});
}

void ATKernel::setDelegateObject(const void* object, ATDebugRendering* renderer) {
    std::lock_guard lock(m_sharedMutex);
    m_delegate = object;
    m_renderer = renderer;
}

const void* ATKernel::delegate() const {
    std::lock_guard lock(m_sharedMutex);
    return m_delegate;
}

// Written when the hand-off runs on the interface thread, so it can lag behind the energy in
// snapshot().
ATEnergy ATKernel::simulationEnergy() const {
    std::lock_guard lock(m_sharedMutex);
    return m_simulationEnergy;
}

ATRect ATKernel::simulationBounds() const {
    std::lock_guard lock(m_sharedMutex);
    return m_simulationBounds;
}

std::shared_ptr<const ATLayoutSnapshot> ATKernel::snapshot() const {
    std::lock_guard lock(m_sharedMutex);
    return m_snapshot;
}

}  // namespace norvatek
