/*
 * Exercises AudioSource against a mixer that plays nothing but tracks its voices and records their
 * starts and stops. Two records are compared: the mixer's events show what happened to voices, and
 * AudioEventLog shows which requests were made of a source. A source has one main voice, governed
 * by Play and Stop, and any number of overlapping one-shots. Frames(n) moves the engine on by n
 * steps of 1/60 s, which is what ends voices and carries changed volumes to them. Reading the
 * events or the log also empties them, so the order of those reads matters within a test.
 */
#include "platform/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/audio_test_fixture.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"

namespace lockhaul {
namespace {

using Kind = NullAudioMixer::Event::Kind;
using Lines = std::vector<std::string>;

class AudioSourceTest : public testing::AudioFixture {};

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginningWhenAlreadyPlaying) {
    AudioSource* source = MakeSource();
    source->Play();
    // Reading the started voices uses up the mixer's events so far, which is why only the
    // restart's stop and play remain to be counted below.
    const std::vector<VoiceId> first = StartedVoices();
    ASSERT_EQ(first.size(), 1u);
    // The beep lasts 0.25 s, or 15 frames, so after 10 it is still sounding.
    Frames(10);
    ASSERT_TRUE(source->isPlaying());

    source->Play();
    const std::vector<NullAudioMixer::Event> events = mixer().TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    // The old voice must stop before the new one starts, otherwise the two would overlap.
    EXPECT_EQ(events[0].kind, Kind::Stop);
    EXPECT_EQ(events[0].voice, first[0]);
    EXPECT_EQ(events[1].kind, Kind::Play);
    ASSERT_NE(mixer().Find(events[1].voice), nullptr);
    EXPECT_EQ(mixer().Find(events[1].voice)->elapsedSeconds, 0.0);
    EXPECT_EQ(mixer().playingCount(), 1);

    // The first start would have ended 5 frames from now; the restart runs its whole 15 frames.
    Frames(14);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
    // A restart is logged as a second play and nothing else; the mixer's stop of the old voice
    // does not show up as a Stop call.
    EXPECT_EQ(AudioEventLog::Take(), (Lines{"play Speaker beep", "play Speaker beep"}));
}

TEST_F(AudioSourceTest, StopSilencesTheMainVoiceAndKeepsOneShots) {
    AudioSource* source = MakeSource();
    source->Play();
    source->PlayOneShot(Clip("tone"));
    ASSERT_EQ(mixer().playingCount(), 2);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // One-shots are counted apart from the main voice, so Stop leaves the tone sounding and one
    // mixer voice remains.
    EXPECT_EQ(source->oneShotCount(), 1);
    EXPECT_EQ(mixer().playingCount(), 1);
    EXPECT_EQ(AudioEventLog::Take(),
              (Lines{"play Speaker beep", "oneshot Speaker tone", "stop Speaker"}));
}

TEST_F(AudioSourceTest, EveryStopCallIsRecordedEvenWhenNothingPlays) {
    AudioSource* source = MakeSource();
    source->Stop();
    source->Stop();
    EXPECT_EQ(AudioEventLog::Take(), (Lines{"stop Speaker", "stop Speaker"}));
    // The log records calls while the mixer records voices. With nothing playing, two Stop calls
    // give two log lines and no mixer event.
    EXPECT_TRUE(mixer().TakeEvents().empty());
}

TEST_F(AudioSourceTest, LoopingClipPlaysUntilStopped) {
    AudioSource* source = MakeSource();
    source->loop = true;
    source->Play();
    Frames(100);  // more than six times the clip's 15 frames
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(mixer().playingCount(), 0);
}

TEST_F(AudioSourceTest, NonLoopingClipEndsOnItsOwn) {
    AudioSource* source = MakeSource();
    source->loop = false;
    source->Play();
    // The same 100 frames as in the looping test, so the loop flag alone accounts for the
    // different outcome.
    Frames(100);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(mixer().playingCount(), 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheClipAlone) {
    AudioSource* source = MakeSource("Speaker", "tone");
    const std::shared_ptr<AudioClip> beep = Clip("beep");
    source->PlayOneShot(beep);
    // The second beep starts 5 frames after the first, so their ends fall at frames 15 and 20.
    Frames(5);
    source->PlayOneShot(beep);

    EXPECT_EQ(source->oneShotCount(), 2);
    EXPECT_EQ(mixer().playingCount(), 2);
    // The clip passed to PlayOneShot must not replace the one assigned to the source.
    EXPECT_EQ(source->clip()->assetName(), "tone");
    EXPECT_FALSE(source->isPlaying());  // one-shots are not the main voice

    Frames(10);  // 15 frames after the first: it has ended, the second still sounds
    EXPECT_EQ(source->oneShotCount(), 1);
    Frames(5);
    EXPECT_EQ(source->oneShotCount(), 0);
    EXPECT_EQ(AudioEventLog::Take(), (Lines{"oneshot Speaker beep", "oneshot Speaker beep"}));
}

TEST_F(AudioSourceTest, OneShotDoesNotCutTheMainVoice) {
    AudioSource* source = MakeSource("Speaker", "tone");
    source->Play();
    source->PlayOneShot(Clip("beep"));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(mixer().playingCount(), 2);
}

TEST_F(AudioSourceTest, OneShotVolumeIsTheSourceVolumeTimesItsScale) {
    struct Case {
        float volume;
        bool mute;
        float scale;
        float expected;
    };
    AudioSource* source = MakeSource();
    // The expected value is volume times scale, held between 0 and 1, or 0 when muted: 0.5 * 0.5 =
    // 0.25, 0.8 * 2 = 1.6 becomes 1, and a scale of -1 becomes 0.
    for (const Case& c : {Case{1.0f, false, 1.0f, 1.0f}, Case{0.5f, false, 0.5f, 0.25f},
                          Case{0.8f, false, 2.0f, 1.0f}, Case{0.5f, true, 1.0f, 0.0f},
                          Case{1.0f, false, -1.0f, 0.0f}}) {
        source->volume = c.volume;
        source->mute = c.mute;
        source->PlayOneShot(Clip("beep"), c.scale);
        // Earlier beeps are still sounding because no frame passes in this loop, but each read
        // returns only the voices started since the last one, hence exactly one.
        const std::vector<VoiceId> started = StartedVoices();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_FLOAT_EQ(mixer().Find(started[0])->volume, c.expected)
            << c.volume << " " << c.mute << " " << c.scale;
    }
}

// Sound keeps real (unscaled) time: slowing, pausing or speeding up the game neither stretches
// nor shortens it. Pitch does change its length.
struct TimingCase {
    float timeScale;
    float pitch;
    // A voice is over in the first frame at which its whole length has passed. The beep takes 15 /
    // pitch frames: at pitch 2 that is 7.5, so it still sounds after frame 7 and has ended after
    // frame 8.
    int lastPlayingFrame;  // frames after Play while it still sounds
};

void PrintTo(const TimingCase& c, std::ostream* out) {
    *out << "time scale " << c.timeScale << ", pitch " << c.pitch;
}

// The fixture already derives from GoogleTest's Test class, so only the parameter interface is
// added. TestWithParam would bring in a second Test base.
class AudioSourceTiming : public testing::AudioFixture,
                          public ::testing::WithParamInterface<TimingCase> {};

TEST_P(AudioSourceTiming, ClipEndsAfterItsLengthOfRealTime) {
    const TimingCase c = GetParam();
    engine.SetTimeScale(c.timeScale);
    AudioSource* source = MakeSource();
    source->pitch = c.pitch;
    source->Play();
    Frames(c.lastPlayingFrame);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
    // Game time really was scaled.
    EXPECT_NEAR(Time::time(), (c.lastPlayingFrame + 1) * kFrameSeconds * c.timeScale, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioSourceTiming,
                         ::testing::Values(TimingCase{1.0f, 1.0f, 14},   // 0.25 s = 15 frames
                                           TimingCase{0.25f, 1.0f, 14},  // slowed game, same sound
                                           TimingCase{0.0f, 1.0f, 14},   // paused game, same sound
                                           TimingCase{3.0f, 1.0f, 14},   // fast game, same sound
                                           TimingCase{1.0f, 2.0f, 7},    // 0.125 s = 7.5 frames
                                           TimingCase{0.5f, 0.5f, 29}),  // 0.5 s = 30 frames
                         [](const auto& testInfo) {
                             // Test names cannot contain a decimal point, so the factors are
                             // written as whole hundredths: 0.25 and 1 give "Scale25Pitch100".
                             return "Scale" +
                                    std::to_string(
                                        static_cast<int>(testInfo.param.timeScale * 100)) +
                                    "Pitch" +
                                    std::to_string(static_cast<int>(testInfo.param.pitch * 100));
                         });

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheSourceIsEnabled) {
    GameObject* object = engine.CreateObject("Speaker");
    // The object is hidden before the component is added, so that the source is enabled only once
    // its clip is set. On an active object it would be enabled while it still had nothing to play.
    object->SetActive(false);
    AudioSource* source = object->AddComponent<AudioSource>();
    source->SetClip(Clip("beep"));
    EXPECT_TRUE(source->playOnAwake);  // the usual default
    EXPECT_FALSE(source->isPlaying());

    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    Frames(5);
    object->SetActive(false);
    object->SetActive(true);  // enabled again: starts over
    const std::vector<VoiceId> started = StartedVoices();
    // Two starts and, further down, two "play" lines: a start through playOnAwake is logged like a
    // call to Play, while hiding the object in between adds no "stop" line.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(mixer().Find(started[1])->elapsedSeconds, 0.0);
    EXPECT_EQ(AudioEventLog::Take(), (Lines{"play Speaker beep", "play Speaker beep"}));
}

TEST_F(AudioSourceTest, WithoutPlayOnAwakeEnablingStaysSilent) {
    GameObject* object = engine.CreateObject("Speaker");
    object->SetActive(false);
    AudioSource* source = object->AddComponent<AudioSource>();
    source->SetClip(Clip("beep"));
    // Has to be cleared before the object is shown, because the flag is consulted at the moment
    // the source becomes enabled.
    source->playOnAwake = false;
    object->SetActive(true);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(AudioEventLog::Take().empty());
}

TEST_F(AudioSourceTest, SceneFileSetsTheFieldsAndPlayOnAwakeStartsTheMusic) {
    assets.Write("scenes/Sounds.json", R"({ "objects": [
      { "name": "Sound", "children": [
        { "name": "Music", "components": [ { "type": "AudioSource", "clip": "tone", "loop": true,
              "volume": 0.5, "pitch": 1.5, "playOnAwake": true } ] },
        { "name": "Click", "components": [ { "type": "AudioSource", "clip": "tick",
              "playOnAwake": false, "mute": true } ] } ] } ] })");
    ASSERT_TRUE(engine.LoadScene("Sounds"));

