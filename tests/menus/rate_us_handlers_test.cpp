/*
 * Exercises the two handlers that decide, from a start count kept in Prefs, whether a scene start
 * brings up the rate prompt, and the buttons on that prompt. Each test seeds the count, adds a
 * handler to an object in the engine, gives it a template and runs a frame, then looks at the
 * stored count, the scene roots and the time scale. A shown prompt slows time to 0.001 until a
 * button is pressed. Prefs, the log, the opened URLs and the app identifier are reached through
 * static calls, so the fixture resets or restores them around tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "menus/game_play_rate_us_handler.hpp"
#include "menus/main_menu_rate_us_handler.hpp"
#include "menus/rate_us_buttons_handler.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul {
namespace {

// The handlers instantiate this template; its root name is what CountPrompts looks for, and the
// component on it carries the Yes and No actions the tests call directly.
constexpr const char* kPrompt = R"({"objects": [
  {"name": "RatePrompt", "components": [{"type": "RateUsButtonsHandler"}],
   "children": [{"name": "Yes"}, {"name": "No"}]}]})";

class RateUsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Taking the recorded lines and, below, the opened URLs discards what earlier tests left,
        // so a test that reads them sees just its own.
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        Application::TakeOpenedUrls();
        // Kept because one test sets its own identifier; TearDown puts this one back.
        previousIdentifier_ = Application::identifier();
        assets.Write("prefabs/rate_prompt.json", kPrompt);
        assets.Write("scenes/Empty.json", R"({"objects": []})");
        assets.Write("links.json", R"({"storeHost": "store.example", "developerAccount": "Dev",
                                       "privacyAddress": "https://example.com/privacy"})");
    }
    void TearDown() override {
        Application::SetIdentifier(previousIdentifier_);
        Application::TakeOpenedUrls();
        Log::SetEcho(true);
    }
    // A failed load is reported with its error text, but the test runs on with a null template.
    std::shared_ptr<Prefab> PromptTemplate() {
        std::string error;
        auto prefab = Assets::Load<Prefab>("rate_prompt", error);
        EXPECT_TRUE(prefab) << error;
        return prefab;
    }
    // One start of a scene that holds handler T: builds it, runs its start, returns it.
    template <class T>
    T* StartScene() {
        auto* handler = engine.CreateObject("RateUs")->AddComponent<T>();
        handler->RateUsPrefeb = PromptTemplate();
        // The template has to be set before this frame: the handler's start runs in it and decides
        // on the prompt there.
        engine.Frame(1.0 / 60);
        return handler;
    }
    int CountPrompts() {
        int count = 0;
        // Walks the roots alone, so a prompt parented under another object would not be counted.
        for (GameObject* root : engine.Roots()) {
            count += root->name() == "RatePrompt" ? 1 : 0;
        }
        return count;
    }

    // A prompt that comes due while `dialog` is up: nothing until it closes, then the prompt.
    template <class T>
    void ExpectThePromptWaitsFor(GameObject& dialog) {
        // Puts the count at the value where the prompt is due, so the open dialog is the one thing
        // holding it back.
        Prefs::SetInt(T::kCountKey, T::kShowAtCount);
        auto* handler = engine.CreateObject("RateUs")->AddComponent<T>();
        handler->RateUsPrefeb = PromptTemplate();
        handler->WaitFor.emplace_back(nullptr);  // an unset entry counts as closed
        handler->WaitFor.emplace_back(&dialog);
        engine.Frame(1.0 / 60);
        EXPECT_EQ(Prefs::GetInt(T::kCountKey), 0) << "the start is counted at once";
        for (int frame = 0; frame < 30; ++frame) {
            engine.Frame(1.0 / 60);
        }
        EXPECT_EQ(CountPrompts(), 0) << "one modal at a time";
        EXPECT_TRUE(handler->waiting());
        EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f) << "time slows only with the prompt up";
        dialog.SetActive(false);
        engine.Frame(1.0 / 60);
        EXPECT_EQ(CountPrompts(), 1);
        EXPECT_FALSE(handler->waiting());
        EXPECT_FLOAT_EQ(engine.timeScale(), 0.001f);
        // Reopening and leaving the dialog up must neither remove the prompt nor bring a second
        // one.
        dialog.SetActive(true);
        for (int frame = 0; frame < 3; ++frame) {
            engine.Frame(1.0 / 60);
        }
        EXPECT_EQ(CountPrompts(), 1) << "shown once per start";
    }

    // Declared before the engine, so it is constructed first and destroyed last.
    testing::TempAssets assets;
    Engine engine;
    std::string previousIdentifier_;
};

struct CycleCase {
    const char* handler;
    std::optional<int> stored;  // nothing: the key is absent
    bool shown;
    // The count after the start: 0 when the prompt was due, otherwise the stored value plus one.
    int written;
    // GoogleTest finds this by argument lookup and uses it to describe a failing case in readable
    // form.
    friend void PrintTo(const CycleCase& c, std::ostream* os) {
        *os << c.handler << " stored " << ::testing::PrintToString(c.stored);
    }
};

class RateUsCycleTest : public RateUsTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(RateUsCycleTest, StoredCountDecidesThePromptAndIsWrittenBack) {
    const CycleCase& c = GetParam();
    // The handler type is a template argument, so the case's name has to be turned into one of two
    // branches at run time.
    const bool mainMenu = std::string(c.handler) == "MainMenu";
    const std::string_view key =
        mainMenu ? MainMenuRateUsHandler::kCountKey : GamePlayRateUsHandler::kCountKey;
    if (c.stored) {
        Prefs::SetInt(key, *c.stored);
    }
    int readCount = 0;
    GameObject* dialogue = nullptr;
    if (mainMenu) {
        auto* handler = StartScene<MainMenuRateUsHandler>();
        readCount = handler->mainmenurateuscount;
        dialogue = handler->Rateusdialogue.Get();
    } else {
        auto* handler = StartScene<GamePlayRateUsHandler>();
        readCount = handler->gamepayrateuscount;
        dialogue = handler->Rateusdialogue.Get();
    }
    // The handler's field keeps the count as it was read, before the increment or reset; an absent
    // key reads as 0.
    EXPECT_EQ(readCount, c.stored.value_or(0));
    EXPECT_EQ(Prefs::GetInt(key), c.written);
    EXPECT_EQ(CountPrompts(), c.shown ? 1 : 0);
    EXPECT_EQ(dialogue != nullptr, c.shown);
    EXPECT_FLOAT_EQ(engine.timeScale(), c.shown ? 0.001f : 1.0f);
}

// The prompt is due on an exact match, not from a threshold up: the main menu shows at 2, while 3
// just becomes 4. INT_MAX is expected to wrap to INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Cases, RateUsCycleTest,
    ::testing::Values(CycleCase{"MainMenu", std::nullopt, false, 1},
                      CycleCase{"MainMenu", 1, false, 2}, CycleCase{"MainMenu", 2, true, 0},
                      CycleCase{"MainMenu", 3, false, 4}, CycleCase{"MainMenu", 5, false, 6},
                      CycleCase{"MainMenu", -4, false, -3},
                      CycleCase{"MainMenu", INT_MAX, false, INT_MIN},
                      CycleCase{"Gameplay", std::nullopt, false, 1},
                      CycleCase{"Gameplay", 2, false, 3}, CycleCase{"Gameplay", 3, true, 0},
                      CycleCase{"Gameplay", 4, false, 5}),
    [](const ::testing::TestParamInfo<CycleCase>& param) {
        std::string stored = param.param.stored ? std::to_string(*param.param.stored) : "Absent";
        // Test names may not contain a minus sign, so -4 gives "MainMenuStoredm4".
        for (char& ch : stored) {
            ch = ch == '-' ? 'm' : ch;
        }
        return std::string(param.param.handler) + "Stored" + stored;
    });

TEST_F(RateUsTest, TheMainMenuPromptWaitsForTheDialogBeforeIt) {
    ExpectThePromptWaitsFor<MainMenuRateUsHandler>(*engine.CreateObject("Intro"));
}

// Here the dialog is a child of a canvas rather than a root.
TEST_F(RateUsTest, TheGameplayPromptWaitsForTheObjective) {
    GameObject* canvas = engine.CreateObject("Canvas");
    ExpectThePromptWaitsFor<GamePlayRateUsHandler>(
        *engine.CreateObject("ObjectiveScreen", &canvas->transform()));
}

// The count runs 0, 1, 2 over three starts and the third resets it to 0, so starts 3 and 6 show
// the prompt and the seventh begins a new round.
TEST_F(RateUsTest, MainMenuPromptsOnEveryThirdStartFromAFreshInstall) {
    std::string shownAt;
    for (int start = 1; start <= 7; ++start) {
        engine.LoadScene("Empty");  // each start is a fresh scene
        auto* handler = StartScene<MainMenuRateUsHandler>();
        if (handler->Rateusdialogue) {
            shownAt += std::to_string(start) + " ";
        }
        // Nobody answers the prompt here, so its slowed time is undone by hand before the next
        // start.
        engine.SetTimeScale(1);
    }
    EXPECT_EQ(shownAt, "3 6 ");
}

// One start longer than the main menu's cycle, since this prompt is due at 3 instead of 2.
TEST_F(RateUsTest, GameplayPromptsOnEveryFourthStart) {
    std::string shownAt;
    for (int start = 1; start <= 9; ++start) {
        engine.LoadScene("Empty");
        if (StartScene<GamePlayRateUsHandler>()->Rateusdialogue) {
            shownAt += std::to_string(start) + " ";
        }
        engine.SetTimeScale(1);
    }
    EXPECT_EQ(shownAt, "4 8 ");
}

TEST_F(RateUsTest, PromptIsARootOfTheScene) {
    Prefs::SetInt(MainMenuRateUsHandler::kCountKey, 2);
    GameObject* parent = engine.CreateObject("Canvas");
    // The handler sits under a canvas, yet the prompt it creates must have no parent.
    auto* handler =
        engine.CreateObject("RateUs", &parent->transform())->AddComponent<MainMenuRateUsHandler>();
    handler->RateUsPrefeb = PromptTemplate();
    engine.Frame(1.0 / 60);
    ASSERT_TRUE(handler->Rateusdialogue);
    EXPECT_EQ(handler->Rateusdialogue->transform().parent(), nullptr);
}

TEST_F(RateUsTest, YesOpensThisAppsStorePageAndKeepsThePrompt) {
    Application::SetIdentifier("com.tester.truck");
    Prefs::SetInt(GamePlayRateUsHandler::kCountKey, 3);
    auto* handler = StartScene<GamePlayRateUsHandler>();
    auto* buttons = handler->Rateusdialogue->GetComponent<RateUsButtonsHandler>();
    ASSERT_NE(buttons, nullptr);
    // Without slowed time beforehand, the check for 1.0 after the press would prove nothing.
    ASSERT_FLOAT_EQ(engine.timeScale(), 0.001f);

    buttons->RateUsYesPressed();
    engine.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
    // The host comes from links.json and the id from the identifier set above; comparing the whole
    // list also rules out a second opened page.
    EXPECT_EQ(
        Application::TakeOpenedUrls(),
        std::vector<std::string>{"https://store.example/store/apps/details?id=com.tester.truck"});
    EXPECT_EQ(CountPrompts(), 1);
    // The count was reset when the prompt appeared and Yes leaves it there, so the cycle simply
    // starts over.
    EXPECT_EQ(Prefs::GetInt(GamePlayRateUsHandler::kCountKey), 0) << "rating is not remembered";

    buttons->RateUsNoPressed();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(CountPrompts(), 0);
}

TEST_F(RateUsTest, NoRestoresNormalTimeAndRemovesThePrompt) {
    Prefs::SetInt(MainMenuRateUsHandler::kCountKey, 2);
    auto* handler = StartScene<MainMenuRateUsHandler>();
    // A Ref tests false once its object is gone, which lets the removal be checked after the next
    // frame.
    Ref<GameObject> prompt = handler->Rateusdialogue;
    prompt->GetComponent<RateUsButtonsHandler>()->RateUsNoPressed();
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(prompt);
    EXPECT_TRUE(Application::TakeOpenedUrls().empty());
}

TEST_F(RateUsTest, SlowTimeStretchesGameTimeAThousandfold) {
    Prefs::SetInt(MainMenuRateUsHandler::kCountKey, 2);
    StartScene<MainMenuRateUsHandler>();
    // Read after the start frame, so just the slowed frames are measured: 60 frames of 1/60 s make
    // one second, times 0.001 is 0.001 s of game time.
    const double before = engine.gameTime();
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1.0 / 60);
    }
    EXPECT_NEAR(engine.gameTime() - before, 0.001, 1e-6);
}

TEST_F(RateUsTest, MissingTemplateIsAnErrorAndTimeRunsOn) {
    Prefs::SetInt(MainMenuRateUsHandler::kCountKey, 2);
    auto* handler = engine.CreateObject("RateUs")->AddComponent<MainMenuRateUsHandler>();
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(handler->Rateusdialogue);
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
    // The turn is used up even though no prompt could be made.
    EXPECT_EQ(Prefs::GetInt(MainMenuRateUsHandler::kCountKey), 0);
    const auto lines = Log::TakeRecorded();
    // Stops the test here if nothing was logged, before the first line is read.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "MainMenuRateUsHandler: RateUsPrefeb is not set; no rate prompt");
}

}  // namespace
}  // namespace lockhaul
