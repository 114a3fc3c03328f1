#pragma once

#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/vehicle_fixture.hpp"
#include "world/traffic_car.hpp"

namespace lockhaul::testing {

// The real truck template driven by its control value, with traffic cars to meet.
class TruckFixture : public VehicleTest {
protected:
    // A traffic car's kinematic body standing at `at`, with no route yet.
    TrafficCar* Car(const Vec3& at) {
        GameObject* object = engine.CreateObject("Car");
        object->transform().SetPosition(at);
        auto* body = object->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize({1.8f, 1.45f, 4.2f});
        box->SetCenter({0, 0.725f, 0});
        return object->AddComponent<TrafficCar>();
    }
};

}  // namespace lockhaul::testing