    AudioSource* music = engine.FindByPath("Sound/Music")->GetComponent<AudioSource>();
    AudioSource* click = engine.FindByPath("Sound/Click")->GetComponent<AudioSource>();
    ASSERT_TRUE(music && click);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(click->isPlaying());
    EXPECT_TRUE(click->mute);
    EXPECT_EQ(click->clip()->assetName(), "tick");

    const std::vector<NullAudioMixer::Event> events = mixer().TakeEvents();
    // Only the music starts while the scene loads, and its event carries the loop, volume and
    // pitch from the file. The fields must therefore be filled in before the source is enabled.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].clip, "tone");
    EXPECT_TRUE(events[0].loop);
    EXPECT_FLOAT_EQ(events[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(events[0].pitch, 1.5f);
    EXPECT_EQ(AudioEventLog::Take(), (Lines{"play Sound/Music tone"}));
}

TEST_F(AudioSourceTest, SceneWithAMissingClipIsAnErrorLine) {
    assets.Write("scenes/Broken.json", R"({ "objects": [
      { "name": "Music", "components": [ { "type": "AudioSource", "clip": "no_such_clip" } ] } ] })");
    // The return value is left unchecked, since the test asks only that the problem is logged and
    // that nothing plays.
    engine.LoadScene("Broken");
    bool named = false;
    for (const Log::Line& line : Log::TakeRecorded()) {
        // The error may sit anywhere among the recorded lines, so one match is kept while the rest
        // are scanned.
        named = named || (line.level == Log::Level::Error &&
                          line.text.find("no_such_clip") != std::string::npos);
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(mixer().playingCount(), 0);
}

// Three ways a source goes silent without a Stop call: its object hidden, a parent hidden, the
// component disabled. Every voice ends (one-shots too), and nothing is recorded as a stop.
enum class Silencing { HideObject, HideParent, DisableSource };

void PrintTo(Silencing way, std::ostream* os) {
    *os << (way == Silencing::HideObject   ? "HideObject"
            : way == Silencing::HideParent ? "HideParent"
                                           : "DisableSource");
}

class AudioSourceSilencing : public testing::AudioFixture,
                             public ::testing::WithParamInterface<Silencing> {};

TEST_P(AudioSourceSilencing, StopsEveryVoiceAndPlaysNothingWhileSilenced) {
    GameObject* parent = engine.CreateObject("Sound");
    // The source hangs below a parent so that HideParent can silence it without touching its own
    // object or component.
    AudioSource* source = MakeSource("Speaker", "beep", &parent->transform());
    source->playOnAwake = false;
    // Looping keeps the main voice from running out by itself, so its end can only come from the
    // silencing.
    source->loop = true;
    source->Play();
    source->PlayOneShot(Clip("tone"));
    // Drops the lines of the two starts, so the final check sees only what is logged from the
    // silencing on.
    AudioEventLog::Take();

    // The argument says whether to silence, which is the opposite of active or enabled; hence the
    // negations.
    auto silence = [&](bool on) {
        switch (GetParam()) {
            case Silencing::HideObject:
                source->gameObject().SetActive(!on);
                break;
            case Silencing::HideParent:
                parent->SetActive(!on);
                break;
            case Silencing::DisableSource:
                source->SetEnabled(!on);
                break;
        }
    };
    silence(true);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotCount(), 0);
    EXPECT_EQ(mixer().playingCount(), 0);

