/*
 * Checks the service that plays button clicks, mission sounds and music according to the stored
 * Sound and Music settings. Each test builds the service with its four child sources and runs one
 * frame so that it registers. It then calls the service and compares the audio event log, whose
 * lines name the action, the source's path and, for plays, the clip. Settings live in an in-memory
 * store and the mixer is the null one, so neither is carried from one test to the next. Taking the
 * event log empties it, which is why tests drain it before the calls they examine.
 */
#include "core/sound_and_music_controller.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/game_constants.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_event_log.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A missing clip is reported at once with the loader's message; the null pointer is still
// returned, and the test carries on.
std::shared_ptr<AudioClip> Clip(const std::string& name) {
    std::string error;
    std::shared_ptr<AudioClip> clip = Assets::Load<AudioClip>(name, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// A service object "Sound" with its four sources as children, as the splash scene holds it.
class SoundServiceTest : public ::testing::Test {
protected:
    // The engine is a member, so it is built before this runs and destroyed after TearDown.
    // Whatever its destruction writes to either log is cleared by the next test's SetUp.
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        AudioMixer::UseNull();
        AudioEventLog::Take();
    }
    void TearDown() override {
        AudioEventLog::Take();
        Log::TakeRecorded();
        Log::SetEcho(true);
    }

    AudioSource* Source(GameObject& parent, const std::string& name, const std::string& clip) {
        GameObject* object = engine.CreateObject(name, &parent.transform());
        auto* source = object->AddComponent<AudioSource>();
        // Off, so that sounds in the event log come from the service's calls and not from the
        // sources starting by themselves.
        source->playOnAwake = false;
        // An empty name leaves the source without a clip. Music is made that way, because the
        // service puts the track in when it switches music.
        if (!clip.empty()) {
            source->SetClip(Clip(clip));
        }
        return source;
    }

    SoundAndMusicController* MakeService(const std::string& name = "Sound") {
        GameObject* object = engine.CreateObject(name);
        auto* service = object->AddComponent<SoundAndMusicController>();
        service->mainMenuMusic = Clip("main_menu_music");
        service->gameplayMusic = Clip("gameplay_music");
        // The sources are children of the service's object, so they go when it is destroyed, and
        // their names form the logged paths, such as Sound/Click.
        service->Music = Source(*object, "Music", "");
        service->Music->loop = true;
        service->buttonClick = Source(*object, "Click", "button_click");
        service->missionFailed = Source(*object, "Failed", "mission_failed");
        service->missionCompleted = Source(*object, "Completed", "mission_complete");
        return service;
    }

    // Runs the frame in which the service's scene starts.
    void Start() {
        engine.Frame(1.0 / 60.0);
        AudioEventLog::Take();
    }

    // An empty value stands for a setting that was never stored, which is not the same as a stored
    // 0. In that case nothing is written, and the key is just checked to be absent.
    static void SetStored(const std::string& key, std::optional<int> value) {
        if (value) {
            Prefs::SetInt(key, *value);
        } else if (Prefs::HasKey(key)) {
            FAIL() << "the store starts empty";
        }
    }

    Engine engine;
};

TEST_F(SoundServiceTest, RegistersWhenItsSceneStartsNotWhenCreated) {
    MakeService();
    // Creation alone must leave Instance empty; the first frame starts the scene and registers the
    // service.
    EXPECT_FALSE(SoundAndMusicController::Instance);
    Start();
    ASSERT_TRUE(SoundAndMusicController::Instance);
}

// Sees, during Update of the frame in which the copy's Start ran, whether the copy still exists.
class CopyProbe : public Component {
public:
    std::string path;
    // Stays empty until the first Update, so the test can tell a probe that never ran from one
    // that found the object gone. Later frames do not overwrite the first answer.
    std::optional<bool> presentInUpdate;
    void Update() override {
        if (!presentInUpdate) {
            presentInUpdate = Engine::Current().FindByPath(path) != nullptr;
        }
    }
};

TEST_F(SoundServiceTest, SecondCopyDestroysItsWholeObjectAtOnceAndLeavesTheFirstPlaying) {
    TempAssets assets;
    assets.Write("scenes/Next.json", R"({"objects": []})");
    // The temporary root has to hold the audio files too, since MakeService loads its clips by
    // name while it is in use.
    std::filesystem::copy(std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "audio",
                          assets.root() / "audio");
    SoundAndMusicController* first = MakeService("Sound");
    Start();
    first->SetMainMenuMusic();
    ASSERT_TRUE(first->Music->isPlaying());
    ASSERT_TRUE(engine.LoadScene("Next"));
    ASSERT_EQ(SoundAndMusicController::Instance.Get(), first) << "it survives scene changes";

    MakeService("SoundCopy");
    auto* probe = engine.CreateObject("Probe")->AddComponent<CopyProbe>();
    probe->path = "SoundCopy";
    // Looking after this frame could not tell destruction during Start from destruction at the end
    // of the frame. The probe, updated in between, settles it.
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(engine.FindByPath("SoundCopy"), nullptr);
    ASSERT_TRUE(probe->presentInUpdate.has_value());
    EXPECT_FALSE(*probe->presentInUpdate) << "destroyed during its Start, not at the frame's end";
    EXPECT_EQ(SoundAndMusicController::Instance.Get(), first);
    EXPECT_TRUE(first->Music->isPlaying());

    AudioEventLog::Take();
    SoundAndMusicController::Instance->PlayButtonClickSound();
    // The path shows which service answered: a click from the copy would have been logged under
    // SoundCopy/Click.
    EXPECT_THAT(AudioEventLog::Take(), ElementsAre("oneshot Sound/Click button_click"));
}

// One stored Sound value, or none, and whether effects are heard with it.
struct EffectCase {
    const char* name;
    std::optional<int> sound;
    bool plays;
    friend void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }
};

