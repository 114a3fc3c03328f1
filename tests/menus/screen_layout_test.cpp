// Every screen laid out on the phone shapes from 16:9 to 20:9 and on a 4:3 tablet, checked the
// way a player would look at it: nothing leaves the screen, every label fits its rect as the
// renderer lays it out (with the real fonts, measured without GL), no two labels, no two buttons
// and no two neighbouring panels run into each other, and no label lies under a button or an icon
// it does not belong to.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_constants.hpp"
#include "menus/level_selection_buttons_handler.hpp"
#include "menus/screen_test_fixture.hpp"
#include "mission/game_manager.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "mission/level_stars.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/ui_fonts.hpp"
#include "platform/render/ui_painter.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "replay/replay_session.hpp"
#include "replay/replay_store.hpp"
#include "replay/run_recording.hpp"

namespace lockhaul {
namespace {

struct Ratio {
    const char* name;
    int width;
    int height;
};

// Phones from 16:9 to 20:9 at a common 1080-pixel height, and a 4:3 tablet.
const Ratio kRatios[] = {
    {"16:9", 1920, 1080}, {"18:9", 2160, 1080}, {"19.5:9", 2340, 1080},
    {"20:9", 2400, 1080}, {"4:3", 1440, 1080},
};

// A label's lines as the renderer places them, trimmed to the glyphs' usual height (a line box
// carries room above and below the letters, which neighbours may share).
struct Ink {
    UiRect box;
    bool overflows = false;
};

bool Overlap(const UiRect& a, const UiRect& b, float slack = 0.5f) {
    return a.x + slack < b.xMax() && b.x + slack < a.xMax() && a.y + slack < b.yMax() &&
           b.y + slack < a.yMax();
}

bool IsAncestor(const GameObject& ancestor, const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (&t->gameObject() == &ancestor) {
            return true;
        }
    }
    return false;
}

bool Related(const GameObject& a, const GameObject& b) {
    return IsAncestor(a, b) || IsAncestor(b, a);
}

std::string Describe(const UiRect& r) {
    return "[" + std::to_string(static_cast<int>(r.x)) + "," +
           std::to_string(static_cast<int>(r.y)) + " " + std::to_string(static_cast<int>(r.width)) +
           "x" + std::to_string(static_cast<int>(r.height)) + "]";
}

class ScreenLayoutTest : public testing::ScreenTest {
protected:
    static void SetUpTestSuite() {
        atlas_ = new ImFontAtlas();
        fonts_ = new UiFonts();
        fonts_->Load(*atlas_);
    }
    static void TearDownTestSuite() {
        delete fonts_;
        delete atlas_;
        fonts_ = nullptr;
        atlas_ = nullptr;
    }
    void TearDown() override {
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        ScreenTest::TearDown();
    }

    // Long enough for sliding panels to come to rest.
    static constexpr int kSettleFrames = 90;

    Ink InkOf(const UiElement& element) const {
        const Text& text = *element.text;
        const float size = static_cast<float>(text.fontSize) * element.scale;
        const ImFont* font = fonts_->Pick(size, text.bold);
        Ink ink;
        if (!font) {
            return ink;
        }
        const auto lines =
            UiPainter::LayoutText(*font, size, text.text(), element.rect,
                                  text.horizontalAlignment(), text.verticalAlignment());
        float left = element.rect.xMax(), right = element.rect.x;
        for (const UiPainter::Line& line : lines) {
            left = std::min(left, line.position.x);
            right = std::max(right, line.position.x + line.width);
        }
        const float top = lines.front().position.y;
        const float bottom = lines.back().position.y + size;
        const float trim = size * 0.15f;
        ink.box = {left, top + trim, right - left, bottom - top - 2 * trim};
        ink.overflows = left < element.rect.x - 1 || right > element.rect.xMax() + 1 ||
                        ink.box.y < element.rect.y - 1 || ink.box.yMax() > element.rect.yMax() + 1;
        return ink;
    }

