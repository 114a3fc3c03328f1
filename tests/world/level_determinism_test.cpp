#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "driving/mission_autopilot.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/body_state_hash.hpp"
#include "platform/physics/rigidbody.hpp"
#include "support/level_play.hpp"
#include "world/pedestrian.hpp"
#include "world/traffic_car.hpp"

namespace lockhaul {
namespace {

using testing::LevelPlay;

// The last level, the busiest one (traffic cars and walkers around the truck), driven by the
// mission autopilot on the headless engine at the fixed frame step.
constexpr int kLevel = 14;
constexpr int kFrames = 600;
constexpr std::uint64_t kSeed = 20261225;

struct DriveOutcome {
    std::uint64_t hash = 0;
    int bodies = 0;
    int cars = 0;
    int walkers = 0;
    float truckTravel = 0;  // metres from where the truck started
};

class LevelDeterminismTest : public testing::LevelPlayTest {
protected:
    // Drives the level as it stands for kFrames frames and digests every body, car and walker.
    static DriveOutcome Drive(LevelPlay& play) {
        DriveOutcome out;
        if (!play.ok()) {
            return out;
        }
        const Vec3 start = play.vehicle().transform().position();
        play.vehicle().AddComponent<MissionAutopilot>();
        for (int frame = 0; frame < kFrames; ++frame) {
            play.engine().Frame(LevelPlay::kFrameSeconds);
        }
        BodyStateHash hash;
        hash.AddBodies(play.engine());
        out.bodies = static_cast<int>(play.engine().FindObjectsOfType<Rigidbody>().size());
        // The road users move their objects themselves; their placements count too.
        for (TrafficCar* car : play.engine().FindObjectsOfType<TrafficCar>()) {
            hash.Add(car->transform());
            ++out.cars;
        }
        for (Pedestrian* walker : play.engine().FindObjectsOfType<Pedestrian>()) {
            hash.Add(walker->transform());
            ++out.walkers;
        }
        out.hash = hash.value();
        out.truckTravel = glm::distance(start, play.vehicle().transform().position());
        return out;
    }
};

TEST_F(LevelDeterminismTest, TheSameInputsGiveTheSameBodiesTwiceAndAfterTheSceneIsLoadedAgain) {
    Random::Seed(kSeed);
    LevelPlay first(kLevel);
    const DriveOutcome once = Drive(first);
    std::printf("[ level %d ] after %d frames: %d bodies' hash %016llx, %d cars, %d walkers\n",
                kLevel + 1, kFrames, once.bodies, static_cast<unsigned long long>(once.hash),
                once.cars, once.walkers);
    // A run where nothing moves would agree with any other.
    EXPECT_GT(once.truckTravel, 20.0f);
    EXPECT_GT(once.cars, 0);
    EXPECT_GT(once.walkers, 0);

    Random::Seed(kSeed);
    LevelPlay second(kLevel);
    const DriveOutcome twice = Drive(second);
    EXPECT_EQ(twice.hash, once.hash) << "a second engine on the same inputs came out differently";

    // The same engine, the scene loaded again from its file.
    Random::Seed(kSeed);
    second.Restart();
    const DriveOutcome reloaded = Drive(second);
    EXPECT_EQ(reloaded.hash, once.hash) << "the reloaded scene came out differently";
    EXPECT_EQ(reloaded.cars, once.cars);
    EXPECT_EQ(reloaded.walkers, once.walkers);
}

}  // namespace
}  // namespace lockhaul
