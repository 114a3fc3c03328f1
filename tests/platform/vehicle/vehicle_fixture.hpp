#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul::testing {

/// Flat ground and a shipped vehicle template (the truck unless a suite picks another) settled
/// on it, facing +Z, driven by code.
class VehicleTest : public ::testing::Test {
protected:
    virtual std::string TemplateName() const { return "truck"; }

    void SetUp() override {
        Log::SetEcho(false);
        Input::Reset();
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();

        BuildWorld();
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        const std::shared_ptr<Prefab> prefab = Assets::Load<Prefab>(TemplateName(), error);
        ASSERT_TRUE(prefab) << error;
        truck = engine.Instantiate(*prefab);
        ASSERT_NE(truck, nullptr);
        truck->transform().SetPosition(Vec3(0, 0.3f, 0));
        vehicle = truck->GetComponent<Vehicle>();
        ASSERT_NE(vehicle, nullptr);
        vehicle->playerInput = false;
        Seconds(2);
    }
    /// What the vehicle stands on: a flat plain unless a suite builds another world.
    virtual void BuildWorld() {
        // As wide as the gameplay scene's ground: rays against huge boxes need care.
        GameObject* ground = engine.CreateObject("Ground");
        ground->SetTag("Ground");
        ground->transform().SetPosition(Vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->SetSize(Vec3(4000, 1, 4000));
    }
    void TearDown() override {
        PlayerDriveInput::HoldDriverInput(0, 0);
        VehicleSettings::Global() = VehicleSettings{};
        Input::Reset();
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(1.0 / 60.0);
        }
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    void Hold(float throttle, float brake, float steer) {
        vehicle->control = TruckControl{throttle, brake, steer, false};
    }
    Vec3 position() const { return truck->transform().position(); }
    Vec3 forward() const { return truck->transform().forward(); }
    Vec3 up() const { return truck->transform().up(); }
    // Heading in degrees, positive to the right of +Z.
    float heading() const {
        const Vec3 f = forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    Engine engine;
    GameObject* truck = nullptr;
    Vehicle* vehicle = nullptr;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace lockhaul::testing
