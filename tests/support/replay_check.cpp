/*
 * Checks that a finished run, played again from its recording, ends the same way. The live result
 * is first compared with the recording, and the stored progress is noted. Then the replay is
 * requested, the level restarted and the engine stepped until the session gives its verdict. At
 * the end the verdict, the level result and the stored progress are compared with what was noted
 * before.
 */
#include "support/replay_check.hpp"

#include <cstdio>
#include <string>

#include "core/game_constants.hpp"
#include "menus/game_play_rate_us_handler.hpp"
#include "mission/level_stars.hpp"
#include "platform/store/prefs.hpp"
#include "replay/replay_session.hpp"
#include "replay/replay_store.hpp"

namespace lockhaul::testing {
namespace {

// What a finished run leaves in the store, to see that a replay adds nothing to it.
struct StoredProgress {
    int unlocked = 0;
    int stars = 0;
    int rateCount = 0;
    std::string best;
    std::string last;
    bool operator==(const StoredProgress&) const = default;
};

// The default of -1 tells a value that was never stored from a stored 0, so a replay that writes a
// 0 is noticed as well.
StoredProgress Progress(int level) {
    return {Prefs::GetInt(GameConstants::UnlockedLevelsCount, -1),
            Prefs::GetInt(LevelStars::Key(level), -1),
            Prefs::GetInt(GamePlayRateUsHandler::kCountKey, -1),
            Prefs::GetString(ReplayStore::Key(level, ReplayStore::Kind::Best)),
            Prefs::GetString(ReplayStore::Key(level, ReplayStore::Kind::Last))};
}

}  // namespace

void ExpectTheRunReplaysAlike(LevelPlay& play, const LevelResult& live) {
    ASSERT_TRUE(live.completed || live.failed || live.timeUp);
    ASSERT_NE(ReplaySession::CurrentOrLastRun(), nullptr);
    // A copy, so that the comparisons below do not depend on what the session does with its own
    // run during the replay.
    const RunRecording run = *ReplaySession::CurrentOrLastRun();
    ASSERT_NE(run.end.outcome, RunOutcome::Unfinished);
    EXPECT_EQ(run.vehicle, live.vehicle);
    EXPECT_EQ(run.end.timeLeft, live.timeLeft);
    const StoredProgress before = Progress(run.level);
    EXPECT_FALSE(before.last.empty()) << "a finished run is kept as the level's last";
    // Expects a store without an earlier win on this level, as a best run kept from before would
    // be there after a loss too.
    EXPECT_EQ(before.best.empty(), !live.completed) << "a win is kept as the level's best";

    std::string error;
    ASSERT_TRUE(ReplaySession::Request(run, &error)) << error;
    play.Restart();
    ASSERT_TRUE(play.ok());
    EXPECT_TRUE(ReplaySession::IsReplay());
    // Sixty frames to spare: a run of 600 frames gets up to 660. A replay that never finishes thus
    // leaves the loop and fails the check of `finished`.
    const size_t limit = run.frames.size() + 60;
    for (size_t frame = 0; frame < limit && !ReplaySession::Verdict().finished; ++frame) {
        play.engine().Frame(LevelPlay::kFrameSeconds);
    }
    const ReplayVerdict verdict = ReplaySession::Verdict();
    const LevelResult replayed = play.Result();
    std::printf(
        "[ level %2d ] recorded in %zu frames, %.1f s of mission; replay %s\n", run.level + 1,
        run.frames.size(), run.missionSeconds(),
        verdict.asRecorded && verdict.hashMatches ? "as recorded" : verdict.mismatch.c_str());
    EXPECT_TRUE(verdict.finished);
    EXPECT_TRUE(verdict.asRecorded) << verdict.mismatch;
    EXPECT_TRUE(verdict.hashMatches) << "the truck's end state differs in its bits";
    EXPECT_EQ(replayed.completed, live.completed);
    EXPECT_EQ(replayed.failed, live.failed);
    EXPECT_EQ(replayed.timeUp, live.timeUp);
    // Compared exactly, without a tolerance, as the replay has to repeat the run and not just come
    // close.
    EXPECT_EQ(replayed.timeLeft, live.timeLeft);
    EXPECT_EQ(replayed.piecesLost, live.piecesLost);
    EXPECT_EQ(Progress(run.level), before) << "a replay unlocks, stars, counts or keeps nothing";
}

}  // namespace lockhaul::testing
