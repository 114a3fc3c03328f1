/*
 * Checks the vehicle builders from several sides: the committed templates and meshes must equal
 * what the builders make from vehicles.json, the built models must suit the shop, the triangle
 * budget and the running engine, and spoiled descriptions must be refused with a useful message.
 * The fixture builds the player's models once and the tests share them read-only. The engine test
 * loads the committed prefabs, not the freshly built ones, so it leans on the first test to show
 * that the two agree. It also swaps the shared asset root and puts the old one back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/field_traits.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "support/log_lines.hpp"
#include "support/read_text.hpp"
#include "worldgen/vehicle_builder.hpp"
#include "worldgen/vehicle_traffic_builder.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;

const std::filesystem::path kAssets = LOCKHAUL_ASSETS_DIR;

using testing::ReadText;

// Works on its own copy, byte by byte. The lambda takes an unsigned char because std::tolower is
// undefined for negative values, which a plain char above 127 can give.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Holds one build of the player's models for the whole suite. SetUpTestSuite runs once and keeps
// the outcome in ok_ and error_; SetUp asserts on it before each test, so after a failed build no
// test body runs on half-built models and each test reports the reason.
class VehicleGenerated : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        models_ = new std::vector<VehicleBuilder::Model>;
        ok_ = VehicleBuilder::BuildFile(kAssets, *models_, error_);
    }
    static void TearDownTestSuite() { delete models_; }
    void SetUp() override { ASSERT_TRUE(ok_) << error_; }

    // Static because googletest makes a new fixture object for each test, and instance members
    // would not outlive it. TearDownTestSuite owns the delete, so a test must neither free nor
    // change the vector.
    static inline std::vector<VehicleBuilder::Model>* models_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string error_;
};

TEST_F(VehicleGenerated, CommittedTemplatesAreUpToDate) {
    // Run build-*/vehicle_gen after changing assets/world/vehicles.json (the player's vehicles
    // and the traffic's looks).
    ASSERT_FALSE(models_->empty());
    // Collects mesh file names from both builders, the player's first and then the traffic's. The
    // sweep of the meshes folder at the end needs both, or it would report the other builder's
    // files as left over.
    std::set<std::string> generated;
    for (const VehicleBuilder::Model& model : *models_) {
        // Compares the whole text, so a change in formatting alone also counts as stale.
        // EXPECT_TRUE around the comparison keeps a failure to one short line, where EXPECT_EQ
        // would print both files.
        EXPECT_TRUE(VehicleBuilder::PrefabText(model.prefab) ==
                    ReadText(kAssets / "prefabs" / (model.file + ".json")))
            << "assets/prefabs/" << model.file << ".json is stale";
        for (const auto& [name, text] : model.meshes) {
            // A repeated name is let through here, so two player models may share a mesh; the
            // traffic loop below is stricter.
            generated.insert(name + ".obj");
            EXPECT_TRUE(text == ReadText(kAssets / "meshes" / (name + ".obj")))
                << "assets/meshes/" << name << ".obj is stale";
        }
    }
    std::vector<VehicleTrafficBuilder::Model> traffic;
    std::string error;
    ASSERT_TRUE(VehicleTrafficBuilder::BuildFile(kAssets, traffic, error)) << error;
    ASSERT_FALSE(traffic.empty());
    for (const VehicleTrafficBuilder::Model& model : traffic) {
        EXPECT_TRUE(VehicleBuilder::PrefabText(model.prefab) ==
                    ReadText(kAssets / "prefabs" / (model.file + ".json")))
            << "assets/prefabs/" << model.file << ".json is stale";
        for (const auto& [name, text] : model.meshes) {
            // insert gives false in second when the name is already there, so this catches a clash
            // between two traffic models and also between a traffic model and a player's one.
            // Either would have two texts competing for one file.
            EXPECT_TRUE(generated.insert(name + ".obj").second) << name << " made twice";
            EXPECT_TRUE(text == ReadText(kAssets / "meshes" / (name + ".obj")))
                << "assets/meshes/" << name << ".obj is stale";
        }
    }
    // A shape no vehicle names any more is left over from an older description.
    for (const auto& entry : std::filesystem::directory_iterator(kAssets / "meshes")) {
        const std::string file = entry.path().filename().string();
        // rfind with position 0 can match at the start only, so this is a prefix test:
        // 'vehicle_cab.obj' gives 0, while 'old_vehicle_cab.obj' gives npos and is passed over, as
        // are the folder's other meshes.
        if (file.rfind("vehicle_", 0) == 0) {
            EXPECT_EQ(generated.count(file), 1u) << "assets/meshes/" << file << " is not generated";
        }
    }
}

