/*
 * Runs, draws and takes presses for the simulated ads, reading what is on screen from the
 * simulator whenever it is needed. The one thing remembered here is how long each full-screen ad
 * has run, which Advance adds to and the other methods look up by ad id. Buttons turns that time
 * into what the viewer may press, and both Press and Paint rely on it, so the drawn buttons and
 * the ones that react agree. Advance should run once a frame, since countdowns, rewards and the
 * change from skip to close all follow from its time.
 */
#include "platform/app/windowed_ad_overlay.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/adnet/simulator.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/ui_fonts.hpp"

namespace lockhaul {
namespace {

using adnet::FullScreenAd;
using adnet::ScreenAdKind;

// Layout units of the 1920x1080 reference canvas.
constexpr float kCloseSize = 84;
// Gap between a button and the screen edges it sits against.
constexpr float kMargin = 36;
constexpr float kSkipWidth = 260;
constexpr float kSkipHeight = 88;

// The last entry is the topmost, matching the order in which Paint draws them. The pointer leads
// into `view`, so the caller must keep that view alive while using it.
const FullScreenAd* Top(const adnet::ScreenView& view) {
    return view.fullScreen.empty() ? nullptr : &view.fullScreen.back();
}

// A video can be skipped after a few seconds, or half way through a short one.
double SkipAfter(const FullScreenAd& ad) {
    // A 30 s video can be skipped after 5 s, a 6 s one after 3 s.
    return std::min(WindowedAdOverlay::kVideoSkipAfterSeconds, ad.lengthSeconds * 0.5);
}

// An interstitial has no running phase, and a video of length 0 is over at once. Reaching the
// length exactly counts as over, in step with the reward test in Advance.
bool Running(const FullScreenAd& ad, double elapsed) {
    return ad.kind != ScreenAdKind::Interstitial && elapsed < ad.lengthSeconds;
}

void Report(const adnet::ControlResult& result, const char* what) {
    if (!result.Succeeded()) {
        Log::Error(std::string("Ad ") + what + ": " + result.error);
    }
}

void CenteredText(ImDrawList& list, const UiFonts& fonts, float size, bool bold, ImVec2 centre,
                  ImU32 color, const std::string& text) {
    const ImFont* font = fonts.Pick(size, bold);
    if (!font) {
        return;
    }
    // The huge width limit and the wrap width of 0 measure the text without cutting or wrapping
    // it; half the extent is then taken off to centre it.
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
    list.AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), color,
                 text.c_str());
}

}  // namespace

float WindowedAdOverlay::Scale(int width, int height) {
    // The result is the geometric mean of both ratios: 1920x1080 gives 1, 3840x2160 gives 2 and
    // 3840x1080 gives sqrt(2 * 1), about 1.41. Sizes below 1 count as 1, so the scale stays above
    // 0.
    const float w = static_cast<float>(std::max(width, 1)) / 1920.0f;
    const float h = static_cast<float>(std::max(height, 1)) / 1080.0f;
    return std::sqrt(w * h);
}

UiRect WindowedAdOverlay::BannerRect(const adnet::DisplayedBanner& banner, int width, int height) {
    const float scale = Scale(width, height);
    const float w = static_cast<float>(banner.size.width) * scale;
    const float h = static_cast<float>(banner.size.height) * scale;
    const float screenW = static_cast<float>(width), screenH = static_cast<float>(height);
    // Starts as top centre, and each case changes only the coordinate that differs. A 320x50
    // banner at the bottom centre of a 3840x2160 screen is 640x100 pixels at x = 1600, y = 2060.
    float x = (screenW - w) * 0.5f, y = 0;
    switch (banner.position) {
        case adnet::AdPosition::TopLeft:
            x = 0;
            break;
        case adnet::AdPosition::TopCenter:
            break;
        case adnet::AdPosition::TopRight:
            x = screenW - w;
            break;
        case adnet::AdPosition::Center:
            y = (screenH - h) * 0.5f;
            break;
        case adnet::AdPosition::BottomLeft:
            x = 0;
            y = screenH - h;
            break;
        case adnet::AdPosition::BottomCenter:
            y = screenH - h;
            break;
        case adnet::AdPosition::BottomRight:
            x = screenW - w;
            y = screenH - h;
            break;
    }
    return UiRect{std::round(x), std::round(y), std::round(w), std::round(h)};
}

