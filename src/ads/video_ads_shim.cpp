#include "ads/video_ads_shim.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// The class-wide operations take no object; the registry still reaches them through any copy.
OperationInfo ClassWide(const char* name, void (*function)()) {
    OperationInfo info;
    info.name = name;
    info.call = [function](Component&, const OpArg&) -> Json {
        function();
        return nullptr;
    };
    return info;
}

}  // namespace

LOCKHAUL_COMPONENT(VideoAdsShim, ClassWide("showVideoAd", &VideoAdsShim::showVideoAd),
                   ClassWide("showVideoRewardedAd", &VideoAdsShim::showVideoRewardedAd));

}  // namespace lockhaul