    // Checks what is drawn under `roots` (object paths) on the screen as it is now.
    void ExpectLaidOut(const std::vector<std::string>& roots, const std::string& screen) {
        UiSystem& ui = UiSystem::Current();
        ui.Refresh();
        std::vector<GameObject*> rootObjects;
        for (const std::string& path : roots) {
            GameObject* root = engine.FindByPath(path);
            ASSERT_NE(root, nullptr) << path;
            ASSERT_TRUE(root->activeInHierarchy()) << path;
            rootObjects.push_back(root);
        }
        const UiRect whole{0, 0, static_cast<float>(Screen::width()),
                           static_cast<float>(Screen::height())};
        struct Label {
            const UiElement* element;
            UiRect ink;
        };
        std::vector<Label> labels;
        std::vector<const UiElement*> widgets;
        std::vector<const UiElement*> panels;  // images that hold other widgets
        std::vector<const UiElement*> icons;   // pictures pinned to a point of their parent
        int checked = 0;
        for (const UiElement& element : ui.elements()) {
            if (std::none_of(rootObjects.begin(), rootObjects.end(), [&](GameObject* root) {
                    return IsAncestor(*root, *element.object);
                })) {
                continue;
            }
            ++checked;
            const std::string path = element.object->Path();
            const bool seen =
                (element.image && element.image->color.a > 0.01f) || element.selectable;
            if (seen && element.rect.width > 0 && element.rect.height > 0) {
                EXPECT_FALSE(element.rect.x < -1 || element.rect.y < -1 ||
                             element.rect.xMax() > whole.width + 1 ||
                             element.rect.yMax() > whole.height + 1)
                    << screen << ": " << path << " " << Describe(element.rect)
                    << " leaves the screen";
            }
            if (element.selectable && element.selectable->IsInteractable()) {
                widgets.push_back(&element);
            }
            if (seen && element.image && element.object->transform().childCount() > 0) {
                panels.push_back(&element);
            }
            const auto* pin = element.object->GetComponent<RectTransform>();
            if (seen && element.image && element.image->activeSprite() && pin &&
                pin->anchorMin == pin->anchorMax) {
                icons.push_back(&element);
            }
            if (element.text) {
                const std::string& shown = element.text->text();
                if (shown.find_first_not_of(' ') == std::string::npos) {
                    continue;
                }
                const Ink ink = InkOf(element);
                EXPECT_FALSE(ink.overflows)
                    << screen << ": \"" << shown << "\" on " << path << " needs "
                    << Describe(ink.box) << " in " << Describe(element.rect);
                labels.push_back({&element, ink.box});
            }
        }
        EXPECT_GT(checked, 0) << screen << ": nothing drawn";
        for (size_t i = 0; i < labels.size(); ++i) {
            for (size_t j = i + 1; j < labels.size(); ++j) {
                EXPECT_FALSE(Overlap(labels[i].ink, labels[j].ink))
                    << screen << ": \"" << labels[i].element->text->text() << "\" ("
                    << labels[i].element->object->Path() << ") runs into \""
                    << labels[j].element->text->text() << "\" ("
                    << labels[j].element->object->Path() << ")";
            }
            for (const UiElement* icon : icons) {
                EXPECT_TRUE(Related(*icon->object, *labels[i].element->object) ||
                            !Overlap(labels[i].ink, icon->rect))
                    << screen << ": the picture " << icon->object->Path() << " covers \""
                    << labels[i].element->text->text() << "\" ("
                    << labels[i].element->object->Path() << ")";
            }
            for (const UiElement* widget : widgets) {
                if (Related(*widget->object, *labels[i].element->object)) {
                    continue;
                }
                EXPECT_FALSE(Overlap(labels[i].ink, widget->rect))
                    << screen << ": \"" << labels[i].element->text->text() << "\" ("
                    << labels[i].element->object->Path() << ") lies over "
                    << widget->object->Path();
            }
        }
        for (size_t i = 0; i < panels.size(); ++i) {
            for (size_t j = i + 1; j < panels.size(); ++j) {
                const Transform* parent = panels[i]->object->transform().parent();
                if (parent && parent == panels[j]->object->transform().parent()) {
                    EXPECT_FALSE(Overlap(panels[i]->rect, panels[j]->rect))
                        << screen << ": panel " << panels[i]->object->Path() << " overlaps panel "
                        << panels[j]->object->Path();
                }
            }
        }
        for (size_t i = 0; i < widgets.size(); ++i) {
            for (size_t j = i + 1; j < widgets.size(); ++j) {
                if (Related(*widgets[i]->object, *widgets[j]->object)) {
                    continue;
                }
                EXPECT_FALSE(Overlap(widgets[i]->rect, widgets[j]->rect))
                    << screen << ": " << widgets[i]->object->Path() << " overlaps "
                    << widgets[j]->object->Path();
            }
        }
    }

