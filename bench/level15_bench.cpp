// Cost of a gameplay frame of level 15, the busiest level: the shipped Gameplay scene past its
// objective screen, the mission autopilot driving the player's vehicle through the traffic with
// the countdown running, headless.
//
// - Level15Frame: a whole engine frame of 1/60 s. Its counters give the time spent in the physics
//   world's fixed step (per frame and as a share of the frame), read from two subsystems that
//   bracket the PhysicsWorld in the engine's step order. That step includes the raycast vehicle
//   and the contact events with the game's hooks they call.
// - Level15PhysicsStep: one physics world fixed step of that same play (manual time = the
//   bracketed step only; the frames around it run untimed, so the level plays on as usual).
// - Level15BareBulletStep: one stepSimulation of a separate Bullet world holding copies of every
//   collision object of the level's world (shapes shared), re-copied from the playing level
//   every few steps so that the scene stays what the game sees.
//
// Bare Bullet leaves out everything of ours around the step: the change scan, pose push and
// write-back of the PhysicsWorld, the contact pairs and their Enter/Stay/Exit events, the
// vehicle's raycast suspension (an action of our own, with our own raycaster: in the copy the
// chassis has no wheels and sinks on its body), the traffic's kinematic moves (cars and walkers
// stand still in the copy) and the triggers riding on bodies (they stay where they were copied).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "driving/mission_autopilot.hpp"
#include "mission/game_manager.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/engine_subsystem.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/store/prefs.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLevelIndex = 14;  // level 15
constexpr double kFrameSeconds = 1.0 / 60;
constexpr float kStepSeconds = 0.02f;
// Frames on the objective screen: the truck settles on its wheels meanwhile.
constexpr int kObjectiveFrames = 60;
// Frames of driving before measuring: traffic has spawned and the truck is on the road.
constexpr int kWarmFrames = 300;
// Iterations per run, bounded so that the truck is still on its way when the run ends (the
// level gives 270 s; the runs below play well under a minute of it).
constexpr int kFrameIterations = 900;
constexpr int kStepIterations = 600;
constexpr int kBareIterations = 3000;
// The bare world is copied afresh from the level after this many steps, and the level plays
// as many frames in between (untimed) as those steps last.
constexpr int kBareStepsPerCopy = 10;
constexpr int kFramesPerCopy = 12;
// Untimed steps after a copy: the broadphase finds its pairs and moves the resting proxies to
// its fixed tree, the contact manifolds fill up.
constexpr int kBareSettleSteps = 3;

// Subsystems run their fixed step in the order they were made: one made just before the physics
// world and one just after it bracket its step.
class PhysicsStepStart : public EngineSubsystem {
public:
    void FixedStep(float) override { at = Clock::now(); }
    Clock::time_point at;
};

class PhysicsStepEnd : public EngineSubsystem {
public:
    void FixedStep(float) override {
        if (start) {
            seconds += std::chrono::duration<double>(Clock::now() - start->at).count();
            ++steps;
        }
    }
    const PhysicsStepStart* start = nullptr;
    double seconds = 0;
    long long steps = 0;
};

struct BodyCounts {
    int statics = 0;
    int dynamics = 0;
    int kinematics = 0;
    int triggers = 0;  // of all three, the objects without contact response
    int sleeping = 0;  // dynamic bodies asleep
    int pairs = 0;     // broadphase pairs after the last step
    int contacts = 0;  // contact points in the narrowphase manifolds
};

BodyCounts Count(btCollisionWorld& world) {
    BodyCounts counts;
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& object = *objects[i];
        // Kinematic bodies carry the static flag too (Bullet sets it for mass 0).
        if (object.isKinematicObject()) {
            ++counts.kinematics;
        } else if (object.isStaticObject()) {
            ++counts.statics;
        } else {
            ++counts.dynamics;
            counts.sleeping += object.getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        }
        counts.triggers += object.hasContactResponse() ? 0 : 1;
    }
    counts.pairs = world.getPairCache()->getNumOverlappingPairs();
    btDispatcher& dispatcher = *world.getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        counts.contacts += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    }
    return counts;
}

void SetCounts(benchmark::State& state, const BodyCounts& counts) {
    state.counters["static"] = counts.statics;
    state.counters["dynamic"] = counts.dynamics;
    state.counters["kinematic"] = counts.kinematics;
    state.counters["triggers"] = counts.triggers;
    state.counters["asleep"] = counts.sleeping;
    state.counters["pairs"] = counts.pairs;
    state.counters["contacts"] = counts.contacts;
}

btScalar Inverse(btScalar value) {
    return value != 0 ? 1 / value : 0;
}

