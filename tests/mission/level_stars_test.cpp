/*
 * Checks the star rating of a won level and the best rating kept for each level in Prefs. The
 * rating cases pass plain numbers to LevelStars::ForWin and need no store. The store tests open
 * Prefs in memory first, then write through Record and read back through Stored, and they also go
 * to the raw LevelStars keys to see what was written or to plant values that Record would refuse.
 */
#include <gtest/gtest.h>

#include "mission/level_stars.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

struct StarsCase {
    float timeLeft;
    int piecesLost;
    int stars;
    friend void PrintTo(const StarsCase& c, std::ostream* os) {
        *os << c.timeLeft << " of the time left, " << c.piecesLost << " lost";
    }
};

class LevelStarsForWinTest : public ::testing::TestWithParam<StarsCase> {};

TEST_P(LevelStarsForWinTest, StarsFollowTheTimeLeftAndTheCargoKept) {
    EXPECT_EQ(LevelStars::ForWin(GetParam().timeLeft, GetParam().piecesLost), GetParam().stars);
}

// The pairs 0.33/0.34 and 0.49/0.5 close in on the two steps of the rating. One lost piece takes
// 0.9 down from three stars to two, while a win never drops below one star, even with negative
// time.
INSTANTIATE_TEST_SUITE_P(LevelStars, LevelStarsForWinTest,
                         ::testing::Values(StarsCase{0.0f, 0, 1}, StarsCase{0.33f, 0, 1},
                                           StarsCase{0.34f, 0, 2}, StarsCase{0.49f, 0, 2},
                                           StarsCase{0.5f, 0, 3}, StarsCase{1.0f, 0, 3},
                                           StarsCase{0.9f, 1, 2}, StarsCase{0.2f, 3, 1},
                                           StarsCase{-0.5f, 0, 1}));

class LevelStarsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::OpenInMemory(); }
};

TEST_F(LevelStarsStoreTest, OnlyABetterResultReplacesTheStoredBest) {
    EXPECT_EQ(LevelStars::Stored(4), 0);
    LevelStars::Record(4, 2);
    EXPECT_EQ(LevelStars::Stored(4), 2);
    LevelStars::Record(4, 1);
    EXPECT_EQ(LevelStars::Stored(4), 2);
    LevelStars::Record(4, 3);
    EXPECT_EQ(LevelStars::Stored(4), 3);
    EXPECT_EQ(Prefs::GetInt("LevelStars4"), 3);
    EXPECT_EQ(LevelStars::Stored(5), 0) << "each level keeps its own";
}

TEST_F(LevelStarsStoreTest, BadLevelsAndBadStoredValuesAreNeverStars) {
    LevelStars::Record(-1, 3);
    LevelStars::Record(15, 3);
    LevelStars::Record(2, 7);
    EXPECT_FALSE(Prefs::HasKey("LevelStars-1"));
    EXPECT_FALSE(Prefs::HasKey("LevelStars15"));
    EXPECT_FALSE(Prefs::HasKey("LevelStars2"));
    for (int edited : {4, -1, 2147483647}) {
        Prefs::SetInt("LevelStars3", edited);
        EXPECT_EQ(LevelStars::Stored(3), 0) << edited;
    }
    // A stored 7 counts as 0, so a result of 1 beats it; compared as a raw number, 7 would block
    // each later record.
    Prefs::SetInt("LevelStars3", 7);
    LevelStars::Record(3, 1);
    EXPECT_EQ(LevelStars::Stored(3), 1) << "a damaged best is replaced by a real one";
}

}  // namespace
}  // namespace lockhaul