bool WindowedAdOverlay::Covering() {
    return !adnet::Simulator::Get().Screen().fullScreen.empty();
}

double WindowedAdOverlay::Elapsed(uint64_t id) const {
    // Looks up without inserting: an ad that Advance has not reached yet has run 0 seconds.
    auto it = elapsed_.find(id);
    return it == elapsed_.end() ? 0 : it->second;
}

void WindowedAdOverlay::Advance(double realDeltaSeconds) {
    adnet::Simulator& simulator = adnet::Simulator::Get();
    const adnet::ScreenView view = simulator.Screen();
    // Forget ads that have left the screen.
    for (auto it = elapsed_.begin(); it != elapsed_.end();) {
        const bool shown = std::any_of(view.fullScreen.begin(), view.fullScreen.end(),
                                       [&](const FullScreenAd& ad) { return ad.id == it->first; });
        // erase returns the following entry, so the iterator moves on exactly once either way.
        // Without this sweep the map would keep an entry for each ad it ever timed.
        it = shown ? std::next(it) : elapsed_.erase(it);
    }
    const FullScreenAd* top = Top(view);
    if (!top) {
        return;
    }
    // Only the topmost ad's time grows, so one beneath it stands still until it is on top again. A
    // new id starts from 0.
    double& elapsed = elapsed_[top->id];
    // Negative and non-finite steps add nothing; a single NaN would otherwise stay in the sum for
    // the rest of the ad.
    elapsed += std::isfinite(realDeltaSeconds) ? std::max(realDeltaSeconds, 0.0) : 0.0;
    // Tested on each frame, so the request is repeated for as long as the simulator does not show
    // the reward as earned.
    if (top->kind == ScreenAdKind::Rewarded && !top->rewardEarned &&
        elapsed >= top->lengthSeconds) {
        Report(simulator.EarnReward(), "reward");
    }
}

std::vector<WindowedAdOverlay::Button> WindowedAdOverlay::Buttons(int width, int height) const {
    const adnet::ScreenView view = adnet::Simulator::Get().Screen();
    const FullScreenAd* top = Top(view);
    if (!top) {
        return {};
    }
    const float s = Scale(width, height);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // On a 1920x1080 screen the close button is 84 pixels square at (1800, 36), in the top right
    // corner, and the skip button is 260x88 at (1624, 956), in the bottom right.
    const UiRect close{w - (kMargin + kCloseSize) * s, kMargin * s, kCloseSize * s, kCloseSize * s};
    const UiRect skip{w - (kMargin + kSkipWidth) * s, h - (kMargin + kSkipHeight) * s,
                      kSkipWidth * s, kSkipHeight * s};
    const double elapsed = Elapsed(top->id);
    // Covers interstitials from their first moment and both video kinds once their length has
    // passed.
    if (!Running(*top, elapsed)) {
        return {{close, Action::Close}};
    }
    // Only the video kind has a wait before skipping; a rewarded video gets past this test and
    // offers skip from the start.
    if (top->kind == ScreenAdKind::Video && elapsed < SkipAfter(*top)) {
        return {};
    }
    return {{skip, Action::Skip}};
}

