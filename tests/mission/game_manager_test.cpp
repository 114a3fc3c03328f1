/*
 * Checks how a GameManager builds the selected level, shows its objective and starts the
 * countdown. The fixture wires a manager by hand to two level records, one vehicle, a timer and
 * labels. The manager reads the records and the stored level number during the first frame, so a
 * test that needs another table or another stored level must set it before StartScene. After that
 * frame the tests read the result from the scene objects, and RemoveObjective passes control on to
 * the timer. The preference store and the log are reached through static calls, so the fixture
 * sets them up again for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_constants.hpp"
#include "mission/game_manager.hpp"
#include "mission/timer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"
#include "support/case_names.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul {

// Writes the order in which objects are shown.
class ShowOrderRecorder : public Component {
public:
    // Static, so one list collects the names from several recorders and outlives the test that
    // filled it; a test must clear it before it starts the scene.
    static inline std::vector<std::string> shown;
    void OnEnable() override { shown.push_back(gameObject().name()); }
};

LOCKHAUL_COMPONENT(ShowOrderRecorder);

namespace {

// A gameplay scene cut down to the set-up: two levels, each with its own content template, start
// point, time and objective; one vehicle; the objective screen and the labels.
class GameManagerTest : public ::testing::Test {
protected:
    // The prefab files are written before Level() loads them by name. No frame runs here, so the
    // manager is registered but has not built a level when the test body begins.
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        assets.Write("prefabs/level_a.json", R"({"objects":[{"name":"LevelA"}]})");
        // The root is stored hidden, so a copy that is created but not switched on would stay
        // hidden.
        assets.Write("prefabs/level_b.json", R"({"objects":[{"name":"LevelB","active":false}]})");
        vehicle = engine.CreateObject("Truck");
        vehicle->SetActive(false);
        body = engine.CreateObject("Body", &vehicle->transform())->AddComponent<MeshRenderer>();
        extra = engine.CreateObject("Gate");
        extra->SetActive(false);
        objective = engine.CreateObject("ObjectiveScreen");
        objective->SetActive(false);
        objectiveLabel = engine.CreateObject("ObjectiveText")->AddComponent<Text>();
        timerLabel = engine.CreateObject("TimerText")->AddComponent<Text>();
        // A text the code under test would not produce, so a later "00:00" must have been written
        // by it.
        timerLabel->SetText("12:34");
        timer = engine.CreateObject("Timer")->AddComponent<Timer>();
        manager = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        manager->ObjectiveScreen = objective;
        manager->ObjectiveText = objectiveLabel;
        manager->timerText = timerLabel;
        manager->timer = timer;
        manager->levelsInfo = {Level("level_a", Vec3(5, 0, 7), 30, 10800, "From A to B"),
                               Level("level_b", Vec3(-40, 2, 9), 270, 9900, "From B to C")};
        // Only the first record lists the gate; with the second one selected it has to stay
        // hidden.
        manager->levelsInfo[0].ObjectstoEnable = {extra};
    }
    void TearDown() override { Log::SetEcho(true); }
    // Builds one record around a new start object. Both records share the vehicle and its body
    // renderer, so they differ in place, heading, time, content and text.
    LevelInfo Level(const char* content, Vec3 start, float yaw, float time, const char* text) {
        GameObject* point = engine.CreateObject(std::string("Start_") + content);
        point->transform().SetPosition(start);
        point->transform().SetRotation(QuatFromYaw(yaw));
        LevelInfo level;
        level.playerPosition = &point->transform();
        level.levelTime = time;
        level.levelVehicle = vehicle;
        std::string error;
        level.levelObject = Assets::Load<Prefab>(content, error);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns a LevelInfo.
        EXPECT_TRUE(level.levelObject) << error;
        level.levelVehicleMainMaterial = Material::Solid(Color{1, 0, 0, 1});
        level.levelVehicleMainRenderer = body;
        level.ObjectiveText = text;
        return level;
    }
    void StartScene() { engine.Frame(1.0 / 60.0); }
    // Looks for an error line that contains the given part; lines of other levels do not count.
    bool Logged(const std::string& part) {
        for (const Log::Line& line : Log::TakeRecorded()) {
            if (line.level == Log::Level::Error && line.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Declared before the engine, so it is destroyed after it and the asset files outlast the
    // objects loaded from them.
    testing::TempAssets assets;
    Engine engine;
    GameObject* vehicle = nullptr;
    MeshRenderer* body = nullptr;
    GameObject* extra = nullptr;
    GameObject* objective = nullptr;
    Text* objectiveLabel = nullptr;
    Text* timerLabel = nullptr;
    Timer* timer = nullptr;
    GameManager* manager = nullptr;
};

// No frame is run: registration has to happen when the component is added, not when the scene
// starts.
TEST_F(GameManagerTest, RegistersWhenCreated) {
    EXPECT_EQ(GameManager::Instance.Get(), manager);
}

TEST_F(GameManagerTest, WithNoStoredLevelTheFirstLevelIsBuilt) {
    StartScene();
    EXPECT_EQ(manager->levelNo, 0);
    ASSERT_NE(engine.FindObject("LevelA"), nullptr);
    EXPECT_EQ(engine.FindByPath("LevelB"), nullptr);
    EXPECT_EQ(manager->selectedLevelInfo.ObjectiveText, "From A to B");
}

TEST_F(GameManagerTest, TheVehicleTakesTheStartPointsPlaceAndHeadingAndIsShown) {
    StartScene();
    EXPECT_TRUE(vehicle->activeSelf());
    const Vec3 p = vehicle->transform().position();
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.z, 7, 1e-4);
    const Vec3 f = vehicle->transform().forward();
    const Vec3 expected = QuatFromYaw(30) * Vec3(0, 0, 1);
    // Two unit vectors have a dot product of 1 only when they point the same way, so this compares
    // headings without comparing quaternions, where q and -q are the same rotation.
    EXPECT_NEAR(glm::dot(f, expected), 1, 1e-4);
    EXPECT_EQ(body->material->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(extra->activeSelf());
}

TEST_F(GameManagerTest, TheLevelsObjectsAreShownAfterTheVehicleInTableOrder) {
    GameObject* second = engine.CreateObject("Sign");
    second->SetActive(false);
    vehicle->AddComponent<ShowOrderRecorder>();
    extra->AddComponent<ShowOrderRecorder>();
    second->AddComponent<ShowOrderRecorder>();
    // The reverse of the order of creation: the gate comes from SetUp and the sign is made later,
    // so "Sign" before "Gate" can only follow the table.
    manager->levelsInfo[0].ObjectstoEnable = {second, extra};
    ShowOrderRecorder::shown.clear();
    StartScene();
    EXPECT_EQ(ShowOrderRecorder::shown, (std::vector<std::string>{"Truck", "Sign", "Gate"}));
}

TEST_F(GameManagerTest, TheStoredLevelSelectsItsRecordAndShowsItsContent) {
    Prefs::SetInt(GameConstants::SelectedLevel, 1);
    StartScene();
    GameObject* content = engine.FindObject("LevelB");
    ASSERT_NE(content, nullptr) << "the copy is shown even if its template is hidden";
    EXPECT_NEAR(vehicle->transform().position().x, -40, 1e-4);
    EXPECT_FALSE(extra->activeSelf()) << "this level shows nothing extra";
    EXPECT_EQ(objectiveLabel->text(), "From B to C");
}

TEST_F(GameManagerTest, TheObjectiveIsShownWithTheCountdownStopped) {
    StartScene();
    EXPECT_TRUE(objective->activeSelf());
    EXPECT_EQ(objectiveLabel->text(), "From A to B");
    EXPECT_FALSE(timer->isRunning);
    // Two seconds of frames; a countdown that was running would have moved in that time.
    for (int i = 0; i < 120; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_EQ(timerLabel->text(), "00:00");
    EXPECT_FLOAT_EQ(timer->CurrentTime, 0);
}

TEST_F(GameManagerTest, MissingServicesAreLoggedAndSetUpGoesOn) {
    StartScene();
    EXPECT_TRUE(Logged("LoadingManager"));
    EXPECT_TRUE(objective->activeSelf());
}

TEST_F(GameManagerTest, ClosingTheObjectiveStartsTheCountdownAtTheFullTime) {
    Prefs::SetInt(GameConstants::SelectedLevel, 1);
    // The timer gets the same label as the manager, so the text checked below is the one shown for
    // the running countdown.
    timer->TimerText = timerLabel;
    StartScene();
    engine.SetTimeScale(0.001f);
    manager->RemoveObjective();
    EXPECT_FLOAT_EQ(engine.timeScale(), 1);
    EXPECT_FALSE(objective->activeSelf());
    EXPECT_TRUE(timer->isRunning);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 9900);
    // 9900 sixtieths are 165 seconds, which is 2 minutes and 45 seconds.
    EXPECT_EQ(timerLabel->text(), "02:45");
    // Seven frames of a sixtieth each take 7 off the countdown: 9900 - 7 = 9893.
    for (int i = 0; i < 7; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(timer->CurrentTime, 9893) << "one tick, one tick period later";
}

class MissingLevelTest : public GameManagerTest, public ::testing::WithParamInterface<int> {};

// The fixture's table has indexes 0 and 1, so 2 is the first one past its end. No content is built
// and the vehicle stays hidden, yet the objective can still be opened and closed and the timer
// still starts.
TEST_P(MissingLevelTest, ALevelMissingFromTheTableIsAnErrorNotACrash) {
    Prefs::SetInt(GameConstants::SelectedLevel, GetParam());
    StartScene();
    EXPECT_TRUE(Logged("no level " + std::to_string(GetParam())));
    EXPECT_EQ(engine.FindObject("LevelA"), nullptr);
    EXPECT_FALSE(vehicle->activeSelf());
    EXPECT_TRUE(objective->activeSelf());
    manager->RemoveObjective();
    EXPECT_TRUE(timer->isRunning);
}

// Past the end of the table, and a damaged negative value.
INSTANTIATE_TEST_SUITE_P(GameManager, MissingLevelTest, ::testing::Values(2, 7, -1),
                         testing::IntCaseName);

}  // namespace
}  // namespace lockhaul
