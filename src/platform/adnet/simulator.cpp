/*
 * Plays both ad networks in memory. Ad objects queue their loads here; Tick counts the delays
 * down, draws whether a load is filled and hands the outcome back through FinishLoad. Ads being
 * shown move to a separate list, where the control functions close them, pay rewards or end
 * videos. Video placements run their own ready countdown once the network is initialized. Handlers
 * can call back into the simulator, so entries are taken out of the lists before events are
 * raised.
 */
#include "platform/adnet/simulator.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/adnet/banner_view.hpp"
#include "platform/adnet/interstitial_ad.hpp"
#include "platform/adnet/reward_based_video_ad.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul::adnet {
namespace {

// Frame steps such as 1/60 s do not add up exactly to a configured delay; without this slack a
// 0.5 s load would complete one frame late.
constexpr double kDelaySlackSeconds = 1e-6;

// Bounded so that a run that never takes its record does not grow without limit; small (about
// 80 KB), so such a run reaches its full size within a few hundred scene changes.
constexpr std::size_t kMaxRecordLines = 1000;

constexpr std::string_view kNothingWaiting = "nothing waiting";
constexpr std::string_view kNothingOnScreen = "nothing on screen";

// Reduces the three handle types to one plain address, so that loads can be matched to an ad by
// identity whatever its kind.
const void* AddressOf(
    const std::variant<std::shared_ptr<InterstitialAd>, std::shared_ptr<BannerView>,
                       std::shared_ptr<RewardBasedVideoAd>>& target) {
    return std::visit([](const auto& ad) -> const void* { return ad.get(); }, target);
}

}  // namespace

Simulator& Simulator::Get() {
    static Simulator simulator;
    return simulator;
}

// Members are initialized in declaration order, so `config_` must be declared before `random_` for
// the seed to be valid here.
Simulator::Simulator() : random_(config_.seed) {
    ResetPlacements();
}

void Simulator::Reset() {
    // Moved out first, so that whatever the dropped handles and callbacks release on destruction
    // sees a simulation already in its fresh state.
    auto pending = std::move(pending_);
    auto shown = std::move(shown_);
    auto banners = std::move(banners_);
    auto rewarded = std::move(rewarded_);
    auto due = std::move(dueCallbacks_);
    // A moved-from container is valid but its contents are unspecified, so each is cleared
    // explicitly.
    pending_.clear();
    shown_.clear();
    banners_.clear();
    rewarded_.reset();
    dueCallbacks_.clear();
    record_.clear();
    manual_ = false;
    videoInitialized_ = false;
    config_ = AdNetConfig{};
    random_.seed(config_.seed);
    ResetPlacements();
}

// Restarts the fill draws and the placement countdowns. Loads already queued keep the delay they
// were given, though their fill chance and message are read on completion and so come from the new
// configuration.
void Simulator::SetConfig(AdNetConfig config) {
    config_ = std::move(config);
    random_.seed(config_.seed);
    ResetPlacements();
}

void Simulator::LoadConfigFile(const std::filesystem::path& path) {
    SetConfig(AdNetConfig::LoadFile(path));
}

// Stored in the configuration as well, so that it agrees with the generator; placements are not
// touched.
void Simulator::SetSeed(std::uint64_t seed) {
    config_.seed = seed;
    random_.seed(seed);
}

// Placements start out neither ready nor held, with their full delay still to run.
void Simulator::ResetPlacements() {
    placements_.clear();
    for (const auto& [id, placement] : config_.placements) {
        placements_[id] = PlacementState{placement, false, false, placement.readyDelaySeconds};
    }
}

