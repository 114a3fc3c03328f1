/*
 * Turns ad kinds into words and back; parsing compares against AdKindName, so the spellings stand
 * in one place.
 */
#include "platform/adnet/ad_kind.hpp"

namespace lockhaul::adnet {

std::string_view AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Banner:
            return "banner";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "unknown";
}

std::optional<AdKind> ParseAdKind(std::string_view name) {
    // A new kind must be added to this list as well, or its name will not parse.
    for (AdKind kind : {AdKind::Interstitial, AdKind::Banner, AdKind::Rewarded}) {
        if (AdKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace lockhaul::adnet
