#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/case_names.hpp"
#include "world/careful_driver.hpp"

namespace lockhaul::testing {
namespace {

// Metres from the vehicle, which stands at the origin facing +z with its right along +x:
// `right` to its right, `ahead` in front.
Vec3 At(float right, float ahead) {
    return {right, 0, ahead};
}

DriverView ViewAtOrigin(float speed) {
    DriverView view;
    view.speed = speed;
    view.destination = At(0, 400);
    return view;
}

DriverView Heading(const Vec3& checkpoint, float speed) {
    DriverView view = ViewAtOrigin(speed);
    view.checkpointShown = true;
    view.checkpoint = checkpoint;
    return view;
}

// A long straight whose checkpoint line runs two metres left of the vehicle: where the player
// keeps to the right-hand lane. The line starts where the driver first looked, at `LaneStart`.
DriverView DownTheLane(float speed) {
    return Heading(At(-2, 300), speed);
}
const Vec3 kLaneStart = At(-2, -10);

struct DecisionCase {
    std::string name;
    DriverView view;
    std::optional<int> steer;  // none: either way will do
    int lowestThrottle;
    int highestThrottle;
    bool fromLaneStart = false;  // a first look from `kLaneStart`
};

std::ostream& operator<<(std::ostream& out, const DecisionCase& c) {
    return out << c.name;
}

DriverView WithMover(DriverView view, const Vec3& mover) {
    view.movers.push_back(mover);
    return view;
}

DriverView WithCargo(DriverView view) {
    view.cargoAboard = true;
    return view;
}

DriverView ToTheBay(const Vec3& bay, float speed) {
    DriverView view = ViewAtOrigin(speed);
    view.destination = bay;
    return view;
}

class CarefulDriverDecision : public ::testing::TestWithParam<DecisionCase> {};

// A decision from a look at the screen.
TEST_P(CarefulDriverDecision, FollowsTheScreenWithinTheLimits) {
    const DecisionCase& c = GetParam();
    CarefulDriver driver;
    if (c.fromLaneStart) {
        DriverView start = c.view;
        start.position = kLaneStart;
        driver.Decide(start);
    }
    const TouchInput input = driver.Decide(c.view);
    if (c.steer) {
        EXPECT_EQ(input.steer, *c.steer);
    }
    EXPECT_GE(input.throttle, c.lowestThrottle);
    EXPECT_LE(input.throttle, c.highestThrottle);
}

INSTANTIATE_TEST_SUITE_P(
    CarefulDriver, CarefulDriverDecision,
    ::testing::Values(
        DecisionCase{"CheckpointOnTheRight", Heading(At(15, 20), 0), 1, 1, 1},
        DecisionCase{"CheckpointOnTheLeft", Heading(At(-15, 20), 0), -1, 1, 1},
        DecisionCase{"CheckpointStraightAhead", Heading(At(0, 25), 0), 0, 1, 1},
        DecisionCase{"NoGasAtTopSpeed", DownTheLane(13.5f), std::nullopt, -1, 0, true},
        DecisionCase{"NoGasAtTheCargoLimit", WithCargo(DownTheLane(7.6f)), std::nullopt, -1, 0,
                     true},
        DecisionCase{"GasUnderTheCargoLimit", WithCargo(DownTheLane(5.0f)), std::nullopt, 1, 1,
                     true},
        DecisionCase{"BrakesTowardsACheckpointAtSpeed", Heading(At(0, 20), 12.0f), std::nullopt, -1,
                     -1},
        DecisionCase{"BrakesForACarStandingInTheLane", WithMover(DownTheLane(6), At(0, 14)),
                     std::nullopt, -1, -1, true},
        DecisionCase{"PassesAWalkerOnThePavement", WithMover(DownTheLane(6), At(6, 12)),
                     std::nullopt, 1, 1, true},
        DecisionCase{"StandsStillInTheBay", ToTheBay(At(0, 0.5f), 0), std::nullopt, 0, 0},
        DecisionCase{"BrakesRollingOntoTheBay", ToTheBay(At(0, 1), 2.5f), std::nullopt, -1, -1}),
    [](const ::testing::TestParamInfo<DecisionCase>& row) { return row.param.name; });

// Decisions one after another on a scene that stays as it is.
std::vector<TouchInput> Decisions(CarefulDriver& driver, const DriverView& view, float seconds) {
    std::vector<TouchInput> inputs;
    for (float t = 0; t < seconds; t += CarefulDriver::kDecisionSeconds) {
        inputs.push_back(driver.Decide(view));
    }
    return inputs;
}

TEST(CarefulDriverRules, AboveTurnSpeedOnlyTapsTheSteering) {
    CarefulDriver driver;
    // The lane a few metres to the right: held buttons would turn the wheels too far at speed.
    const std::vector<TouchInput> inputs = Decisions(driver, Heading(At(4, 300), 10.0f), 1.0f);
    int taps = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        taps += inputs[i].steer == 1 ? 1 : 0;
        EXPECT_GE(inputs[i].steer, 0) << "decision " << i;
        if (i > 0) {
            EXPECT_FALSE(inputs[i].steer != 0 && inputs[i].steer == inputs[i - 1].steer)
                << "held from decision " << i - 1;
        }
    }
    EXPECT_GT(taps, 2);
}

TEST(CarefulDriverRules, WaitsForWhatStandsInTheWayThenBacksOffToLetItPass) {
    CarefulDriver driver;
    const DriverView blocked = WithMover(DownTheLane(0), At(0, 9));
    // Waiting: no pedal at all, so the vehicle holds itself where it stands.
    for (const TouchInput& input : Decisions(driver, blocked, 9.5f)) {
        ASSERT_EQ(input.throttle, 0);
    }
    bool backedOff = false;
    for (const TouchInput& input : Decisions(driver, blocked, 1.0f)) {
        backedOff = backedOff || input.throttle == -1;
    }
    EXPECT_TRUE(backedOff) << "still waiting after ten seconds";
    EXPECT_EQ(driver.backOuts(), 1);
    EXPECT_GT(driver.secondsWaited(), 9.0f);
    // Once the way is clear and the backing off is done, it drives on.
    const std::vector<TouchInput> after = Decisions(driver, DownTheLane(0), 3.0f);
    EXPECT_EQ(after.back().throttle, 1);
}

TEST(CarefulDriverRules, WedgedWithTheGasPressedBacksOutWithTheWheelsTheOtherWay) {
    CarefulDriver driver;
    // Nothing in sight, the checkpoint to the right, and the vehicle does not move.
    const DriverView wedged = Heading(At(15, 20), 0);
    const std::vector<TouchInput> trying = Decisions(driver, wedged, 1.5f);
    EXPECT_EQ(trying.front().throttle, 1);
    EXPECT_EQ(trying.back().throttle, 1);
    const std::vector<TouchInput> then = Decisions(driver, wedged, 1.0f);
    ASSERT_EQ(then.back().throttle, -1) << "still pressing the gas against the kerb";
    EXPECT_EQ(then.back().steer, -1);
    EXPECT_EQ(driver.backOuts(), 1);
}

}  // namespace
}  // namespace lockhaul::testing
