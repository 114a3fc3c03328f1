/*
 * Runs the camera sequence, the tyre spin and the overlay hiding on a live engine and checks where
 * things stand after a counted number of frames. The camera tests build stations in order, pair
 * them with flags in animatedCam (true is flown to, false is held and then cut from), and follow
 * index, position, black-out, music and log lines. Timing is checked by stopping just before and
 * just after a limit. The time scale is set through static calls, so tests that change it put it
 * back to 1 at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driving/cam_movement.hpp"
#include "driving/deactivate.hpp"
#include "driving/tyre_spin.hpp"
#include "driving_fixture.hpp"
#include "platform/engine/time.hpp"
#include "platform/engine/transform.hpp"
#include "support/case_names.hpp"

namespace lockhaul::testing {
namespace {

class CamMovementTest : public DrivingTest {
protected:
    // The base SetUp has to come first: it points the asset root at the shipped assets, from which
    // the music clip is loaded below.
    void SetUp() override {
        DrivingTest::SetUp();
        GameObject* cameraObject = engine.CreateObject("Camera");
        cam = cameraObject->AddComponent<CamMovement>();
        blackOut = engine.CreateObject("BlackOut");
        blackOut->SetActive(false);
        conversation = engine.CreateObject("Conversation");
        conversation->SetActive(false);
        music = engine.CreateObject("SequenceMusic")->AddComponent<AudioSource>();
        std::string error;
        music->SetClip(Assets::Load<AudioClip>("main_menu_music", error));
        // A looping clip does not run out during the long tests, so isPlaying() turning false
        // means that the sequence stopped it.
        music->loop = true;
        music->Play();
        cam->BlackOut = blackOut;
        cam->ConversationObj = conversation;
        cam->Music = music;
    }
    // Adds a station at the end of CamPosition, so the order of calls is the order of the
    // sequence. The matching flag in animatedCam is set separately by the test.
    Transform* Station(Vec3 position, float yaw) {
        GameObject* object =
            engine.CreateObject("Station" + std::to_string(cam->CamPosition.size()));
        object->transform().SetPosition(position);
        object->transform().SetRotation(QuatFromYaw(yaw));
        cam->CamPosition.push_back(&object->transform());
        return &object->transform();
    }
    // Frames until `done` holds (at most a minute); the frames it took.
    template <class Done>
    int Until(Done done) {
        // The loop also ends at 3600 frames with the condition still false, so a caller that
        // depends on the condition checks it again afterwards.
        int frames = 0;
        while (!done() && frames < 3600) {
            Frame();
            ++frames;
        }
        return frames;
    }
    int Count(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    Vec3 position() { return cam->transform().position(); }

    CamMovement* cam = nullptr;
    GameObject* blackOut = nullptr;
    GameObject* conversation = nullptr;
    AudioSource* music = nullptr;
};

TEST_F(CamMovementTest, FliesThenHoldsAndCutsThroughTheStationsThenEnds) {
    Station(Vec3(10, 0, 0), 90);
    Transform* second = Station(Vec3(10, 0, 10), 180);
    Station(Vec3(0, 50, 0), 0);  // the first held station: never shown
    Transform* fourth = Station(Vec3(-20, 0, 0), 45);
    Transform* fifth = Station(Vec3(-30, 5, 0), 270);
    // The flags line up with the stations by index: 0 and 1 are flown to, 2 is held, 3 is flagged
    // as flown and 4 as held. Once the first held index is reached, the later flags no longer
    // matter: station 3 is cut to, not flown to.
    cam->animatedCam = {true, true, false, true, false};

    Until([&] { return cam->index == 2; });
    ASSERT_EQ(cam->index, 2);
    EXPECT_LE(glm::distance(position(), second->position()), 0.17f);
    // InfoLines() empties the log, so each later count covers just the frames since the previous
    // call.
    std::vector<std::string> lines = InfoLines();
    EXPECT_GT(Count(lines, "If animated cam true"), 100) << "logged every flying frame";
    EXPECT_EQ(Count(lines, "If animated cam false"), 0);

    Frame();
    lines = InfoLines();
    EXPECT_EQ(Count(lines, "If animated cam false"), 1);
    EXPECT_TRUE(cam->slowMoAnimation());
    const Vec3 held = position();
    // The hold is timed from the frame that logged the held branch, in game time, and not from the
    // arrival a frame earlier.
    const double heldSince = Time::time();

    // Held at station 1 for 7 s, then the cut to station 3 behind the black-out.
    Until([&] { return Time::time() - heldSince >= 6.95; });
    EXPECT_EQ(cam->index, 2);
    EXPECT_EQ(position(), held);
    EXPECT_FALSE(blackOut->activeSelf());
    // Six frames add 0.1 s to the 6.95 s already waited, which crosses the 7 s limit with a little
    // room on both sides.
    Frames(6);
    EXPECT_EQ(cam->index, 3);
    EXPECT_TRUE(blackOut->activeSelf());
    EXPECT_EQ(position(), fourth->position());
    EXPECT_NEAR(cam->transform().eulerAngles().y, 45.0f, 1e-3f);
    lines = InfoLines();
    EXPECT_EQ(Count(lines, "Invoke Slow Mo"), 1);
    EXPECT_EQ(Count(lines, "If animated cam false"), 0) << "the held phase is for good";
    EXPECT_EQ(Count(lines, "If animated cam true"), 0);

    // The black-out is switched off by hand, so finding it active after the next cut proves that
    // the cut switched it on again.
    blackOut->SetActive(false);
    Frames(7 * 60);
    EXPECT_EQ(cam->index, 4);
    EXPECT_EQ(position(), fifth->position());
    EXPECT_TRUE(blackOut->activeSelf());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(conversation->activeSelf());

    blackOut->SetActive(false);
    // The last station is held for seven seconds like the others, but no station follows, so this
    // end swaps the music for the conversation instead of cutting.
    Frames(7 * 60);
    EXPECT_FALSE(music->isPlaying()) << "the last station held: the sequence's music stops";
    EXPECT_TRUE(conversation->activeSelf());
    EXPECT_FALSE(blackOut->activeSelf()) << "no black-out at the end";
    EXPECT_EQ(position(), fifth->position());
    // Twenty more seconds would cover two further holds. The count below would rise if the ending
    // were scheduled again.
    Frames(20 * 60);
    EXPECT_EQ(Count(InfoLines(), "Invoke Slow Mo"), 2)
        << "the cut to station 4 and the end, no more";
}

TEST_F(CamMovementTest, FlightGapShrinksToAbout61PercentASecond) {
    Station(Vec3(0, 0, 100), 90);
    Station(Vec3(0, 0, 200), 0);
    cam->animatedCam = {true, true};
    Frame();
    // The gap is measured after a first frame, so that the ratio covers exactly 60 frames of
    // flight. With exp(-0.5) = 0.607, a gap of 99 m would shrink to about 60 m.
    const float gap = glm::distance(position(), Vec3(0, 0, 100));
    Frames(60);
    const float after = glm::distance(position(), Vec3(0, 0, 100));
    EXPECT_NEAR(after / gap, std::exp(-0.5f), 0.01f);
    // The rotation blends at the same pace.
    EXPECT_GT(cam->transform().eulerAngles().y, 30.0f);
    // The turn starts at 0 and aims at 90 degrees. After about a second some 39 percent of it is
    // done, near 35 degrees, which the two bounds enclose.
    EXPECT_LT(cam->transform().eulerAngles().y, 45.0f);
}

TEST_F(CamMovementTest, ArrivalIsDecidedAtSeventeenCentimetres) {
    // The camera starts at the origin, so the station's x is also its distance. Both sides of the
    // limit are tried, 0.17 and then 0.18.
    Station(Vec3(0.17f, 0, 0), 0);
    Station(Vec3(50, 0, 0), 0);
    cam->animatedCam = {true, true};
    Frame();
    EXPECT_EQ(cam->index, 1) << "exactly 0.17 counts as reached";
    EXPECT_EQ(position(), Vec3(0, 0, 0)) << "arriving moves nothing in that frame";

    // Going back to station 0 reuses the same camera, which is still at the origin because the
    // arrival did not move it.
    cam->index = 0;
    cam->CamPosition[0]->SetPosition(Vec3(0.18f, 0, 0));
    Frame();
    EXPECT_EQ(cam->index, 0);
    EXPECT_GT(position().x, 0.0f);
}

TEST_F(CamMovementTest, AllAnimatedEndsFlyingAtTheLastStation) {
    Station(Vec3(3, 0, 0), 0);
    Transform* last = Station(Vec3(3, 0, 3), 0);
    cam->animatedCam = {true, true};
    // Fifty seconds leave ample time to close in on both stations. With no false flag there is no
    // held phase, so the ending with the conversation is never reached.
    Frames(3000);
    EXPECT_EQ(cam->index, 1);
    EXPECT_LE(glm::distance(position(), last->position()), 0.17f);
    EXPECT_FALSE(cam->slowMoAnimation());
    EXPECT_FALSE(conversation->activeSelf());
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(CamMovementTest, AFirstHeldStationKeepsTheScenePlacementForSevenSeconds) {
    cam->transform().SetPosition(Vec3(1, 2, 3));
    Station(Vec3(40, 0, 0), 0);
    Transform* next = Station(Vec3(50, 0, 0), 0);
    cam->animatedCam = {false, true};
    // This stops at 414 frames, or 6.9 s. The 12 frames after the check bring the total to 7.1 s,
    // so the cut must fall between them.
    Frames(7 * 60 - 6);
    EXPECT_EQ(position(), Vec3(1, 2, 3));
    Frames(12);
    EXPECT_EQ(cam->index, 1);
    // The next station is flagged as animated, yet the camera is exactly on it: leaving a hold is
    // a cut, whatever the next flag says.
    EXPECT_EQ(position(), next->position());
}

TEST_F(CamMovementTest, HoldsStretchWithTheTimeScale) {
    Station(Vec3(0, 0, 0), 0);
    Station(Vec3(5, 0, 0), 0);
    cam->animatedCam = {false, false};
    Time::SetTimeScale(0.5f);
    // 780 frames at half speed are 6.5 s of game time, still inside the hold. Another 120 frames
    // make it 7.5 s.
    Frames(13 * 60);
    EXPECT_EQ(cam->index, 0) << "7 s of game time is 14 s of frames at half speed";
    Frames(2 * 60);
    EXPECT_EQ(cam->index, 1);
    Time::SetTimeScale(1);
}

TEST_F(CamMovementTest, StationsTheFlagsDoNotCoverLeaveTheCameraAlone) {
    Station(Vec3(5, 0, 0), 0);
    // One station and no flags: index 0 lies beyond the end of the flags, and the camera must
    // neither fly nor cut.
    cam->animatedCam = {};
    Frames(10);
    EXPECT_EQ(position(), Vec3(0, 0, 0));
}

struct SpinCase {
    Vec3 axis;
    double frameSeconds;
};

// GoogleTest finds this overload through the type's namespace and uses it to describe a failing
// case. The using declaration brings in the stream operator needed to print the axis.
void PrintTo(const SpinCase& c, std::ostream* out) {
    using testing::operator<<;
    *out << "axis " << c.axis << ", frames of " << c.frameSeconds << " s";
}

class TyreSpinTest : public DrivingTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(TyreSpinTest, TurnsFiftyDegreesASecondAboutItsOwnAxisWhateverTheFrameRate) {
    const SpinCase c = GetParam();
    GameObject* wheel = engine.CreateObject("Tyre");
    wheel->transform().SetRotation(QuatFromYaw(30));  // its own axes differ from the world's
    auto* spin = wheel->AddComponent<TyreSpin>();
    EXPECT_EQ(spin->speed, 50.0f);
    spin->x = c.axis.x;
    spin->y = c.axis.y;
    spin->z = c.axis.z;
    const Quat start = wheel->transform().rotation();
    // Rounding matters here, because 1.0 / (1.0 / 60) need not be exactly 60 and a plain cast
    // could lose a frame.
    const int frames = static_cast<int>(std::lround(1.0 / c.frameSeconds));
    for (int i = 0; i < frames; ++i) {
        Frame(c.frameSeconds);
    }
    // Multiplying the turn on the right applies it in the wheel's own axes. On the left it would
    // turn about the world's axes, and the 30 degree start would make the two differ for x and z.
    const Quat expected = start * glm::angleAxis(glm::radians(50.0f), c.axis);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(std::abs(glm::dot(wheel->transform().rotation(), expected)), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(AxesAndRates, TyreSpinTest,
                         ::testing::Values(SpinCase{Vec3(1, 0, 0), 1.0 / 60},
                                           SpinCase{Vec3(1, 0, 0), 1.0 / 20},
                                           SpinCase{Vec3(0, 1, 0), 1.0 / 30},
                                           SpinCase{Vec3(0, 0, 1), 1.0 / 120}));

TEST_F(DrivingTest, TyreSpinFollowsGameTime) {
    auto* spin = engine.CreateObject("Tyre")->AddComponent<TyreSpin>();
    spin->y = 1;
    // With the scale at 0 the frames still run, but no game time passes, so the wheel must stay
    // where it is.
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_NEAR(spin->transform().eulerAngles().y, 0.0f, 1e-4f);
    Time::SetTimeScale(1);
}

TEST_F(DrivingTest, DeactivateHidesItsOwnObject) {
    GameObject* overlay = engine.CreateObject("BlackOut");
    // Hide() is called on a child so that hiding the parent by mistake would show up.
    GameObject* child = engine.CreateObject("Fade", &overlay->transform());
    child->AddComponent<Deactivate>()->Hide();
    EXPECT_FALSE(child->activeSelf());
    EXPECT_TRUE(overlay->activeSelf());
}

}  // namespace
}  // namespace lockhaul::testing
