/*
 * Feeds hand-made SDL events to SdlInput and reads the outcome back from Input, whose state is
 * static and shared by the tests. Handle takes an event with the window's scale and drawable size,
 * Update moves the key tilt on by a time step, and Input::BeginFrame ends what lasts a single
 * frame, such as key-down flags and released pointers. The conversions for keys, tilt and stick
 * travel are also called directly.
 */
#include "platform/app/sdl_input.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace lockhaul {
namespace {

class WindowSdlInputTest : public ::testing::Test {
protected:
    // Input outlives the fixture, so a key or pointer left down by one test would show up in the
    // next without these resets.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }

    static SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        return event;
    }
    // The zeroed event leaves `which` at 0, so it counts as a real mouse and not as SDL's copy of
    // a touch.
    static SDL_Event MouseButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
    // SDL gives finger positions as fractions of the window, not as pixels, so they are scaled by
    // the drawable size rather than by hiDpi.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }

    SdlInput input;
    const Vec2 hiDpi{2, 2};
    const Vec2 drawable{2560, 1440};
};

TEST_F(WindowSdlInputTest, GameKeysMapAndOthersDoNot) {
    struct Case {
        SDL_Keycode key;
        std::optional<Key> mapped;
    };
    // Several keycodes may share one game key, as the Android back button does with Escape. Q has
    // no game key although Handle uses it for tilting, so the two paths are separate.
    const Case cases[] = {
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Escape},
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_w, Key::W},
        {SDLK_a, Key::A},
        {SDLK_s, Key::S},
        {SDLK_d, Key::D},
        {SDLK_SPACE, Key::Space},
        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},
        {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_c, Key::C},
        {SDLK_F1, Key::F1},
        {SDLK_F11, Key::F11},
        {SDLK_TAB, Key::Tab},
        {SDLK_q, std::nullopt},
        {SDLK_x, std::nullopt},
        {SDLK_F2, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlInput::MapKey(c.key), c.mapped) << SDL_GetKeyName(c.key);
    }
}

TEST_F(WindowSdlInputTest, KeysGoDownOnceAndRepeatsAreIgnored) {
    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK), hiDpi, drawable);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    // Clears the key-down flag of the first press; without it the check below could not tell
    // whether the repeat had set the flag again.
    Input::BeginFrame();
    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK, true), hiDpi, drawable);
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    input.Handle(KeyEvent(SDL_KEYUP, SDLK_AC_BACK), hiDpi, drawable);
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
}

TEST_F(WindowSdlInputTest, MouseIsPointerZeroInDrawablePixels) {
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), hiDpi, drawable);
    ASSERT_EQ(Input::pointers().size(), 1u);
    EXPECT_EQ(Input::pointers()[0].id, 0);
    // Window coordinates times hiDpi: 100 * 2 = 200 and 50 * 2 = 100.
    EXPECT_EQ(Input::pointers()[0].position, Vec2(200, 100));
    EXPECT_TRUE(Input::pointers()[0].down);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 110;
    move.motion.y = 60;
    input.Handle(move, hiDpi, drawable);
    EXPECT_EQ(Input::pointers()[0].position, Vec2(220, 120));
    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 110, 60), hiDpi, drawable);
    // A released pointer stays in the list until the next BeginFrame, so the frame can still see
    // the release.
    EXPECT_TRUE(Input::pointers()[0].released);
    // SDL's mouse copies of touches are not a second pointer.
    SDL_Event copy = MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5);
    copy.button.which = SDL_TOUCH_MOUSEID;
    // Drops the released mouse pointer first, so an empty list afterwards shows that the copy
    // added nothing.
    Input::BeginFrame();
    input.Handle(copy, hiDpi, drawable);
    EXPECT_TRUE(Input::pointers().empty());
}

TEST_F(WindowSdlInputTest, FingersAreTheirOwnPointersAndIdsAreReused) {
    input.Handle(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f), hiDpi, drawable);
    input.Handle(Finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f), hiDpi, drawable);
    ASSERT_EQ(Input::pointers().size(), 2u);
    // Finger ids start at 1 because 0 belongs to the mouse. They follow the order of touching, not
    // SDL's own ids.
    EXPECT_EQ(Input::pointers()[0].id, 1);
    // 0.5 * 2560 = 1280 and 0.25 * 1440 = 360.
    EXPECT_EQ(Input::pointers()[0].position, Vec2(1280, 360));
    EXPECT_EQ(Input::pointers()[1].id, 2);
    input.Handle(Finger(SDL_FINGERUP, 9001, 0.5f, 0.25f), hiDpi, drawable);
    Input::BeginFrame();
    ASSERT_EQ(Input::pointers().size(), 1u);
    // A new finger takes the lowest free id.
    input.Handle(Finger(SDL_FINGERDOWN, 7, 0.9f, 0.9f), hiDpi, drawable);
    // The list keeps the order of arrival, not of ids: finger 42 with id 2 is now first, and the
    // new finger with id 1 comes last.
    EXPECT_EQ(Input::pointers().back().id, 1);
    input.Handle(Finger(SDL_FINGERMOTION, 42, 0.2f, 0.5f), hiDpi, drawable);
    // The motion is matched by SDL's finger id, so 42 moves and 7 stays: 0.2 * 2560 = 512, 0.5 *
    // 1440 = 720.
    EXPECT_EQ(Input::pointers()[0].position, Vec2(512, 720));
}