bool WindowedAdOverlay::Press(Vec2 point, int width, int height) {
    adnet::Simulator& simulator = adnet::Simulator::Get();
    const adnet::ScreenView view = simulator.Screen();
    const FullScreenAd* top = Top(view);
    // Banners catch presses only while no full-screen ad is up, because such an ad takes the press
    // wherever it lands.
    if (!top) {
        for (const adnet::DisplayedBanner& banner : view.banners) {
            if (BannerRect(banner, width, height).Contains(point)) {
                return true;  // a banner's strip is the ad's, not the game's
            }
        }
        return false;
    }
    // Uses the same layout and elapsed time as Paint, so a press counts only on a button the ad
    // offers at this moment.
    for (const Button& button : Buttons(width, height)) {
        if (!button.rect.Contains(point)) {
            continue;
        }
        // `top` points into the local view, so it remains valid after a control call has changed
        // the simulator's screen.
        switch (top->kind) {
            case ScreenAdKind::Interstitial:
                Report(simulator.CloseShown(adnet::AdKind::Interstitial), "close");
                break;
            // Skip and close make the same call here. What differs is whether Advance has already
            // requested the reward, which it does only once the full length has run.
            case ScreenAdKind::Rewarded:
                Report(simulator.CloseShown(adnet::AdKind::Rewarded), "close");
                break;
            // This kind must report how it ended, so the button decides between skipped and
            // finished.
            case ScreenAdKind::Video:
                Report(
                    simulator.EndVideo(button.action == Action::Skip ? adnet::ShowResult::Skipped
                                                                     : adnet::ShowResult::Finished),
                    "end");
                break;
        }
        break;
    }
    // A press beside the buttons, or while none is offered yet, is still swallowed and does not
    // reach the game.
    return true;
}

