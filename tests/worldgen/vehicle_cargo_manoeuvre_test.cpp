#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mission/inactive_on_collision_with_ground.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/vehicle/vehicle_fixture.hpp"
#include "worldgen/level_builder.hpp"

namespace lockhaul::testing {
namespace {

using json = nlohmann::json;

const std::filesystem::path kAssets = LOCKHAUL_ASSETS_DIR;

// The manoeuvres, driven one decision per frame on flat ground after a gentle start.
enum class Manoeuvre {
    JunctionTurnAt6,       // full lock through 90 degrees, holding 6 m/s
    NormalBrakeFrom10,     // half the brake pedal, held to a standstill
    KerbAt4,               // over a county pavement slab at 30 degrees, holding 4 m/s
    PullAwayFullThrottle,  // from rest to 12 m/s
    SwerveAt15,            // full lock one way for 0.8 s, then the other, at 15 m/s
    FullBrakeFrom15,       // the whole pedal, held to a standstill
    KerbAt12,
};

// What a manoeuvre must do to the load.
enum class Outcome {
    KeepsAll,
    LosesSome,
    // Measured for the table only: the cab or cell box is the bed's headboard, so braking piles
    // the load against it; and the wheels are suspension rays that feel a kerb as a spring
    // offset, much the same at 12 m/s as at 4.
    Measured,
};

struct Plan {
    const char* name;
    Outcome outcome;
    float speed;  // m/s when the manoeuvre starts
};

const std::map<Manoeuvre, Plan> kPlans = {
    {Manoeuvre::JunctionTurnAt6, {"JunctionTurnAt6", Outcome::KeepsAll, 6}},
    {Manoeuvre::NormalBrakeFrom10, {"NormalBrakeFrom10", Outcome::KeepsAll, 10}},
    {Manoeuvre::KerbAt4, {"KerbAt4", Outcome::KeepsAll, 4}},
    {Manoeuvre::PullAwayFullThrottle, {"PullAwayFullThrottle", Outcome::KeepsAll, 0}},
    {Manoeuvre::SwerveAt15, {"SwerveAt15", Outcome::LosesSome, 15}},
    {Manoeuvre::FullBrakeFrom15, {"FullBrakeFrom15", Outcome::Measured, 15}},
    {Manoeuvre::KerbAt12, {"KerbAt12", Outcome::Measured, 12}},
};

// What a careful driver does to stop: half the pedal, held (about 0.3 g on the bed vehicles); a
// full brake is the whole pedal.
constexpr float kNormalBrake = 0.5f;
// Throttle on the way up to a manoeuvre's speed: the whole pedal, which the load takes (see
// PullAwayFullThrottle) and which halves the time simulated.
constexpr float kApproachThrottle = 1.0f;

// The first object with components in a template file whose name starts with `prefix`.
const json* FindObject(const json& objects, const std::string& prefix) {
    for (const json& o : objects) {
        if (o.value("name", std::string()).rfind(prefix, 0) == 0 && o.contains("components")) {
            return &o;
        }
        if (o.contains("children")) {
            if (const json* found = FindObject(o.at("children"), prefix)) {
                return found;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<Prefab> PrefabOf(const json& object, const std::string& label) {
    std::string error;
    std::shared_ptr<Prefab> prefab =
        Prefab::Parse(json{{"objects", json::array({object})}}.dump(), label, error);
    EXPECT_TRUE(prefab) << error;
    return prefab;
}

// The shipped county's ground and a pavement slab (the kerb a wheel climbs), as written there.
struct CountyPieces {
    json ground;
    json pavement;
};

const CountyPieces& County() {
    static const CountyPieces pieces = [] {
        std::ifstream in(kAssets / "prefabs" / "county.json");
        const json county = json::parse(in, nullptr, false);
        CountyPieces p;
        if (!county.is_discarded()) {
            const json* ground = FindObject(county.at("objects"), "Ground");
            const json* pavement = FindObject(county.at("objects"), "Pavement");
            p.ground = ground ? *ground : json();
            p.pavement = pavement ? *pavement : json();
        }
        return p;
    }();
    return pieces;
}

// The fullest load any level puts on each vehicle: its level's Cargo object as the level
// generator builds it, and where that level starts.
struct Load {
    int level = 0;
    int pieces = 0;
    json cargo;
    Vec3 start{0};
    float startYaw = 0;
};

const std::map<std::string, Load>& FullestLoads() {
    static const std::map<std::string, Load> loads = [] {
        std::map<std::string, Load> out;
        std::vector<LevelBuilder::Level> levels;
        std::string error;
        std::ifstream in(kAssets / "scenes" / "Gameplay.json");
        const json scene = json::parse(in, nullptr, false);
        if (!LevelBuilder::BuildFiles(kAssets, levels, error) || scene.is_discarded()) {
            return out;
        }
        // The level list names each level's vehicle, in level order.
        std::vector<std::string> vehicles;
        std::function<void(const json&)> walk = [&](const json& j) {
            if (j.is_object()) {
                if (j.contains("levelVehicle") && j.at("levelVehicle").is_string()) {
                    vehicles.push_back(j.at("levelVehicle"));
                }
                for (const auto& [key, value] : j.items()) {
                    walk(value);
                }
            } else if (j.is_array()) {
                for (const json& value : j) {
                    walk(value);
                }
            }
        };
        walk(scene);
        for (size_t i = 0; i < levels.size() && i < vehicles.size(); ++i) {
            const json* cargo = FindObject(levels[i].prefab.at("objects"), "Cargo");
            if (!cargo) {
                continue;
            }
            const int pieces = static_cast<int>(cargo->at("children").size());
            Load& best = out[vehicles[i]];
            if (pieces > best.pieces) {
                best = {static_cast<int>(i) + 1, pieces, *cargo, levels[i].startPosition,
                        levels[i].startYaw};
            }
        }
        return out;
    }();
    return loads;
}

struct CargoCase {
    const char* file;     // the vehicle's template
    const char* vehicle;  // its name in the level list
    Manoeuvre manoeuvre;
};

void PrintTo(const CargoCase& c, std::ostream* out) {
    *out << c.vehicle << " " << kPlans.at(c.manoeuvre).name;
}

class VehicleCargoTest : public VehicleTest, public ::testing::WithParamInterface<CargoCase> {
protected:
    std::string TemplateName() const override { return GetParam().file; }

    void BuildWorld() override {
        ASSERT_TRUE(County().ground.is_object()) << "the county has no Ground";
        const std::shared_ptr<Prefab> ground = PrefabOf(County().ground, "county ground");
        ASSERT_TRUE(ground);
        engine.Instantiate(*ground);
    }

    // Loads the level's crates onto the settled vehicle, placed on its bed as at the level's
    // start, and lets them settle.
    void LoadCrates() {
        const auto it = FullestLoads().find(GetParam().vehicle);
        ASSERT_NE(it, FullestLoads().end()) << "no level carries cargo on " << GetParam().vehicle;
        load_ = &it->second;
        const std::shared_ptr<Prefab> cargo = PrefabOf(load_->cargo, "cargo");
        ASSERT_TRUE(cargo);
        // The crates' frame: the level's start moved onto the vehicle where it stands.
        const Quat startRotation = glm::angleAxis(glm::radians(load_->startYaw), Vec3(0, 1, 0));
        const Quat truckYaw = glm::angleAxis(glm::radians(heading()), Vec3(0, 1, 0));
        const Quat rotation = truckYaw * glm::inverse(startRotation);
        const Vec3 at(position().x, 0, position().z);
        GameObject* root = engine.Instantiate(*cargo, at - rotation * load_->start, rotation);
        ASSERT_NE(root, nullptr);
        crates_ = root->GetComponentsInChildren<InactiveOnCollisionWithGround>(true);
        ASSERT_EQ(static_cast<int>(crates_.size()), load_->pieces);
        Seconds(1.5f);
        ASSERT_EQ(Lost(), 0) << "the load settles without a loss";
    }

    int Lost() const {
        int lost = 0;
        for (const InactiveOnCollisionWithGround* crate : crates_) {
            lost += crate->gameObject().activeSelf() ? 0 : 1;
        }
        return lost;
    }

    // Up to the manoeuvre's speed on a straight road.
    void ReachSpeed(float speed) {
        for (int frame = 0; frame < 30 * 60 && vehicle->forwardSpeed() < speed; ++frame) {
            Hold(kApproachThrottle, 0, 0);
            Frames(1);
        }
    }

    // Gas on below the speed, off above it, as a driver holds a speed.
    void Cruise(float speed, float steer) {
        const float now = vehicle->forwardSpeed();
        Hold(now < speed ? 0.6f : 0.0f, now > speed + 1.0f ? 0.3f : 0.0f, steer);
    }

    // Slows to a standstill with the pedal at `pedal`, then lets go.
    void BrakeToRest(float pedal) {
        for (int frame = 0; frame < 20 * 60 && vehicle->forwardSpeed() > 0.3f; ++frame) {
            Hold(0, pedal, 0);
            Frames(1);
        }
        Hold(0, 0, 0);
    }

    void Drive(Manoeuvre m) {
        switch (m) {
            case Manoeuvre::JunctionTurnAt6: {
                const float before = heading();
                for (int frame = 0; frame < 20 * 60; ++frame) {
                    if (std::abs(std::remainder(heading() - before, 360.0f)) > 90) {
                        break;
                    }
                    Cruise(6, 1);
                    Frames(1);
                }
                for (int frame = 0; frame < 60; ++frame) {
                    Cruise(6, 0);
                    Frames(1);
                }
                BrakeToRest(kNormalBrake);
                break;
            }
            case Manoeuvre::NormalBrakeFrom10:
                BrakeToRest(kNormalBrake);
                break;
            case Manoeuvre::FullBrakeFrom15:
                BrakeToRest(1);
                break;
            case Manoeuvre::KerbAt4:
            case Manoeuvre::KerbAt12: {
                const float speed = kPlans.at(m).speed;
                Kerb(position() + forward() * 12.0f);
                const Vec3 from = position();
                // Across the slab and the whole vehicle's length past it.
                for (int frame = 0; frame < 20 * 60 && glm::distance(position(), from) < 30;
                     ++frame) {
                    Cruise(speed, 0);
                    Frames(1);
                }
                BrakeToRest(kNormalBrake);
                break;
            }
            case Manoeuvre::PullAwayFullThrottle:
                for (int frame = 0; frame < 20 * 60 && vehicle->forwardSpeed() < 12; ++frame) {
                    Hold(1, 0, 0);
                    Frames(1);
                }
                BrakeToRest(kNormalBrake);
                break;
            case Manoeuvre::SwerveAt15:
                for (const float steer : {1.0f, -1.0f, 0.0f}) {
                    for (int frame = 0; frame < 48; ++frame) {
                        Cruise(15, steer);
                        Frames(1);
                    }
                }
                BrakeToRest(kNormalBrake);
                break;
        }
    }

    // A pavement slab of the county across the way at 30 degrees, so the wheels climb it one
    // after another.
    void Kerb(const Vec3& at) {
        ASSERT_TRUE(County().pavement.is_object()) << "the county has no pavement";
        json slab = County().pavement;
        slab.erase("rotation");
        slab["position"] = {at.x, slab.at("position").at(1), at.z};
        const std::shared_ptr<Prefab> prefab = PrefabOf(slab, "pavement");
        ASSERT_TRUE(prefab);
        const Quat across = glm::angleAxis(glm::radians(heading() + 30.0f), Vec3(0, 1, 0));
        GameObject* kerb = engine.Instantiate(*prefab);
        ASSERT_NE(kerb, nullptr);
        kerb->transform().SetRotation(across);
    }

    const Load* load_ = nullptr;
    std::vector<InactiveOnCollisionWithGround*> crates_;
};

TEST_P(VehicleCargoTest, TheFullestLoadRidesCarefulDrivingAndCarelessDrivingLosesSome) {
    LoadCrates();
    if (HasFatalFailure()) {
        return;
    }
    const Plan& plan = kPlans.at(GetParam().manoeuvre);
    ReachSpeed(plan.speed);
    if (plan.speed > 0) {
        ASSERT_GE(vehicle->forwardSpeed(), plan.speed);
    }
    ASSERT_EQ(Lost(), 0) << "lost on the way to " << plan.speed << " m/s";
    Drive(GetParam().manoeuvre);
    // A crate on the ground is counted lost two seconds later.
    Hold(0, 0, 0);
    Seconds(InactiveOnCollisionWithGround::kRemoveDelaySeconds + 0.5f);
    const int lost = Lost();
    const char* claim = plan.outcome == Outcome::KeepsAll    ? "careful "
                        : plan.outcome == Outcome::LosesSome ? "careless"
                                                             : "measured";
    std::printf("[ cargo ] %-10s level %2d, %-20s %s: %d of %d crates lost\n", GetParam().vehicle,
                load_->level, plan.name, claim, lost, load_->pieces);
    if (plan.outcome == Outcome::KeepsAll) {
        EXPECT_EQ(lost, 0);
    } else if (plan.outcome == Outcome::LosesSome) {
        EXPECT_GT(lost, 0) << "careless driving must cost cargo, or the allowance means nothing";
    }
}

std::vector<CargoCase> AllCases() {
    std::vector<CargoCase> cases;
    const CargoCase vehicles[] = {
        {"truck", "Truck", {}}, {"red_hauler", "RedHauler", {}}, {"army_truck", "ArmyTruck", {}}};
    for (const CargoCase& v : vehicles) {
        for (const auto& [manoeuvre, plan] : kPlans) {
            cases.push_back({v.file, v.vehicle, manoeuvre});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BedVehicles, VehicleCargoTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<CargoCase>& row) {
                             return std::string(row.param.vehicle) + "_" +
                                    kPlans.at(row.param.manoeuvre).name;
                         });

struct ThrowCase {
    const char* file;
    const char* vehicle;
    const char* name;
    Vec3 direction;  // along the vehicle's own axes
};

void PrintTo(const ThrowCase& c, std::ostream* out) {
    *out << c.vehicle << " " << c.name;
}

class VehicleBedTest : public VehicleTest, public ::testing::WithParamInterface<ThrowCase> {
protected:
    std::string TemplateName() const override { return GetParam().file; }
};

// One of the level's crates slid across the floor of the standing vehicle's bed at 5 m/s: the
// floor's friction alone would let it off (it slides about 2 m), the boards and tailgate stop it.
TEST_P(VehicleBedTest, BoardsAndTailgateStopACrateSlidingAcrossTheBed) {
    const auto load = FullestLoads().find(GetParam().vehicle);
    ASSERT_NE(load, FullestLoads().end());
    json crate = load->second.cargo.at("children").at(0);
    crate.erase("rotation");
    crate.at("components").erase(crate.at("components").end() - 1);  // no ground hook needed
    const std::shared_ptr<Prefab> prefab = PrefabOf(crate, "crate");
    ASSERT_TRUE(prefab);
    GameObject* bed = engine.FindByPath(truck->name() + "/Bed");
    ASSERT_NE(bed, nullptr);
    const Vec3 floor = bed->GetComponent<BoxCollider>()->size();
    const Vec3 middle = truck->transform().InverseTransformPoint(bed->transform().position());
    const float edge = 0.7f * 0.5f + floor.y * 0.5f + 0.01f;
    GameObject* box =
        engine.Instantiate(*prefab, truck->transform().TransformPoint(middle + Vec3(0, edge, 0)),
                           truck->transform().rotation());
    ASSERT_NE(box, nullptr);
    Frames(5);
    box->GetComponent<Rigidbody>()->SetVelocity(
        truck->transform().TransformDirection(GetParam().direction * 5.0f));
    Seconds(2);
    const Vec3 onBed = truck->transform().InverseTransformPoint(box->transform().position());
    EXPECT_GT(onBed.y, middle.y) << "it fell off";
    EXPECT_LT(std::abs(onBed.x - middle.x), floor.x * 0.5f);
    EXPECT_LT(std::abs(onBed.z - middle.z), floor.z * 0.5f);
}

std::vector<ThrowCase> ThrowCases() {
    std::vector<ThrowCase> cases;
    const std::pair<const char*, const char*> vehicles[] = {
        {"truck", "Truck"}, {"red_hauler", "RedHauler"}, {"army_truck", "ArmyTruck"}};
    for (const auto& [file, name] : vehicles) {
        cases.push_back({file, name, "Left", Vec3(-1, 0, 0)});
        cases.push_back({file, name, "Right", Vec3(1, 0, 0)});
        cases.push_back({file, name, "Back", Vec3(0, 0, -1)});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BedVehicles, VehicleBedTest, ::testing::ValuesIn(ThrowCases()),
                         [](const ::testing::TestParamInfo<ThrowCase>& row) {
                             return std::string(row.param.vehicle) + "_" + row.param.name;
                         });

}  // namespace
}  // namespace lockhaul::testing
