#pragma once

#include <string>

namespace lockhaul {

/// The best result of each level as 1 to 3 stars, kept in the stored settings under
/// "LevelStars<index>" (0-based level index). One star for a win; a second for finishing with at
/// least a third of the time left; a third for at least half the time left with no cargo lost.
class LevelStars {
public:
    LevelStars() = delete;

    static constexpr int kMaxStars = 3;
    static constexpr float kSecondStarTimeLeft = 1.0f / 3.0f;
    static constexpr float kThirdStarTimeLeft = 0.5f;

    /// Stars for a win with `timeLeftFraction` of the limit left (0 to 1) and `piecesLost` cargo
    /// pieces lost; at least 1.
    static int ForWin(float timeLeftFraction, int piecesLost);
    /// Keeps `stars` for `level` when it beats the stored best; levels outside 0..14 are ignored.
    static void Record(int level, int stars);
    /// The stored best of `level`: 0 (never won) to 3. A stored value outside that range, which
    /// only an edited store can hold, reads as 0.
    static int Stored(int level);
    static std::string Key(int level);
    /// "★★☆": `stars` filled stars (clamped to 0..3), then hollow ones up to three.
    static std::string Row(int stars);

    static constexpr int kLevelCount = 15;
};

}  // namespace lockhaul
