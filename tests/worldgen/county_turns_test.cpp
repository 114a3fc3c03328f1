#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/query_filter.hpp"
#include "platform/physics/raycast_hit.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_settings.hpp"
#include "support/case_names.hpp"
#include "support/read_text.hpp"
#include "worldgen/level_builder.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;

const std::filesystem::path kAssets = LOCKHAUL_ASSETS_DIR;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kTurnSpeed = 5.0f;          // m/s, a careful driver's speed through a junction
constexpr float kRunUp = 12.0f;             // m of straight lane driven before the curve starts
constexpr float kRunOut = 12.0f;            // m of straight lane driven after it
constexpr float kSample = 0.25f;            // m between the points of a lane
constexpr float kLaneReached = 0.8f;        // m from the lane's centre at the end
constexpr float kStraightEnough = 0.985f;   // cosine: directions closer than this are no turn
const char* const kLongest = "prison_bus";  // the longest of the player's vehicles

// One turn of a level's route: the checkpoint where the route changes direction, the points
// before and after it, and the vehicle the level is played with.
struct Turn {
    int level = 0;        // 1 to 15
    int checkpoint = 0;   // number of the checkpoint at the turn, 1 = the first
    std::string vehicle;  // template file, e.g. "prison_bus"
    Vec3 before{0}, at{0}, after{0};
};

Vec3 Flat(const Vec3& v) {
    return {v.x, 0, v.z};
}
Vec3 RightOf(const Vec3& d) {
    return {d.z, 0, -d.x};
}

// The vehicle template each level of the shipped Gameplay scene names.
std::vector<std::string> LevelVehicles() {
    const json scene = json::parse(testing::ReadText(kAssets / "scenes" / "Gameplay.json"));
    const json vehicles = json::parse(testing::ReadText(kAssets / "world" / "vehicles.json"));
    std::vector<std::string> out;
    std::function<void(const json&)> walk = [&](const json& object) {
        for (const json& c : object.value("components", json::array())) {
            for (const json& info : c.value("levelsInfo", json::array())) {
                const std::string name = info.at("levelVehicle").get<std::string>();
                for (const json& v : vehicles.at("vehicles")) {
                    if (v.at("name") == name) {
                        out.push_back(v.at("file").get<std::string>());
                    }
                }
            }
        }
        for (const json& child : object.value("children", json::array())) {
            walk(child);
        }
    };
    for (const json& object : scene.at("objects")) {
        walk(object);
    }
    return out;
}