    // Requests made while silenced are dropped, not queued: they start no voice, leave no log
    // line, and do not sound once the source is back.
    source->Play();
    source->PlayOneShot(Clip("tone"));
    EXPECT_EQ(mixer().playingCount(), 0);

    silence(false);  // playOnAwake is off: it stays silent
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(AudioEventLog::Take().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, AudioSourceSilencing,
                         ::testing::Values(Silencing::HideObject, Silencing::HideParent,
                                           Silencing::DisableSource),
                         [](const auto& testInfo) {
                             // The default branch stands for DisableSource and also gives the
                             // function a return value on each path. A new way of silencing would
                             // need a case of its own here, or it would produce a duplicate test
                             // name.
                             switch (testInfo.param) {
                                 case Silencing::HideObject:
                                     return std::string("HideObject");
                                 case Silencing::HideParent:
                                     return std::string("HideParent");
                                 default:
                                     return std::string("DisableSource");
                             }
                         });

TEST_F(AudioSourceTest, DestroyingTheSourceStopsItsVoices) {
    AudioSource* source = MakeSource();
    source->loop = true;
    source->Play();
    source->PlayOneShot(Clip("tone"));
    ASSERT_EQ(mixer().playingCount(), 2);
    // The source pointer is dangling after this call, so only the mixer is asked what still plays.
    engine.DestroyImmediate(&source->gameObject());
    EXPECT_EQ(mixer().playingCount(), 0);
}

TEST_F(AudioSourceTest, SwitchingToAnotherClipSilencesTheOldOne) {
    AudioSource* source = MakeSource("Speaker", "tone");
    source->Play();
    // Assigning the clip that is already set must not interrupt it. Only a different clip ends the
    // main voice, and the new one stays silent until Play is called.
    source->SetClip(Clip("tone"));  // the same clip: goes on
    EXPECT_TRUE(source->isPlaying());
    source->SetClip(Clip("beep"));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip()->assetName(), "beep");
    source->Play();
    // The voice cut off by the switch leaves no "stop" line, because Stop was never called.
    EXPECT_EQ(AudioEventLog::Take(), (Lines{"play Speaker tone", "play Speaker beep"}));
}

