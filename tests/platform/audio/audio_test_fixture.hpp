#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_event_log.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/null_audio_mixer.hpp"
#include "platform/audio/wav_bytes.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {

/// A fresh engine on the silent mixer with three clips at 8 kHz: "beep" 0.25 s (15 frames of
/// 1/60 s), "tone" 0.5 s and "tick" 0.1 s. Frames run at the headless step of 1/60 s.
class AudioFixture : public ::testing::Test {
protected:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    AudioFixture() {
        Log::SetEcho(false);
        AudioMixer::UseNull();
        assets.Write("audio/beep.wav", SilentWav(2000));
        assets.Write("audio/tone.wav", SilentWav(4000));
        assets.Write("audio/tick.wav", SilentWav(800));
        AudioEventLog::Take();
        Log::TakeRecorded();
    }
    ~AudioFixture() override {
        AudioMixer::UseNull();
        AudioEventLog::Take();
        Log::SetEcho(true);
    }

    NullAudioMixer& mixer() { return static_cast<NullAudioMixer&>(AudioMixer::Current()); }

    std::shared_ptr<AudioClip> Clip(const std::string& name) {
        std::string error;
        std::shared_ptr<AudioClip> clip = Assets::Load<AudioClip>(name, error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }

    /// An active object `name` (under `parent`) with a source holding `clip`.
    AudioSource* MakeSource(const std::string& name = "Speaker", const std::string& clip = "beep",
                            Transform* parent = nullptr) {
        GameObject* object = engine.CreateObject(name, parent);
        AudioSource* source = object->AddComponent<AudioSource>();
        source->SetClip(Clip(clip));
        return source;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(kFrameSeconds);
        }
    }

    /// The ids of the voices the mixer started since the previous call.
    std::vector<VoiceId> StartedVoices() {
        std::vector<VoiceId> started;
        for (const NullAudioMixer::Event& event : mixer().TakeEvents()) {
            if (event.kind == NullAudioMixer::Event::Kind::Play) {
                started.push_back(event.voice);
            }
        }
        return started;
    }

    TempAssets assets;  // declared first: it outlives the engine
    Engine engine;
};

}  // namespace lockhaul::testing
