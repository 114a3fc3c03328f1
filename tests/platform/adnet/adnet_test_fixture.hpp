/*
 * Gives the ad tests a common start: the one shared Simulator reset, known settings and an empty
 * log. Tests move time on with RunFrames and read logged errors with ErrorLines.
 */
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/adnet/simulator.hpp"
#include "platform/engine/log.hpp"
#include "support/log_lines.hpp"

namespace lockhaul::adnet {

// A fresh simulation with round delays, the log kept quiet and empty.
class AdNetTest : public ::testing::Test {
protected:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Simulator::Get().Reset();
        AdNetConfig config;
        config.interstitial = {1.0, 1.0, "No fill"};
        config.banner = {1.0, 0.5, "No fill"};
        config.rewarded = {1.0, 2.0, "No fill"};
        config.reward = {"gems", 7.0, 5.0};
        config.placements = {{"video", {1.0, true, 5.0}}, {"rewardedVideo", {2.0, true, 5.0}}};
        // Set after Reset, so these values are the ones in force when the test body starts.
        Simulator::Get().SetConfig(config);
    }

    void TearDown() override {
        // The Simulator and the log outlive the test, so both are put back for whatever runs next
        // in the process.
        Simulator::Get().Reset();
        Log::TakeRecorded();
        Log::SetEcho(true);
    }

    static Simulator& Sim() { return Simulator::Get(); }

    static void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Time moves only by these ticks: 60 frames make one second, so the banner's 0.5 s is
            // about 30.
            Sim().Tick(kFrameSeconds);
        }
    }

    static std::vector<std::string> ErrorLines() {
        return lockhaul::testing::TakeLogLines(Log::Level::Error);
    }
};

}  // namespace lockhaul::adnet
