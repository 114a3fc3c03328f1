/*
 * Checks the video network, whose calls are static and work on placements looked up by name. After
 * Initialize, a placement becomes ready after its delay or by command, its content is fetched and
 * shown, and the result reaches an optional callback once. Being ready, having content and being
 * showable are separate conditions, and several tests set one without another. A show that cannot
 * start reports failure at a later tick, so its callback does not run inside Show.
 */
#include "platform/adnet/video_network.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/adnet/adnet_test_fixture.hpp"

namespace lockhaul::adnet {
namespace {

class AdNetVideoTest : public AdNetTest {
protected:
    // Starts the network in manual mode with `placement` ready.
    static PlacementContent ReadyContent(const std::string& placement) {
        // Initialize must come before SetVideoReady, because readiness given earlier is lost. It
        // may be called twice in one test: a further Initialize is recorded but changes nothing.
        // An unknown placement makes value() throw.
        Sim().SetManual(true);
        VideoNetwork::Initialize("game-1", true);
        Sim().SetVideoReady(placement, true);
        return VideoNetwork::GetPlacementContent(placement).value();
    }
};

TEST_F(AdNetVideoTest, NothingIsReadyBeforeInitialize) {
    RunFrames(600);
    EXPECT_FALSE(VideoNetwork::IsReady("video"));
    EXPECT_FALSE(VideoNetwork::GetPlacementContent("video").has_value());
    // Even an explicit command cannot make a placement ready before the network has started.
    Sim().SetVideoReady("video", true);
    EXPECT_FALSE(VideoNetwork::IsReady("video"));
}

TEST_F(AdNetVideoTest, PlacementsBecomeReadyByThemselvesAfterTheirDelay) {
    VideoNetwork::Initialize("game-1", true);
    // Both delays count from Initialize: "video" takes 60 frames and "rewardedVideo" 120, so the
    // second is still not ready when the first is.
    RunFrames(59);
    EXPECT_FALSE(VideoNetwork::IsReady("video"));
    RunFrames(1);
    EXPECT_TRUE(VideoNetwork::IsReady("video"));
    EXPECT_FALSE(VideoNetwork::IsReady("rewardedVideo"));
    RunFrames(60);
    EXPECT_TRUE(VideoNetwork::IsReady("rewardedVideo"));
}

TEST_F(AdNetVideoTest, ManualModeWaitsForTheCommand) {
    Sim().SetManual(true);
    VideoNetwork::Initialize("game-1", true);
    RunFrames(600);
    EXPECT_FALSE(VideoNetwork::IsReady("video"));
    EXPECT_TRUE(Sim().SetVideoReady("video", true).Succeeded());
    EXPECT_TRUE(VideoNetwork::IsReady("video"));
    // The command affects only the placement it names.
    EXPECT_FALSE(VideoNetwork::IsReady("rewardedVideo"));
}

TEST_F(AdNetVideoTest, SetNotReadyHoldsEvenInAutoMode) {
    VideoNetwork::Initialize("game-1", true);
    RunFrames(60);
    ASSERT_TRUE(VideoNetwork::IsReady("video"));
    // Turning readiness off must also stop the automatic refill. The 600 frames that follow are
    // ten times the delay that made the placement ready.
    Sim().SetVideoReady("video", false);
    RunFrames(600);
    EXPECT_FALSE(VideoNetwork::IsReady("video"));
}

TEST_F(AdNetVideoTest, UnknownPlacementsAreNeitherReadyNorSettable) {
    VideoNetwork::Initialize("game-1", true);
    RunFrames(600);
    EXPECT_FALSE(VideoNetwork::IsReady("banner"));
    EXPECT_FALSE(VideoNetwork::GetPlacementContent("banner").has_value());
    // The command does not create the placement; it reports an error that names it.
    EXPECT_EQ(Sim().SetVideoReady("banner", true).error, "no placement banner");
}

TEST_F(AdNetVideoTest, FinishCallbackGetsEachResultOnce) {
    for (ShowResult result : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
        // Each pass starts fresh, so an earlier pass leaves no video or readiness behind. Reset
        // also ends manual mode, which ReadyContent switches back on.
        Sim().Reset();
        PlacementContent content = ReadyContent("rewardedVideo");
        std::vector<ShowResult> results;
        VideoNetwork::Show(content, [&](ShowResult r) { results.push_back(r); });
        // Passing frames must not end the video, since only EndVideo supplies a result.
        RunFrames(10);
        EXPECT_TRUE(results.empty()) << "ended before the viewer did";
        EXPECT_TRUE(Sim().EndVideo(result).Succeeded());
        EXPECT_EQ(Sim().EndVideo(result).error, "nothing on screen");
        // Extra frames would expose a callback that was delivered a second time by a later tick.
        RunFrames(10);
        EXPECT_EQ(results, std::vector<ShowResult>{result}) << ShowResultName(result);
    }
}

TEST_F(AdNetVideoTest, ShowWithoutCallbackEndsQuietly) {
    PlacementContent content = ReadyContent("video");
    // The callback is optional, so ending this video must work with nobody to tell.
    VideoNetwork::Show(content);
    ScreenView screen = Sim().Screen();
    ASSERT_EQ(screen.fullScreen.size(), 1u);
    EXPECT_EQ(screen.fullScreen[0].kind, ScreenAdKind::Video);
    EXPECT_EQ(screen.fullScreen[0].source, "video");
    EXPECT_TRUE(Sim().EndVideo(ShowResult::Finished).Succeeded());
    EXPECT_TRUE(Sim().Screen().fullScreen.empty());
}

TEST_F(AdNetVideoTest, ShowThatCannotStartFailsAtTheNextTickNotInsideShow) {
    Sim().SetManual(true);
    VideoNetwork::Initialize("game-1", true);
    // Content can be fetched for a known placement once the network has started, even when no ad
    // is ready. That is how this test obtains content whose show must fail.
    PlacementContent content = VideoNetwork::GetPlacementContent("video").value();
    std::vector<ShowResult> results;
    VideoNetwork::Show(content, [&](ShowResult r) { results.push_back(r); });
    // The failure is held back until the next tick, so callers can finish their own work after
    // Show before the callback runs.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(Sim().Screen().fullScreen.empty());
    Sim().Tick(kFrameSeconds);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
    // The failure has been delivered and must not be repeated on later frames.
    RunFrames(5);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(AdNetVideoTest, ContentThatIsNotShowableIsNeverShown) {
    AdNetConfig config = Sim().Config();
    // Marks the content as not showable, which is independent of readiness: below, IsReady is true
    // while IsShowableAd is false, and Show puts nothing on screen.
    config.placements["video"].showable = false;
    Sim().SetConfig(config);
    PlacementContent content = ReadyContent("video");
    EXPECT_FALSE(content.IsShowableAd());
    EXPECT_TRUE(VideoNetwork::IsReady("video"));
    VideoNetwork::Show(content);
    EXPECT_TRUE(Sim().Screen().fullScreen.empty());
    // The setting belongs to one placement, so the other stays showable.
    EXPECT_TRUE(ReadyContent("rewardedVideo").IsShowableAd());
}

TEST_F(AdNetVideoTest, AShowUsesTheAdUpAndTheNextArrivesAfterTheDelay) {
    VideoNetwork::Initialize("game-1", true);
    RunFrames(60);
    // Showing uses the ad up at once and starts the delay again from here. The next one arrives 60
    // frames later, although the video was never ended.
    VideoNetwork::Show(VideoNetwork::GetPlacementContent("video").value());
    EXPECT_FALSE(VideoNetwork::IsReady("video"));
    RunFrames(59);
    EXPECT_FALSE(VideoNetwork::IsReady("video"));
    RunFrames(1);
    EXPECT_TRUE(VideoNetwork::IsReady("video"));
}

TEST_F(AdNetVideoTest, OnlyOneVideoAtATime) {
    PlacementContent video = ReadyContent("video");
    PlacementContent rewarded = ReadyContent("rewardedVideo");
    VideoNetwork::Show(video);
    std::vector<ShowResult> results;
    // Refused because the first video is still on screen. The caller hears Failed at the next
    // tick, and the placement keeps its ad for a later attempt.
    VideoNetwork::Show(rewarded, [&](ShowResult r) { results.push_back(r); });
    Sim().Tick(kFrameSeconds);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_EQ(Sim().Screen().fullScreen.size(), 1u);
    EXPECT_TRUE(VideoNetwork::IsReady("rewardedVideo")) << "a refused show uses nothing up";
}

TEST_F(AdNetVideoTest, InitializeCountsOnceButEveryCallIsRecorded) {
    VideoNetwork::Initialize("game-1", true);
    // The second call brings no further start, yet it is recorded with its own arguments.
    VideoNetwork::Initialize("game-2", false);
    EXPECT_TRUE(VideoNetwork::IsInitialized());
    EXPECT_EQ(Sim().TakeRecord(),
              (std::vector<std::string>{"video init game-1 true", "video init game-2 false"}));
}

TEST_F(AdNetVideoTest, EmptyGameIdIsAnErrorAndStartsNothing) {
    VideoNetwork::Initialize("", true);
    EXPECT_FALSE(VideoNetwork::IsInitialized());
    EXPECT_EQ(ErrorLines().size(), 1u);
    RunFrames(600);
    EXPECT_FALSE(VideoNetwork::IsReady("video"));
    // The refused call must not use up the single start, so a later valid one still works.
    VideoNetwork::Initialize("game-1", true);
    EXPECT_TRUE(VideoNetwork::IsInitialized());
}

}  // namespace
}  // namespace lockhaul::adnet
