#include "menus/story_controller.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_constants.hpp"
#include "menus/screen_test_fixture.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_event_log.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
namespace {

// The dialogue as the game must show it, for a given name.
std::array<std::string, 8> ExpectedLines(const std::string& name) {
    return {"Hello " + name + "! How are You ?",
            "Hello Sir, I am Good...",
            "Great....! Listen " + name +
                "....! You are given with mission of transporting these prisoners from these "
                "Army Jails to the new Destination where there is the capacity of more prisoners.",
            "As You are about to retire, this is your last mission, Because this is the "
            "critical mission. So GOvt cannot trust newbies. ...!!",
            "Yes Sir....!",
            "So Hurry up " + name +
                "! At the end of this mission,  you will have your Farewell and Retirement "
                "Event!! ...",
            "Ok Sir....!",
            "Good Luck " + name + "....!"};
}

class StoryTest : public testing::ScreenTest {
protected:
    // Letters are 0.02 s of game time apart.
    static constexpr double kStep = 0.01;  // a typed letter every two frames

    void Build() {
        GameObject* root = engine.CreateObject("Story");
        Transform* parent = &root->transform();
        label = engine.CreateObject("Dialog", parent)->AddComponent<Text>();
        next = engine.CreateObject("Next", parent);
        avatar = engine.CreateObject("Avatar", parent)->AddComponent<Image>();
        // The object names matter: TakeTypingClicks looks for the path Story/Typing in the audio
        // log.
        GameObject* soundObject = engine.CreateObject("Typing", parent);
        sound = soundObject->AddComponent<AudioSource>();
        // A source that played on awake could log a play of its own and upset the click counts.
        sound->playOnAwake = false;
        std::string error;
        sound->SetClip(Assets::Load<AudioClip>("typing_click", error));
        // ASSERT_TRUE works only in a function returning void, so Build hands its objects over
        // through members.
        ASSERT_TRUE(sound->clip()) << error;
        instructor = Sprite::Solid(Color{0, 0, 0, 1});
        // Four separate sprites, told apart by identity: characters 0 to 3 have a picture, and a
        // higher number does not.
        for (float shade : {0.2f, 0.4f, 0.6f, 0.8f}) {
            players.push_back(Sprite::Solid(Color{shade, shade, 1, 1}));
        }
        story = root->AddComponent<StoryController>();
        story->DialogText = label;
        story->NextButton = next;
        story->avatarImg = avatar;
        story->isInstructor = {true, false, true, true, false, true, false, true};
        story->InstructorSprite = instructor;
        story->PlayerSprites = players;
        story->TypingSound = sound;
    }

    /// Runs frames until the Next button shows (at most `limit`); returns the frames run.
    int TypeUntilNext(int limit = 2000) {
        int frames = 0;
        // The limit keeps a line that never finishes from hanging the test. If Next already shows,
        // no frame runs and the result is 0, so a finished line has to be left with
        // NextButtonPressed before waiting again.
        while (!next->activeSelf() && frames < limit) {
            engine.Frame(kStep);
            ++frames;
        }
        return frames;
    }

    int TakeTypingClicks() {
        // Taking the log empties it, so each count covers only the time since the previous call.
        const std::vector<std::string> lines = AudioEventLog::Take();
        return static_cast<int>(
            std::count(lines.begin(), lines.end(), "play Story/Typing typing_click"));
    }

    Text* label = nullptr;
    GameObject* next = nullptr;
    Image* avatar = nullptr;
    AudioSource* sound = nullptr;
    std::shared_ptr<Sprite> instructor;
    std::vector<std::shared_ptr<Sprite>> players;
    StoryController* story = nullptr;
};

TEST(StoryLinesTest, TheEightLinesCarryTheNameExactlyAsStored) {
    // The padded name would reveal trimming, and the last one covers a letter outside ASCII.
    for (const std::string name : {"", "Ann", " Mo ", "Zoë"}) {
        SCOPED_TRACE("name '" + name + "'");
        const auto lines = StoryController::BuildConversation(name);
        const auto expected = ExpectedLines(name);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(lines[i], expected[i]) << "line " << i;
        }
    }
    EXPECT_EQ(StoryController::BuildConversation("")[0], "Hello ! How are You ?");
    EXPECT_EQ(StoryController::BuildConversation("Ann")[7], "Good Luck Ann....!");
}

TEST_F(StoryTest, StartReadsTheStoredNameAndTypesTheFirstLine) {
    Prefs::SetString(GameConstants::PlayerName, "Ann");
    Build();
    engine.Frame(kStep);
    EXPECT_EQ(story->conversation(), ExpectedLines("Ann"));
    EXPECT_EQ(label->text(), "H") << "the first letter is typed at once";
    EXPECT_FALSE(next->activeSelf());
    TypeUntilNext();
    EXPECT_EQ(label->text(), "Hello Ann! How are You ?");
}

TEST_F(StoryTest, WithoutANameTheGreetingsHaveNothingInTheirPlace) {
    Build();
    engine.Frame(kStep);
    TypeUntilNext();
    EXPECT_EQ(label->text(), "Hello ! How are You ?");
    EXPECT_EQ(story->conversation()[7], "Good Luck ....!");
}