class SoundEffectTest : public SoundServiceTest,
                        public ::testing::WithParamInterface<EffectCase> {};

TEST_P(SoundEffectTest, EffectsPlayOnlyWhileSoundIsExactlyOne) {
    SoundAndMusicController* service = MakeService();
    Start();
    SetStored(GameConstants::Sound, GetParam().sound);
    service->PlayButtonClickSound();
    service->PlayMissionFailSound();
    service->PlayMissionCompleteSound();
    // All three effects are called before the log is read, so the check covers their order and
    // shows that one setting governs them all.
    const std::vector<std::string> played = AudioEventLog::Take();
    if (GetParam().plays) {
        EXPECT_THAT(played, ElementsAre("oneshot Sound/Click button_click",
                                        "oneshot Sound/Failed mission_failed",
                                        "oneshot Sound/Completed mission_complete"));
    } else {
        EXPECT_THAT(played, IsEmpty());
    }
}

// With nothing stored, sound counts as on. Two and MinusOne rule out a plain test for non-zero:
// any stored value other than 1 is silent.
INSTANTIATE_TEST_SUITE_P(Settings, SoundEffectTest,
                         ::testing::Values(EffectCase{"Absent", std::nullopt, true},
                                           EffectCase{"One", 1, true}, EffectCase{"Zero", 0, false},
                                           EffectCase{"Two", 2, false},
                                           EffectCase{"MinusOne", -1, false}),
                         [](const ::testing::TestParamInfo<EffectCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(SoundServiceTest, SoundIsReadAtEveryCall) {
    SoundAndMusicController* service = MakeService();
    Start();
    service->PlayButtonClickSound();
    Prefs::SetInt(GameConstants::Sound, 0);
    service->PlayButtonClickSound();
    Prefs::SetInt(GameConstants::Sound, 1);
    service->PlayButtonClickSound();
    // Three clicks with the setting at its default, then 0, then 1: the middle one is silent,
    // which leaves two events.
    EXPECT_EQ(AudioEventLog::Take().size(), 2u);
}

TEST_F(SoundServiceTest, QuickClicksOverlapOnTheirSourceWhoseClipStays) {
    SoundAndMusicController* service = MakeService();
    Start();
    service->PlayButtonClickSound();
    service->PlayButtonClickSound();
    // No frame passes between the clicks, so both one-shots are still counted on the one source; a
    // click that cut off the previous one would leave 1.
    EXPECT_EQ(service->buttonClick->oneShotCount(), 2);
    EXPECT_EQ(service->buttonClick->clip()->assetName(), "button_click");
}

// A screen whose buttons click.
class ButtonScreen : public Component {};

TEST_F(SoundServiceTest, TheClickForButtonsGoesThroughTheServiceAndIsSkippedWithoutOne) {
    // A scene started on its own: no service, no sound, one error line for the button's screen.
    Component* screen = engine.CreateObject("Screen")->AddComponent<ButtonScreen>();
    SoundAndMusicController::PlayButtonClick(*screen);
    EXPECT_THAT(AudioEventLog::Take(), IsEmpty());
    const std::vector<Log::Line> lines = Log::TakeRecorded();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "Screen: no SoundAndMusicController is registered; PlayButtonClickSound skipped");

    SoundAndMusicController* service = MakeService();
    Start();
    SoundAndMusicController::PlayButtonClick(*screen);
    EXPECT_EQ(service->buttonClick->oneShotCount(), 1);
    Prefs::SetInt(GameConstants::Sound, 0);
    SoundAndMusicController::PlayButtonClick(*screen);
    // The count stays at 1 because the third click is refused by the setting, even though the
    // service is registered.
    EXPECT_EQ(service->buttonClick->oneShotCount(), 1) << "the stored choice still holds";
}

struct MusicCase {
    const char* name;
    std::optional<int> music;
    bool playing;
    friend void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }
};

