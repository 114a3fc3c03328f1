#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "replay/installed_levels.hpp"
#include "replay/replay_store.hpp"
#include "replay/run_codec.hpp"
#include "support/log_lines.hpp"
#include "support/run_samples.hpp"

namespace lockhaul {
namespace {

using testing::SampleRun;
using testing::SteeringStyle;
using Kind = ReplayStore::Kind;

class ReplayStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        Log::TakeRecorded();
    }
    void TearDown() override { Log::SetEcho(true); }

    // A short run of level 3 ending as `outcome` with the countdown started `seconds` before.
    static RunRecording Run(RunOutcome outcome, double seconds, std::uint32_t seed) {
        RunRecording run = SampleRun(seconds + 2, SteeringStyle::Buttons, seed);
        run.startStep = static_cast<std::int64_t>(run.controls.size()) -
                        static_cast<std::int64_t>(seconds / RunRecording::kStepSeconds);
        run.end.outcome = outcome;
        // Made on this installation's level 4, as a run the game recorded would be.
        const InstalledLevels::Level& installed = InstalledLevels::All().at(3);
        run.vehicle = installed.vehicle;
        run.content = installed.content;
        return run;
    }

    static std::uint64_t SeedOf(Kind kind) {
        const std::optional<RunRecording> run = ReplayStore::Load(3, kind);
        return run ? run->seed : 0;
    }
};

TEST_F(ReplayStoreTest, TheBestIsTheFastestWinAndTheLastIsTheLatestFinishedRun) {
    const struct {
        RunOutcome outcome;
        double seconds;
        std::uint32_t seed;
        std::uint32_t bestAfter;  // the seed of the run kept as best then, 0 for none
        std::uint32_t lastAfter;
    } kOffers[] = {
        {RunOutcome::Failed, 20, 1, 0, 1},      // a loss is a last run, never a best
        {RunOutcome::Completed, 60, 2, 2, 2},   // the first win is the best
        {RunOutcome::Completed, 70, 3, 2, 3},   // a slower win is only the last
        {RunOutcome::TimeUp, 180, 4, 2, 4},     // time up too
        {RunOutcome::Completed, 50, 5, 5, 5},   // a faster win takes the best
        {RunOutcome::Completed, 50, 6, 5, 6},   // as fast is not better
        {RunOutcome::Unfinished, 10, 7, 5, 6},  // a run left before its end is not kept
    };
    for (const auto& offer : kOffers) {
        EXPECT_TRUE(ReplayStore::Offer(Run(offer.outcome, offer.seconds, offer.seed)));
        const std::uint64_t seedBit = 0x1234567890abcdefull;
        EXPECT_EQ(SeedOf(Kind::Best), offer.bestAfter ? seedBit ^ offer.bestAfter : 0)
            << "after the run of seed " << offer.seed;
        EXPECT_EQ(SeedOf(Kind::Last), seedBit ^ offer.lastAfter)
            << "after the run of seed " << offer.seed;
    }
    // Another level is untouched.
    EXPECT_FALSE(ReplayStore::Has(4, Kind::Best));
    EXPECT_FALSE(ReplayStore::Has(4, Kind::Last));
}

TEST_F(ReplayStoreTest, AStoredRunComesBackAsItWasOffered) {
    const RunRecording run = Run(RunOutcome::Completed, 30, 9);
    ReplayStore::Offer(run);
    const std::optional<RunRecording> best = ReplayStore::Load(3, Kind::Best);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->controls, run.controls);
    EXPECT_EQ(best->frames, run.frames);
    EXPECT_EQ(best->end, run.end);
}

TEST_F(ReplayStoreTest, ADamagedStoredRunIsRefusedLoggedAndKeptAside) {
    const struct {
        const char* what;
        std::string bytes;
    } kDamaged[] = {
        {"cut short", RunCodec::Encode(Run(RunOutcome::Completed, 30, 1)).substr(0, 40)},
        {"not a run", "hello"},
        // Whole, but of another level than the key says.
        {"another level's run",
         [] {
             RunRecording run = Run(RunOutcome::Completed, 30, 1);
             run.level = 5;
             return RunCodec::Encode(run);
         }()},
        // Whole, but recorded on another version of the level: it would not play the same.
        {"another version's run",
         [] {
             RunRecording run = Run(RunOutcome::Completed, 30, 1);
             run.content ^= 1;
             return RunCodec::Encode(run);
         }()},
    };
    for (const auto& damaged : kDamaged) {
        Prefs::SetString(ReplayStore::Key(3, Kind::Best), damaged.bytes);
        ASSERT_TRUE(ReplayStore::Has(3, Kind::Best));
        Log::TakeRecorded();
        EXPECT_FALSE(ReplayStore::Load(3, Kind::Best)) << damaged.what;
        const std::vector<std::string> errors = testing::TakeLogLines(Log::Level::Error);
        ASSERT_EQ(errors.size(), 1u) << damaged.what;
        EXPECT_NE(errors[0].find("The stored best run of level 4 is refused"), std::string::npos)
            << errors[0];
        EXPECT_EQ(Prefs::GetString(ReplayStore::DamagedKey(3, Kind::Best)), damaged.bytes)
            << damaged.what << ": the damaged bytes are kept";
        EXPECT_FALSE(ReplayStore::Has(3, Kind::Best)) << "asked again, it is simply absent";
        EXPECT_TRUE(testing::TakeLogLines(Log::Level::Error).empty());
    }
    // The next win is the best again.
    ReplayStore::Offer(Run(RunOutcome::Completed, 80, 2));
    EXPECT_EQ(SeedOf(Kind::Best), 0x1234567890abcdefull ^ 2);
}

}  // namespace
}  // namespace lockhaul
