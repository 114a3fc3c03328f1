#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"

namespace lockhaul::testing {

/// One contact hook call as a test sees it.
struct HookCall {
    std::string receiver;  // label of the recording component
    std::string hook;      // "CollisionEnter", "TriggerStay", ...
    std::string other;     // name of the other collider's object
    long long step;        // physics steps run when the hook was called
    Collision collision;   // for collision hooks
};

/// Every hook call of every ContactRecorder in the running test.
inline std::vector<HookCall> hookCalls;

/// Writes each contact hook it receives into `hookCalls`.
class ContactRecorder : public Component {
public:
    std::string label;

    void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other, {}); }
    void OnTriggerStay(Collider& other) override { Add("TriggerStay", other, {}); }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other, {}); }
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", *c.collider, c); }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", *c.collider, c); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", *c.collider, c); }

private:
    void Add(const char* hook, Collider& other, const Collision& c) {
        hookCalls.push_back(
            {label, hook, other.gameObject().name(), PhysicsWorld::Current().stepCount(), c});
    }
};

/// The calls one receiver got of one hook.
inline std::vector<HookCall> CallsOf(const std::string& receiver, const std::string& hook) {
    std::vector<HookCall> out;
    std::copy_if(hookCalls.begin(), hookCalls.end(), std::back_inserter(out),
                 [&](const HookCall& c) { return c.receiver == receiver && c.hook == hook; });
    return out;
}

/// The step of the last such call, or -1 when there was none.
inline long long LastStep(const std::string& receiver, const std::string& hook) {
    const std::vector<HookCall> calls = CallsOf(receiver, hook);
    return calls.empty() ? -1 : calls.back().step;
}

inline int CountOf(const std::string& receiver, const std::string& hook) {
    return static_cast<int>(CallsOf(receiver, hook).size());
}

/// A fresh engine with quiet logs and an empty hook record; helpers build the smallest scenes.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hookCalls.clear();
        Log::SetEcho(false);
        Log::TakeRecorded();
    }
    void TearDown() override {
        Log::SetEcho(true);
        hookCalls.clear();
    }

    PhysicsWorld& physics() { return engine.Subsystem<PhysicsWorld>(); }

    /// An object at `position` with a box of `size`, optionally a Rigidbody, and a recorder
    /// labelled with its name.
    GameObject* Box(const std::string& name, const Vec3& position, const Vec3& size, bool rigid,
                    Transform* parent = nullptr) {
        GameObject* object = engine.CreateObject(name, parent);
        object->transform().SetPosition(position);
        if (rigid) {
            object->AddComponent<Rigidbody>();
        }
        object->AddComponent<BoxCollider>()->SetSize(size);
        Record(object);
        return object;
    }

    /// A static 40 x 1 x 40 m slab tagged "Ground" whose top is at y = 0.
    GameObject* Ground() {
        GameObject* ground = Box("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), false);
        ground->SetTag("Ground");
        return ground;
    }

    /// A static trigger box.
    GameObject* Zone(const std::string& name, const Vec3& position, const Vec3& size) {
        GameObject* zone = Box(name, position, size, false);
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        return zone;
    }

    ContactRecorder* Record(GameObject* object) {
        auto* recorder = object->AddComponent<ContactRecorder>();
        recorder->label = object->name();
        return recorder;
    }

    /// Runs frames of 1/60 s until `steps` more physics steps have run.
    void Steps(int steps) {
        const long long target = physics().stepCount() + steps;
        for (int guard = 0; physics().stepCount() < target && guard < steps * 4 + 10; ++guard) {
            engine.Frame(1.0 / 60);
        }
    }
    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            engine.Frame(1.0 / 60);
        }
    }

    Engine engine;
};

}  // namespace lockhaul::testing