// Software GL on a low-end phone draws every triangle of the player's vehicle each frame.
TEST_F(VehicleGenerated, EachVehicleStaysWithinItsTriangleBudget) {
    for (const VehicleBuilder::Model& model : *models_) {
        std::string error;
        // A count of zero fails first and prints the builder's error, so a model that could not be
        // counted does not slip through under the upper limit.
        const size_t triangles = VehicleBuilder::TriangleCount(model, error);
        EXPECT_GT(triangles, 0u) << model.name << ": " << error;
        EXPECT_LE(triangles, 2500u) << model.name;
    }
}

// Every item of the shop is one of the models, and every model is sold: same family and
// number as the item's unlock key, same name, and a picture in the model's paint.
TEST_F(VehicleGenerated, TheShopSellsExactlyTheModelsInTwoFamilies) {
    const json shop = json::parse(ReadText(kAssets / "prefabs" / "shop_panel.json"));
    std::set<std::string> sold;
    // Walks the prefab's object tree depth first. It is a std::function captured by reference
    // because the lambda has to call itself by name. The ASSERT inside returns from the current
    // call only: the walk goes on with the object's siblings, and the test is still marked as
    // failed.
    std::function<void(const json&)> walk = [&](const json& object) {
        // Objects without a components list count as having none, where at() would throw. Inside a
        // shop item the fields are read with at(), so a missing one ends the test with an
        // exception.
        for (const json& component : object.value("components", json::array())) {
            if (component.at("type") != "VehicleLockController") {
                continue;
            }
            const std::string family = component.at("prefix");
            const int id = component.at("id");
            const std::string item = object.at("name");
            // Family and number together are the key. The number alone is not enough, as a truck
            // and a van may both have number 1.
            const auto model = std::find_if(models_->begin(), models_->end(), [&](const auto& m) {
                return m.family == family && m.id == id;
            });
            ASSERT_NE(model, models_->end()) << item << " sells no model";
            sold.insert(model->name);
            for (const json& child : object.at("children")) {
                for (const json& part : child.value("components", json::array())) {
                    if (child.at("name") == "Name" && part.at("type") == "Text") {
                        EXPECT_EQ(part.at("text"), model->title) << item;
                    }
                    if (child.at("name") == "Picture" && part.at("type") == "Image") {
                        // Both sides are lowered because hex colours may differ in case and still
                        // be the same: '#FFAA00' and '#ffaa00' must match.
                        EXPECT_EQ(Lower(part.at("color")), Lower(model->paint)) << item;
                    }
                }
            }
        }
        for (const json& child : object.value("children", json::array())) {
            walk(child);
        }
    };
    for (const json& root : shop.at("objects")) {
        walk(root);
    }
    std::set<std::string> families;
    for (const VehicleBuilder::Model& model : *models_) {
        // The walk proved that each item has a model; this is the other direction, that each model
        // was reached by some item.
        EXPECT_EQ(sold.count(model.name), 1u) << model.name << " is not in the shop";
        families.insert(model.family);
    }
    EXPECT_GE(models_->size(), 6u);
    // Compares whole sets, so a third family fails just as a missing one does.
    EXPECT_EQ(families, (std::set<std::string>{"Truck", "Van"}));
}