    // One state of a scene to check: what to show (and what to hide), then the roots to check
    // (none given: what was shown).
    struct View {
        const char* name;
        std::vector<std::string> show;
        std::vector<std::string> hide;
        std::vector<std::string> roots = {};
        int settleFrames = kSettleFrames;
    };

    void SetActive(const std::vector<std::string>& paths, bool active) {
        for (const std::string& path : paths) {
            GameObject* object = engine.FindByPath(path);
            ASSERT_NE(object, nullptr) << path;
            object->SetActive(active);
        }
    }

    // Each view shown and settled once, checked at every ratio (the layout follows the screen's
    // size at once; only a panel's slide-in takes frames), then put back.
    void ExpectViewsLaidOut(const std::vector<View>& views) {
        for (const View& view : views) {
            SetActive(view.hide, false);
            SetActive(view.show, true);
            RunFrames(view.settleFrames);
            for (const Ratio& ratio : kRatios) {
                ASSERT_TRUE(Screen::SetSize(ratio.width, ratio.height));
                ExpectLaidOut(view.roots.empty() ? view.show : view.roots,
                              std::string(view.name) + " at " + ratio.name);
            }
            SetActive(view.show, false);
            SetActive(view.hide, true);
        }
    }

    static inline ImFontAtlas* atlas_ = nullptr;
    static inline UiFonts* fonts_ = nullptr;
};

TEST_F(ScreenLayoutTest, TheSplashAndTheLoadingScreenFitEveryScreenShape) {
    // The splash leaves for the menu after a second: its views are checked without waiting.
    ASSERT_TRUE(engine.LoadScene("Splash"));
    RunFrames(1);
    ExpectViewsLaidOut({
        {"splash", {}, {}, {"Splash"}, 0},
        {"loading screen", {"LoadingManager/LoadingScreen"}, {}, {"LoadingManager"}, 0},
    });
}

TEST_F(ScreenLayoutTest, TheMainMenuAndEachOfItsDialogsFitEveryScreenShape) {
    // A player with a long name.
    Prefs::SetString(GameConstants::PlayerName, "Alexandrina");
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    RunFrames(1);
    const std::vector<std::string> menu = {"Canvas", "ShopPanel"};
    ExpectViewsLaidOut({
        {"intro", {}, {}, {"IntroText"}},
        {"main menu", {}, {"IntroText"}, menu},
        {"settings", {"Canvas/SettingsDialog"}, {"IntroText"}},
        {"music and sound", {"Canvas/SoundSettingsDialogue"}, {"IntroText"}},
        {"controls", {"Canvas/CarControlsDialogue"}, {"IntroText"}},
        {"graphics", {"Canvas/GraphicsSettingDialogue"}, {"IntroText"}},
        {"exit", {"Canvas/ExitDialog"}, {"IntroText"}},
        {"profile", {"ProfileDialog"}, {"IntroText"}},
        {"missing coins", {"ShopPanel/MissingCoins"}, {"IntroText"}},
    });
}

TEST_F(ScreenLayoutTest, TheStoryWithItsLongestLineFitsEveryScreenShape) {
    Prefs::SetString(GameConstants::PlayerName, "Alexandrina");
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    RunFrames(1);
    SetActive({"IntroText"}, false);
    SetActive({"StoryDialog"}, true);
    RunFrames(1);
    // Line 2, the longest, typed out in full (0.02 s a letter); Next shows when a line is done.
    GameObject* next = engine.FindByPath("StoryDialog/Panel/Next");
    ASSERT_NE(next, nullptr);
    for (int line = 0; line < 3; ++line) {
        for (int frame = 0; frame < 600 && !next->activeInHierarchy(); ++frame) {
            RunFrames(1);
        }
        ASSERT_TRUE(next->activeInHierarchy()) << "line " << line << " never finished";
        if (line < 2) {
            UiSystem::Current().Press(*next);
        }
    }
    ExpectViewsLaidOut({{"story", {}, {}, {"StoryDialog"}}});
}

TEST_F(ScreenLayoutTest, LevelSelectionFitsEveryScreenShape) {
    Prefs::SetInt(GameConstants::UnlockedLevelsCount, 6);
    for (int level = 0; level < 5; ++level) {
        LevelStars::Record(level, 1 + level % 3);
    }
    ASSERT_TRUE(engine.LoadScene("LevelSelection"));
    RunFrames(1);
    ExpectViewsLaidOut({
        {"level selection", {}, {}, {"Canvas"}},
        {"level selection with a best run", {"Canvas/WatchBest"}, {}, {"Canvas"}},
    });
    engine.FindByPath("Canvas/PickedLevel")
        ->GetComponent<Text>()
        ->SetText(std::string(LevelSelectionButtonsHandler::kRefusedLabel));
    ExpectViewsLaidOut({{"level selection refusing a best run", {}, {}, {"Canvas"}}});
}

TEST_F(ScreenLayoutTest, TheGameplayScreensFitEveryScreenShape) {
    // The level has a best run, so each result screen carries its fourth button.
    Prefs::SetString(ReplayStore::Key(0, ReplayStore::Kind::Best), "run");
    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    RunFrames(1);
    const std::vector<std::string> driving = {"Canvas/HUD", "Canvas/DrivingScreen"};
    const std::vector<std::string> replayHud = {
        "Canvas/ReplayHud/Badge", "Canvas/ReplayHud/CameraButton", "Canvas/ReplayHud/Leave"};
    ExpectViewsLaidOut({
        {"objective", {}, {}, {"Canvas/ObjectiveScreen"}},
        {"driving", {}, {"Canvas/ObjectiveScreen"}, driving},
        {"replay",
         replayHud,
         {"Canvas/ObjectiveScreen", "Canvas/DrivingScreen", "Canvas/HUD/PauseButton"},
         {"Canvas/HUD", "Canvas/ReplayHud"}},
        {"pause", {"Canvas/PauseScreen"}, {"Canvas/ObjectiveScreen"}},
        {"level complete", {"Canvas/GameCompleteScreen"}, {"Canvas/ObjectiveScreen"}},
        {"level failed", {"Canvas/GameFailScreen"}, {"Canvas/ObjectiveScreen"}},
        {"time up", {"Canvas/TimeUpScreen"}, {"Canvas/ObjectiveScreen"}},
    });
}

TEST_F(ScreenLayoutTest, TheReplayScreensFitEveryScreenShape) {
    // A run of level 1 won at once, then played back: the gameplay scene in its replay mode, its
    // objective shown as it is until the recording closes it.
    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    // Long enough that the replay's objective is still up for its view to settle.
    RunFrames(2 * kSettleFrames);
    GameManager::Instance->RemoveObjective();
    RunFrames(2);
    GameplaySceneHandler::Instance->GameCompleted();
    RunFrames(1);
    const RunRecording* run = ReplaySession::CurrentOrLastRun();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(ReplaySession::Request(*run));
    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    RunFrames(1);
    ASSERT_TRUE(ReplaySession::IsReplay());
    ExpectViewsLaidOut({
        {"replay objective", {}, {}, {"Canvas/ObjectiveScreen", "Canvas/ReplayHud"}},
        {"replay", {}, {"Canvas/ObjectiveScreen"}, {"Canvas/HUD", "Canvas/ReplayHud"}},
        {"replay complete", {"Canvas/GameCompleteScreen"}, {"Canvas/ObjectiveScreen"}},
        {"replay failed", {"Canvas/GameFailScreen"}, {"Canvas/ObjectiveScreen"}},
        {"replay time up", {"Canvas/TimeUpScreen"}, {"Canvas/ObjectiveScreen"}},
    });
    EXPECT_TRUE(engine.FindByPath("Canvas/GameCompleteScreen/Panel/WatchAgain")->activeSelf());
}

}  // namespace
}  // namespace lockhaul