TEST_F(AudioSourceTest, PlayWithoutAClipDoesNothing) {
    AudioSource* source = MakeSource();
    source->SetClip(nullptr);
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(mixer().playingCount(), 0);
    // A request without a clip is not logged either, so it leaves no trace in the log or in the
    // mixer.
    EXPECT_TRUE(AudioEventLog::Take().empty());
}

TEST_F(AudioSourceTest, VolumeAndMuteChangesReachSoundingVoicesAtTheEndOfTheFrame) {
    AudioSource* source = MakeSource("Speaker", "tone");
    source->Play();
    source->PlayOneShot(Clip("tone"), 0.5f);
    const std::vector<VoiceId> voices = StartedVoices();
    ASSERT_EQ(voices.size(), 2u);

    source->volume = 0.4f;
    // Assigning to a field does not reach the mixer by itself; the frame has to run first.
    Frames(1);
    EXPECT_FLOAT_EQ(mixer().Find(voices[0])->volume, 0.4f);
    // A one-shot keeps the scale it was started with, and each update multiplies it by the current
    // volume: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(mixer().Find(voices[1])->volume, 0.2f);

    source->mute = true;
    Frames(1);
    EXPECT_FLOAT_EQ(mixer().Find(voices[0])->volume, 0.0f);
    EXPECT_FLOAT_EQ(mixer().Find(voices[1])->volume, 0.0f);
    EXPECT_TRUE(source->isPlaying());  // muted, not stopped

    source->volume = 7.0f;  // out of range: clamped once unmuted
    source->mute = false;
    Frames(1);
    // The clamp applies to what the mixer receives: a volume of 7 arrives as 1.
    EXPECT_FLOAT_EQ(mixer().Find(voices[0])->volume, 1.0f);
}

