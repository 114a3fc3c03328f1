#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adnet/ad_kind.hpp"

namespace lockhaul::adnet {

/// How the simulated ad networks behave: fill, load delays, failure messages, the rewarded
/// video's reward and the video network's placements. Read from assets/adnet.json.
struct AdNetConfig {
    /// One kind of primary-network ad.
    struct PrimaryAd {
        double fill = 1.0;                       // chance in [0, 1] that a load is filled
        double loadDelaySeconds = 1.0;           // real seconds from request to outcome (auto mode)
        std::string failureMessage = "No fill";  // the failed-to-load event's message
    };
    /// What the primary network reports when a rewarded view is earned.
    struct Reward {
        std::string type = "coins";
        double amount = 10.0;
        double lengthSeconds = 5.0;  // how long the windowed test creative runs before it pays
    };
    /// One placement of the video network.
    struct Placement {
        double readyDelaySeconds = 1.0;  // real seconds from start (or last show) until ready
        bool showable = true;            // whether its content is of the showable-ad kind
        double lengthSeconds = 5.0;      // how long the windowed test creative runs
    };
    /// A parse: the configuration (defaults where an entry was bad) and one line per bad entry.
    struct ParseResult;

    std::uint64_t seed = 1;  // seed of the fill draws
    PrimaryAd interstitial{1.0, 1.0, "No fill"};
    PrimaryAd banner{1.0, 0.5, "No fill"};
    PrimaryAd rewarded{1.0, 2.0, "No fill"};
    Reward reward;
    std::map<std::string, Placement> placements{
        {"video", Placement{1.5, true, 5.0}},
        {"rewardedVideo", Placement{2.0, true, 5.0}},
    };

    /// The settings of one primary kind.
    const PrimaryAd& Primary(AdKind kind) const;

    /// Parses the JSON text of a configuration. Missing entries keep their defaults; a bad or
    /// unknown entry is named in `errors` ("primary.banner.fill: ...") and keeps its default.
    static ParseResult Parse(std::string_view text);
    /// Reads and parses a configuration file. Every problem is an error line in the log naming
    /// the file and the entry; the defaults stand in for what could not be read. Never throws.
    static AdNetConfig LoadFile(const std::filesystem::path& path);
};

struct AdNetConfig::ParseResult {
    AdNetConfig config;
    std::vector<std::string> errors;
};

}  // namespace lockhaul::adnet
