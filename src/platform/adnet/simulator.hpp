#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/adnet/ad_kind.hpp"
#include "platform/adnet/adnet_config.hpp"
#include "platform/adnet/control_result.hpp"
#include "platform/adnet/placement_content.hpp"
#include "platform/adnet/screen_view.hpp"
#include "platform/adnet/show_result.hpp"

namespace lockhaul::adnet {

class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;

/// The in-process simulation behind both ad networks: pending loads, what is on screen, the
/// record of requests and shows, and the controls through which the automation driver and the
/// window play the viewer. Main thread only: every event and callback of the networks is
/// delivered from Tick or from one of the control functions below, on the calling thread.
class Simulator {
public:
    /// The one simulation of the process.
    static Simulator& Get();

    /// Back to a fresh state: default configuration, auto mode, nothing pending, on screen or
    /// recorded, a new shared rewarded-video object, the video network not started.
    void Reset();
    /// Uses `config` from now on: reseeds the fill draws and resets every video placement to not
    /// ready with its own delay. Loads already pending keep their remaining time.
    void SetConfig(AdNetConfig config);
    /// SetConfig with the file's contents; problems are logged and defaults stand in for them.
    void LoadConfigFile(const std::filesystem::path& path);
    const AdNetConfig& Config() const { return config_; }
    /// Reseeds the fill draws (the app passes its --seed here).
    void SetSeed(std::uint64_t seed);

    /// Advances the simulation by one frame of real (unscaled) seconds: delivers pending finish
    /// callbacks, and in auto mode completes the loads that are due and readies placements.
    /// Negative or non-finite values count as 0.
    void Tick(double unscaledSeconds);

    /// Manual mode: no load completes and no placement readies by itself; each waits for a
    /// control command. Switching back to auto resumes the remaining delays.
    void SetManual(bool manual);
    bool IsManual() const { return manual_; }
    /// Number of loads of that kind waiting for their outcome.
    std::size_t PendingLoads(AdKind kind) const;
    /// The oldest waiting load of that kind completes as loaded; "nothing waiting" when none.
    ControlResult CompleteOldestLoad(AdKind kind);
    /// The oldest waiting load of that kind fails with `message`; "nothing waiting" when none.
    /// (The rewarded video has no failure event: its load just ends unloaded.)
    ControlResult FailOldestLoad(AdKind kind, const std::string& message);
    /// The viewer closes the topmost ad of that kind: an interstitial or rewarded video leaves the
    /// screen and raises its closed event; the newest displayed banner raises its closed event
    /// (its ad screen was dismissed) and stays in place. "nothing on screen" when none.
    ControlResult CloseShown(AdKind kind);
    /// The viewer earns the reward of the rewarded video on screen: its rewarded event is raised
    /// with the configured type and amount. "nothing on screen" without one, "reward already
    /// earned" on a second call for the same view.
    ControlResult EarnReward();
    /// Sets the readiness of a placement; one set to not ready stays so, even in auto mode, until
    /// set ready again. "no placement ID" for a placement the configuration does not list.
    ControlResult SetVideoReady(std::string_view placementId, bool ready);
    /// Ends the topmost video on screen with `result`, calling its finish callback if it has one.
    ControlResult EndVideo(ShowResult result);

    /// The ads record since the previous call, oldest first ("primary show interstitial").
    std::vector<std::string> TakeRecord();
    /// What is on screen now.
    ScreenView Screen() const;

private:
    friend class BannerView;
    friend class InterstitialAd;
    friend class RewardBasedVideoAd;
    friend class VideoNetwork;

    using LoadTarget = std::variant<std::shared_ptr<InterstitialAd>, std::shared_ptr<BannerView>,
                                    std::shared_ptr<RewardBasedVideoAd>>;
    struct PendingLoad {
        std::uint64_t id = 0;
        LoadTarget target;
        std::string unitId;  // the rewarded video's unit, given with its load
        double remainingSeconds = 0;
    };
    struct ShownAd {
        FullScreenAd view;
        std::shared_ptr<InterstitialAd> interstitial;
        std::shared_ptr<RewardBasedVideoAd> rewarded;
        std::function<void(ShowResult)> onFinish;  // video only, may be empty
    };
    struct PlacementState {
        AdNetConfig::Placement config;
        bool ready = false;
        bool held = false;  // set not ready by a command: waits for one to become ready
        double remainingSeconds = 0;
    };

    Simulator();

    std::uint64_t NextId() { return nextId_++; }
    void Record(std::string line);
    bool IsLoading(const void* ad) const;
    void QueueLoad(LoadTarget target, std::string unitId = {});
    void Forget(const BannerView* banner);
    void KeepBanner(std::shared_ptr<BannerView> banner);
    void PutOnScreen(std::shared_ptr<InterstitialAd> ad);
    void PutOnScreen(std::shared_ptr<RewardBasedVideoAd> ad);
    std::shared_ptr<RewardBasedVideoAd> RewardedInstance();

    void InitializeVideo(const std::string& gameId, bool testMode);
    bool IsVideoReady(std::string_view placementId) const;
    std::optional<PlacementContent> ContentOf(std::string_view placementId) const;
    void ShowVideo(const PlacementContent& content, std::function<void(ShowResult)> onFinish);

    static AdKind KindOf(const LoadTarget& target);
    void Finish(PendingLoad load, bool filled, const std::string& message);
    bool DrawFill(double chance);
    std::optional<std::size_t> OldestLoad(AdKind kind) const;
    std::optional<std::size_t> TopShown(ScreenAdKind kind) const;
    void ResetPlacements();

    AdNetConfig config_;
    std::mt19937_64 random_;
    bool manual_ = false;
    std::uint64_t nextId_ = 1;
    std::vector<PendingLoad> pending_;
    std::vector<ShownAd> shown_;
    std::vector<std::shared_ptr<BannerView>> banners_;  // loaded and not destroyed
    std::shared_ptr<RewardBasedVideoAd> rewarded_;
    std::vector<std::string> record_;
    bool videoInitialized_ = false;
    std::map<std::string, PlacementState, std::less<>> placements_;
    std::vector<std::function<void()>> dueCallbacks_;  // delivered at the next tick
};

}  // namespace lockhaul::adnet