// A Bullet world of the same kind as the physics world's, holding a copy of each of its
// collision objects in the same order (same shapes, placements, velocities, flags, filters,
// masses and activation) and sharing its pair rules (groups, masks, never two objects of one
// body). The source's shapes and filter must outlive the copy.
class BulletCopy {
public:
    explicit BulletCopy(btDiscreteDynamicsWorld& source) {
        world_.setGravity(source.getGravity());
        world_.setForceUpdateAllAabbs(false);
        world_.getPairCache()->setOverlapFilterCallback(
            source.getPairCache()->getOverlapFilterCallback());
        const btCollisionObjectArray& objects = source.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            Add(*objects[i]);
        }
    }
    ~BulletCopy() {
        for (auto& object : objects_) {
            world_.removeCollisionObject(object.get());
        }
    }
    BulletCopy(const BulletCopy&) = delete;
    BulletCopy& operator=(const BulletCopy&) = delete;

    void Step() { world_.stepSimulation(kStepSeconds, 0); }
    btDiscreteDynamicsWorld& world() { return world_; }

private:
    void Add(const btCollisionObject& source) {
        const btBroadphaseProxy* proxy = source.getBroadphaseHandle();
        const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
        const int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
        if (const btRigidBody* body = btRigidBody::upcast(&source)) {
            const btVector3 inverse = body->getInvInertiaDiagLocal();
            const btVector3 inertia(Inverse(inverse.x()), Inverse(inverse.y()),
                                    Inverse(inverse.z()));
            btRigidBody::btRigidBodyConstructionInfo info(
                Inverse(body->getInvMass()), nullptr,
                const_cast<btCollisionShape*>(body->getCollisionShape()), inertia);
            info.m_startWorldTransform = body->getWorldTransform();
            info.m_linearDamping = body->getLinearDamping();
            info.m_angularDamping = body->getAngularDamping();
            info.m_linearSleepingThreshold = body->getLinearSleepingThreshold();
            info.m_angularSleepingThreshold = body->getAngularSleepingThreshold();
            auto copy = std::make_unique<btRigidBody>(info);
            CopyCommon(source, *copy);
            copy->setFlags(body->getFlags());
            copy->setLinearFactor(body->getLinearFactor());
            copy->setAngularFactor(body->getAngularFactor());
            copy->setLinearVelocity(body->getLinearVelocity());
            copy->setAngularVelocity(body->getAngularVelocity());
            world_.addRigidBody(copy.get(), group, mask);
            // Adding puts the world's gravity on the body and static or kinematic ones to sleep.
            copy->setGravity(body->getGravity());
            copy->forceActivationState(source.getActivationState());
            copy->setDeactivationTime(source.getDeactivationTime());
            objects_.push_back(std::move(copy));
        } else {
            auto copy = std::make_unique<btCollisionObject>();
            copy->setCollisionShape(const_cast<btCollisionShape*>(source.getCollisionShape()));
            copy->setWorldTransform(source.getWorldTransform());
            CopyCommon(source, *copy);
            world_.addCollisionObject(copy.get(), group, mask);
            copy->forceActivationState(source.getActivationState());
            copy->setDeactivationTime(source.getDeactivationTime());
            objects_.push_back(std::move(copy));
        }
    }

    static void CopyCommon(const btCollisionObject& source, btCollisionObject& copy) {
        copy.setCollisionFlags(source.getCollisionFlags());
        copy.setInterpolationWorldTransform(source.getInterpolationWorldTransform());
        copy.setInterpolationLinearVelocity(source.getInterpolationLinearVelocity());
        copy.setInterpolationAngularVelocity(source.getInterpolationAngularVelocity());
        copy.setFriction(source.getFriction());
        copy.setRollingFriction(source.getRollingFriction());
        copy.setSpinningFriction(source.getSpinningFriction());
        copy.setRestitution(source.getRestitution());
        copy.setContactProcessingThreshold(source.getContactProcessingThreshold());
        copy.setCcdMotionThreshold(source.getCcdMotionThreshold());
        copy.setCcdSweptSphereRadius(source.getCcdSweptSphereRadius());
        copy.setUserIndex2(source.getUserIndex2());
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

// Level 15 of the shipped Gameplay scene, played by the mission autopilot on a headless engine.
class Level15Play {
public:
    Level15Play() {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        Prefs::SetInt("SelectedLevel", kLevelIndex);
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();
        start_ = &engine_.Subsystem<PhysicsStepStart>();
        engine_.Subsystem<PhysicsWorld>();
        end_ = &engine_.Subsystem<PhysicsStepEnd>();
        end_->start = start_;
    }
    ~Level15Play() {
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }
    Level15Play(const Level15Play&) = delete;
    Level15Play& operator=(const Level15Play&) = delete;

    /// Loads the level, closes its objective, puts the autopilot on the player's vehicle and
    /// drives a while. Returns what went wrong, or an empty text when the level is under way.
    std::string Start() {
        if (!engine_.LoadScene("Gameplay")) {
            return "the Gameplay scene did not load";
        }
        Play(kObjectiveFrames);
        GameManager* manager = GameManager::Instance.Get();
        if (!manager) {
            return "the Gameplay scene has no active GameManager";
        }
        if (!manager->hasSelectedLevel() || manager->levelNo != kLevelIndex) {
            return "level 15 did not start (no such level in the level table)";
        }
        player_ = engine_.FindWithTag("Player");
        if (!player_) {
            return "level 15 has no active object tagged Player";
        }
        manager->RemoveObjective();
        player_->AddComponent<MissionAutopilot>();
        complete_ = engine_.FindByPath("Canvas/GameCompleteScreen");
        fail_ = engine_.FindByPath("Canvas/GameFailScreen");
        timeUp_ = engine_.FindByPath("Canvas/TimeUpScreen");
        Play(kWarmFrames);
        if (!player_) {
            return "the player's vehicle went away while warming up";
        }
        if (Ended()) {
            return "level 15 ended while warming up";
        }
        if (end_->steps == 0 || !(end_->seconds > 0)) {
            return "the physics world's step was not seen between its two marks";
        }
        Log::TakeRecorded();
        startPosition_ = player_->transform().position();
        return {};
    }

    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine_.Frame(kFrameSeconds);
        }
    }

    Engine& engine() { return engine_; }
    PhysicsWorld& physics() { return engine_.Subsystem<PhysicsWorld>(); }
    const PhysicsStepEnd& steps() const { return *end_; }

    /// Whether a result screen shows.
    bool Ended() const {
        for (const Ref<GameObject>& screen : {complete_, fail_, timeUp_}) {
            if (screen && screen->activeSelf()) {
                return true;
            }
        }
        return false;
    }

    /// Counters shared by the benchmarks: how far the truck got since Start, whether the level
    /// ended meanwhile, and the error lines logged.
    void Report(benchmark::State& state) {
        state.counters["truck_m"] =
            player_ ? glm::length(player_->transform().position() - startPosition_) : -1.0;
        state.counters["ended"] = Ended() ? 1 : 0;
        int errors = 0;
        for (const Log::Line& line : Log::TakeRecorded()) {
            errors += line.level == Log::Level::Error ? 1 : 0;
        }
        state.counters["log_errors"] = errors;
    }