void Simulator::Tick(double unscaledSeconds) {
    // A negative, infinite or NaN frame time counts as zero: waiting callbacks still run, but no
    // delay gets shorter.
    const double step =
        std::isfinite(unscaledSeconds) && unscaledSeconds > 0.0 ? unscaledSeconds : 0.0;

    std::vector<std::function<void()>> due;
    // Swapped out first, so a callback that triggers another refused show adds to the next tick's
    // list and not to the one being walked.
    due.swap(dueCallbacks_);
    for (auto& callback : due) {
        callback();
    }
    // Manual mode still delivers the callbacks above but freezes the delays; loads then wait for
    // CompleteOldestLoad or FailOldestLoad.
    if (manual_) {
        return;
    }

    // Loads requested by this tick's own events wait for the next tick, so that a chain of
    // zero-delay failures cannot spin inside one frame.
    const std::uint64_t firstNewId = nextId_;
    for (PendingLoad& load : pending_) {
        load.remainingSeconds -= step;
    }
    // Searches from the front again after each load, because Finish runs handlers that may queue
    // or forget loads and so invalidate iterators.
    for (;;) {
        auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingLoad& load) {
            return load.id < firstNewId && load.remainingSeconds <= kDelaySlackSeconds;
        });
        if (it == pending_.end()) {
            break;
        }
        // Taken off the list before Finish, so IsLoading is already false when a failure handler
        // runs and its retry is queued instead of being joined to the finished load.
        PendingLoad load = std::move(*it);
        pending_.erase(it);
        const AdNetConfig::PrimaryAd& settings = config_.Primary(KindOf(load.target));
        const bool filled = DrawFill(settings.fill);
        // Copied, since a handler may replace the configuration while the message is still in use.
        const std::string message = settings.failureMessage;
        Finish(std::move(load), filled, message);
    }

    if (videoInitialized_) {
        for (auto& [id, placement] : placements_) {
            // A ready placement has nothing left to count. A held one was switched off by
            // SetVideoReady and must not come back through its countdown.
            if (placement.ready || placement.held) {
                continue;
            }
            placement.remainingSeconds -= step;
            if (placement.remainingSeconds <= kDelaySlackSeconds) {
                placement.ready = true;
                placement.remainingSeconds = 0.0;
            }
        }
    }
}

// Remaining delays are kept, so switching manual mode off resumes them where they stopped.
void Simulator::SetManual(bool manual) {
    manual_ = manual;
}

std::size_t Simulator::PendingLoads(AdKind kind) const {
    return static_cast<std::size_t>(
        std::count_if(pending_.begin(), pending_.end(),
                      [&](const PendingLoad& load) { return KindOf(load.target) == kind; }));
}

// Fills the load whatever its remaining delay and its configured chance. No random number is
// drawn, so later automatic fills are not shifted.
ControlResult Simulator::CompleteOldestLoad(AdKind kind) {
    std::optional<std::size_t> index = OldestLoad(kind);
    if (!index) {
        return ControlResult::Failure(std::string(kNothingWaiting));
    }
    PendingLoad load = std::move(pending_[*index]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(*index));
    Finish(std::move(load), true, {});
    return ControlResult::Success();
}

// The message reaches interstitials and banners; a rewarded load drops it, as its failure raises
// no event.
ControlResult Simulator::FailOldestLoad(AdKind kind, const std::string& message) {
    std::optional<std::size_t> index = OldestLoad(kind);
    if (!index) {
        return ControlResult::Failure(std::string(kNothingWaiting));
    }
    PendingLoad load = std::move(pending_[*index]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(*index));
    Finish(std::move(load), false, message);
    return ControlResult::Success();
}

ControlResult Simulator::CloseShown(AdKind kind) {
    if (kind == AdKind::Banner) {
        for (auto it = banners_.rbegin(); it != banners_.rend(); ++it) {
            if ((*it)->IsDisplayed()) {
                // A handle of its own, because the handler may destroy the banner, which erases it
                // from `banners_`. Unless the handler does so, the banner stays on screen: the
                // event reports a return from its ad screen.
                std::shared_ptr<BannerView> banner = *it;
                banner->RaiseClosed();
                return ControlResult::Success();
            }
        }
        return ControlResult::Failure(std::string(kNothingOnScreen));
    }
    const ScreenAdKind screenKind =
        kind == AdKind::Interstitial ? ScreenAdKind::Interstitial : ScreenAdKind::Rewarded;
    std::optional<std::size_t> index = TopShown(screenKind);
    if (!index) {
        return ControlResult::Failure(std::string(kNothingOnScreen));
    }
    // Removed before the event, so the handler finds the ad gone and can show another; the local
    // entry keeps the object alive meanwhile.
    ShownAd ad = std::move(shown_[*index]);
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(*index));
    if (ad.interstitial) {
        ad.interstitial->RaiseClosed();
    } else if (ad.rewarded) {
        ad.rewarded->RaiseClosed();
    }
    return ControlResult::Success();
}

ControlResult Simulator::EarnReward() {
    std::optional<std::size_t> index = TopShown(ScreenAdKind::Rewarded);
    if (!index) {
        return ControlResult::Failure(std::string(kNothingOnScreen));
    }
    ShownAd& ad = shown_[*index];
    if (ad.view.rewardEarned) {
        return ControlResult::Failure("reward already earned");
    }
    // Set before the event, so a handler that calls EarnReward again for this view is refused. The
    // ad stays on screen until CloseShown.
    ad.view.rewardEarned = true;
    // Copies: the handlers may show, close or load ads and so move the entry.
    std::shared_ptr<RewardBasedVideoAd> rewarded = ad.rewarded;
    const AdNetConfig::Reward reward = config_.reward;
    rewarded->RaiseRewarded(reward.type, reward.amount);
    return ControlResult::Success();
}

