/*
 * Drives the automation driver's "audio" command with short text scripts and compares the complete
 * output. The command prints the sound events logged since it last ran, oldest first, and closes
 * with a line holding a single dot. Sources are started and stopped either by script calls or
 * directly in C++, and both ways end up in the same AudioEventLog.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/app/automation_driver.hpp"
#include "platform/audio/audio_test_fixture.hpp"

namespace lockhaul {
namespace {

class AudioCommandTest : public testing::AudioFixture {
protected:
    AudioCommandTest() {
        assets.Write("scenes/Sounds.json", R"({ "objects": [
          { "name": "Sound", "children": [
            { "name": "Music", "components": [ { "type": "AudioSource", "clip": "tone",
                  "loop": true, "playOnAwake": false } ] },
            { "name": "Click", "components": [ { "type": "AudioSource", "clip": "tick",
                  "playOnAwake": false } ] } ] } ] })");
        EXPECT_TRUE(engine.LoadScene("Sounds"));
        // The log is shared state, so whatever loading the scene left there is dropped before a
        // test begins.
        AudioEventLog::Take();
    }

    // Runs a script through the driver and returns everything it wrote.
    std::string Run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out;
        driver.Run(in, out);
        return out.str();
    }

    // The path must name an object in the loaded scene, since the result of the lookup is
    // dereferenced unchecked.
    AudioSource* Source(const std::string& path) {
        return engine.FindByPath(path)->GetComponent<AudioSource>();
    }

    AutomationDriver driver{engine, kFrameSeconds};
};

TEST_F(AudioCommandTest, ReportsWhatHappenedSinceThePreviousCall) {
    EXPECT_EQ(Run("audio\n"), ".\n");
    // Three commands answer "ok", then the first "audio" lists both events and empties the log,
    // which leaves only the dot for the second.
    EXPECT_EQ(Run("call Sound/Music:AudioSource.Play\n"
                  "frames 3\n"
                  "call Sound/Music:AudioSource.Stop\n"
                  "audio\n"
                  "audio\n"),
              "ok\nok\nok\n"
              "play Sound/Music tone\n"
              "stop Sound/Music\n"
              ".\n"
              ".\n");
}

TEST_F(AudioCommandTest, OneShotsAndOtherSourcesAppearInOrder) {
    Source("Sound/Click")->PlayOneShot(Source("Sound/Click")->clip());
    Source("Sound/Music")->Play();
    // The line names the clip that was passed in, not the source's own, and leaves out the volume
    // scale.
    Source("Sound/Click")->PlayOneShot(Source("Sound/Music")->clip(), 0.3f);
    Source("Sound/Click")->Stop();
    EXPECT_EQ(Run("audio\n"),
              "oneshot Sound/Click tick\n"
              "play Sound/Music tone\n"
              "oneshot Sound/Click tone\n"
              "stop Sound/Click\n"
              ".\n");
}

TEST_F(AudioCommandTest, ExtraWordsAreRefused) {
    Source("Sound/Music")->Play();
    EXPECT_EQ(Run("audio now\n"), "error audio takes no arguments\n");
    // The refused call took nothing away.
    EXPECT_EQ(Run("audio\n"), "play Sound/Music tone\n.\n");
}

}  // namespace
}  // namespace lockhaul