class MusicSwitchTest : public SoundServiceTest, public ::testing::WithParamInterface<MusicCase> {};

// The clip is changed whatever the setting says; the setting decides between play and stop. With
// Music at 0, both switches log "stop Sound/Music", though nothing was playing.
TEST_P(MusicSwitchTest, TrackIsPutInPlaceAndStartedOrStoppedAsMusicSays) {
    SoundAndMusicController* service = MakeService();
    Start();
    SetStored(GameConstants::Music, GetParam().music);
    // Pointers to the two switching methods let one loop check both, with the second switch
    // starting from the state the first one left.
    const struct {
        void (SoundAndMusicController::*set)();
        const char* clip;
    } switches[] = {{&SoundAndMusicController::SetMainMenuMusic, "main_menu_music"},
                    {&SoundAndMusicController::SetGameplayMusic, "gameplay_music"}};
    for (const auto& step : switches) {
        (service->*step.set)();
        ASSERT_TRUE(service->Music->clip());
        EXPECT_EQ(service->Music->clip()->assetName(), step.clip) << "whatever the setting";
        EXPECT_EQ(service->Music->isPlaying(), GetParam().playing);
        const std::string expected = GetParam().playing
                                         ? std::string("play Sound/Music ") + step.clip
                                         : std::string("stop Sound/Music");
        EXPECT_THAT(AudioEventLog::Take(), ElementsAre(expected));
    }
}

// As with sound, an absent setting means on and 2 means off.
INSTANTIATE_TEST_SUITE_P(Settings, MusicSwitchTest,
                         ::testing::Values(MusicCase{"Absent", std::nullopt, true},
                                           MusicCase{"One", 1, true}, MusicCase{"Zero", 0, false},
                                           MusicCase{"Two", 2, false}),
                         [](const ::testing::TestParamInfo<MusicCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(SoundServiceTest, ArrivingAgainRestartsTheSameTrackFromItsBeginning) {
    SoundAndMusicController* service = MakeService();
    Start();
    service->SetMainMenuMusic();
    // Lets a second pass, so the repeated call finds the track already under way. It must log a
    // new play and not be skipped because the clip is the same.
    engine.Frame(1.0);
    service->SetMainMenuMusic();
    EXPECT_THAT(AudioEventLog::Take(), ElementsAre("play Sound/Music main_menu_music",
                                                   "play Sound/Music main_menu_music"));
}

TEST_F(SoundServiceTest, MusicOffKeepsTheTrackReadyForPlayMusic) {
    // Stored before the service exists, so the first switch already finds music turned off.
    Prefs::SetInt(GameConstants::Music, 0);
    SoundAndMusicController* service = MakeService();
    Start();
    service->SetMainMenuMusic();
    EXPECT_FALSE(service->Music->isPlaying());
    AudioEventLog::Take();
    // The panel's toggle writes the setting and calls PlayMusic, which does not consult it.
    service->PlayMusic();
    EXPECT_THAT(AudioEventLog::Take(), ElementsAre("play Sound/Music main_menu_music"));
    service->MuteMusic();
    EXPECT_THAT(AudioEventLog::Take(), ElementsAre("stop Sound/Music"));
    EXPECT_FALSE(service->Music->isPlaying());
    EXPECT_FALSE(Prefs::HasKey(GameConstants::Sound)) << "the service never writes settings";
    // The fallback is 1, so reading 0 shows that the stored value is still there and that
    // PlayMusic did not turn the setting on.
    EXPECT_EQ(Prefs::GetInt(GameConstants::Music, 1), 0);
}

}  // namespace
}  // namespace lockhaul::testing
