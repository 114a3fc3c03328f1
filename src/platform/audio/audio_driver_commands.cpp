// The automation driver's `audio` command: what the audio sources were asked to do.

#include <string>
#include <vector>

#include "platform/audio/audio_event_log.hpp"
#include "platform/engine/command_registry.hpp"

namespace lockhaul {
namespace {

void TakeAudioLog(CommandContext& driver, const std::vector<std::string>& words,
                  const std::string&) {
    if (!words.empty()) {
        driver.Error("audio takes no arguments");
        return;
    }
    driver.Block(AudioEventLog::Take());
}

const CommandRegistry::Registrar kAudio(
    "audio", "audio (the sounds started and stopped since the last time)", TakeAudioLog);

}  // namespace
}  // namespace lockhaul
