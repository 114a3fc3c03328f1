/*
 * Tests the traffic models: cars and one walker. The first test builds them from vehicles.json,
 * then loads the committed prefab of each into an engine and compares its bounds, pieces, shadows
 * and triangle count with the built model and with the physics boxes below. The second spoils the
 * description one fault at a time and expects a refusal that names the entry. Like the tests of
 * the player's vehicles, it changes the shared asset root and log echo and restores them at its
 * end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "support/log_lines.hpp"
#include "support/read_text.hpp"
#include "worldgen/vehicle_traffic_builder.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;

const std::filesystem::path kAssets = LOCKHAUL_ASSETS_DIR;

// The physics boxes the traffic spawner gives every car and walker, metres.
const Vec3 kCarBox(1.8f, 1.45f, 4.2f);
const Vec3 kWalkerBox(0.5f, 1.75f, 0.35f);

// Each template loads into one model that stands on the ground, fills about the body it is
// drawn on (no car drawn a metre past where it collides) and names the pieces the spawner
// paints; its triangles stay within what a phone draws for a dozen of them.
TEST(VehicleTrafficGenerated, EachModelFillsItsBodyStandsOnTheGroundAndKeepsItsBudget) {
    std::vector<VehicleTrafficBuilder::Model> models;
    std::string error;
    ASSERT_TRUE(VehicleTrafficBuilder::BuildFile(kAssets, models, error)) << error;
    Log::SetEcho(false);
    const std::filesystem::path previousRoot = Assets::Root();
    Assets::SetRoot(kAssets);
    // Follows the change of root, so that nothing cached from the old root is measured in place of
    // the committed assets.
    Assets::ClearCache();
    // Empties the record, so that the error check in the loop sees only lines logged from here on.
    Log::TakeRecorded();
    int cars = 0;
    for (const VehicleTrafficBuilder::Model& model : models) {
        SCOPED_TRACE(model.name);
        cars += model.car ? 1 : 0;
        EXPECT_LE(model.triangles, model.car ? 800u : 400u);
        // Each model gets its own engine, so its renderers and log lines are not mixed with those
        // of another model.
        Engine engine;
        auto prefab = Assets::Load<Prefab>(model.file, error);
        ASSERT_TRUE(prefab) << error;
        GameObject* root = engine.Instantiate(*prefab);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->name(), model.name);
        // Starts inside out, with low above high, so that the first mesh replaces both. Without
        // any renderer the sizes would come out hugely negative and fail the checks below.
        Vec3 low(1e9f), high(-1e9f);
        std::set<std::string> pieces, casting;
        size_t triangles = 0;
        for (MeshRenderer* renderer : root->GetComponentsInChildren<MeshRenderer>()) {
            const Mesh* mesh = renderer->ResolveMesh();
            ASSERT_NE(mesh, nullptr) << renderer->gameObject().name();
            triangles += mesh->triangleCount();
            // With no offset on any piece, mesh bounds can be merged as they are, without applying
            // transforms. A piece moved by its object would make the sizes below wrong.
            EXPECT_EQ(renderer->transform().localPosition(), Vec3(0)) << "in the model's space";
            // insert reports false for a name already seen. Pieces are looked up by name below, so
            // a name must stand for one piece.
            EXPECT_TRUE(pieces.insert(renderer->gameObject().name()).second) << "one per colour";
            if (renderer->castShadows) {
                casting.insert(renderer->gameObject().name());
            }
            low = glm::min(low, mesh->boundsMin());
            high = glm::max(high, mesh->boundsMax());
        }
        EXPECT_TRUE(testing::TakeLogLines(Log::Level::Error).empty());
        // Ties the builder's own figure, which the budget check above relies on, to the triangles
        // really found in the loaded meshes.
        EXPECT_EQ(triangles, model.triangles);
        EXPECT_NEAR(low.y, 0.0f, 0.01f) << "on the ground";
        const Vec3 box = model.car ? kCarBox : kWalkerBox;
        const Vec3 size = high - low;
        // A walker's arms and shoes stand a little out of its slim box.
        const float share = model.car ? 0.1f : 0.25f;
        // Width and length only. Height has its own limits below, because a model stands on the
        // ground and is not centred on it.
        for (int axis : {0, 2}) {
            EXPECT_NEAR(size[axis], box[axis], box[axis] * share) << "axis " << axis;
            // The middle must lie within 5 cm of the origin. The size check alone would pass a
            // model of the right length that is drawn to one side.
            EXPECT_NEAR((low[axis] + high[axis]) * 0.5f, 0.0f, 0.05f) << "axis " << axis;
        }
        EXPECT_GT(size.y, box.y * 0.9f);
        // Together with the line above this lets a car be 1.305 to 1.8125 high and a walker 1.575
        // to 2.1875.
        EXPECT_LT(size.y, box.y * 1.25f);
        // The body and the tyres make the shadow's outline; what lies on them need not cast.
        if (model.car) {
            EXPECT_EQ(pieces.count("Paint"), 1u);
            // Each count is 0 or 1, so a sum of 2 means that both pieces cast a shadow.
            EXPECT_EQ(casting.count("Paint") + casting.count("Dark"), 2u);
            EXPECT_EQ(casting.count("Glass"), 0u);
        } else {
            EXPECT_EQ(pieces.count("Shirt") + pieces.count("Skin"), 2u);
            // Compares the sets whole, so one piece that casts no shadow fails it.
            EXPECT_EQ(casting, pieces) << "a walker is all outline";
        }
    }
    // The first line asks for some variety; the second says that exactly one model is not a car.
    EXPECT_GE(cars, 2);
    EXPECT_EQ(models.size(), static_cast<size_t>(cars) + 1) << "and one walker";
    // Puts the root back before clearing the cache, so the next load starts from the restored root
    // with nothing left over.
    Assets::SetRoot(previousRoot);
    Assets::ClearCache();
    Log::SetEcho(true);
}

TEST(VehicleTrafficGenerated, BadDescriptionsAreRefusedWithTheEntryNamed) {
    const json good = json::parse(testing::ReadText(kAssets / "world" / "vehicles.json"));
    // One fault to try: a label for failures, an edit made in place, and text that the error has
    // to contain.
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* mention;
    };
    // Entries are addressed by position, so reordering the cars or their parts in vehicles.json
    // breaks these cases. In a part, entry 1 is the shape, 3 the size, 4 the colour, and 5 holds
    // options such as windows and top.
    const Case cases[] = {
        {"unknown shape", [](json& d) { d["traffic"]["cars"][0]["parts"][0][1] = "blob"; },
         "traffic cars[0] (Saloon): parts[0] (Body): unknown shape 'blob'"},
        {"unknown colour", [](json& d) { d["traffic"]["cars"][1]["parts"][2][4] = "neon"; },
         "traffic cars[1] (Estate): parts[2] (HeadlightL): no colour named 'neon'"},
        {"unknown window colour",
         [](json& d) { d["traffic"]["cars"][0]["parts"][1][5]["windows"] = "smoke"; },
         "parts[1] (Cabin): no colour named 'smoke'"},
        {"flat part",
         [](json& d) {
             d["traffic"]["walker"]["parts"][0][3] = {0.1, 0, 0.2};
         },
         "traffic walker: parts[0] (ShoeL): sizes must be positive"},
        {"a taper without its top",
         [](json& d) { d["traffic"]["walker"]["parts"][5][5].erase("top"); },
         "traffic walker: parts[5] (Torso)"},
        {"a taper's top of nothing",
         [](json& d) {
             // The first size of the top is zero while 0.7 beside it is positive; one such size is
             // enough to refuse it.
             d["traffic"]["cars"][2]["parts"][1][5]["top"] = {0, 0.7, 0};
         },
         "a taper's top must be positive"},
        {"no axles", [](json& d) { d["traffic"]["cars"][3]["axles"] = json::array(); },
         "traffic cars[3] (Van): axles: a car needs wheels"},
        {"no wheel size", [](json& d) { d["traffic"]["wheel"]["radius"] = -0.3; },
         "wheel: radius must be positive"},
        {"no parts", [](json& d) { d["traffic"]["walker"]["parts"] = json::array(); },
         "traffic walker: parts: a model needs parts"},
        {"no cars", [](json& d) { d["traffic"]["cars"] = json::array(); },
         "the traffic needs at least one kind of car"},
        {"same file",
         [](json& d) { d["traffic"]["cars"][1]["file"] = d["traffic"]["cars"][0]["file"]; },
         "traffic cars[1] (Estate): another model has the same name or file"},
        {"a path for a colour",
         [](json& d) {
             // The colour is defined as well as used. Otherwise the part would be refused for
             // naming an unknown colour, and the rule about the form of the name would go
             // untested.
             d["traffic"]["colors"]["../../x"] = "#ffffff";
             d["traffic"]["cars"][0]["parts"][3][4] = "../../x";
         },
         "parts[3] (HeadlightR): '../../x' is not a plain lower-case colour name"},
        {"a path for a file",
         [](json& d) { d["traffic"]["walker"]["file"] = "../scenes/Gameplay"; },
         "traffic walker: file: '../scenes/Gameplay' is not a plain lower-case name"},
    };
    for (const Case& c : cases) {
        // Starts again from the unspoiled description, so that each case has just its own fault.
        json description = good;
        c.spoil(description);
        std::vector<VehicleTrafficBuilder::Model> out;
        std::string error;
        EXPECT_FALSE(VehicleTrafficBuilder::Build(description, out, error)) << c.what;
        // Searches within the message, so the test holds the builder to naming the entry but not
        // to the exact full text.
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace lockhaul