TEST_F(WindowSdlInputTest, TypedTextReachesInput) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text field is a fixed array inside the event, so the copy is bounded by its size. The ë
    // takes two bytes in UTF-8 and must arrive whole.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Zoë");
    input.Handle(text, hiDpi, drawable);
    EXPECT_EQ(Input::typedText(), "Zoë");
}

TEST_F(WindowSdlInputTest, KeyTiltLeansGravityAndSettlesBack) {
    // Full tilt leans gravity by the set amount; it stays one g long.
    for (float amount : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 3.0f, NAN}) {
        const Vec3 g = SdlInput::KeyTilt(amount);
        EXPECT_NEAR(glm::length(g), 1.0f, 1e-5f) << amount;
    }
    EXPECT_NEAR(SdlInput::KeyTilt(1).x, SdlInput::kMaxKeyTiltG, 1e-6f);
    // Amounts beyond -1 and 1 are clamped, so -3 leans no further than -1 would.
    EXPECT_NEAR(SdlInput::KeyTilt(-3).x, -SdlInput::kMaxKeyTiltG, 1e-6f);
    // NaN counts as no tilt, leaving gravity straight down instead of spreading NaN into the
    // acceleration.
    EXPECT_EQ(SdlInput::KeyTilt(NAN), Vec3(0, -1, 0));

    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_q), hiDpi, drawable);
    // The tilt eases in with time: a tenth of a second gives part of the lean, and the full second
    // below reaches the limit and stops there.
    input.Update(0.1);
    const float partly = Input::acceleration().x;
    EXPECT_LT(partly, 0.0f);
    EXPECT_GT(partly, -SdlInput::kMaxKeyTiltG);
    input.Update(1.0);
    EXPECT_NEAR(Input::acceleration().x, -SdlInput::kMaxKeyTiltG, 1e-5f);
    input.Handle(KeyEvent(SDL_KEYUP, SDLK_q), hiDpi, drawable);
    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_e), hiDpi, drawable);
    // Changing from Q to E swings back from the full left lean; after this step it has left the
    // limit, and a further second takes it to the full right.
    input.Update(0.2);
    EXPECT_GT(Input::acceleration().x, -SdlInput::kMaxKeyTiltG);
    input.Update(1.0);
    EXPECT_NEAR(Input::acceleration().x, SdlInput::kMaxKeyTiltG, 1e-5f);
    // ReleaseAll lets go of E, but the lean returns to zero through Update.
    input.ReleaseAll();
    input.Update(1.0);
    EXPECT_NEAR(Input::acceleration().x, 0.0f, 1e-5f);
}

TEST_F(WindowSdlInputTest, SticksHaveADeadZoneAndReachFullTravel) {
    struct Case {
        int raw;
        float value;
    };
    // The raw range is lopsided, -32768 to 32767, yet both ends must give exactly full travel.
    // 3000 either way is still rest.
    const Case cases[] = {{0, 0}, {3000, 0}, {-3000, 0}, {32767, 1}, {-32768, -1}};
    for (const Case& c : cases) {
        EXPECT_NEAR(SdlInput::AxisValue(c.raw), c.value, 1e-5f) << c.raw;
    }
    const float half = SdlInput::AxisValue(16384);
    EXPECT_GT(half, 0.4f);
    // 16384 / 32767 is slightly above 0.5, so a plain division would fail here; the dead zone has
    // to be taken off the travel.
    EXPECT_LT(half, 0.5f);
}

TEST_F(WindowSdlInputTest, ReleaseAllLiftsHeldKeysAndPointers) {
    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_w), hiDpi, drawable);
    input.Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), hiDpi, drawable);
    input.ReleaseAll();
    EXPECT_FALSE(Input::GetKey(Key::W));
    ASSERT_EQ(Input::pointers().size(), 1u);
    // The finger is reported as released rather than dropped from the list, so whatever follows
    // the pointer sees its press end.
    EXPECT_TRUE(Input::pointers()[0].released);
}

}  // namespace
}  // namespace lockhaul
