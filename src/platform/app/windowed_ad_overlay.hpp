#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/adnet/screen_view.hpp"
#include "platform/engine/math.hpp"
#include "platform/ui/ui_rect.hpp"

struct ImDrawList;

namespace lockhaul {

class UiFonts;

/// The ad stand-ins' creatives in the window. A full-screen ad covers the game and takes every
/// press: an interstitial is a test ad with a close button; a rewarded video runs for its length
/// with a countdown and a skip button, pays its reward when it has run (EarnReward) and then
/// offers a close button; a video-network placement offers skip after a few seconds (finishing
/// it as skipped) and a close button at its end (finished). Banners are 320x50 test strips (in
/// layout units of a 1920x1080 canvas) at their positions, catching presses on their strip. Every
/// viewer action goes through the simulator's controls (CloseShown, EarnReward, EndVideo), so the
/// networks raise their events. Ads run on real time: a slowed game does not slow its ads.
class WindowedAdOverlay {
public:
    enum class Action { Close, Skip };
    struct Button {
        UiRect rect;
        Action action;
    };

    /// Advances the topmost full-screen ad by `realDeltaSeconds`; a rewarded video that has run
    /// its length pays its reward.
    void Advance(double realDeltaSeconds);
    /// Whether a full-screen ad is on screen.
    static bool Covering();
    /// A press at `point` (screen pixels) on a `width` x `height` screen. Returns whether the
    /// ads took it; a press on a button does what the button says.
    bool Press(Vec2 point, int width, int height);
    /// The buttons the topmost full-screen ad shows now (none without one).
    std::vector<Button> Buttons(int width, int height) const;
    /// Seconds the full-screen ad `id` has run.
    double Elapsed(uint64_t id) const;
    /// Draws the banners and the full-screen ads (the topmost last) into `list`.
    void Paint(ImDrawList& list, const UiFonts& fonts, int width, int height) const;

    /// Screen pixels per layout unit, as a 1920x1080 canvas matching width and height equally.
    static float Scale(int width, int height);
    /// The strip of a banner on the screen, in pixels.
    static UiRect BannerRect(const adnet::DisplayedBanner& banner, int width, int height);

    /// A video-network placement can be skipped after this many seconds (after half its length
    /// when that is shorter).
    static constexpr double kVideoSkipAfterSeconds = 5;

private:
    std::map<uint64_t, double> elapsed_;
};

}  // namespace lockhaul
