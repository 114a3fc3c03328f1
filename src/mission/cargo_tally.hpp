#pragma once

namespace lockhaul {

/// The mission's cargo as the player sees it: the pieces loaded at the start, those lost since,
/// and how many more may fall before the mission fails.
struct CargoTally {
    int load = 0;
    int lost = 0;
    int allowance = 0;
    /// Whether the level has a cargo counter at all (a level without one carries nothing).
    bool counted = false;

    int onBoard() const { return load > lost ? load - lost : 0; }

    /// The tally of the active scene now. A lost piece is hidden, so the load is the pieces still
    /// shown plus those counted lost. It walks every cargo piece: call it once, not every frame.
    static CargoTally Now();
};

}  // namespace lockhaul