TEST_F(StoryTest, ALetterEveryTwoHundredthsOfGameTimeWithAClickForEachButTheLast) {
    Build();
    engine.Frame(kStep);
    const std::string line = "Hello ! How are You ?";  // 21 letters
    EXPECT_EQ(TakeTypingClicks(), 1);
    // The first wait counts from the start of the start frame, so it ends one frame later; every
    // later wait takes two frames of 0.01 s.
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "He");
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "He");
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "Hel");
    // The 21st letter comes 19 waits after the second: 39 frames after the start frame.
    RunFrames(35, kStep);
    // 38 frames have run since the start frame. Letter 2 came on the first and each later one took
    // two, so letter 20 came on frame 37 and letter 21 is due on frame 39.
    EXPECT_FALSE(next->activeSelf());
    EXPECT_EQ(label->text(), line.substr(0, 20));
    RunFrames(1, kStep);
    EXPECT_TRUE(next->activeSelf());
    EXPECT_EQ(label->text(), line);
    EXPECT_EQ(TakeTypingClicks(), 19) << "20 clicks in all: none after the last letter";
}

TEST_F(StoryTest, TheTimeScaleStretchesTheTyping) {
    Build();
    engine.SetTimeScale(0.001f);
    // 0.02 s of game time at a scale of 0.001 is 20 s of real time: 200 frames of 0.1 s.
    RunFrames(199, 0.1);
    // The start frame types the first letter and its own 0.1 s counts towards the wait, so the
    // second letter comes on frame 200, not 201.
    EXPECT_EQ(label->text(), "H");
    RunFrames(1, 0.1);
    EXPECT_EQ(label->text(), "He");
}

TEST_F(StoryTest, NextWalksTheLinesAndTheLastOneRecordsStartAnim) {
    Prefs::SetString(GameConstants::PlayerName, "Ann");
    Build();
    const auto expected = ExpectedLines("Ann");
    engine.Frame(kStep);
    for (int line = 0; line < 8; ++line) {
        TypeUntilNext();
        ASSERT_TRUE(next->activeSelf()) << "line " << line;
        EXPECT_EQ(label->text(), expected[line]);
        EXPECT_EQ(story->index(), line);
        EXPECT_FALSE(Prefs::HasKey("StartAnim"));
        story->NextButtonPressed();
        EXPECT_FALSE(next->activeSelf());
    }
    EXPECT_EQ(Prefs::GetInt("StartAnim", 0), 1);
    // The index stays on the last line instead of moving past the end of the conversation.
    EXPECT_EQ(story->index(), 7);
    RunFrames(100, kStep);
    EXPECT_EQ(label->text(), expected[7]) << "the last line stays on screen";
    EXPECT_FALSE(next->activeSelf()) << "and Next stays hidden";
}

TEST_F(StoryTest, NextClearsTheLabelAndTypesTheNextLineFromItsFirstLetter) {
    Build();
    engine.Frame(kStep);
    TypeUntilNext();
    story->NextButtonPressed();
    // No frame runs between the press and this check, so the press itself must clear the old text
    // and type the first letter.
    EXPECT_EQ(label->text(), "H") << "line 1 starts typing at once";
    TypeUntilNext();
    EXPECT_EQ(label->text(), "Hello Sir, I am Good...");
}

TEST_F(StoryTest, TheSpeakersPictureFollowsTheFlagsAndTheProfilesCharacter) {
    Prefs::SetInt(GameConstants::PlayerCharacters, 2);
    Build();
    engine.Frame(kStep);
    EXPECT_EQ(avatar->sprite, instructor);
    TypeUntilNext();
    story->NextButtonPressed();
    EXPECT_EQ(avatar->sprite, players[2]) << "line 1 is the player's";
    for (int line = 2; line <= 4; ++line) {
        if (line == 4) {
            Prefs::SetInt(GameConstants::PlayerCharacters, 1);
        }
        TypeUntilNext();
        story->NextButtonPressed();
    }
    EXPECT_EQ(avatar->sprite, players[1]) << "the character is read again for each line";
}

TEST_F(StoryTest, WithNoCharacterChosenThePlayerIsCharacterZero) {
    Build();
    story->isInstructor = {false};
    engine.Frame(kStep);
    EXPECT_EQ(avatar->sprite, players[0]);
}

TEST_F(StoryTest, MissingFlagsFallBackToTheSpeakerEachLineWasWrittenFor) {
    Build();
    story->isInstructor.clear();
    engine.Frame(kStep);
    EXPECT_EQ(avatar->sprite, instructor);
    TypeUntilNext();
    story->NextButtonPressed();
    EXPECT_EQ(avatar->sprite, players[0]);
}

TEST_F(StoryTest, ACharacterWithoutAPictureShowsCharacterZeroAndSaysSo) {
    Prefs::SetInt(GameConstants::PlayerCharacters, 9);
    Build();
    story->isInstructor = {false};
    engine.Frame(kStep);
    EXPECT_EQ(avatar->sprite, players[0]);
    // The whole list is compared, so the fallback has to log exactly one error.
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{
                                "StoryController: no player picture for character 9; character 0 "
                                "shown"});
}

}  // namespace
}  // namespace lockhaul