// Draws from back to front: banners, then full-screen ads in list order, then the buttons, so an
// ad hides the banners and nothing covers a button.
void WindowedAdOverlay::Paint(ImDrawList& list, const UiFonts& fonts, int width, int height) const {
    const adnet::ScreenView view = adnet::Simulator::Get().Screen();
    const float s = Scale(width, height);
    for (const adnet::DisplayedBanner& banner : view.banners) {
        const UiRect r = BannerRect(banner, width, height);
        list.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.xMax(), r.yMax()),
                           IM_COL32(250, 250, 250, 255));
        // A square badge as wide as the strip is high. The texts after it are centred in what
        // remains: on a 320x50 strip that is 50 to 320, with its middle at 185.
        list.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.height, r.yMax()),
                           IM_COL32(26, 115, 232, 255));
        CenteredText(list, fonts, r.height * 0.5f, true,
                     ImVec2(r.x + r.height * 0.5f, r.center().y), IM_COL32(255, 255, 255, 255),
                     "Ad");
        // The strip's texts stay inside it whatever the unit's name.
        list.PushClipRect(ImVec2(r.x, r.y), ImVec2(r.xMax(), r.yMax()), true);
        CenteredText(list, fonts, r.height * 0.36f, true,
                     ImVec2(r.x + (r.width + r.height) * 0.5f, r.y + r.height * 0.34f),
                     IM_COL32(32, 33, 36, 255), "Test Ad");
        CenteredText(list, fonts, r.height * 0.26f, false,
                     ImVec2(r.x + (r.width + r.height) * 0.5f, r.y + r.height * 0.72f),
                     IM_COL32(95, 99, 104, 255), "320 x 50 banner");
        list.PopClipRect();
        // The outline is kept at least one pixel thick, since 2 * s drops below that on small
        // windows.
        list.AddRect(ImVec2(r.x, r.y), ImVec2(r.xMax(), r.yMax()), IM_COL32(26, 115, 232, 255), 0,
                     0, std::max(1.0f, 2 * s));
    }
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const FullScreenAd& ad : view.fullScreen) {
        // All four corner colours have full alpha, so the game and any ad beneath are hidden
        // completely.
        list.AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(w, h), IM_COL32(20, 36, 74, 255),
                                     IM_COL32(52, 24, 86, 255), IM_COL32(18, 18, 28, 255),
                                     IM_COL32(14, 22, 44, 255));
        const ImVec2 centre(w * 0.5f, h * 0.42f);
        const char* kind = ad.kind == ScreenAdKind::Interstitial ? "Interstitial"
                           : ad.kind == ScreenAdKind::Rewarded   ? "Rewarded video"
                                                                 : "Video";
        const float cardW = 900 * s, cardH = 420 * s;
        list.AddRectFilled(ImVec2(centre.x - cardW / 2, centre.y - cardH / 2),
                           ImVec2(centre.x + cardW / 2, centre.y + cardH / 2),
                           IM_COL32(255, 255, 255, 28), 28 * s);
        CenteredText(list, fonts, 120 * s, true, ImVec2(centre.x, centre.y - 70 * s),
                     IM_COL32(255, 255, 255, 255), "Test Ad");
        CenteredText(list, fonts, 46 * s, false, ImVec2(centre.x, centre.y + 40 * s),
                     IM_COL32(200, 210, 255, 255), kind);
        CenteredText(list, fonts, 30 * s, false, ImVec2(centre.x, centre.y + 110 * s),
                     IM_COL32(150, 160, 190, 255), ad.source);

        const double elapsed = Elapsed(ad.id);
        // The length test also guards the division for the progress bar. A video without a length
        // gets neither bar nor countdown.
        if (ad.kind != ScreenAdKind::Interstitial && ad.lengthSeconds > 0) {
            const float progress =
                static_cast<float>(std::clamp(elapsed / ad.lengthSeconds, 0.0, 1.0));
            const float barY = h - 14 * s;
            list.AddRectFilled(ImVec2(0, barY), ImVec2(w, h), IM_COL32(255, 255, 255, 40));
            list.AddRectFilled(ImVec2(0, barY), ImVec2(w * progress, h),
                               IM_COL32(255, 196, 0, 255));
            char line[64];
            // Rounded up, so the last 0.2 s still reads 1 and the count does not show 0 while the
            // video is running.
            const int left = static_cast<int>(std::ceil(std::max(ad.lengthSeconds - elapsed, 0.0)));
            if (Running(ad, elapsed)) {
                std::snprintf(line, sizeof line, "%s in %d s",
                              ad.kind == ScreenAdKind::Rewarded ? "Reward" : "Video ends", left);
            } else {
                // Goes by the simulator's flag rather than the time, so "Reward earned" appears
                // only once the simulator has recorded it.
                std::snprintf(line, sizeof line, "%s",
                              ad.kind == ScreenAdKind::Rewarded && ad.rewardEarned
                                  ? "Reward earned"
                                  : "Video finished");
            }
            CenteredText(list, fonts, 40 * s, true, ImVec2(centre.x, h - 100 * s),
                         IM_COL32(255, 255, 255, 230), line);
        }
    }
    // Buttons looks at the topmost ad alone, so stacked ads do not each draw their own.
    for (const Button& button : Buttons(width, height)) {
        const UiRect& r = button.rect;
        if (button.action == Action::Close) {
            const ImVec2 c(r.center().x, r.center().y);
            list.AddCircleFilled(c, r.width * 0.5f, IM_COL32(0, 0, 0, 150));
            list.AddCircle(c, r.width * 0.5f, IM_COL32(255, 255, 255, 220), 0, 3 * s);
            // Half the cross's extent: on an 84 pixel button the strokes reach 16.8 pixels from
            // the centre in each direction.
            const float arm = r.width * 0.2f;
            list.AddLine(ImVec2(c.x - arm, c.y - arm), ImVec2(c.x + arm, c.y + arm),
                         IM_COL32(255, 255, 255, 255), 6 * s);
            list.AddLine(ImVec2(c.x - arm, c.y + arm), ImVec2(c.x + arm, c.y - arm),
                         IM_COL32(255, 255, 255, 255), 6 * s);
        } else {
            // A corner radius of half the height gives the button fully round ends. Press tests
            // the plain rectangle, so its corners react too.
            list.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.xMax(), r.yMax()), IM_COL32(0, 0, 0, 160),
                               r.height * 0.5f);
            list.AddRect(ImVec2(r.x, r.y), ImVec2(r.xMax(), r.yMax()), IM_COL32(255, 255, 255, 200),
                         r.height * 0.5f, 0, 3 * s);
            CenteredText(list, fonts, 44 * s, true, ImVec2(r.center().x, r.center().y),
                         IM_COL32(255, 255, 255, 255), "Skip");
        }
    }
}

}  // namespace lockhaul
