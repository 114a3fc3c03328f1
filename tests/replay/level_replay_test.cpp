#include <gtest/gtest.h>

#include <cstdint>

#include "driving/mission_autopilot.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/physics/body_state_hash.hpp"
#include "support/level_play.hpp"

namespace lockhaul {
namespace {

using testing::LevelPlay;

// Every level's run is recorded and replayed in the level winnability test, which drives them
// all; here what a replay in another game (a bug report's file) also needs.
class LevelReplayTest : public testing::LevelPlayTest {};

// A replay is exact only when a level plays the same in any game, whatever ran before it in the
// process: here the fifth level, whose traffic once took its timing from the objects' handles.
TEST_F(LevelReplayTest, ALevelPlaysTheSameInAFreshEngineWhateverCameBefore) {
#ifdef LOCKHAUL_SANITIZED_TESTS
    // Two drives of a level, a dozen CPU-seconds under the sanitizers, compared bit for bit: the
    // sanitizers add nothing to that, and the other builds run it.
    GTEST_SKIP() << "run in the builds without sanitizers";
#endif
    constexpr int kLevel = 4;
    constexpr int kFrames = 6000;
    auto drive = [](LevelPlay& play) {
        play.vehicle().AddComponent<MissionAutopilot>();
        for (int frame = 0; frame < kFrames; ++frame) {
            play.engine().Frame(LevelPlay::kFrameSeconds);
        }
        BodyStateHash hash;
        hash.AddBodies(play.engine());
        return hash.value();
    };
    std::uint64_t first = 0;
    {
        LevelPlay play(kLevel);
        ASSERT_TRUE(play.ok());
        first = drive(play);
    }
    {
        // Objects made and gone before the level take other handles than in the first game.
        Engine before;
        for (int i = 0; i < 3; ++i) {
            before.DestroyImmediate(before.CreateObject("Before"));
        }
    }
    LevelPlay play(kLevel);
    ASSERT_TRUE(play.ok());
    EXPECT_EQ(drive(play), first);
}

}  // namespace
}  // namespace lockhaul