// Every turn of every level: the start point, then the checkpoints level_gen lays along the
// route, with the points that go straight on dropped.
std::vector<Turn> AllTurns() {
    std::vector<LevelBuilder::Level> levels;
    std::string error;
    if (!LevelBuilder::BuildFiles(kAssets, levels, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    const std::vector<std::string> vehicles = LevelVehicles();
    std::vector<Turn> turns;
    for (size_t l = 0; l < levels.size(); ++l) {
        struct Point {
            Vec3 at;
            int checkpoint;
        };
        std::vector<Point> route{{levels[l].startPosition, 0}};
        const json& root = levels[l].prefab.at("objects").at(0);
        bool cargo = false;
        for (const json& group : root.at("children")) {
            cargo = cargo || group.at("name") == "Cargo";
            if (group.at("name") != "Checkpoints") {
                continue;
            }
            int number = 0;
            for (const json& c : group.at("children")) {
                const json& p = c.at("position");
                route.push_back(
                    {{p[0].get<float>(), p[1].get<float>(), p[2].get<float>()}, ++number});
            }
        }
        // Points on the way straight on (a gate, a crossing road) are no turn.
        std::vector<Point> corners{route.front()};
        for (size_t i = 1; i + 1 < route.size(); ++i) {
            const Vec3 in = glm::normalize(Flat(route[i].at - corners.back().at));
            const Vec3 out = glm::normalize(Flat(route[i + 1].at - route[i].at));
            if (glm::dot(in, out) < kStraightEnough) {
                corners.push_back(route[i]);
            }
        }
        corners.push_back(route.back());
        if (l >= vehicles.size()) {
            ADD_FAILURE() << "the Gameplay scene names no vehicle for level " << l + 1;
            break;
        }
        // The level's own vehicle; a level without cargo may also be driven with the longest,
        // the bus, which has no bed.
        std::vector<std::string> drivers{vehicles[l]};
        if (!cargo && vehicles[l] != kLongest) {
            drivers.push_back(kLongest);
        }
        for (size_t i = 1; i + 1 < corners.size(); ++i) {
            for (const std::string& vehicle : drivers) {
                turns.push_back({static_cast<int>(l) + 1, corners[i].checkpoint, vehicle,
                                 corners[i - 1].at, corners[i].at, corners[i + 1].at});
            }
        }
    }
    return turns;
}

// What the county promises a turning vehicle: the radius of the inner edge of the road at every
// corner and the lanes' offset from the middle of the road.
struct CornerRules {
    float cornerRadius = 0;
    float laneOffset = 0;
    float roadWidth = 0;
};

CornerRules ReadCornerRules() {
    const json d = json::parse(testing::ReadText(kAssets / "world" / "county.json"));
    CornerRules rules;
    rules.cornerRadius = d.at("cornerRadius").get<float>();
    rules.roadWidth = d.at("roadKinds").at("town").at("width").get<float>();
    rules.laneOffset = rules.roadWidth * 0.25f;
    return rules;
}

// The lane a careful driver keeps through a turn: the right-hand lane of the road before it, an
// arc round the inner corner at the lane's distance from it, and the right-hand lane after it.
// Points every kSample metres; empty when the legs are too short for the arc.
struct Lane {
    std::vector<Vec3> points;
};

Lane LaneThrough(const Turn& turn, const CornerRules& rules) {
    const Vec3 in = glm::normalize(Flat(turn.at - turn.before));
    const Vec3 out = glm::normalize(Flat(turn.after - turn.at));
    const float cross = in.x * out.z - in.z * out.x;  // < 0: turning right
    const bool right = cross < 0;
    const float angle = std::acos(std::clamp(glm::dot(in, out), -1.0f, 1.0f));
    // Round the inner corner at the lane's distance from its kerb; a left turn, crossing the
    // other lane, takes the same radius and so is done before the far kerb's corner ends.
    const float radius = rules.cornerRadius + rules.laneOffset;
    const float tangent = radius * std::tan(angle * 0.5f);
    const Vec3 corner =
        Flat(turn.at) + (RightOf(in) + RightOf(out)) *
                            (rules.laneOffset / (1.0f + glm::dot(RightOf(in), RightOf(out))));
    const float legIn = glm::length(Flat(turn.at - turn.before));
    const float legOut = glm::length(Flat(turn.after - turn.at));
    const float runUp = std::min(kRunUp, legIn - tangent);
    const float runOut = std::min(kRunOut, legOut - tangent);
    Lane lane;
    if (runUp < 2 || runOut < 2) {
        return lane;
    }
    const Vec3 arcStart = corner - in * tangent;
    const Vec3 arcEnd = corner + out * tangent;
    for (float s = -runUp; s < 0; s += kSample) {
        lane.points.push_back(arcStart + in * s);
    }
    const Vec3 centre = arcStart + (right ? RightOf(in) : -RightOf(in)) * radius;
    const int steps = std::max(2, static_cast<int>(radius * angle / kSample));
    for (int i = 0; i <= steps; ++i) {
        const float a = angle * static_cast<float>(i) / static_cast<float>(steps);
        const Vec3 from = arcStart - centre;
        // Rotating about the vertical: right turns clockwise seen from above.
        const float c = std::cos(right ? -a : a), s = std::sin(right ? -a : a);
        const Vec3 turned{from.x * c - from.z * s, 0, from.x * s + from.z * c};
        lane.points.push_back(centre + turned);
    }
    for (float s = kSample; s <= runOut; s += kSample) {
        lane.points.push_back(arcEnd + out * s);
    }
    return lane;
}

// Hears every contact of the vehicle's body with a static collider.
class StaticContacts : public Component {
public:
    // What was touched, by name, with where it was first touched.
    std::map<std::string, std::string> touched;

    void OnCollisionEnter(const Collision& c) override { Note(c); }
    void OnCollisionStay(const Collision& c) override { Note(c); }
    void Note(const std::string& what, const GameObject& object, const Vec3& at) {
        const Transform* parent = object.transform().parent();
        const std::string name =
            what + (parent ? parent->gameObject().name() + "/" : std::string()) + object.name();
        char where[48];
        std::snprintf(where, sizeof where, " at %.1f, %.1f", at.x, at.z);
        touched.emplace(name, where);
    }

private:
    void Note(const Collision& c) {
        if (c.rigidbody == nullptr && c.collider != nullptr) {
            Note("", c.collider->gameObject(), c.point);
        }
    }
};

// The shipped county on the headless engine, loaded once for every level's turns.
class CountyTurnsTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        Log::SetEcho(false);
        VehicleSettings::Global() = VehicleSettings{};
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();
        engine_ = new Engine;
        std::string error;
        auto county = Assets::Load<Prefab>("county", error);
        if (!county) {
            error_ = error;
            return;
        }
        GameObject* root = engine_->Instantiate(*county);
        Transform* traffic = root ? root->transform().Find("Traffic") : nullptr;
        if (!traffic) {
            error_ = "the county has no Traffic";
            return;
        }
        // No traffic: a turn is about the road's own layout.
        traffic->gameObject().SetActive(false);
        engine_->Frame(kFrame);
        turns_ = new std::vector<Turn>(AllTurns());
        rules_ = ReadCornerRules();
    }
    static void TearDownTestSuite() {
        delete turns_;
        turns_ = nullptr;
        delete engine_;
        engine_ = nullptr;
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }
    void SetUp() override { ASSERT_TRUE(error_.empty()) << error_; }

    struct Drive {
        bool reached = false;
        float worstOffset = 0;  // m from the lane's centre, the most it strayed
        float endOffset = 0;
        std::map<std::string, std::string> touched;
    };

    // Drives the level's vehicle along the lane at the turning speed, steering for a point ahead
    // on the lane from the rear axle (pure pursuit), and notes what it touches.
    Drive DriveThrough(const Turn& turn, const Lane& lane) {
        Drive result;
        std::string error;
        auto prefab = Assets::Load<Prefab>(turn.vehicle, error);
        if (!prefab) {
            ADD_FAILURE() << error;
            return result;
        }
        const Vec3 start = lane.points.front();
        const Vec3 heading = glm::normalize(Flat(lane.points[8] - start));
        const float yaw = glm::degrees(std::atan2(heading.x, heading.z));
        GameObject* object = engine_->Instantiate(*prefab);
        auto* vehicle = object->GetComponent<Vehicle>();
        auto* body = object->GetComponent<Rigidbody>();
        if (!vehicle || !body) {
            ADD_FAILURE() << turn.vehicle << " is no vehicle";
            engine_->DestroyImmediate(object);
            return result;
        }
        vehicle->playerInput = false;
        float frontZ = -1e9f, rearZ = 0;
        int rear = 0;
        for (const VehicleWheel& w : vehicle->wheels) {
            if (w.steered) {
                frontZ = std::max(frontZ, w.position.z);
            } else {
                rearZ += w.position.z;
                ++rear;
            }
        }
        rearZ /= static_cast<float>(std::max(rear, 1));
        const float wheelbase = frontZ - rearZ;
        auto* contacts = object->AddComponent<StaticContacts>();
        // The rear axle on the lane's first point, settled on its wheels, rolling at speed.
        object->transform().SetRotation(QuatFromYaw(yaw));
        object->transform().SetPosition(GroundUnder(start - heading * rearZ) + Vec3(0, 0.4f, 0));
        engine_->Teleported(*object);
        engine_->Frame(kFrame);
        body->SetVelocity(heading * kTurnSpeed);

        const float lookAhead = std::max(4.0f, wheelbase * 0.8f);
        const int ahead = static_cast<int>(lookAhead / kSample);
        const float length = static_cast<float>(lane.points.size()) * kSample;
        const int frames = static_cast<int>((length / kTurnSpeed + 6.0f) / kFrame);
        size_t nearest = 0;
        for (int frame = 0; frame < frames; ++frame) {
            const Transform& t = object->transform();
            const Vec3 axle = t.TransformPoint({0, 0, rearZ});
            // The nearest point of the lane, searched forwards from the last one.
            for (size_t i = nearest; i < lane.points.size() && i < nearest + 40; ++i) {
                if (glm::length(Flat(lane.points[i] - axle)) <
                    glm::length(Flat(lane.points[nearest] - axle))) {
                    nearest = i;
                }
            }
            const float offset = glm::length(Flat(lane.points[nearest] - axle));
            result.worstOffset = std::max(result.worstOffset, offset);
            NoteKerbsUnder(*object, *vehicle, *contacts);
            if (nearest + 1 >= lane.points.size()) {
                result.reached = true;
                result.endOffset = offset;
                break;
            }
            // Pure pursuit: the arc through the rear axle that meets the lane `lookAhead` on.
            const Vec3 goal =
                lane.points[std::min(lane.points.size() - 1, nearest + static_cast<size_t>(ahead))];
            const Vec3 local = t.InverseTransformPoint(goal);
            const float distance = std::max(1.0f, glm::length(Vec2(local.x, local.z)));
            const float wanted =
                glm::degrees(std::atan(2.0f * wheelbase * local.x / (distance * distance)));
            const float speed = vehicle->forwardSpeed();
            const float lock =
                vehicle->maxSteerAngle *
                (1.0f + (vehicle->steerAtTopSpeed - 1.0f) *
                            std::clamp(std::abs(speed) / vehicle->maxSpeed, 0.0f, 1.0f));
            const float steer = std::clamp(wanted / std::max(lock, 1.0f), -1.0f, 1.0f);
            const float slow = kTurnSpeed - speed;
            vehicle->control = TruckControl{std::clamp(slow * 0.6f, 0.0f, 1.0f),
                                            std::clamp(-slow * 0.6f, 0.0f, 1.0f), steer, false};
            engine_->Frame(kFrame);
        }
        result.touched = contacts->touched;
        engine_->DestroyImmediate(object);
        return result;
    }

    // The road surface under a point (the county's ground, a ramp, the plateau).
    static Vec3 GroundUnder(const Vec3& at) {
        RaycastHit hit;
        const Vec3 high{at.x, at.y + 30.0f, at.z};
        if (PhysicsWorld::Current().Raycast(high, {0, -1, 0}, 60.0f, hit)) {
            return hit.point;
        }
        return at;
    }
    // A wheel standing on a pavement has gone over the kerb.
    static void NoteKerbsUnder(const GameObject& object, const Vehicle& vehicle,
                               StaticContacts& contacts) {
        QueryFilter filter;
        filter.ignore = &object;
        for (const VehicleWheel& w : vehicle.wheels) {
            const Vec3 top = object.transform().TransformPoint(w.position);
            RaycastHit hit;
            if (!PhysicsWorld::Current().Raycast(top, -object.transform().up(), 2.0f, hit,
                                                 filter)) {
                continue;
            }
            const Transform* group = hit.collider->gameObject().transform().parent();
            if (group && group->gameObject().name() == "Pavements") {
                contacts.Note("the kerb of ", hit.collider->gameObject(), hit.point);
            }
        }
    }

    static inline Engine* engine_ = nullptr;
    static inline std::vector<Turn>* turns_ = nullptr;
    static inline CornerRules rules_;
    static inline std::string error_;
    static inline std::filesystem::path previousRoot_;
};

