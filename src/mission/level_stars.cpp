/*
 * Rates a win and keeps the best rating of each level in Prefs, where Record compares with Stored
 * before it writes.
 */
#include "mission/level_stars.hpp"

#include "platform/store/prefs.hpp"

namespace lockhaul {

int LevelStars::ForWin(float timeLeftFraction, int piecesLost) {
    int stars = 1;
    if (timeLeftFraction >= kSecondStarTimeLeft) {
        ++stars;
    }
    // A win with 0.4 of the time left earns two stars. So does one with 0.6 left and one piece
    // lost.
    if (timeLeftFraction >= kThirdStarTimeLeft && piecesLost == 0) {
        ++stars;
    }
    return stars;
}

std::string LevelStars::Key(int level) {
    return "LevelStars" + std::to_string(level);
}

std::string LevelStars::Row(int stars) {
    std::string row;
    for (int i = 0; i < kMaxStars; ++i) {
        row += i < stars ? "\u2605" : "\u2606";  // black star, white star
    }
    return row;
}

void LevelStars::Record(int level, int stars) {
    if (level < 0 || level >= kLevelCount || stars < 1 || stars > kMaxStars) {
        return;
    }
    // An out-of-range stored value reads as 0 here, so the next valid win replaces it.
    if (stars > Stored(level)) {
        Prefs::SetInt(Key(level), stars);
    }
}

int LevelStars::Stored(int level) {
    if (level < 0 || level >= kLevelCount) {
        return 0;
    }
    const int stored = Prefs::GetInt(Key(level), 0);
    return stored >= 0 && stored <= kMaxStars ? stored : 0;
}

}  // namespace lockhaul
