/*
 * Gives the driving tests a known starting state, because settings, input, logs and the asset root
 * are reached through static calls and outlive a single test. SetUp resets them and TearDown
 * restores the asset root and log echo. Helpers step the engine in frames of fixed length and read
 * back what happened through the audio event log and the recorded log lines. Reading either log
 * empties it, so each call reports what came since the one before. Derived fixtures call this
 * SetUp first and this TearDown last.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_constants.hpp"
#include "core/sound_and_music_controller.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_event_log.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul::testing {

/// A fresh engine and in-memory settings, the shipped assets, quiet logs, the vehicle package's
/// flags cleared, and a sound service whose clicks the test can count.
class DrivingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Input::Reset();
        Prefs::OpenInMemory();
        Prefs::SetInt(GameConstants::Sound, 1);
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        // The old root is kept before it is replaced, so that TearDown can put it back.
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        // The cache is emptied after the root changes, so that assets loaded under the old root
        // are not handed out under the new one.
        Assets::ClearCache();
    }
    void TearDown() override {
        VehicleSettings::Global() = VehicleSettings{};
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }

    /// A registered sound service with a click source named "Click".
    void AddSoundService() {
        GameObject* root = engine.CreateObject("Sound");
        auto* click = engine.CreateObject("Click", &root->transform())->AddComponent<AudioSource>();
        // Playing on awake would add a click that no button caused.
        click->playOnAwake = false;
        std::string error;
        click->SetClip(Assets::Load<AudioClip>("button_click", error));
        auto* service = root->AddComponent<SoundAndMusicController>();
        service->buttonClick = click;
        Frame();
        // A failed ASSERT leaves this helper, not the test that called it, though the test is
        // still marked as failed.
        ASSERT_EQ(SoundAndMusicController::Instance.Get(), service);
        // Whatever the set-up frame logged is thrown away, so the first Clicks() call starts from
        // zero.
        AudioEventLog::Take();
    }
    /// Clicks played since the last call.
    int Clicks() {
        // The event lines are matched by the object path "Sound/Click", so the names given in
        // AddSoundService() must stay in step with it.
        const std::vector<std::string> lines = AudioEventLog::Take();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Sound/Click") != std::string::npos;
        }));
    }
    /// Information lines logged since the last call.
    std::vector<std::string> InfoLines() {
        std::vector<std::string> out;
        // Taking the lines also removes warnings and errors, which are not returned. A test that
        // needs those must call Log::TakeRecorded() itself.
        for (const Log::Line& line : Log::TakeRecorded()) {
            if (line.level == Log::Level::Info) {
                out.push_back(line.text);
            }
        }
        return out;
    }

    void Frame(double seconds = 1.0 / 60.0) { engine.Frame(seconds); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }

    Engine engine;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace lockhaul::testing
