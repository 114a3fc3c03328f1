/*
 * Casts a grid of rays from each built vehicle's cab view and checks what a driver would see
 * through it. The fixture points the asset root at the game's assets and builds the vehicle
 * models; the test instantiates each one and flattens its meshes into world-space triangles. Every
 * ray asks for the nearest front-facing triangle, and the name of the part it belongs to feeds
 * counters that are compared with limits once the grid is done. A last ray looks back at the cab
 * from outside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "worldgen/vehicle_builder.hpp"

namespace lockhaul {
namespace {

const std::filesystem::path kAssets = LOCKHAUL_ASSETS_DIR;
// The gameplay scene's main camera.
constexpr float kFieldOfView = 60;
// Compared with depth along the view direction, not with distance along a ray.
constexpr float kNearClip = 0.3f;

// Matched against whole object names, so renaming one of these parts in the vehicle models makes
// its hits stop counting as cabin.
const std::set<std::string> kCabin = {"Dash",    "Binnacle",      "GaugeL",
                                      "GaugeR",  "SteeringWheel", "Header",
                                      "PillarL", "PillarR",       "WindscreenPost"};

// A vehicle's drawn triangles in world space, as the renderer culls them: only faces turned
// towards the viewer are seen.
class VehicleTriangles {
public:
    struct Hit {
        std::string part;
        Vec3 point;
        float distance;
    };

    // Corners are baked into world space here, so the vehicle must already stand in its final
    // pose; moving it later does not move these triangles.
    explicit VehicleTriangles(GameObject& root) {
        for (MeshRenderer* renderer : root.GetComponentsInChildren<MeshRenderer>()) {
            const Mesh* mesh = renderer->ResolveMesh();
            if (!mesh) {
                continue;
            }
            Part part{renderer->gameObject().name(), {}, Vec3(0), 0};
            const Mat4 model = renderer->gameObject().transform().localToWorldMatrix();
            for (const uint32_t index : mesh->indices) {
                part.corners.push_back(Vec3(model * glm::vec4(mesh->positions[index], 1)));
                part.center += part.corners.back();
            }
            part.center /= static_cast<float>(part.corners.size());
            // The farthest corner sets the radius, so the sphere holds the whole part even where
            // repeated corners pull the average off centre.
            for (const Vec3& corner : part.corners) {
                part.radius = std::max(part.radius, glm::length(corner - part.center));
            }
            parts_.push_back(std::move(part));
        }
    }

    // The direction must have unit length: the sphere test relies on it, and it makes the returned
    // distance a true length.
    std::optional<Hit> First(const Vec3& from, const Vec3& direction) const {
        const Part* nearest = nullptr;
        float distance = 0;
        for (const Part& part : parts_) {
            const Vec3 toCenter = part.center - from;
            const float along = glm::dot(toCenter, direction);
            // Pythagoras gives the squared distance from the ray's line to the part's centre. With
            // the centre 5 away and 4 along the ray, that is 25 - 16 = 9, so a part of radius 2 is
            // skipped. Spheres behind the viewer can pass; their triangles drop out at the t > 0
            // test.
            if (glm::dot(toCenter, toCenter) - along * along > part.radius * part.radius) {
                continue;
            }
            for (size_t i = 0; i + 2 < part.corners.size(); i += 3) {
                const float t = Cross(from, direction, part.corners[i], part.corners[i + 1],
                                      part.corners[i + 2]);
                if (t > 0 && (!nearest || t < distance)) {
                    nearest = &part;
                    distance = t;
                }
            }
        }
        if (!nearest) {
            return std::nullopt;
        }
        return Hit{nearest->name, from + direction * distance, distance};
    }

private:
    struct Part {
        std::string name;
        std::vector<Vec3> corners;
        Vec3 center;
        float radius;
    };

    // Where the ray meets the front of the triangle (-1 for a miss or its back).
    static float Cross(const Vec3& from, const Vec3& d, const Vec3& a, const Vec3& b,
                       const Vec3& c) {
        const Vec3 ab = b - a, ac = c - a;
        // Past this check det is above zero, because it equals minus this dot product, so the
        // divisions below never meet an edge-on triangle.
        if (glm::dot(glm::cross(ab, ac), d) >= 0) {
            return -1;
        }
        const Vec3 p = glm::cross(d, ac);
        const float det = glm::dot(ab, p);
        const Vec3 s = from - a;
        const float u = glm::dot(s, p) / det;
        const Vec3 q = glm::cross(s, ab);
        const float v = glm::dot(d, q) / det;
        // u and v are the hit's weights along ab and ac; outside these limits the ray passes
        // beside the triangle.
        if (u < 0 || v < 0 || u + v > 1) {
            return -1;
        }
        return glm::dot(ac, q) / det;
    }

    std::vector<Part> parts_;
};

// The asset root and cache are shared by the whole process, so the fixture saves the root, clears
// the cache on both switches and puts the root back.
class VehicleCabView : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(kAssets);
        Assets::ClearCache();
        std::string error;
        ASSERT_TRUE(VehicleBuilder::BuildFile(kAssets, models_, error)) << error;
    }
    void TearDown() override {
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }

    std::filesystem::path previousRoot_;
    std::vector<VehicleBuilder::Model> models_;
};

// What the driver sees from the cab view, on a phone held wide and on a 4:3 tablet: the
// dashboard across the bottom with the steering wheel and instruments, the road through a clear
// windscreen from a few metres ahead, and nothing so near that the camera cuts it open.
TEST_F(VehicleCabView, TheDriverSeesTheDashboardAndTheRoadAhead) {
    // Half the picture's height one unit ahead of the eye: tan 30 degrees, about 0.577.
    const float tanHalf = std::tan(glm::radians(kFieldOfView * 0.5f));
    for (const VehicleBuilder::Model& model : models_) {
        Engine engine;
        std::string error;
        auto prefab = Assets::Load<Prefab>(model.file, error);
        ASSERT_TRUE(prefab) << error;
        GameObject* root = engine.Instantiate(*prefab);
        ASSERT_NE(root, nullptr);
        const VehicleTriangles triangles(*root);
        const Transform& frame = root->transform();
        const Vec3 eye = frame.TransformPoint(root->GetComponent<Vehicle>()->cabView);
        for (const float aspect : {16.0f / 9.0f, 4.0f / 3.0f}) {
            SCOPED_TRACE(model.name + " at aspect " + std::to_string(aspect));
            // Columns follow the aspect so that samples are evenly spaced both ways: 64 by 36 at
            // 16:9, 48 by 36 at 4:3.
            const int columns = static_cast<int>(std::lround(36 * aspect)), rows = 36;
            int clear = 0, middle = 0, dash = 0, bottom = 0, wheel = 0, gauges = 0, cut = 0;
            // Stays huge if no ray finds open road, which fails the 12 m limit below.
            float nearestRoad = 1e9f;
            for (int row = 0; row < rows; ++row) {
                const float sy = 1 - 2 * (static_cast<float>(row) + 0.5f) / rows;
                for (int column = 0; column < columns; ++column) {
                    const float sx = 2 * (static_cast<float>(column) + 0.5f) / columns - 1;
                    const Vec3 direction =
                        glm::normalize(frame.forward() + frame.right() * (sx * tanHalf * aspect) +
                                       frame.up() * (sy * tanHalf));
                    const auto hit = triangles.First(eye, direction);
                    // The near plane is flat, so depth counts: towards a 16:9 corner, a hit 0.4
                    // along the ray lies only about 0.26 deep and is cut.
                    if (hit && glm::dot(hit->point - eye, frame.forward()) < kNearClip) {
                        ++cut;
                    }
                    const bool seenCabin = hit && kCabin.count(hit->part) > 0;
                    wheel += seenCabin && hit->part == "SteeringWheel" ? 1 : 0;
                    gauges += seenCabin && hit->part.rfind("Gauge", 0) == 0 ? 1 : 0;
                    if (std::abs(sx) <= 0.6f && std::abs(sy) <= 0.25f) {
                        ++middle;
                        clear += hit ? 0 : 1;
                    }
                    // Takes in the lowest three of the 36 rows.
                    if (sy < -0.84f) {
                        ++bottom;
                        dash += seenCabin ? 1 : 0;
                    }
                    // Rays that miss the vehicle and point down reach the ground, taken as height
                    // 0, after eye height over downward slope: from 2 m up with direction.y at
                    // -0.25, 8 m.
                    if (!hit && direction.y < 0 && std::abs(sx) < 0.1f) {
                        nearestRoad = std::min(nearestRoad, eye.y / -direction.y);
                    }
                }
            }
            EXPECT_EQ(cut, 0) << "parts nearer the eye than the camera's near plane";
            // At 16:9 the middle holds 38 by 10 samples, so more than 342 of 380 must be clear.
            EXPECT_GT(clear, middle * 9 / 10) << "the windscreen's middle is not clear";
            EXPECT_GT(dash, bottom * 9 / 10) << "no dashboard across the bottom";
            EXPECT_GT(wheel, 0) << "no steering wheel in sight";
            EXPECT_GT(gauges, 0) << "no instruments in sight";
            EXPECT_LT(nearestRoad, 12.0f) << "the road shows only far ahead";
        }

        // From outside, the glass hides the cab's inside.
        const Vec3 ahead = eye + frame.forward() * 8.0f;
        // Back faces are skipped, so glass facing outwards stops this ray yet lets the driver's
        // rays through.
        const auto seen = triangles.First(ahead, -frame.forward());
        ASSERT_TRUE(seen) << model.name;
        EXPECT_EQ(seen->part.rfind("Windscreen", 0), 0u) << model.name << " shows " << seen->part;
    }
}

}  // namespace
}  // namespace lockhaul
