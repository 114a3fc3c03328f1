/*
 * Drives cars and walkers over small hand-made routes and checks how they follow them, keep apart,
 * stop for obstacles and use crossings. The fixture's helpers build ground, routes, road users and
 * blocks in one engine, and a test then steps frames of 1/60 s and reads the road users' own
 * counters. Cars and walkers take their place on a route in the course of a frame, so tests step
 * once before they rely on a position. The tag on a block matters: "Player" makes it the truck,
 * which is waited for without limit, while an untagged one is passed after a while. The last test
 * covers the spawner, which fills the routes by itself.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "world/pedestrian.hpp"
#include "world/traffic_car.hpp"
#include "world/traffic_route.hpp"
#include "world/traffic_spawner.hpp"

namespace lockhaul {
namespace {

constexpr double kFrame = 1.0 / 60;

class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        GameObject* ground = engine_.CreateObject("Ground");
        ground->SetTag("Ground");
        auto* box = ground->AddComponent<BoxCollider>();
        // The box is 1 m thick and centred half a metre down, so its top is at y = 0, where the
        // routes run. It reaches 500 m each way from the origin, which new routes must stay
        // within.
        box->SetSize({1000, 1, 1000});
        box->SetCenter({0, -0.5f, 0});
    }

    // A clockwise square lane loop, `side` metres a side, starting at the origin heading +Z.
    TrafficRoute* Loop(float side, bool pedestrian = false, std::vector<int> crossings = {},
                       const Vec3& at = {0, 0, 0}) {
        // Piece i runs from point i to the next, and the last piece closes the loop. With a side
        // of 20 the loop is 80 m long and piece 1, the one the tests use as a crossing, covers 20
        // to 40 m along it. `at` shifts the whole loop, as the points are relative to the object.
        GameObject* object = engine_.CreateObject(pedestrian ? "Walkway" : "Lane");
        object->transform().SetPosition(at);
        auto* route = object->AddComponent<TrafficRoute>();
        route->points = {{0, 0, 0}, {0, 0, side}, {side, 0, side}, {side, 0, 0}};
        route->pedestrian = pedestrian;
        route->crossings = std::move(crossings);
        route->speed = pedestrian ? 1.3f : 10;
        return route;
    }

    // The box is raised by half its height, so the object's origin lies at ground level under the
    // middle of the body.
    static void Kinematic(GameObject& object, const Vec3& size) {
        auto* body = object.AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = object.AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetCenter({0, size.y * 0.5f, 0});
    }

    // `start` is in metres along the route. A speed left at 0 does not park the car: the tests
    // that leave it so expect it to drive.
    TrafficCar* Car(TrafficRoute* route, float start, float speed = 0) {
        GameObject* object = engine_.CreateObject("Car");
        Kinematic(*object, {1.8f, 1.45f, 4.2f});
        auto* car = object->AddComponent<TrafficCar>();
        car->route = &route->gameObject();
        car->startDistance = start;
        car->speed = speed;
        return car;
    }

    Pedestrian* Walker(TrafficRoute* route, float start) {
        GameObject* object = engine_.CreateObject("Walker");
        Kinematic(*object, {0.5f, 1.75f, 0.35f});
        auto* walker = object->AddComponent<Pedestrian>();
        walker->route = &route->gameObject();
        walker->startDistance = start;
        return walker;
    }

    // The box is 2.5 m square, so its faces are 1.25 m from `at`; the stopping limits in the tests
    // subtract that figure.
    GameObject* Block(const Vec3& at, const char* tag) {
        GameObject* object = engine_.CreateObject("Obstacle");
        object->SetTag(tag);
        object->transform().SetPosition(at);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize({2.5f, 2, 2.5f});
        box->SetCenter({0, 1, 0});
        return object;
    }

    // The frame count is cut down to a whole number, so a run can end slightly short of the time
    // asked for but not beyond it.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            engine_.Frame(kFrame);
        }
    }

    // Distance over the ground, leaving height out, so that bodies with origins at different
    // heights compare fairly.
    static float Flat(const Vec3& a, const Vec3& b) {
        return glm::length(Vec2(a.x - b.x, a.z - b.z));
    }

    Engine engine_;
};

TEST_F(TrafficTest, CarFollowsItsLoopAndComesBackToItsStart) {
    TrafficRoute* lane = Loop(40);
    TrafficCar* car = Car(lane, 0);
    engine_.Frame(kFrame);
    const Vec3 start = car->transform().position();
    EXPECT_LT(Flat(start, {0, 0, 0}), 0.5f);
    float worstOff = 0;
    int frames = 0;
    // The loop is 160 m long and the limit is 3600 frames, one minute, so a car that stalls ends
    // the loop and fails the lap check instead of hanging the test.
    while (car->travelled() < lane->length() && frames < 60 * 60) {
        engine_.Frame(kFrame);
        ++frames;
        // Compares the car with the lane point at its own distance, so cutting or overshooting a
        // corner shows up in any frame, not just at the end.
        worstOff =
            std::max(worstOff, Flat(car->transform().position(), lane->PointAt(car->distance())));
        // The second side covers 40 to 80 m and heads along +X. The window leaves 10 m at both
        // ends so the turns themselves are not measured.
        if (car->distance() > 50 && car->distance() < 70) {
            // Along the second side of the square, past the first right turn.
            EXPECT_GT(car->transform().forward().x, 0.9f);
        }
    }
    ASSERT_GE(car->travelled(), lane->length()) << "did not finish a lap in a minute";
    EXPECT_LT(worstOff, 0.5f);
    EXPECT_LT(Flat(car->transform().position(), start), 1.5f);
    EXPECT_GT(car->currentSpeed(), 1.0f);
}

TEST_F(TrafficTest, TwoCarsOnOneLoopKeepTheirDistance) {
    TrafficRoute* lane = Loop(60);
    TrafficCar* front = Car(lane, 30, 5);
    // The rear car starts 20 m behind and wants 12 m/s against 5. Left alone it would cover 720 m
    // in the minute while the front one covers 300, so it must catch up and then hold back.
    TrafficCar* rear = Car(lane, 10, 12);
    engine_.Frame(kFrame);
    float closest = 1e9f;
    for (int i = 0; i < 60 * 60; ++i) {
        engine_.Frame(kFrame);
        // Wrapping keeps the gap right when only the front car has passed the start of the 240 m
        // loop: with the front at 5 and the rear at 230, the difference of -225 becomes 15.
        float gapAlong = lane->Wrap(front->distance() - rear->distance());
        closest = std::min(closest, gapAlong - rear->carLength);
    }
    EXPECT_GT(closest, 1.5f) << "the faster car ran into the slower one";
    EXPECT_LT(closest, 12.0f) << "the faster car never caught up";
    // It stays behind, at the front car's pace.
    EXPECT_LT(rear->travelled(), front->travelled() + 20.0f);
    EXPECT_NEAR(rear->currentSpeed(), front->currentSpeed(), 1.5f);
}

TEST_F(TrafficTest, CarStopsForTheTruckAndGoesOnWhenItIsGone) {
    TrafficRoute* lane = Loop(100);
    TrafficCar* car = Car(lane, 0);
    GameObject* truck = Block({0, 0, 40}, "Player");
    Run(8);
    EXPECT_LT(car->currentSpeed(), 0.05f);
    EXPECT_EQ(car->blocker(), TrafficCar::Blocker::Player);
    const float stoppedAt = car->distance();
    EXPECT_GT(stoppedAt, 30.0f);
    // The block's near face is 1.25 m before its middle, and the car's distance is that of its
    // centre, so half a car length comes off as well.
    EXPECT_LT(stoppedAt, 40.0f - 1.25f - car->carLength * 0.5f);
    // It waits for the player as long as it takes; it never pushes through the truck.
    Run(30);
    EXPECT_NEAR(car->distance(), stoppedAt, 0.05f);
    engine_.Destroy(truck);
    Run(4);
    EXPECT_GT(car->distance(), 45.0f);
    EXPECT_GT(car->currentSpeed(), 5.0f);
    EXPECT_EQ(car->blocker(), TrafficCar::Blocker::None);
}

TEST_F(TrafficTest, StaticObstacleHoldsACarAtMostItsWaitThenItCreepsPast) {
    TrafficRoute* lane = Loop(100);
    TrafficCar* car = Car(lane, 0);
    Block({0, 0, 40}, "Untagged");
    double stoppedFor = 0;
    double passedAfter = -1;
    for (int i = 0; i < 60 * 40; ++i) {
        engine_.Frame(kFrame);
        if (car->currentSpeed() < 0.05f) {
            stoppedFor += kFrame;
        }
        // At 45 m the tail of the 4.2 m body is at 42.9, beyond the block's far face at 41.25.
        // Leaving the loop here keeps later stops out of the measured wait.
        if (car->distance() > 45.0f) {
            passedAfter = i * kFrame;
            break;
        }
    }
    EXPECT_GT(stoppedFor, car->maxWaitSeconds - 0.5);
    EXPECT_LT(stoppedFor, car->maxWaitSeconds + 1.0);
    EXPECT_GT(passedAfter, 0) << "still stuck behind the obstacle";
}

TEST_F(TrafficTest, QueueBehindABlockedCarClearsAndEveryCarLapsTheLoop) {
    TrafficRoute* lane = Loop(80);
    std::vector<TrafficCar*> cars;
    for (int i = 0; i < 6; ++i) {
        cars.push_back(Car(lane, i * 50.0f));
    }
    // This spot is on the third side, 200 m along the 320 m loop (two sides of 80, then 40), so no
    // car can finish a lap without getting by it.
    Block({80, 0, 40}, "Untagged");
    Run(150);
    for (TrafficCar* car : cars) {
        EXPECT_GT(car->travelled(), lane->length()) << "a car stayed blocked";
    }
}

TEST_F(TrafficTest, PedestrianStepsBackFromTheTruckAndWalksOnWhenItLeaves) {
    TrafficRoute* walk = Loop(60, true);
    Pedestrian* walker = Walker(walk, 20);
    engine_.Frame(kFrame);
    const Vec3 before = walker->transform().position();
    // The walker is 20 m along the first side, heading +Z, and the truck appears 3 m to its right.
    GameObject* truck = Block(before + Vec3(3, 0, 0), "Player");
    const float walkedBefore = walker->walked();
    Run(2);
    const Vec3 after = walker->transform().position();
    // The walker must have gained at least 1.5 m on the 3 it started with. The move shows in
    // offPath() and is limited by stepAside, while walked() counts progress along the route only
    // and so stands still.
    EXPECT_GT(Flat(after, truck->transform().position()), 3.0f + 1.5f);
    EXPECT_GT(walker->offPath(), 1.0f);
    EXPECT_LE(walker->offPath(), walker->stepAside + 0.01f);
    EXPECT_NEAR(walker->walked(), walkedBefore, 0.1f) << "walked on towards the truck";
    engine_.Destroy(truck);
    // Eight seconds at the route's 1.3 m/s are 10.4 m, which leaves time for the way back to the
    // path before the 3 m of progress asked for below.
    Run(8);
    EXPECT_LT(walker->offPath(), 0.01f);
    EXPECT_GT(walker->walked(), walkedBefore + 3.0f);
    EXPECT_LT(Flat(walker->transform().position(), walk->PointAt(walker->distance())), 0.05f);
}

// Out on the road, stepping away from a truck beside it would put the walker in the truck's
// lane, where each would wait for the other: it finishes crossing instead.
TEST_F(TrafficTest, PedestrianOnACrossingWalksOnAcrossWhenTheTruckComesUpBesideIt) {
    // Piece 1 (from (0,0,20) to (20,0,20)) is a crossing.
    TrafficRoute* walk = Loop(20, true, {1});
    // 30 m is 10 m into the crossing, so x = 10 and another 10 m remain to the far kerb.
    Pedestrian* walker = Walker(walk, 30);
    engine_.Frame(kFrame);
    ASSERT_NEAR(walker->transform().position().x, 10, 0.1f) << "halfway across";
    Block(walker->transform().position() + Vec3(0, 0, 4), "Player");
    const float walkedBefore = walker->walked();
    // Nine seconds at 1.3 m/s are 11.7 m, just enough to finish the crossing. A stop of more than
    // about a second would fail the test.
    Run(9);
    EXPECT_GT(walker->walked(), walkedBefore + 10.0f) << "stood on the crossing";
    EXPECT_LT(walker->offPath(), 0.01f) << "stepped off the crossing into the lane";
    EXPECT_GT(walker->distance(), 40.0f) << "still on the crossing";
}

TEST_F(TrafficTest, PedestrianOnACrossingStandsWhileTheTruckIsAheadOfIt) {
    TrafficRoute* walk = Loop(20, true, {1});
    // The walker is 6 m onto the crossing and the truck's middle is 5 m further on in its path, so
    // its near face is 3.75 m away.
    Pedestrian* walker = Walker(walk, 26);
    engine_.Frame(kFrame);
    Block(walker->transform().position() + Vec3(5, 0, 0), "Player");
    const float walkedBefore = walker->walked();
    Run(2);
    EXPECT_NEAR(walker->walked(), walkedBefore, 0.1f) << "walked on into the truck";
    EXPECT_LT(walker->offPath(), 0.01f);
}

TEST_F(TrafficTest, PedestrianWaitsAtTheKerbWhileACarIsCloseButNotForever) {
    // Piece 1 (from (0,0,20) to (20,0,20)) is a crossing.
    TrafficRoute* walk = Loop(20, true, {1});
    // The kerb is at 20 m, so the walker has 6 m to go before it has to decide.
    Pedestrian* walker = Walker(walk, 14);
    // A car standing beside the crossing (no route: it just stands there).
    GameObject* parked = engine_.CreateObject("ParkedCar");
    parked->transform().SetPosition({10, 0, 24});
    Kinematic(*parked, {1.8f, 1.45f, 4.2f});
    parked->AddComponent<TrafficCar>();
    bool waited = false;
    double waitedFor = 0;
    // Stops once the walker is 1 m onto the crossing, so only the wait at this kerb is added up,
    // and gives up after 20 s.
    for (int i = 0; i < 60 * 20 && walker->distance() < 21; ++i) {
        engine_.Frame(kFrame);
        if (walker->waiting()) {
            waited = true;
            waitedFor += kFrame;
            EXPECT_LT(walker->distance(), 20.01f);
        }
    }
    EXPECT_TRUE(waited);
    EXPECT_NEAR(waitedFor, walker->maxWaitSeconds, 0.5);
    EXPECT_GT(walker->distance(), 21.0f) << "never crossed";
}

TEST_F(TrafficTest, PedestrianCrossesAtOnceWhenTheRoadIsClear) {
    TrafficRoute* walk = Loop(20, true, {1});
    Pedestrian* walker = Walker(walk, 14);
    bool waited = false;
    // Eight seconds at 1.3 m/s bring the walker from 14 m to about 24, past the 22 checked below.
    // The flag is gathered frame by frame, so even a one-frame wait is caught.
    for (int i = 0; i < 60 * 8; ++i) {
        engine_.Frame(kFrame);
        waited = waited || walker->waiting();
    }
    EXPECT_FALSE(waited);
    EXPECT_GT(walker->distance(), 22.0f);
}

// Something that turns up in the lane in front of a moving car, near or further on, is seen in
// time: the car stops short of it and knows what it is.
TEST_F(TrafficTest, CarStopsShortOfWhatComesIntoItsLaneAhead) {
    struct Case {
        const char* tag;
        float ahead;  // metres from the car's centre to the obstacle's, when it turns up
        TrafficCar::Blocker blocker;
    };
    const Case cases[] = {{"Player", 14, TrafficCar::Blocker::Player},
                          {"Player", 26, TrafficCar::Blocker::Player},
                          {"Untagged", 14, TrafficCar::Blocker::Other}};
    // Each case on a straight lane of its own, far enough from the others.
    std::vector<TrafficCar*> cars;
    for (size_t k = 0; k < std::size(cases); ++k) {
        GameObject* lane = engine_.CreateObject("Lane");
        auto* route = lane->AddComponent<TrafficRoute>();
        const float x = 60.0f * static_cast<float>(k);
        // The cases share one engine but run on open lanes 60 m apart, so neither the cars nor the
        // blocks get in each other's way.
        route->points = {{x, 0, 0}, {x, 0, 300}};
        route->loop = false;
        cars.push_back(Car(route, 0));
    }
    // The cars must be up to speed first, or the stop would prove little.
    Run(4);
    std::vector<float> obstacleAt;
    for (size_t k = 0; k < std::size(cases); ++k) {
        ASSERT_GT(cars[k]->currentSpeed(), 8.0f) << "not up to speed";
        // The distance is from centre to centre. For 14 m the free road is only 10.65 m, after
        // taking off 1.25 m for the block and 2.1 m for the car's front half.
        const Vec3 at = cars[k]->transform().position() + Vec3(0, 0, cases[k].ahead);
        obstacleAt.push_back(at.z);
        Block({at.x, 0, at.z}, cases[k].tag);
    }
    std::vector<float> furthestNose(std::size(cases), 0.0f);
    for (int i = 0; i < 60 * 3; ++i) {
        engine_.Frame(kFrame);
        for (size_t k = 0; k < std::size(cases); ++k) {
            // Keeps the furthest point reached rather than the last one, so a car that touched the
            // block and ended up behind it would still fail.
            furthestNose[k] = std::max(furthestNose[k], cars[k]->transform().position().z + 2.1f);
        }
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(std::string(cases[k].tag) + " " + std::to_string(cases[k].ahead) + " m ahead");
        EXPECT_LT(cars[k]->currentSpeed(), 0.05f);
        EXPECT_EQ(cars[k]->blocker(), cases[k].blocker);
        EXPECT_LT(furthestNose[k], obstacleAt[k] - 1.25f) << "ran into it";
    }
}

// The walker at the kerb asks for the vehicles' bodies, not their origins: a body reaching
// within the clearance holds it, wherever the vehicle's origin is and whichever part of it
// carries the collider; a car that has gone holds nothing.
TEST_F(TrafficTest, PedestrianAtTheKerbWaitsForTheBodiesOfVehiclesNearTheCrossing) {
    enum class Body { Own, OnAChild, TruckOnAChild, Gone };
    struct Case {
        const char* what;
        Body body;
        float z;  // where the vehicle's origin stands; the crossing runs along z = 20
        bool holds;
    };
    // Each walkway's crossing has its middle 10 m in from the walkway's corner, at z = 20; a
    // walker waits for what comes within 10 m of it. A car's box reaches 2.1 m either side of
    // its origin along z.
    const Case cases[] = {{"car, its box within reach", Body::Own, 31.5f, true},
                          {"car, its box out of reach", Body::Own, 34, false},
                          {"car with its body on a child", Body::OnAChild, 31.5f, true},
                          {"truck with its body on a child", Body::TruckOnAChild, 40, true},
                          {"car that has gone", Body::Gone, 24, false}};
    std::vector<Pedestrian*> walkers;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const float x = 80.0f * static_cast<float>(k);
        // The walker starts 4 m before the kerb. The walkways are 80 m apart, so a vehicle is
        // within reach of its own case's crossing only.
        walkers.push_back(Walker(Loop(20, true, {1}, {x, 0, 0}), 16));
        GameObject* vehicle = engine_.CreateObject("Vehicle");
        vehicle->transform().SetPosition({x + 10, 0, c.z});
        GameObject* holder = vehicle;
        if (c.body == Body::OnAChild || c.body == Body::TruckOnAChild) {
            holder = engine_.CreateObject("Body", &vehicle->transform());
        }
        auto* box = holder->AddComponent<BoxCollider>();
        box->SetSize({1.8f, 1.45f, 4.2f});
        box->SetCenter({0, 0.725f, 0});
        if (c.body == Body::TruckOnAChild) {
            // Its origin is 20 m from the crossing; its body, pushed forward, 2.5 m.
            vehicle->SetTag("Player");
            // The body's middle comes to z = 40 - 15.4 = 24.6 and its near end to 22.5, although
            // the origin stays at 40.
            holder->transform().SetLocalPosition({0, 0, -15.4f});
        } else {
            vehicle->AddComponent<TrafficCar>();
        }
        if (c.body == Body::Gone) {
            // Destroyed before the first frame. At z = 24 it would be close enough to hold the
            // walker if it still counted.
            engine_.Destroy(vehicle);
        }
    }
    std::vector<bool> waited(std::size(cases), false);
    // Four seconds at 1.3 m/s are 5.2 m, enough for a walker that is not held to pass the kerb 4 m
    // ahead.
    for (int i = 0; i < 60 * 4; ++i) {
        engine_.Frame(kFrame);
        for (size_t k = 0; k < std::size(cases); ++k) {
            waited[k] = waited[k] || walkers[k]->waiting();
        }
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(waited[k], cases[k].holds);
        EXPECT_EQ(walkers[k]->distance() < 20.01f, cases[k].holds)
            << "walked " << walkers[k]->distance() << " m";
    }
}

TEST_F(TrafficTest, SpawnerSpreadsItsDensityAndTheLastOneOwnsThePopulation) {
    Loop(100);
    TrafficRoute* away = Loop(50, false, {}, {200, 0, 0});
    EXPECT_EQ(away->PointAt(0), Vec3(200, 0, 0));
    Loop(40, true, {}, {0, 0, 200});
    GameObject* county = engine_.CreateObject("County");
    auto* first = county->AddComponent<TrafficSpawner>();
    first->cars = 6;
    first->pedestrians = 5;
    // No test code calls Spawn() here: stepping a frame is enough for the spawner to fill the
    // routes.
    engine_.Frame(kFrame);
    EXPECT_EQ(first->spawnedCars(), 6);
    EXPECT_EQ(first->spawnedPedestrians(), 5);
    EXPECT_EQ(engine_.FindObjectsOfType<TrafficCar>().size(), 6u);
    // Far more than the lanes hold: capped so cars start with room between them.
    GameObject* level = engine_.CreateObject("Level");
    auto* second = level->AddComponent<TrafficSpawner>();
    second->cars = 500;
    // Zero walkers is a setting like any other: the first spawner's five must go, not stay beside
    // the new cars.
    second->pedestrians = 0;
    Run(0.1);
    EXPECT_EQ(first->spawnedCars(), 0);
    EXPECT_EQ(engine_.FindObjectsOfType<Pedestrian>().size(), 0u);
    const auto cars = engine_.FindObjectsOfType<TrafficCar>();
    EXPECT_EQ(static_cast<int>(cars.size()), second->spawnedCars());
    // The lanes are 400 and 200 m long, so at 14 m a car the cap is 42. The lower bound makes sure
    // the cap does not starve the roads.
    EXPECT_LE(second->spawnedCars(), static_cast<int>((400 + 200) / 14));
    EXPECT_GT(second->spawnedCars(), 30);
    for (size_t i = 0; i < cars.size(); ++i) {
        for (size_t j = i + 1; j < cars.size(); ++j) {
            // The limit is below 14 m because this is a straight line: two cars 14 m apart along
            // the lane, each 7 m from a corner, are only about 9.9 m from each other.
            EXPECT_GT(Flat(cars[i]->transform().position(), cars[j]->transform().position()), 8.0f);
        }
    }
}

}  // namespace
}  // namespace lockhaul
