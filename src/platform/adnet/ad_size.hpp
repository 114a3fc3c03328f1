#pragma once

namespace lockhaul::adnet {

/// A banner's size in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;

    /// The network's standard banner, 320 × 50.
    static constexpr AdSize Banner() { return AdSize{320, 50}; }

    friend bool operator==(const AdSize&, const AdSize&) = default;
};

}  // namespace lockhaul::adnet
