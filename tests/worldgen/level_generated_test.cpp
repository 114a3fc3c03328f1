/*
 * Checks the levels LevelBuilder makes from the shipped world files, first as JSON and then
 * against the loaded Gameplay scene. LevelGenerated builds the list that its tests share.
 * LevelsOnTheCounty adds an engine with the scene loaded, matches the GameManager's records to the
 * levels by index and probes the routes with raycasts. No frame is run, and the process-wide asset
 * root it changes is put back in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mission/game_manager.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/raycast_hit.hpp"
#include "platform/store/prefs.hpp"
#include "support/read_text.hpp"
#include "worldgen/level_builder.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;

const std::filesystem::path kAssets = LOCKHAUL_ASSETS_DIR;

using testing::ReadText;

class LevelGenerated : public ::testing::Test {
protected:
    // Runs once per suite, not per test. LevelsOnTheCounty inherits it, so that suite builds a
    // list of its own.
    static void SetUpTestSuite() {
        levels_ = new std::vector<LevelBuilder::Level>;
        // The outcome is stored, and SetUp then fails each test with the builder's message before
        // its body reads the list.
        ok_ = LevelBuilder::BuildFiles(kAssets, *levels_, error_);
    }
    static void TearDownTestSuite() { delete levels_; }
    void SetUp() override { ASSERT_TRUE(ok_) << error_; }

    static inline std::vector<LevelBuilder::Level>* levels_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string error_;
};

TEST_F(LevelGenerated, CommittedTemplatesAreUpToDate) {
    // Run build-*/level_gen after changing assets/world/levels.json or places.json.
    ASSERT_EQ(levels_->size(), 15u);
    for (const LevelBuilder::Level& level : *levels_) {
        // The whole text is compared, so a difference in formatting alone also counts as stale.
        // Testing the equality as a bool keeps both files' contents out of the failure message.
        EXPECT_TRUE(LevelBuilder::PrefabText(level.prefab) ==
                    ReadText(kAssets / "prefabs" / (level.file + ".json")))
            << "assets/prefabs/" << level.file << ".json is stale";
    }
}

// Each list is well-formed JSON with one fault: an unknown place, a route to its own start, zero
// gates, or missing fields. The message must contain the given word, so a refusal for some other
// reason does not pass.
TEST_F(LevelGenerated, BadListsAreRefusedWithTheEntryNamed) {
    const json places = json::parse(ReadText(kAssets / "world" / "places.json"));
    struct Case {
        const char* list;
        const char* mention;
    };
    const Case cases[] = {
        {R"({"levels": [{"from": "Nowhere", "to": "Depot", "gates": 1, "cargo": 0,
             "allowance": 0}]})",
         "Nowhere"},
        {R"({"levels": [{"from": "Depot", "to": "Depot", "gates": 1, "cargo": 0,
             "allowance": 0}]})",
         "no route"},
        {R"({"levels": [{"from": "Depot", "to": "CentralJail", "gates": 0, "cargo": 0,
             "allowance": 0}]})",
         "bad counts"},
        {R"({"levels": [{"from": "Depot", "to": "CentralJail"}]})", "gates"},
    };
    for (const Case& c : cases) {
        std::vector<LevelBuilder::Level> out;
        std::string error;
        EXPECT_FALSE(LevelBuilder::Build(json::parse(c.list), places, out, error)) << c.list;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

// The shipped scene with the county, loaded but not started.
class LevelsOnTheCounty : public LevelGenerated {
protected:
    void SetUp() override {
        LevelGenerated::SetUp();
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        // Must be read before SetRoot replaces it, as TearDown restores this value.
        previousRoot_ = Assets::Root();
        Assets::SetRoot(kAssets);
        Assets::ClearCache();
        ASSERT_TRUE(engine.LoadScene("Gameplay"));
        // The manager comes from the scene, so it can be asked for only after LoadScene has
        // succeeded.
        manager = GameManager::Instance.Get();
        ASSERT_NE(manager, nullptr);
        // Equal sizes let the tests index the records and the generated levels with the same
        // number.
        ASSERT_EQ(manager->levelsInfo.size(), levels_->size());
    }
    void TearDown() override {
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }

    // GoogleTest makes a new fixture object for each test, so each gets a freshly loaded scene.
    // The engine is destroyed with the fixture, after TearDown has run.
    Engine engine;
    // Borrowed from the loaded scene; nothing here deletes it.
    GameManager* manager = nullptr;

private:
    std::filesystem::path previousRoot_;
};

TEST_F(LevelsOnTheCounty, EachLevelStartsInItsOriginsBayFacingTheGate) {
    for (size_t i = 0; i < levels_->size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const LevelBuilder::Level& level = (*levels_)[i];
        const LevelInfo& record = manager->levelsInfo[i];
        ASSERT_TRUE(record.playerPosition);
        EXPECT_LT(glm::distance(record.playerPosition->position(), level.startPosition), 0.01f);
        const float yaw = glm::radians(level.startYaw);
        // Yaw 0 faces +z and yaw 90 faces +x. A dot product above 0.999 allows about 2.5 degrees
        // of error.
        EXPECT_GT(glm::dot(record.playerPosition->forward(), Vec3(std::sin(yaw), 0, std::cos(yaw))),
                  0.999f);
        ASSERT_TRUE(record.levelObject);
        EXPECT_EQ(record.levelObject->assetName(), level.file);
    }
}

TEST_F(LevelsOnTheCounty, TheArrowNeverPointsThroughWallsOrBuildings) {
    // Between two checkpoints in a row (and from the start to the first) nothing solid stands
    // at the height of the truck's cab: every stretch follows a road or a gateway.
    PhysicsWorld& physics = PhysicsWorld::Current();
    RaycastHit probe;
    // A control for the loop below: this line must hit something, otherwise clear stretches could
    // just mean that no colliders were loaded. The second argument is a direction, not an end
    // point.
    ASSERT_TRUE(physics.Raycast(Vec3(-20, 2, 56), Vec3(380, 0, 168), 400, probe))
        << "the straight line from the Depot to the Central Jail crosses the town";
    for (size_t i = 0; i < levels_->size(); ++i) {
        const LevelBuilder::Level& level = (*levels_)[i];
        std::vector<Vec3> points = {level.startPosition};
        // Takes the first child of the level's root as the checkpoint group by position, without
        // looking at its name, so the builder must keep that group first.
        for (const json& checkpoint :
             level.prefab.at("objects").at(0).at("children").at(0).at("children")) {
            const json& p = checkpoint.at("position");
            points.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
        }
        // A start and three checkpoints make four points and stretches 0 to 2; stretch 0 is the
        // one that leaves the start.
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            const Vec3 from = points[k] + Vec3(0, 2, 0);
            const Vec3 to = points[k + 1] + Vec3(0, 2, 0);
            RaycastHit hit;
            // The ray ends at the next point, so what stands beyond it is not counted. Meeting an
            // object tagged Ground is no obstruction, as where the surface rises between two
            // points.
            const bool blocked = physics.Raycast(from, to - from, glm::distance(from, to), hit) &&
                                 hit.collider && !hit.collider->gameObject().CompareTag("Ground");
            EXPECT_FALSE(blocked) << level.file << " stretch " << k << " meets "
                                  << (hit.collider ? hit.collider->gameObject().Path() : "");
        }
    }
}

}  // namespace
}  // namespace lockhaul