TEST_P(CountyTurnsTest, EveryTurnIsTakenFromTheLaneAtTurningSpeedTouchingNothing) {
    const int level = GetParam();
    int driven = 0;
    for (const Turn& turn : *turns_) {
        if (turn.level != level) {
            continue;
        }
        ++driven;
        const std::string where =
            "level " + std::to_string(level) + ", the turn at checkpoint " +
            std::to_string(turn.checkpoint) + " (" + std::to_string(static_cast<int>(turn.at.x)) +
            ", " + std::to_string(static_cast<int>(turn.at.z)) + "), " + turn.vehicle;
        const Lane lane = LaneThrough(turn, rules_);
        if (lane.points.empty()) {
            ADD_FAILURE() << where << ": the roads either side are too short for the corner radius";
            continue;
        }
        const Drive d = DriveThrough(turn, lane);
        std::printf("[ level %2d checkpoint %2d ] %s at %.0f, %.0f: strayed %.2f m, end %.2f m%s\n",
                    level, turn.checkpoint, turn.vehicle.c_str(), turn.at.x, turn.at.z,
                    d.worstOffset, d.endOffset, d.reached ? "" : ", did not get through");

        EXPECT_TRUE(d.reached) << where << ": did not get through the turn";
        EXPECT_LT(d.endOffset, kLaneReached) << where << ": did not end in the lane";
        for (const auto& [what, at] : d.touched) {
            ADD_FAILURE() << where << ": touched " << what << at;
        }
    }
    EXPECT_GT(driven, 0) << "level " << level << " has no turn";
}

INSTANTIATE_TEST_SUITE_P(AllLevels, CountyTurnsTest, ::testing::Range(1, 16), testing::IntCaseName);

}  // namespace
}  // namespace lockhaul