// Each template loads cleanly into a whole vehicle: one body tagged for the checkpoints that
// carries the paint, a wheel model for every wheel, steered wheels ahead of the others, and a
// bed exactly where the model says it has one.
TEST_F(VehicleGenerated, EachTemplateIsADrivableVehicleWithOneCheckpointBody) {
    Log::SetEcho(false);
    // The asset root is shared by the whole process, so the old one is kept to be restored for the
    // tests that run after this one.
    const std::filesystem::path previousRoot = Assets::Root();
    Assets::SetRoot(kAssets);
    // Cleared after the root changes, so that an asset already loaded from the old root is not
    // taken for the committed one of the same name.
    Assets::ClearCache();
    // Drops the log lines recorded by earlier tests; the error check below would otherwise blame
    // them on the first model.
    Log::TakeRecorded();
    for (const VehicleBuilder::Model& model : *models_) {
        SCOPED_TRACE(model.name);
        // A new engine for each model keeps FindByPath from finding the objects of the one before.
        Engine engine;
        std::string error;
        auto prefab = Assets::Load<Prefab>(model.file, error);
        ASSERT_TRUE(prefab) << error;
        GameObject* root = engine.Instantiate(*prefab);
        ASSERT_NE(root, nullptr);
        // One frame of a sixtieth of a second runs before the log is read, so errors from the
        // first update are caught along with those from loading.
        engine.Frame(1.0 / 60);
        EXPECT_TRUE(testing::TakeLogLines(Log::Level::Error).empty());
        EXPECT_EQ(root->name(), model.name);
        EXPECT_EQ(root->tag(), "Player");

        int checkpointBodies = 0;
        for (BoxCollider* box : root->GetComponentsInChildren<BoxCollider>(true)) {
            checkpointBodies += box->gameObject().CompareTag("VehicleBody") ? 1 : 0;
        }
        EXPECT_EQ(checkpointBodies, 1);
        GameObject* body = engine.FindByPath(model.name + "/Body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->tag(), "VehicleBody");
        ASSERT_NE(body->GetComponent<MeshRenderer>(), nullptr);
        Color paint;
        // The model keeps its paint as text. Parsing it first means that the check below compares
        // colours and not spellings.
        ASSERT_EQ(field_detail::ReadColor(model.paint, paint), "");
        EXPECT_EQ(body->GetComponent<MeshRenderer>()->ResolveMaterial().color, paint);
        // Compares two yes-or-no answers, so a bed on a model without one fails just like a
        // missing bed.
        EXPECT_EQ(engine.FindByPath(model.name + "/Bed") != nullptr, model.hasBed);
        EXPECT_GT(root->GetComponentsInChildren<MeshRenderer>().size(), 20u) << "a real model";

        const Vehicle* vehicle = root->GetComponent<Vehicle>();
        ASSERT_NE(vehicle, nullptr);
        // A model with a bed stands on three axles of two wheels, the others on two axles.
        EXPECT_EQ(vehicle->wheels.size(), model.hasBed ? 6u : 4u);
        // Both start far beyond any real position, so the first wheel of each kind replaces them.
        // With steered wheels at z = 3 and fixed ones at -1 and -2.3, they end as 3 and -1, and 3
        // > -1 passes.
        float rearmostSteered = 1e9f, foremostFixed = -1e9f;
        // A set of addresses: if two wheels pointed at the same model it would hold one entry
        // fewer than there are wheels.
        std::set<const Transform*> models;
        for (const VehicleWheel& wheel : vehicle->wheels) {
            ASSERT_TRUE(wheel.model);
            models.insert(wheel.model.Get());
            if (wheel.steered) {
                rearmostSteered = std::min(rearmostSteered, wheel.position.z);
            } else {
                foremostFixed = std::max(foremostFixed, wheel.position.z);
            }
        }
        EXPECT_EQ(models.size(), vehicle->wheels.size()) << "one model per wheel";
        EXPECT_GT(rearmostSteered, foremostFixed) << "steered at the front only";
    }
    Assets::SetRoot(previousRoot);
    // Cleared again, so that later tests do not get assets that were loaded from this root.
    Assets::ClearCache();
    Log::SetEcho(true);
}

// Spoils one thing at a time in the real description, so each refusal can come from that one
// change, provided the committed file itself builds.
TEST_F(VehicleGenerated, BadDescriptionsAreRefusedWithTheEntryNamed) {
    const json good = json::parse(ReadText(kAssets / "world" / "vehicles.json"));
    // One fault: what labels a failure, spoil edits the description in place, and mention is a
    // piece of text that the error must contain.
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* mention;
    };
    // The cases address vehicles and parts by position, so reordering vehicles.json breaks them.
    // Vehicles 0 to 5 are Truck, RedHauler, ArmyTruck, PrisonBus, ArmouredVan and PatrolVan.
    // Within a part, entry 1 is the primitive, 3 the size, 4 the colour, and 6 starts with the
    // number of copies.
    const Case cases[] = {
        {"unknown chassis", [](json& d) { d["vehicles"][0]["chassis"] = "hover"; },
         "vehicles[0] (Truck): chassis: no chassis named 'hover'"},
        {"unknown colour", [](json& d) { d["vehicles"][1]["parts"][0][4] = "neon"; },
         "vehicles[1] (RedHauler): parts[0] (Cab): no colour named 'neon'"},
        {"flat part",
         [](json& d) {
             d["vehicles"][2]["parts"][1][3] = {0, 1, 1};
         },
         "sizes must be positive"},
        {"unknown primitive", [](json& d) { d["vehicles"][3]["parts"][0][1] = "cone"; },
         "unknown primitive 'cone'"},
        {"no copies", [](json& d) { d["vehicles"][0]["parts"][13][6][0] = 0; },
         "at least one copy"},
        {"same name", [](json& d) { d["vehicles"][4]["name"] = "Truck"; },
         "vehicles[4] (Truck): another vehicle has the same name"},
        {"same shop item", [](json& d) { d["vehicles"][5]["id"] = 1; },
         "vehicles[5] (PatrolVan): another vehicle is the same shop item"},
        {"a path for a file", [](json& d) { d["vehicles"][2]["file"] = "../scenes/MainMenu"; },
         "vehicles[2] (ArmyTruck): file: '../scenes/MainMenu' is not a plain lower-case name"},
        {"no body", [](json& d) { d["vehicles"][5].erase("body"); }, "vehicles[5] (PatrolVan)"},
        {"no wheels", [](json& d) { d["chassis"]["van"]["axles"] = json::array(); },
         "a vehicle needs wheels"},
        {"slippery below nothing",
         [](json& d) { d["chassis"]["sixWheeler"]["bed"]["material"]["friction"] = -0.5; },
         "vehicles[0] (Truck): bed: friction must be a number, not negative"},
        {"a word for a number",
         [](json& d) {
             // A value of the wrong type must give the same readable message as a negative one,
             // not an exception out of the JSON library.
             d["chassis"]["sixWheeler"]["collider"]["material"]["restitution"] = "hard";
         },
         "chassis collider: restitution must be a number, not negative"},
        {"a shape of our own too flat",
         [](json& d) {
             // One zero among the three sizes is enough, though 2.45 and 1.9 are fine.
             d["vehicles"][0]["parts"][0][3] = {2.45, 0, 1.9};
         },
         "vehicles[0] (Truck): parts[0] (Cab): sizes must be positive"},
        {"an eye in front of the windscreen",
         [](json& d) {
             // The eye is set on the chassis but the cabin on the vehicle, so this fault shows
             // only when the two are put together. That is why the message names the bus and not
             // the chassis.
             d["chassis"]["bus"]["vehicle"]["cabView"] = {-0.6, 2.4, 5.08};
         },
         "vehicles[3] (PrisonBus): cabin: the cab view's eye must sit inside the cab"},
        {"an eye above the glass", [](json& d) { d["vehicles"][4]["cabin"]["top"] = 2.1; },
         "vehicles[4] (ArmouredVan): cabin: the cab view's eye must sit inside the cab"},
        {"no cabin", [](json& d) { d["vehicles"][1].erase("cabin"); }, "vehicles[1] (RedHauler)"},
        {"boards wider than the bed",
         [](json& d) { d["chassis"]["sixWheeler"]["bed"]["boards"]["thickness"] = 1.5; },
         "bed boards: height and thickness must be positive and fit the bed"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one fault does not leak into the next and hide it.
        json description = good;
        c.spoil(description);
        std::vector<VehicleBuilder::Model> out;
        std::string error;
        EXPECT_FALSE(VehicleBuilder::Build(description, out, error)) << c.what;
        // Looks for a part of the message, so its wording around the mention may change. Refusal
        // alone is not enough: a description turned down for another reason fails here.
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace lockhaul
