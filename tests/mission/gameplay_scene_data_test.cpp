/*
 * Checks the data of the shipped Gameplay scene against the plan table and against the rules the
 * mission code depends on. The fixture loads the scene without running a frame, so the objects are
 * read as stored, before a level is set up. The first tests cover the scene itself: controllers,
 * tags, button bindings and the fifteen level records. LevelContentTest then instantiates the
 * content of one level at a time and follows its checkpoint chain, gates and cargo. A change to a
 * level's time, gates, cargo pieces or allowance has to be made in both the scene data and kPlan.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mission/barrier_controller.hpp"
#include "mission/check_point_script.hpp"
#include "mission/game_manager.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "mission/inactive_on_collision_with_ground.hpp"
#include "mission/level_fail_on_empty_trailer.hpp"
#include "mission/parking_handler.hpp"
#include "mission/timer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

// The shipped level table: time in sixtieths, barrier gates, cargo pieces and their allowance.
struct LevelPlan {
    // Sixtieths of a second: 10800 is 180 seconds, or three minutes.
    float time;
    int gates;
    int pieces;
    // Compared with the counter's TotalActiveObjects, and only for levels with cargo; the zeros in
    // rows without pieces are not compared with anything.
    int allowance;
};
// Levels 5, 9 and 13 have the time a careful driver needs with cargo aboard.
constexpr LevelPlan kPlan[15] = {
    {10800, 1, 0, 0}, {10800, 1, 0, 0}, {9900, 1, 4, 2},  {10800, 2, 0, 0},  {15600, 1, 6, 2},
    {12600, 2, 0, 0}, {12600, 2, 6, 1}, {12600, 2, 0, 0}, {17100, 2, 8, 2},  {13500, 2, 6, 1},
    {13500, 3, 8, 1}, {12600, 3, 8, 1}, {16500, 3, 8, 1}, {14400, 4, 10, 1}, {16200, 4, 10, 0},
};

// The real Gameplay scene, loaded but not started, so its data can be read as shipped.
class GameplaySceneDataTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use manager without
    // checking it again.
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        ASSERT_TRUE(engine.LoadScene("Gameplay"));
        manager = GameManager::Instance.Get();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { Log::SetEcho(true); }

    Engine engine;
    GameManager* manager = nullptr;
};

TEST_F(GameplaySceneDataTest, TheSceneCarriesItsControllersAndTaggedBodies) {
    EXPECT_NE(Timer::Instance.Get(), nullptr);
    EXPECT_EQ(manager->timer.Get(), Timer::Instance.Get());
    // Looked up on the canvas and not through its Instance, because this controller registers when
    // the scene starts and no frame has run. The timer and the manager are already registered
    // after loading.
    EXPECT_NE(engine.FindByPath("Canvas")->GetComponent<GameplaySceneHandler>(), nullptr);
    EXPECT_NE(manager->ObjectiveScreen.Get(), nullptr);
    EXPECT_NE(manager->timerText.Get(), nullptr);
    EXPECT_NE(manager->ObjectiveText.Get(), nullptr);
    ASSERT_NE(manager->parkingImage.Get(), nullptr);
    EXPECT_NE(manager->parkingImage->GetComponent<Image>(), nullptr);
    GameObject* ground = engine.FindByPath("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->tag(), "Ground");
    EXPECT_NE(ground->GetComponent<BoxCollider>(), nullptr);
    GameObject* truck = engine.FindByPath("Truck");
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->tag(), "Player");
    EXPECT_NE(truck->GetComponent<Rigidbody>(), nullptr);
    GameObject* body = engine.FindByPath("Truck/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->tag(), "VehicleBody");
    EXPECT_NE(body->GetComponent<BoxCollider>(), nullptr);
}

TEST_F(GameplaySceneDataTest, TheMissionButtonsAreBoundToRegisteredOperations) {
    // The pause button, the objective's close button, the pause menu, the result screens and
    // the replay's own buttons.
    const char* const screens[] = {"Canvas/HUD/PauseButton", "Canvas/ObjectiveScreen",
                                   "Canvas/PauseScreen",     "Canvas/GameCompleteScreen",
                                   "Canvas/GameFailScreen",  "Canvas/TimeUpScreen",
                                   "Canvas/ReplayHud"};
    int buttons = 0;
    for (const char* path : screens) {
        GameObject* screen = engine.FindByPath(path);
        ASSERT_NE(screen, nullptr) << path;
        // The flag takes in hidden objects as well; the menus and result screens would otherwise
        // drop out of the count.
        for (Button* button : screen->GetComponentsInChildren<Button>(true)) {
            ++buttons;
            ASSERT_FALSE(button->onClick.bindings.empty()) << button->gameObject().Path();
            for (const EventBinding& binding : button->onClick.bindings) {
                // A binding holds names, so a renamed component or operation would only show up at
                // the click. Three things must agree: the component name is registered, that type
                // has the operation, and the target object carries such a component.
                ASSERT_TRUE(binding.target) << button->gameObject().Path();
                const TypeInfo* type = Registry::Find(binding.component);
                ASSERT_NE(type, nullptr) << binding.component;
                EXPECT_NE(type->FindOperation(binding.operation), nullptr) << binding.operation;
                EXPECT_NE(binding.target->GetComponentByTypeName(binding.component), nullptr)
                    << button->gameObject().Path();
            }
        }
    }
    // The sum is 1 pause + 1 close + 5 in the pause menu + 7 on the results + 3 replay buttons on
    // each of 3 results + 2 in a replay = 25. A button added to one of these screens changes it.
    EXPECT_EQ(buttons, 25) << "pause, close, 3 and the ghost's two faces in the pause menu, "
                              "3 + 2 + 2 on the results with watch-best, watch-again and leave "
                              "on each, camera and leave in a replay";
}

TEST_F(GameplaySceneDataTest, TheLevelTableHasAllFifteenLevelsAsPlanned) {
    // Fatal, because the loop below indexes fifteen records whatever the size of the table.
    ASSERT_EQ(manager->levelsInfo.size(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        const LevelInfo& level = manager->levelsInfo[i];
        SCOPED_TRACE("level index " + std::to_string(i));
        EXPECT_FLOAT_EQ(level.levelTime, kPlan[i].time);
        EXPECT_TRUE(level.playerPosition);
        // A drivable vehicle of the scene, its painted body the renderer that takes the
        // level's material.
        ASSERT_TRUE(level.levelVehicle);
        EXPECT_EQ(level.levelVehicle->tag(), "Player");
        EXPECT_NE(level.levelVehicle->GetComponent<Vehicle>(), nullptr);
        ASSERT_TRUE(level.levelObject);
        EXPECT_TRUE(level.levelVehicleMainMaterial);
        ASSERT_TRUE(level.levelVehicleMainRenderer);
        // The body is found by the vehicle's name, so renaming a vehicle or its "Body" child
        // breaks this lookup. Comparing addresses proves that the renderer belongs to this
        // record's own vehicle and not to another one.
        EXPECT_EQ(&level.levelVehicleMainRenderer->gameObject(),
                  engine.FindByPath(level.levelVehicle->name() + "/Body"));
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(level.ObjectiveText.rfind("Take the prisoners from the ", 0), 0u);
        EXPECT_EQ(level.ObjectstoEnable.size(), 2u);
        for (const Ref<GameObject>& object : level.ObjectstoEnable) {
            EXPECT_TRUE(object);
        }
    }
}

class LevelContentTest : public GameplaySceneDataTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelContentTest, TheContentHasAZoneACheckpointChainItsGatesAndItsCargo) {
    const int index = GetParam();
    // at() throws for an index outside the table, so a table that is too short fails the test here
    // instead of reading past its end.
    const LevelInfo level = manager->levelsInfo.at(index);
    GameObject* content = engine.Instantiate(*level.levelObject);
    ASSERT_NE(content, nullptr);

    std::vector<ParkingHandler*> zones = content->GetComponentsInChildren<ParkingHandler>(true);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_NE(zones[0]->gameObject().GetComponent<MeshRenderer>(), nullptr);
    BoxCollider* zoneVolume = zones[0]->gameObject().GetComponent<BoxCollider>();
    ASSERT_NE(zoneVolume, nullptr);
    EXPECT_TRUE(zoneVolume->isTrigger());

    // One chain: exactly one checkpoint shown at first, each link reached once, the last one
    // without a successor, and the last one close to the zone.
    std::vector<CheckPointScript*> checkpoints =
        content->GetComponentsInChildren<CheckPointScript>(true);
    ASSERT_FALSE(checkpoints.empty());
    CheckPointScript* first = nullptr;
    // Besides checking each checkpoint's tag and trigger, this finds the head of the chain, which
    // is the one checkpoint that is active in the fresh copy.
    for (CheckPointScript* c : checkpoints) {
        EXPECT_EQ(c->gameObject().tag(), "CarArrowTarget");
        BoxCollider* volume = c->gameObject().GetComponent<BoxCollider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger());
        if (c->gameObject().activeSelf()) {
            EXPECT_EQ(first, nullptr) << "a second checkpoint is shown at first";
            first = c;
        }
    }
    ASSERT_NE(first, nullptr);
    std::set<CheckPointScript*> seen;
    CheckPointScript* link = first;
    // insert() reports false for a checkpoint already visited, so a chain that loops back ends the
    // walk instead of running forever.
    while (link && seen.insert(link).second) {
        GameObject* next = link->nextChk.Get();
        if (!next) {
            break;
        }
        // Later links must start hidden; a visible one could be reached out of turn.
        EXPECT_FALSE(next->activeSelf());
        link = next->GetComponent<CheckPointScript>();
    }
    // A checkpoint that no link leads to would be in the list but not in the set, and the sizes
    // would differ.
    EXPECT_EQ(seen.size(), checkpoints.size());
    EXPECT_LT(glm::distance(link->transform().position(), zones[0]->transform().position()), 40);
    // The integer division comes first, so the minimum grows by two with every fourth level:
    // indexes 0 to 3 need 1 checkpoint, 4 to 7 need 3, 8 to 11 need 5, and 12 to 14 need 7.
    EXPECT_GE(checkpoints.size(), static_cast<size_t>(1 + index / 4 * 2)) << "longer routes later";

    std::vector<BarrierController*> gates =
        content->GetComponentsInChildren<BarrierController>(true);
    EXPECT_EQ(static_cast<int>(gates.size()), kPlan[index].gates);
    for (BarrierController* gate : gates) {
        ASSERT_TRUE(gate->Barrier);
        EXPECT_TRUE(gate->Barrier->arm);
        BoxCollider* volume = gate->gameObject().GetComponent<BoxCollider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger());
    }

    std::vector<LevelFailOnEmptyTrailer*> counters =
        content->GetComponentsInChildren<LevelFailOnEmptyTrailer>(true);
    std::vector<InactiveOnCollisionWithGround*> pieces =
        content->GetComponentsInChildren<InactiveOnCollisionWithGround>(true);
    EXPECT_EQ(static_cast<int>(pieces.size()), kPlan[index].pieces);
    // A level without cargo must not have a counter either, and the bed checks below do not apply
    // to it.
    if (kPlan[index].pieces == 0) {
        EXPECT_TRUE(counters.empty());
        return;
    }
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0]->TotalActiveObjects, kPlan[index].allowance);
    // Every piece starts on the bed of the level's vehicle at the level's start point.
    ASSERT_TRUE(level.levelVehicle);
    // Only vehicles used for cargo levels need a "Bed" child, so it is looked up here and not in
    // the test of the level table.
    GameObject* bed = engine.FindByPath(level.levelVehicle->name() + "/Bed");
    ASSERT_NE(bed, nullptr) << "a cargo level names " << level.levelVehicle->name()
                            << ", which has no cargo bed";
    const BoxCollider* floor = bed->GetComponent<BoxCollider>();
    ASSERT_NE(floor, nullptr);
    // The floor's box in the vehicle's own space: the bed's offset plus the collider's centre,
    // half the size to either side. A floor 2 wide and centred on 0 would span -1 to 1. This holds
    // while the bed is neither turned nor scaled against the vehicle.
    const Vec3 bedMin = bed->transform().localPosition() + floor->center() - floor->size() * 0.5f;
    const Vec3 bedMax = bed->transform().localPosition() + floor->center() + floor->size() * 0.5f;
    const Transform& start = *level.playerPosition;
    for (InactiveOnCollisionWithGround* piece : pieces) {
        EXPECT_NE(piece->gameObject().GetComponent<Rigidbody>(), nullptr);
        EXPECT_NE(piece->gameObject().GetComponent<BoxCollider>(), nullptr);
        // The vehicle is placed at the start point with its heading, so a position seen from the
        // start point can be compared directly with the bed's box in vehicle space.
        const Vec3 local = start.InverseTransformPoint(piece->transform().position());
        EXPECT_GT(local.x, bedMin.x) << piece->gameObject().Path();
        EXPECT_LT(local.x, bedMax.x) << piece->gameObject().Path();
        EXPECT_GT(local.z, bedMin.z) << piece->gameObject().Path();
        EXPECT_LT(local.z, bedMax.z) << piece->gameObject().Path();
        // Height is measured against the top of the floor, so a piece has to start above the bed
        // and not inside it.
        EXPECT_GT(local.y, bedMax.y) << piece->gameObject().Path();
    }
}

// The end is exclusive: indexes 0 to 14, one for each row of kPlan.
INSTANTIATE_TEST_SUITE_P(GameplaySceneData, LevelContentTest, ::testing::Range(0, 15),
                         testing::IntCaseName);

}  // namespace
}  // namespace lockhaul
