// Cost of one physics step with 200 boxes resting on a plane: a whole engine frame, the physics
// world's fixed step alone (our bookkeeping, pose sync, write-back and 200 contact Stay events
// to both sides), and Bullet's bare stepSimulation with the same bodies. "Awake" wakes every box
// before each step, so Bullet does its full work; "Settled" lets them sleep as they would in a
// level.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace lockhaul {
namespace {

constexpr int kBoxes = 200;
constexpr int kRow = 20;
constexpr float kSpacingMetres = 1.5f;
constexpr double kStepSeconds = 0.02;  // one frame of this length runs exactly one step
constexpr int kSettleSteps = 250;      // 5 s: at rest and asleep

Vec3 BoxPosition(int i) {
    return Vec3((i % kRow) * kSpacingMetres, 0.5f, (i / kRow) * kSpacingMetres);
}

// `frame`: time whole engine frames; otherwise only the physics world's fixed step.
void EngineStep(benchmark::State& state, bool awake, bool frame) {
    Log::SetEcho(false);
    Engine engine;
    GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition(Vec3(15, -0.5f, 7));
    ground->AddComponent<BoxCollider>()->SetSize(Vec3(60, 1, 60));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < kBoxes; ++i) {
        GameObject* box = engine.CreateObject("Box");
        box->transform().SetPosition(BoxPosition(i));
        bodies.push_back(box->AddComponent<Rigidbody>());
        box->AddComponent<BoxCollider>();
    }
    for (int i = 0; i < kSettleSteps; ++i) {
        engine.Frame(kStepSeconds);
    }
    for (auto _ : state) {
        if (awake) {
            for (Rigidbody* rb : bodies) {
                rb->WakeUp();
            }
        }
        if (frame) {
            engine.Frame(kStepSeconds);
        } else {
            engine.Subsystem<PhysicsWorld>().FixedStep(static_cast<float>(kStepSeconds));
        }
    }
    int sleeping = 0;
    for (Rigidbody* rb : bodies) {
        sleeping += rb->IsSleeping() ? 1 : 0;
    }
    state.counters["sleeping"] = sleeping;
    Log::SetEcho(true);
}

void BulletStep(benchmark::State& state, bool awake) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape groundShape(btVector3(30, 0.5f, 30));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody ground(0, nullptr, &groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(15, -0.5f, 7)));
    world.addRigidBody(&ground);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < kBoxes; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
        const Vec3 p = BoxPosition(i);
        info.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        info.m_linearSleepingThreshold = 0.1f;
        info.m_angularSleepingThreshold = 0.1f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    for (int i = 0; i < kSettleSteps; ++i) {
        world.stepSimulation(kStepSeconds, 0);
    }
    for (auto _ : state) {
        if (awake) {
            for (auto& body : bodies) {
                body->activate(true);
            }
        }
        world.stepSimulation(kStepSeconds, 0);
    }
    int sleeping = 0;
    for (auto& body : bodies) {
        sleeping += body->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        world.removeRigidBody(body.get());
    }
    state.counters["sleeping"] = sleeping;
    world.removeRigidBody(&ground);
}

void BM_EngineFrame200BoxesAwake(benchmark::State& state) {
    EngineStep(state, true, true);
}
void BM_EngineFrame200BoxesSettled(benchmark::State& state) {
    EngineStep(state, false, true);
}
void BM_PhysicsFixedStep200BoxesAwake(benchmark::State& state) {
    EngineStep(state, true, false);
}
void BM_PhysicsFixedStep200BoxesSettled(benchmark::State& state) {
    EngineStep(state, false, false);
}
void BM_BareBulletStep200BoxesAwake(benchmark::State& state) {
    BulletStep(state, true);
}
void BM_BareBulletStep200BoxesSettled(benchmark::State& state) {
    BulletStep(state, false);
}

BENCHMARK(BM_EngineFrame200BoxesAwake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsFixedStep200BoxesAwake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBulletStep200BoxesAwake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame200BoxesSettled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsFixedStep200BoxesSettled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBulletStep200BoxesSettled)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lockhaul
