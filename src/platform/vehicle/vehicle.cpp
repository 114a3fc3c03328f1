/*
 * Runs a Bullet raycast vehicle on the object's rigid body. Update gathers the player's inputs
 * into `control`; FixedUpdate builds the Bullet vehicle if needed, lets the tap replace `control`,
 * then has Drive turn it into forces, brakes and steering per wheel. The physics step applies
 * these through an action registered with the world, and LateUpdate places the wheel models from
 * the result. Rest puts an idle, motionless body to sleep, which also pauses the action, and any
 * pedal or the handbrake wakes it again.
 */
#include "platform/vehicle/vehicle.hpp"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/driving_controls.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_control_tap.hpp"
#include "platform/vehicle/vehicle_raycaster.hpp"

namespace lockhaul {
namespace {

// Below this speed (m/s) the brake pedal drives backwards and the throttle forwards.
constexpr float kStandstillSpeed = 0.4f;
// Below this speed (m/s) without pedals the brakes hold the vehicle.
constexpr float kHoldSpeed = 1.0f;
// Held still without pedals for this long (s), moving less than kRestSpeed (m/s), the body is
// put to sleep: the suspension's tiny corrections would otherwise keep it awake for ever.
constexpr float kSleepAfterSeconds = 0.5f;
constexpr float kRestSpeed = 0.03f;

// Runs the raycast vehicle inside the physics step, except while its body sleeps: a parked
// vehicle then stays exactly where it is instead of being nudged by its own suspension.
class VehicleAction : public btActionInterface {
public:
    // Keeps only a reference, so the action must be removed from the world before the vehicle is
    // deleted.
    explicit VehicleAction(btRaycastVehicle& vehicle) : vehicle_(vehicle) {}
    void updateAction(btCollisionWorld* world, btScalar step) override {
        if (vehicle_.getRigidBody()->isActive()) {
            vehicle_.updateAction(world, step);
        }
    }
    void debugDraw(btIDebugDraw*) override {}

private:
    btRaycastVehicle& vehicle_;
};

float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

// The world and the chassis are borrowed; the raycaster, vehicle and action are owned. The vehicle
// points at the raycaster and the action at the vehicle, so they are created in this order and
// released in reverse.
struct Vehicle::Impl {
    btDiscreteDynamicsWorld* world = nullptr;
    btRigidBody* chassis = nullptr;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::unique_ptr<VehicleAction> action;
    btVector3 lastOrigin{0, 0, 0};
    float restSeconds = 0;
};

Vehicle::Vehicle() : impl_(std::make_unique<Impl>()) {}

Vehicle::~Vehicle() {
    TearDown();
}

void Vehicle::OnEnable() {
    // The wheels start straight; the Bullet vehicle itself is built by the next FixedUpdate.
    steerAngle_ = 0;
}

void Vehicle::OnDisable() {
    TearDown();
}

bool Vehicle::ready() const {
    return impl_->vehicle != nullptr;
}

const btRaycastVehicle* Vehicle::bulletVehicle() const {
    return impl_->vehicle.get();
}

// The action leaves the world first, since the world would otherwise step a deleted object.
// Everything is null afterwards, so a second call does nothing.
void Vehicle::TearDown() {
    if (impl_->action && impl_->world) {
        impl_->world->removeAction(impl_->action.get());
    }
    impl_->action.reset();
    impl_->vehicle.reset();
    impl_->raycaster.reset();
    impl_->chassis = nullptr;
    impl_->world = nullptr;
}

// Called on every fixed step and returns early while the body is the one already in use. A new
// body leads to a rebuild; a missing one leaves the vehicle torn down until a body appears.
void Vehicle::Build() {
    Rigidbody* rigidbody = gameObject().GetComponent<Rigidbody>();
    btRigidBody* body = rigidbody ? rigidbody->bulletBody() : nullptr;
    if (body == impl_->chassis && impl_->vehicle) {
        return;
    }
    TearDown();
    if (!body) {
        return;
    }
    Impl& impl = *impl_;
    impl.world = PhysicsWorld::Current().world();
    impl.chassis = body;
    impl.raycaster = std::make_unique<VehicleRaycaster>(*impl.world, *body);
    impl.vehicle = std::make_unique<btRaycastVehicle>(impl.tuning, body, impl.raycaster.get());
    // Right is x, up is y and forward is z; forwardSpeed reads the same z axis.
    impl.vehicle->setCoordinateSystem(0, 1, 2);
    // Wheel positions are on the object; Bullet's body frame sits at the centre of mass.
    const Vec3 centerOfMass = std::isfinite(rigidbody->centerOfMass.x) &&
                                      std::isfinite(rigidbody->centerOfMass.y) &&
                                      std::isfinite(rigidbody->centerOfMass.z)
                                  ? rigidbody->centerOfMass
                                  : Vec3(0, 0, 0);
    for (const VehicleWheel& wheel : wheels) {
        // The suspension ray points down and the axle along -x. A wheel at height 0.5 with the
        // centre of mass at 0.8 is attached at -0.3. The lower limits keep the rest length and
        // radius above zero.
        btWheelInfo& info = impl.vehicle->addWheel(
            ToBullet(wheel.position - centerOfMass), btVector3(0, -1, 0), btVector3(-1, 0, 0),
            std::max(Finite(suspensionRestLength, 0.5f), 0.01f),
            std::max(Finite(wheel.radius, 0.5f), 0.05f), impl.tuning, wheel.steered);
        // The suspension and tyre fields are copied here only, so a later change to them reaches
        // Bullet at the next rebuild.
        info.m_suspensionStiffness = Finite(suspensionStiffness, 20);
        info.m_wheelsDampingCompression = Finite(suspensionCompression, 3);
        info.m_wheelsDampingRelaxation = Finite(suspensionRelaxation, 3.5f);
        info.m_maxSuspensionTravelCm = Finite(maxSuspensionTravelCm, 30);
        info.m_maxSuspensionForce = Finite(maxSuspensionForce, 100000);
        info.m_frictionSlip = Finite(frictionSlip, 2);
        info.m_rollInfluence = Finite(rollInfluence, 0.1f);
    }
    impl.vehicle->resetSuspension();
    // Starting from the body's present place keeps Rest from measuring a leap from the origin on
    // its first step.
    impl.lastOrigin = body->getWorldTransform().getOrigin();
    impl.restSeconds = 0;
    impl.action = std::make_unique<VehicleAction>(*impl.vehicle);
    // Added last, once all wheels are in place.
    impl.world->addAction(impl.action.get());
}

void Vehicle::Update() {
    if (!playerInput) {
        return;
    }
    // The found controls are kept while they are active; otherwise the search is repeated each
    // frame, so controls that appear later are picked up.
    if (!controls_ || !controls_->isActiveAndEnabled()) {
        controls_ = Engine::Current().FindObjectOfType<DrivingControls>();
    }
    TruckControl next = PlayerDriveInput::Read();
    if (DrivingControls* controls = controls_.Get()) {
        next.Merge(controls->Read());
    }
    // Replaces the whole control, so values set by code last only until the next Update while
    // `playerInput` is on.
    control = next;
}

void Vehicle::FixedUpdate() {
    Build();
    // The tap runs even when no vehicle is built. Its answer stays in `control`, so a second fixed
    // step in the same frame hands it its own earlier result.
    if (controlTap_) {
        control = controlTap_->OnFixedStep(*this, control);
    }
    if (impl_->vehicle) {
        Drive(Time::fixedDeltaTime());
    }
}

float Vehicle::forwardSpeed() const {
    if (!impl_->chassis) {
        return 0;
    }
    // Projecting onto the chassis's z axis leaves sideways sliding out of the speed.
    const btVector3 forward = impl_->chassis->getWorldTransform().getBasis().getColumn(2);
    return static_cast<float>(impl_->chassis->getLinearVelocity().dot(forward));
}

bool Vehicle::WheelOnGround(int index) const {
    if (!impl_->vehicle || index < 0 || index >= impl_->vehicle->getNumWheels()) {
        return false;
    }
    return impl_->vehicle->getWheelInfo(index).m_raycastInfo.m_isInContact;
}

float Vehicle::SteeringLock(float speed) const {
    const float topSpeed = std::max(Finite(maxSpeed, 20), 0.1f);
    const float atSpeed = std::clamp(std::abs(speed) / topSpeed, 0.0f, 1.0f);
    // With a lock of 32, a fraction of 0.35 and half of top speed this gives 32 * (1 - 0.65 * 0.5)
    // = 21.6 degrees.
    return Finite(maxSteerAngle, 30) * (1.0f + (Finite(steerAtTopSpeed, 1) - 1.0f) * atSpeed);
}

void Vehicle::EaseSteering(float stepSeconds, float speed) {
    const float target = control.Clamped().steer * SteeringLock(speed);
    // Letting go (or steering the other way) brings the wheels back faster than they turn out.
    const bool returning = std::abs(target) < std::abs(steerAngle_) || target * steerAngle_ < 0;
    const float rate = std::max(Finite(returning ? steerReturnSpeed : steerSpeed, 90), 0.0f);
    const float step = rate * stepSeconds;
    // Moves at most one step and never past the target: at 70 degrees/s a step of 0.02 s turns 1.4
    // degrees.
    steerAngle_ += std::clamp(target - steerAngle_, -step, step);
}

// Settles one engine force and one brake force for the whole vehicle from the pedals and the
// speed, then hands them out per wheel. Forces are set anew on every step.
void Vehicle::Drive(float stepSeconds) {
    btRaycastVehicle& vehicle = *impl_->vehicle;
    const TruckControl c = control.Clamped();
    const float speed = forwardSpeed();
    EaseSteering(stepSeconds, speed);

    float engine = 0;
    float brake = 0;
    if (c.throttle > 0) {
        if (speed < -kStandstillSpeed) {
            // Rolling backwards, the throttle brakes until the speed is within the standstill
            // limit; only then does it push.
            brake = c.throttle * maxBrakeForce;
        } else if (speed < maxSpeed) {
            engine = c.throttle * maxEngineForce;
        }
    }
    if (c.brake > 0) {
        if (speed > kStandstillSpeed) {
            // With both pedals down while moving forwards, the brake wins and the engine is cut.
            brake = std::max(brake, c.brake * maxBrakeForce);
            // Reversing needs the throttle released. Beyond the reverse limit the push stops, but
            // nothing brakes.
            engine = 0;
        } else if (c.throttle <= 0 && speed > -maxReverseSpeed) {
            engine = -c.brake * maxReverseForce;
        }
    }
    // Steering alone counts as idle, so it does not wake a sleeping body. The handbrake does not
    // count as idle and keeps the body awake while held.
    if (c.idle()) {
        brake = std::abs(speed) < kHoldSpeed ? holdBrakeForce : rollingResistance;
    } else {
        impl_->chassis->activate(true);
    }
    Rest(c.idle(), stepSeconds);

    int driven = 0;
    for (const VehicleWheel& wheel : wheels) {
        driven += wheel.driven ? 1 : 0;
    }
    // `wheels` can be changed after the build, so only indices present in both lists are used.
    const int count = std::min(vehicle.getNumWheels(), static_cast<int>(wheels.size()));
    for (int i = 0; i < count; ++i) {
        const VehicleWheel& wheel = wheels[i];
        // The force is split evenly: 24000 over two driven wheels is 12000 each.
        float wheelEngine = wheel.driven && driven > 0 ? engine / driven : 0.0f;
        float wheelBrake = brake;
        if (c.handbrake && wheel.handbrake) {
            // A handbraked wheel's share of the engine force is dropped, not passed on to the
            // others.
            wheelEngine = 0;
            wheelBrake = handbrakeForce;
        }
        // Bullet lets a wheel either push or brake; a pushed wheel rolls freely.
        vehicle.applyEngineForce(Finite(wheelEngine, 0), i);
        // Bullet takes the brake as the largest impulse per step, hence force times time: 9000 N
        // over 0.02 s is 180.
        vehicle.setBrake(wheelEngine != 0 ? 0 : Finite(wheelBrake, 0) * stepSeconds, i);
        vehicle.setSteeringValue(wheel.steered ? glm::radians(steerAngle_) : 0.0f, i);
    }
}

// Counts how long the vehicle has been idle, on all its wheels and still, and puts the body to
// sleep once that lasts long enough. One step that fails a test starts the count again.
void Vehicle::Rest(bool idle, float stepSeconds) {
    Impl& impl = *impl_;
    btRigidBody& body = *impl.chassis;
    const btVector3 origin = body.getWorldTransform().getOrigin();
    // Uses the distance really covered since the last step, not the body's reported velocity.
    const float moved = static_cast<float>((origin - impl.lastOrigin).length());
    // Updated even while the body sleeps, so the first step after waking compares with a fresh
    // position.
    impl.lastOrigin = origin;
    if (!body.isActive()) {
        return;
    }
    bool grounded = true;
    for (int i = 0; i < impl.vehicle->getNumWheels(); ++i) {
        grounded = grounded && impl.vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
    }
    // For a step of 0.02 s the body may move less than 0.6 mm.
    const bool still = stepSeconds > 0 && moved < kRestSpeed * stepSeconds &&
                       body.getAngularVelocity().length() < 0.05f;
    impl.restSeconds = idle && grounded && still ? impl.restSeconds + stepSeconds : 0.0f;
    if (impl.restSeconds >= kSleepAfterSeconds) {
        // Clearing both velocities keeps leftover drift from carrying on when the body wakes.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(ISLAND_SLEEPING);
        impl.restSeconds = 0;
    }
}

void Vehicle::LateUpdate() {
    PlaceWheelModels();
}

void Vehicle::PlaceWheelModels() {
    if (!impl_->vehicle) {
        return;
    }
    btRaycastVehicle& vehicle = *impl_->vehicle;
    const int count = std::min(vehicle.getNumWheels(), static_cast<int>(wheels.size()));
    for (int i = 0; i < count; ++i) {
        Transform* model = wheels[i].model.Get();
        if (!model) {
            continue;
        }
        // Placing the wheel clears Bullet's contact flag until the next step; keep it.
        const bool inContact = vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact;
        // Passing false uses the body's own transform instead of the interpolated one of its
        // motion state.
        vehicle.updateWheelTransform(i, false);
        vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact = inContact;
        const btTransform& placed = vehicle.getWheelInfo(i).m_worldTransform;
        model->SetPosition(FromBullet(placed.getOrigin()));
        model->SetRotation(glm::normalize(FromBullet(placed.getRotation())));
    }
}

// Lists the tuning and `playerInput`; `control`, the steering angle and the tap are left out, as
// they are set while running.
LOCKHAUL_COMPONENT(
    Vehicle, field("wheels", &Vehicle::wheels), field("maxEngineForce", &Vehicle::maxEngineForce),
    field("maxReverseForce", &Vehicle::maxReverseForce),
    field("maxBrakeForce", &Vehicle::maxBrakeForce),
    field("handbrakeForce", &Vehicle::handbrakeForce),
    field("holdBrakeForce", &Vehicle::holdBrakeForce),
    field("rollingResistance", &Vehicle::rollingResistance), field("cabView", &Vehicle::cabView),
    field("maxSpeed", &Vehicle::maxSpeed), field("maxReverseSpeed", &Vehicle::maxReverseSpeed),
    field("maxSteerAngle", &Vehicle::maxSteerAngle),
    field("steerAtTopSpeed", &Vehicle::steerAtTopSpeed), field("steerSpeed", &Vehicle::steerSpeed),
    field("steerReturnSpeed", &Vehicle::steerReturnSpeed),
    field("suspensionRestLength", &Vehicle::suspensionRestLength),
    field("suspensionStiffness", &Vehicle::suspensionStiffness),
    field("suspensionCompression", &Vehicle::suspensionCompression),
    field("suspensionRelaxation", &Vehicle::suspensionRelaxation),
    field("maxSuspensionTravelCm", &Vehicle::maxSuspensionTravelCm),
    field("maxSuspensionForce", &Vehicle::maxSuspensionForce),
    field("frictionSlip", &Vehicle::frictionSlip), field("rollInfluence", &Vehicle::rollInfluence),
    field("playerInput", &Vehicle::playerInput));

}  // namespace lockhaul