// Overrides the countdown: false holds the placement back until it is set to true or the
// placements are reset. Before InitializeVideo the flag is stored, but IsVideoReady still answers
// false.
ControlResult Simulator::SetVideoReady(std::string_view placementId, bool ready) {
    auto it = placements_.find(placementId);
    if (it == placements_.end()) {
        return ControlResult::Failure("no placement " + std::string(placementId));
    }
    it->second.ready = ready;
    it->second.held = !ready;
    return ControlResult::Success();
}

ControlResult Simulator::EndVideo(ShowResult result) {
    std::optional<std::size_t> index = TopShown(ScreenAdKind::Video);
    if (!index) {
        return ControlResult::Failure(std::string(kNothingOnScreen));
    }
    // Removed before the callback, because ShowVideo refuses while a video is on screen and the
    // callback may want to start the next one.
    ShownAd ad = std::move(shown_[*index]);
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(*index));
    if (ad.onFinish) {
        ad.onFinish(result);
    }
    return ControlResult::Success();
}

std::vector<std::string> Simulator::TakeRecord() {
    std::vector<std::string> lines;
    lines.swap(record_);
    return lines;
}

ScreenView Simulator::Screen() const {
    ScreenView view;
    for (const ShownAd& ad : shown_) {
        view.fullScreen.push_back(ad.view);
    }
    // Hidden banners remain in the list and keep their place, so Show brings them back in the same
    // order.
    for (const auto& banner : banners_) {
        if (banner->IsDisplayed()) {
            view.banners.push_back(
                DisplayedBanner{banner->id_, banner->UnitId(), banner->Position(), banner->Size()});
        }
    }
    return view;
}

void Simulator::Record(std::string line) {
    // Drops the oldest half in one go, so the remaining lines are not shifted on each call: at
    // 1000 lines the first 500 go, and the new line makes 501.
    if (record_.size() >= kMaxRecordLines) {
        record_.erase(record_.begin(),
                      record_.begin() + static_cast<std::ptrdiff_t>(kMaxRecordLines / 2));
    }
    record_.push_back(std::move(line));
}

bool Simulator::IsLoading(const void* ad) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const PendingLoad& load) { return AddressOf(load.target) == ad; });
}

void Simulator::QueueLoad(LoadTarget target, std::string unitId) {
    // The delay is fixed when the load is queued. The kind has to be read before `target` is moved
    // into the entry.
    const double delay = config_.Primary(KindOf(target)).loadDelaySeconds;
    pending_.push_back(PendingLoad{NextId(), std::move(target), std::move(unitId), delay});
}

// Drops the pending load as well as the kept handle, so no outcome arrives for a destroyed banner.
void Simulator::Forget(const BannerView* banner) {
    std::erase_if(pending_,
                  [&](const PendingLoad& load) { return AddressOf(load.target) == banner; });
    std::erase_if(banners_, [&](const auto& kept) { return kept.get() == banner; });
}

void Simulator::KeepBanner(std::shared_ptr<BannerView> banner) {
    // A banner that loads again is already listed; adding it twice would draw it twice.
    if (std::find(banners_.begin(), banners_.end(), banner) == banners_.end()) {
        banners_.push_back(std::move(banner));
    }
}

void Simulator::PutOnScreen(std::shared_ptr<InterstitialAd> ad) {
    ShownAd shown;
    shown.view = FullScreenAd{NextId(), ScreenAdKind::Interstitial, ad->UnitId(), 0.0, false};
    shown.interstitial = std::move(ad);
    shown_.push_back(std::move(shown));
}

void Simulator::PutOnScreen(std::shared_ptr<RewardBasedVideoAd> ad) {
    ShownAd shown;
    shown.view = FullScreenAd{NextId(), ScreenAdKind::Rewarded, ad->UnitId(),
                              config_.reward.lengthSeconds, false};
    shown.rewarded = std::move(ad);
    shown_.push_back(std::move(shown));
}

// Created on first request. After Reset the next call makes a new object, and handles taken
// earlier still point to the old one.
std::shared_ptr<RewardBasedVideoAd> Simulator::RewardedInstance() {
    if (!rewarded_) {
        rewarded_ = std::shared_ptr<RewardBasedVideoAd>(new RewardBasedVideoAd());
    }
    return rewarded_;
}