TEST_F(AudioSourceTest, PitchIsClampedWhenAVoiceStarts) {
    struct Case {
        float pitch;
        float expected;
    };
    AudioSource* source = MakeSource();
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.0f, AudioMixer::kMinPitch},
                          Case{-2.0f, AudioMixer::kMinPitch}, Case{10.0f, AudioMixer::kMaxPitch}}) {
        // Pitch is set before Play because the clamp is checked on the new voice. Zero and
        // negative values end at the lower limit, so a voice is never started standing still or
        // running backwards.
        source->pitch = c.pitch;
        source->Play();
        const std::vector<VoiceId> started = StartedVoices();
        // Each Play after the first also stops the voice before it, but only starts are counted
        // here.
        ASSERT_EQ(started.size(), 1u);
        EXPECT_FLOAT_EQ(mixer().Find(started[0])->pitch, c.expected) << c.pitch;
    }
}

TEST_F(AudioSourceTest, IsRegisteredWithItsFieldsAndOperations) {
    const TypeInfo* info = Registry::Find("AudioSource");
    ASSERT_NE(info, nullptr);
    // Scene files address these fields by name, so renaming one would break the scenes that set
    // it.
    for (const char* name : {"clip", "volume", "loop", "playOnAwake", "mute", "pitch"}) {
        EXPECT_NE(info->FindField(name), nullptr) << name;
    }
    EXPECT_NE(info->FindOperation("Play"), nullptr);
    EXPECT_NE(info->FindOperation("Stop"), nullptr);

    AudioSource* source = MakeSource();
    // The registry works on the Component base class, and its getter for "clip" yields the asset
    // name as text, not the clip object.
    EXPECT_EQ(info->FindField("clip")->get(static_cast<Component*>(source)), "beep");
}

}  // namespace
}  // namespace lockhaul
