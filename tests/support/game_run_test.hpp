#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/game_process.hpp"
#include "support/game_run.hpp"

namespace lockhaul::testing {

/// A fresh installation for one test: the real game run on scripts with one data folder that
/// every run of the test shares.
class GameRunTest : public ::testing::Test {
protected:
    /// `createDataFolder` false leaves the data folder for the game to make, as on a first start.
    explicit GameRunTest(bool createDataFolder = true) : game_(createDataFolder) {}

    /// Runs `lockhaul --headless --seed 1` on `script` with the test's data folder.
    GameRun Run(const std::string& script) { return game_.Run(script); }
    /// The same with `commands` as the script, one a line.
    GameRun Run(const std::vector<std::string>& commands) { return game_.Run(commands); }

    /// What the last run wrote to standard error.
    std::string Stderr() const { return game_.Stderr(); }

    /// The run ended with exit code 0 and every `expect` held.
    static void ExpectPassed(const GameRun& run) {
        EXPECT_EQ(run.exitCode, 0) << run.Transcript();
        EXPECT_FALSE(run.HasFailedExpect()) << run.Transcript();
    }

    GameProcess game_;
};

}  // namespace lockhaul::testing
