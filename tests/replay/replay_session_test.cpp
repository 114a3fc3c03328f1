/*
 * Records runs of a level, asks the session to replay them and checks the verdict. A test copies
 * the recording, passes it to Request and only then restarts or loads the level, which plays the
 * recording from its start. The verdict tells whether the replay finished and whether it ended as
 * recorded. The remaining tests cover a changed recording, the timing of the objective screen and
 * the requests the session must refuse.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driving/mission_autopilot.hpp"
#include "mission/game_manager.hpp"
#include "mission/timer.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "replay/installed_levels.hpp"
#include "replay/replay_session.hpp"
#include "support/level_play.hpp"
#include "support/log_lines.hpp"

namespace lockhaul {
namespace {

using testing::LevelPlay;

class ReplaySessionTest : public testing::LevelPlayTest {};

// A window's frames: 8 to 40 ms, never the same twice in a row.
std::vector<double> IrregularFrames(size_t count) {
    // The seed is fixed, so runs of the test get the same frames. The distribution's mapping is up
    // to the standard library, so another library may give other lengths.
    std::mt19937 dice(77);
    std::uniform_int_distribution<int> micros(8000, 40000);
    std::vector<double> frames;
    for (size_t i = 0; i < count; ++i) {
        // Neighbouring frames differ in i % 7, so two equal throws still give lengths at least 0.1
        // microseconds apart.
        frames.push_back(micros(dice) / 1e6 + 1e-7 * (i % 7));
    }
    return frames;
}

TEST_F(ReplaySessionTest, ARunRecordedOnIrregularFramesReplaysExactlyAtSixtyFrames) {
    LevelPlay play(0);
    ASSERT_TRUE(play.ok());
    play.vehicle().AddComponent<MissionAutopilot>();
    // Twenty seconds or so of the autopilot's driving at a window's uneven pace, then saved
    // mid-run as a tester would.
    for (double seconds : IrregularFrames(800)) {
        play.engine().Frame(seconds);
    }
    ASSERT_NE(ReplaySession::CurrentOrLastRun(), nullptr);
    // A copy, because the session goes on to another run after the restart while the checks below
    // still need this one.
    const RunRecording run = *ReplaySession::CurrentOrLastRun();
    EXPECT_EQ(run.end.outcome, RunOutcome::Unfinished);
    EXPECT_GT(glm::distance(run.poses.front().position, run.end.pose.position), 30.0f)
        << "the truck drove";
    EXPECT_GT(run.missionSeconds(), 10.0);

    std::string error;
    // The request has to come before the restart, which is what starts the level as a replay.
    ASSERT_TRUE(ReplaySession::Request(run, &error)) << error;
    play.Restart();
    // The spare 60 frames leave room to finish, and the limit ends the loop if the replay never
    // does.
    const size_t limit = run.frames.size() + 60;
    for (size_t frame = 0; frame < limit && !ReplaySession::Verdict().finished; ++frame) {
        // About 860 even frames are only 14.3 s, less than the 19 s or so recorded, so the replay
        // can finish in time only by using the recorded frame lengths.
        play.engine().Frame(1.0 / 60.0);
    }
    const ReplayVerdict verdict = ReplaySession::Verdict();
    EXPECT_TRUE(verdict.finished);
    EXPECT_TRUE(verdict.asRecorded) << verdict.mismatch;
    EXPECT_TRUE(verdict.hashMatches);
    // Compared with zero and no tolerance: the truck must end on the very same coordinates.
    EXPECT_EQ(glm::distance(play.vehicle().transform().position(), run.end.pose.position), 0.0f);
}

TEST_F(ReplaySessionTest, AReplayThatStrayShowsWhereAndLogsIt) {
    LevelPlay play(0);
    ASSERT_TRUE(play.ok());
    play.vehicle().AddComponent<MissionAutopilot>();
    for (int frame = 0; frame < 600; ++frame) {
        play.engine().Frame(LevelPlay::kFrameSeconds);
    }
    RunRecording run = *ReplaySession::CurrentOrLastRun();
    // Half way, the truck let go of the throttle: the replay must end elsewhere.
    for (size_t step = run.controls.size() / 2; step < run.controls.size(); ++step) {
        // Only the controls change. The recorded end stays as it was, so the truck no longer
        // reaches it.
        run.controls[step].throttle = 0;
    }
    ASSERT_TRUE(ReplaySession::Request(run));
    play.Restart();
    // Empties the log of earlier lines, so the single error expected below can come only from the
    // replay.
    Log::TakeRecorded();
    for (size_t frame = 0; frame < run.frames.size() + 60 && !ReplaySession::Verdict().finished;
         ++frame) {
        play.engine().Frame(LevelPlay::kFrameSeconds);
    }
    const ReplayVerdict verdict = ReplaySession::Verdict();
    EXPECT_TRUE(verdict.finished);
    EXPECT_FALSE(verdict.asRecorded);
    EXPECT_NE(verdict.mismatch.find("the truck ended"), std::string::npos) << verdict.mismatch;
    const std::vector<std::string> errors = testing::TakeLogLines(Log::Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The replay of level 1 did not finish as recorded: " + verdict.mismatch);
}

TEST_F(ReplaySessionTest, InAReplayTheObjectiveClosesWhenTheRecordingDidNotWhenPressed) {
    // Declared outside the block so that the recording outlives the first game, which is gone
    // before the second engine is made.
    RunRecording run;
    {
        // The level is started as the game starts it: the objective closed after 60 frames.
        LevelPlay play(0);
        for (int frame = 0; frame < 60; ++frame) {
            play.engine().Frame(LevelPlay::kFrameSeconds);
        }
        run = *ReplaySession::CurrentOrLastRun();
    }
    ASSERT_EQ(run.events.size(), 1u);
    const std::uint32_t closed = run.events[0].frame;
    ASSERT_TRUE(ReplaySession::Request(run));
    // A plain engine, so the test steps the replay from its first frame with the objective still
    // open.
    Engine engine;
    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    GameObject* objective = engine.FindByPath("Canvas/ObjectiveScreen");
    ASSERT_NE(objective, nullptr);
    // Runs frames 0 to closed - 1, which must leave the objective open in spite of the press in
    // frame 5.
    for (std::uint32_t frame = 0; frame < closed; ++frame) {
        engine.Frame(LevelPlay::kFrameSeconds);
        if (frame == 5) {
            GameManager::Instance->RemoveObjective();  // the viewer presses close
        }
    }
    EXPECT_TRUE(objective->activeSelf()) << "closed early by a press";
    EXPECT_FALSE(Timer::Instance->isRunning);
    // This is the frame numbered closed, where the recorded event falls due; the timer starts
    // along with it.
    engine.Frame(LevelPlay::kFrameSeconds);
    EXPECT_FALSE(objective->activeSelf()) << "not closed when the recording did";
    EXPECT_TRUE(Timer::Instance->isRunning);
}

TEST_F(ReplaySessionTest, ARunOfOtherContentIsRefusedWithAClearLine) {
    // The first refusal message below names 15 levels, so it also needs the count to be exactly
    // that.
    ASSERT_GE(InstalledLevels::All().size(), 15u);
    RunRecording good;
    good.level = 1;
    good.vehicle = InstalledLevels::All()[1].vehicle;
    good.content = InstalledLevels::All()[1].content;
    std::string error;
    ASSERT_TRUE(ReplaySession::Request(good, &error)) << error;
    // Withdrawn so that IsReplay in the cases below speaks for the refused request and not for
    // this one.
    ReplaySession::CancelRequest();
    EXPECT_FALSE(ReplaySession::IsReplay());

    const struct {
        // Levels are numbered from 0 in a recording and from 1 in messages, so 40 reads as level
        // 41. Flipping one bit of the content value is enough to make it another version.
        const char* what;
        void (*change)(RunRecording&);
        const char* expected;
    } kCases[] = {
        {"a level this game lacks", [](RunRecording& run) { run.level = 40; },
         "this run is of level 41, and this game has 15 levels"},
        {"another vehicle", [](RunRecording& run) { run.vehicle = "Tractor"; },
         "this run drives the Tractor on level 2, where this game has the "},
        {"other content", [](RunRecording& run) { run.content ^= 1; },
         "this run was recorded on another version of level 2"},
    };
    for (const auto& c : kCases) {
        // Starting from the good run leaves one difference per case, so a refusal can have only
        // that cause.
        RunRecording run = good;
        c.change(run);
        error.clear();
        EXPECT_FALSE(ReplaySession::Request(run, &error)) << c.what;
        // rfind from position 0 tests for a prefix; the vehicle message goes on with a name that
        // the table leaves out.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << ": " << error;
        EXPECT_FALSE(ReplaySession::IsReplay()) << c.what;
    }
}

}  // namespace
}  // namespace lockhaul