private:
    std::filesystem::path previousRoot_;
    Engine engine_;
    PhysicsStepStart* start_ = nullptr;
    PhysicsStepEnd* end_ = nullptr;
    Ref<GameObject> player_;
    Ref<GameObject> complete_;
    Ref<GameObject> fail_;
    Ref<GameObject> timeUp_;
    Vec3 startPosition_{0, 0, 0};
};

void Level15Frame(benchmark::State& state) {
    Level15Play level;
    if (const std::string error = level.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double physicsBefore = level.steps().seconds;
    const long long stepsBefore = level.steps().steps;
    const Clock::time_point began = Clock::now();
    for (auto _ : state) {
        level.engine().Frame(kFrameSeconds);
    }
    const double loopSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    const double physicsSeconds = level.steps().seconds - physicsBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["physics_us"] = 1e6 * physicsSeconds / frames;
    state.counters["physics_share"] = loopSeconds > 0 ? physicsSeconds / loopSeconds : 0;
    state.counters["steps_per_frame"] =
        static_cast<double>(level.steps().steps - stepsBefore) / frames;
    SetCounts(state, Count(*level.physics().world()));
    level.Report(state);
}
BENCHMARK(Level15Frame)->Iterations(kFrameIterations)->Unit(benchmark::kMicrosecond);

void Level15PhysicsStep(benchmark::State& state) {
    Level15Play level;
    if (const std::string error = level.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        // A 1/60 s frame runs one fixed step or none: play until one has run.
        const long long before = level.steps().steps;
        const double seconds = level.steps().seconds;
        while (level.steps().steps == before) {
            level.engine().Frame(kFrameSeconds);
        }
        state.SetIterationTime(level.steps().seconds - seconds);
    }
    SetCounts(state, Count(*level.physics().world()));
    level.Report(state);
}
BENCHMARK(Level15PhysicsStep)
    ->Iterations(kStepIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void Level15BareBulletStep(benchmark::State& state) {
    Level15Play level;
    if (const std::string error = level.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<BulletCopy> copy;
    int stepsSinceCopy = kBareStepsPerCopy;
    for (auto _ : state) {
        if (stepsSinceCopy == kBareStepsPerCopy) {
            state.PauseTiming();
            // The copy shares the level's shapes: it goes before the level plays on.
            copy.reset();
            level.Play(kFramesPerCopy);
            copy = std::make_unique<BulletCopy>(*level.physics().world());
            for (int i = 0; i < kBareSettleSteps; ++i) {
                copy->Step();
            }
            stepsSinceCopy = 0;
            state.ResumeTiming();
        }
        copy->Step();
        ++stepsSinceCopy;
    }
    if (copy) {
        SetCounts(state, Count(copy->world()));
    }
    level.Report(state);
}
BENCHMARK(Level15BareBulletStep)->Iterations(kBareIterations)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lockhaul