void Simulator::InitializeVideo(const std::string& gameId, bool testMode) {
    Record("video init " + gameId + (testMode ? " true" : " false"));
    if (videoInitialized_) {
        return;
    }
    // An empty id leaves the network uninitialized, so a later call with a proper id still takes
    // effect.
    if (gameId.empty()) {
        Log::Error("Video ad network: Initialize needs a game id; no ads will be served");
        return;
    }
    videoInitialized_ = true;
}

bool Simulator::IsVideoReady(std::string_view placementId) const {
    auto it = placements_.find(placementId);
    return videoInitialized_ && it != placements_.end() && it->second.ready;
}

// Readiness plays no part: content is handed out for a known placement as soon as the network is
// initialized.
std::optional<PlacementContent> Simulator::ContentOf(std::string_view placementId) const {
    auto it = placements_.find(placementId);
    if (!videoInitialized_ || it == placements_.end()) {
        return std::nullopt;
    }
    return PlacementContent(it->first, it->second.config.showable);
}

void Simulator::ShowVideo(const PlacementContent& content,
                          std::function<void(ShowResult)> onFinish) {
    auto it = placements_.find(content.PlacementId());
    // The showable flag is tested in both places because the content keeps the value from when it
    // was handed out, and the configuration may have changed since. One video at a time can be on
    // screen.
    const bool canShow = videoInitialized_ && it != placements_.end() && it->second.ready &&
                         content.IsShowableAd() && it->second.config.showable &&
                         !TopShown(ScreenAdKind::Video);
    if (!canShow) {
        if (onFinish) {
            // Deferred to the next Tick, so a caller does not get its callback while still inside
            // ShowVideo. A refused show leaves no line in the record.
            dueCallbacks_.push_back(
                [callback = std::move(onFinish)] { callback(ShowResult::Failed); });
        }
        return;
    }
    PlacementState& placement = it->second;
    Record("video show " + content.PlacementId());
    // The shown ad is used up; the network fetches the next one from now on.
    placement.ready = false;
    placement.held = false;
    // The countdown starts at the show, not at its end: the default "rewardedVideo" takes 2.0 s
    // and runs for 5.0 s, so it can be ready again while its video is still on screen.
    placement.remainingSeconds = placement.config.readyDelaySeconds;
    ShownAd shown;
    shown.view = FullScreenAd{NextId(), ScreenAdKind::Video, content.PlacementId(),
                              placement.config.lengthSeconds, false};
    shown.onFinish = std::move(onFinish);
    shown_.push_back(std::move(shown));
}

// The numbers follow the order of the variant's alternatives: interstitial, banner, rewarded.
// Reordering them would change the kinds without a compile error.
AdKind Simulator::KindOf(const LoadTarget& target) {
    switch (target.index()) {
        case 0:
            return AdKind::Interstitial;
        case 1:
            return AdKind::Banner;
        default:
            return AdKind::Rewarded;
    }
}

// Owns the load by value, so the ad outlives its handlers even if they drop the other handles to
// it. The rewarded video receives the unit id in place of the message.
void Simulator::Finish(PendingLoad load, bool filled, const std::string& message) {
    std::visit(
        [&](const auto& ad) {
            using Ad = std::decay_t<decltype(*ad)>;
            if constexpr (std::is_same_v<Ad, RewardBasedVideoAd>) {
                ad->FinishLoad(filled, load.unitId);
            } else {
                ad->FinishLoad(filled, message);
            }
        },
        load.target);
}

bool Simulator::DrawFill(double chance) {
    // Certain outcomes use up no random number, so giving one kind a fill of 1 or 0 changes which
    // draws the other kinds receive.
    if (chance >= 1.0) {
        return true;
    }
    if (chance <= 0.0) {
        return false;
    }
    // 53 random bits as a double in [0, 1): the same sequence on every standard library.
    const double draw = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    // Strictly less, as the draw can be 0 but not 1: with a chance of 0.25, a draw of 0.2 is
    // filled and one of exactly 0.25 is not.
    return draw < chance;
}

// Loads are appended at the back, so the first match is the oldest.
std::optional<std::size_t> Simulator::OldestLoad(AdKind kind) const {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (KindOf(pending_[i].target) == kind) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> Simulator::TopShown(ScreenAdKind kind) const {
    // Compares before decrementing, which keeps the unsigned index from wrapping: a size of 2
    // visits 1 and then 0, and an empty list is not entered.
    for (std::size_t i = shown_.size(); i-- > 0;) {
        if (shown_[i].view.kind == kind) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace lockhaul::adnet
