#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sound_and_music_controller.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_event_log.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "support/log_lines.hpp"

namespace lockhaul::testing {

/// A fresh engine and an empty in-memory store per test, with a quiet log; helpers to run frames
/// and to put a click service in the scene.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        AudioEventLog::Take();
    }
    void TearDown() override { Log::SetEcho(true); }

    void RunFrames(int count, double realStep = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(realStep);
        }
    }

    /// A sound service whose click source plays the shipped click; registered at the next frame.
    void AddClickService() {
        GameObject* object = engine.CreateObject("Sound");
        auto* click = object->AddComponent<AudioSource>();
        click->playOnAwake = false;
        std::string error;
        click->SetClip(Assets::Load<AudioClip>("button_click", error));
        ASSERT_TRUE(click->clip()) << error;
        object->AddComponent<SoundAndMusicController>()->buttonClick = click;
    }

    /// Clicks recorded since the previous call.
    static int TakeClicks() {
        const std::vector<std::string> lines = AudioEventLog::Take();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("oneshot ") && l.ends_with(" button_click");
        }));
    }

    /// Error lines written since the previous call.
    static std::vector<std::string> TakeErrors() {
        return testing::TakeLogLines(Log::Level::Error);
    }

    Engine engine;
};

}  // namespace lockhaul::testing
