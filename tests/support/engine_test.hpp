#pragma once

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul::testing {

/// A fixture with one engine for the test, run at 60 frames a second, and the log kept quiet
/// while it runs (lines are still recorded for Log::TakeRecorded).
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    /// Runs `n` frames of 1/60 s; none when `n` is 0 or less.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(1.0 / 60.0);
        }
    }

    Engine engine;
};

}  // namespace lockhaul::testing
