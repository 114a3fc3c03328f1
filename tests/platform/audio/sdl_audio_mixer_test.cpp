/*
 * Runs SdlAudioMixer against a real SDL2_mixer device on the dummy driver. The fixture swaps the
 * driver variable before a device is opened and puts it back afterwards; the tests then open a
 * mixer, play generated clips and read its voices, channels and prepared sample sizes back. Two
 * further tests go through AudioMixer::UseSdl and look at which mixer became current. The
 * environment, the log and the current mixer are shared by the whole process, so the fixture
 * resets them around each test.
 */
#include "platform/audio/sdl_audio_mixer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/null_audio_mixer.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

// Runs on SDL's dummy audio driver: a real SDL2_mixer device that needs no sound card. Its
// playback clock is real time, so these tests use looping voices (or none that could end) and
// never wait.
class SdlAudioMixerTest : public ::testing::Test {
protected:
    // The driver has to be set before a test opens the device, because SDL reads the variable when
    // audio starts. Draining the log here lets a test count just its own lines.
    SdlAudioMixerTest() {
        if (const char* driver = std::getenv("SDL_AUDIODRIVER")) {
            previousDriver_ = driver;
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::SetEcho(false);
        Log::TakeRecorded();
        AudioMixer::UseNull();
    }
    // The current mixer goes back to the silent one first, so a device installed by UseSdl is not
    // left current once the driver changes.
    ~SdlAudioMixerTest() override {
        AudioMixer::UseNull();
        if (previousDriver_) {
            ::setenv("SDL_AUDIODRIVER", previousDriver_->c_str(), 1);
        } else {
            ::unsetenv("SDL_AUDIODRIVER");
        }
        Log::SetEcho(true);
    }

    // A sawtooth that climbs by 400 from -10000 to 9600 and repeats every 50 samples, well inside
    // int16_t. The index runs over interleaved samples, so with two channels neighbouring values
    // belong to left and right.
    static std::shared_ptr<const AudioClip> Tone(int frames, int rate, int channels) {
        PcmSamples pcm;
        pcm.channels = channels;
        pcm.sampleRate = rate;
        for (int i = 0; i < frames * channels; ++i) {
            pcm.samples.push_back(static_cast<int16_t>((i % 50) * 400 - 10000));
        }
        std::string error;
        return AudioClip::FromPcm(std::move(pcm), error);
    }

    // Returns null after a recorded failure, since EXPECT_TRUE does not stop the test. Callers
    // therefore assert on the result before using it.
    std::unique_ptr<SdlAudioMixer> Open() {
        std::string error;
        std::unique_ptr<SdlAudioMixer> mixer = SdlAudioMixer::Open(error);
        EXPECT_TRUE(mixer) << error;
        return mixer;
    }

private:
    // Empty means the variable was not set, which the destructor restores by unsetting it. The
    // value is held as a copy because setenv may invalidate the pointer getenv returned.
    std::optional<std::string> previousDriver_;
};

TEST_F(SdlAudioMixerTest, PlaysAndStopsVoices) {
    auto mixer = Open();
    ASSERT_TRUE(mixer);
    EXPECT_GT(mixer->deviceRate(), 0);
    EXPECT_GE(mixer->deviceChannels(), 1);

    const auto clip = Tone(8000, 8000, 1);
    // Both voices loop, so neither can end on the real-time clock before the checks below.
    const VoiceId music = mixer->Play(clip, 0.5f, 1.0f, true);
    const VoiceId click = mixer->Play(clip, 1.0f, 1.0f, true);
    ASSERT_NE(music, 0u);
    ASSERT_NE(click, 0u);
    EXPECT_NE(music, click);
    EXPECT_TRUE(mixer->IsPlaying(music));
    EXPECT_EQ(mixer->playingCount(), 2);

    mixer->SetVolume(music, 0.1f);
    mixer->Stop(music);
    mixer->Update(1.0 / 60.0);
    EXPECT_FALSE(mixer->IsPlaying(music));
    EXPECT_TRUE(mixer->IsPlaying(click));
    EXPECT_EQ(mixer->playingCount(), 1);
    mixer->Stop(music);  // twice, and unknown voices: ignored
    mixer->Stop(987654321u);
    mixer->SetVolume(987654321u, 1.0f);
    EXPECT_FALSE(mixer->IsPlaying(987654321u));
    // Zero is the id that stands for no voice, here because there is no clip.
    EXPECT_EQ(mixer->Play(nullptr, 1.0f, 1.0f, false), 0u);
}

// A voice id has to name one playback, not the channel it ran on. If the id were tied to the
// channel, the second Stop(old) would silence the fresh voice.
TEST_F(SdlAudioMixerTest, ReusedChannelDoesNotReviveAStoppedVoice) {
    auto mixer = Open();
    ASSERT_TRUE(mixer);
    const auto clip = Tone(800, 8000, 1);
    const VoiceId old = mixer->Play(clip, 1.0f, 1.0f, true);
    mixer->Stop(old);
    const VoiceId fresh = mixer->Play(clip, 1.0f, 1.0f, true);  // likely on the same channel
    EXPECT_FALSE(mixer->IsPlaying(old));
    mixer->Stop(old);
    EXPECT_TRUE(mixer->IsPlaying(fresh));
}

// Playing length follows frames / rate / pitch: 2000 frames at 8000 Hz last 0.25 s, 0.125 s at
// pitch 2 and 0.5 s at pitch 0.5. On a device with 44100 Hz and 4 bytes per frame, the first case
// would come to 44100 bytes.
TEST_F(SdlAudioMixerTest, ConvertsEachClipToTheDeviceFormatOncePerPitch) {
    auto mixer = Open();
    ASSERT_TRUE(mixer);
    struct Case {
        int frames;
        int rate;
        int channels;
        float pitch;
    };
    for (const Case& c : {Case{2000, 8000, 1, 1.0f}, Case{2205, 22050, 2, 1.0f},
                          Case{2000, 8000, 1, 2.0f}, Case{2000, 8000, 1, 0.5f}}) {
        const auto clip = Tone(c.frames, c.rate, c.channels);
        const VoiceId voice = mixer->Play(clip, 1.0f, c.pitch, true);
        ASSERT_NE(voice, 0u);
        const double seconds = static_cast<double>(c.frames) / c.rate / c.pitch;
        const double expected = seconds * mixer->deviceRate() * mixer->deviceBytesPerFrame();
        const double got = static_cast<double>(mixer->PreparedBytes(*clip, c.pitch));
        // The device may open at any rate, so the size is compared with 1% plus 64 bytes of slack
        // for rounding to whole frames.
        EXPECT_NEAR(got, expected, expected * 0.01 + 64) << c.rate << " Hz, pitch " << c.pitch;
        // A second voice of the same clip and pitch must leave the prepared size as it was.
        mixer->Play(clip, 1.0f, c.pitch, true);
        EXPECT_EQ(mixer->PreparedBytes(*clip, c.pitch), static_cast<size_t>(got));
        mixer->Stop(voice);
    }
}

// The clip's own samples can be played directly just when rate, channel count and pitch all need
// no change. The first case meets all three and each later case breaks one of them.
TEST_F(SdlAudioMixerTest, PlaysAClipInTheDeviceFormatFromItsOwnSamples) {
    auto mixer = Open();
    ASSERT_TRUE(mixer);
    const int rate = mixer->deviceRate(), channels = mixer->deviceChannels();
    // Picks a count that differs from the device whatever it opened with: stereo for a mono
    // device, mono for the others.
    const int otherChannels = channels == 1 ? 2 : 1;
    struct Case {
        int rate;
        int channels;
        float pitch;
        bool fromClip;
    };
    for (const Case& c :
         {Case{rate, channels, 1.0f, true}, Case{rate, channels, 2.0f, false},
          Case{rate / 2, channels, 1.0f, false}, Case{rate, otherChannels, 1.0f, false}}) {
        const auto clip = Tone(rate / 10, c.rate, c.channels);
        const VoiceId voice = mixer->Play(clip, 1.0f, c.pitch, true);
        ASSERT_NE(voice, 0u);
        EXPECT_TRUE(mixer->IsPlaying(voice));
        EXPECT_EQ(mixer->PlaysFromClip(*clip, c.pitch), c.fromClip)
            << c.rate << " Hz, " << c.channels << " channels, pitch " << c.pitch;
        if (c.fromClip) {
            // Samples are 16-bit, hence two bytes each.
            EXPECT_EQ(mixer->PreparedBytes(*clip, c.pitch), clip->samples().size() * 2);
        }
        mixer->Stop(voice);
    }
}

// Asks for ten voices more than the limit. The first kMaxChannels calls must succeed, and the rest
// must get id 0 instead of taking a channel from a voice that is still looping.
TEST_F(SdlAudioMixerTest, GrowsItsChannelsAndNeverCutsASoundingVoice) {
    auto mixer = Open();
    ASSERT_TRUE(mixer);
    const auto clip = Tone(800, 8000, 1);
    std::vector<VoiceId> voices;
    for (int i = 0; i < SdlAudioMixer::kMaxChannels + 10; ++i) {
        // Volume 0 makes a voice silent but not finished, so it still holds its channel.
        voices.push_back(mixer->Play(clip, 0.0f, 1.0f, true));
    }
    EXPECT_EQ(mixer->channelCount(), SdlAudioMixer::kMaxChannels);
    for (int i = 0; i < SdlAudioMixer::kMaxChannels; ++i) {
        ASSERT_NE(voices[static_cast<size_t>(i)], 0u) << i;
    }
    for (int i = SdlAudioMixer::kMaxChannels; i < SdlAudioMixer::kMaxChannels + 10; ++i) {
        EXPECT_EQ(voices[static_cast<size_t>(i)], 0u) << i;  // refused
    }
    EXPECT_TRUE(mixer->IsPlaying(voices.front()));
    EXPECT_EQ(mixer->playingCount(), SdlAudioMixer::kMaxChannels);
}

TEST_F(SdlAudioMixerTest, UseSdlMakesItCurrent) {
    ASSERT_TRUE(AudioMixer::UseSdl()) << (Log::TakeRecorded().empty() ? "" : "error line");
    // Casting the address gives null for another mixer type, where casting the reference would
    // throw.
    EXPECT_NE(dynamic_cast<SdlAudioMixer*>(&AudioMixer::Current()), nullptr);
}

// Replaces the dummy driver chosen by the fixture with a name SDL does not know, so opening fails.
// The call must report false, leave a usable silent mixer and log a single error.
TEST_F(SdlAudioMixerTest, UseSdlFallsBackToSilenceWhenNoDeviceOpens) {
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_FALSE(AudioMixer::UseSdl());
    EXPECT_NE(dynamic_cast<NullAudioMixer*>(&AudioMixer::Current()), nullptr);
    const std::vector<Log::Line> lines = Log::TakeRecorded();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Log::Level::Error);
    // rfind from position 0 returns 0 only for a matching prefix. The reason in the brackets comes
    // from the system, so it is not compared.
    EXPECT_EQ(lines[0].text.rfind("Audio device cannot be opened (", 0), 0u) << lines[0].text;
}

}  // namespace
}  // namespace lockhaul
