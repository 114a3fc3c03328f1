#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_settings.hpp"
#include "world/traffic_car.hpp"

namespace lockhaul::testing {

// The real truck template on a plain ground, driven by its control value.
class TruckFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Input::Reset();
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();
        if (withGround_) {
            GameObject* ground = engine_.CreateObject("Ground");
            ground->SetTag("Ground");
            ground->transform().SetPosition({0, -0.5f, 0});
            ground->AddComponent<BoxCollider>()->size = {4000, 1, 4000};
        }
        std::string error;
        auto prefab = Assets::Load<Prefab>("truck", error);
        ASSERT_TRUE(prefab) << error;
        truck_ = engine_.Instantiate(*prefab);
        ASSERT_NE(truck_, nullptr);
        truck_->transform().SetPosition({0, 0.3f, 0});
        vehicle_ = truck_->GetComponent<Vehicle>();
        ASSERT_NE(vehicle_, nullptr);
        vehicle_->playerInput = false;
        Run(2);
    }
    void TearDown() override {
        PlayerDriveInput::HoldDriverInput(0, 0);
        VehicleSettings::Global() = VehicleSettings{};
        Input::Reset();
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine_.Frame(1.0 / 60);
        }
    }
    TrafficCar* Car(const Vec3& at) {
        GameObject* object = engine_.CreateObject("Car");
        object->transform().SetPosition(at);
        auto* body = object->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = object->AddComponent<BoxCollider>();
        box->size = {1.8f, 1.45f, 4.2f};
        box->center = {0, 0.725f, 0};
        return object->AddComponent<TrafficCar>();
    }

    bool withGround_ = true;
    Engine engine_;
    GameObject* truck_ = nullptr;
    Vehicle* vehicle_ = nullptr;
    std::filesystem::path previousRoot_;
};

}  // namespace lockhaul::testing
