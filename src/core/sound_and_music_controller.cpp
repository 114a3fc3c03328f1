#include "core/sound_and_music_controller.hpp"

#include "core/game_constants.hpp"
#include "core/service_call.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {

void SoundAndMusicController::Start() {
    // Registration waits for the scene start, so the first scene's service is the one that stays.
    if (!Instance) {
        Instance = this;
        DontDestroyOnLoad(&gameObject());
        return;
    }
    if (Instance.Get() != this) {
        DestroyImmediate(&gameObject());
    }
}

void SoundAndMusicController::PlayEffect(const Ref<AudioSource>& source) {
    // Only exactly 1 is on; the setting is read at each call so a change applies at once.
    if (Prefs::GetInt(GameConstants::Sound, 1) != 1 || !source) {
        return;
    }
    // An extra voice with the source's own clip: quick clicks overlap instead of cutting off.
    source->PlayOneShot(source->clip(), 1.0f);
}

void SoundAndMusicController::PlayButtonClickSound() {
    PlayEffect(buttonClick);
}

void SoundAndMusicController::PlayButtonClick(const Component& caller) {
    ServiceCall::Run(caller, Instance, "PlayButtonClickSound",
                     [](SoundAndMusicController& sound) { sound.PlayButtonClickSound(); });
}

void SoundAndMusicController::PlayMissionFailSound() {
    PlayEffect(missionFailed);
}

void SoundAndMusicController::PlayMissionCompleteSound() {
    PlayEffect(missionCompleted);
}

void SoundAndMusicController::PlayMusic() {
    if (Music) {
        Music->Play();
    }
}

void SoundAndMusicController::MuteMusic() {
    if (Music) {
        Music->Stop();
    }
}

void SoundAndMusicController::SwitchMusic(const std::shared_ptr<AudioClip>& track) {
    // The track goes in whatever the setting says, so turning music on later plays the right one.
    if (Music) {
        Music->SetClip(track);
    }
    if (Prefs::GetInt(GameConstants::Music, 1) == 1) {
        PlayMusic();
    } else {
        MuteMusic();
    }
}

void SoundAndMusicController::SetMainMenuMusic() {
    SwitchMusic(mainMenuMusic);
}

void SoundAndMusicController::SetGameplayMusic() {
    SwitchMusic(gameplayMusic);
}

LOCKHAUL_COMPONENT(
    SoundAndMusicController, field("mainMenuMusic", &SoundAndMusicController::mainMenuMusic),
    field("gameplayMusic", &SoundAndMusicController::gameplayMusic),
    field("Music", &SoundAndMusicController::Music),
    field("buttonClick", &SoundAndMusicController::buttonClick),
    field("missionFailed", &SoundAndMusicController::missionFailed),
    field("missionCompleted", &SoundAndMusicController::missionCompleted),
    operation("PlayButtonClickSound", &SoundAndMusicController::PlayButtonClickSound),
    operation("PlayMissionFailSound", &SoundAndMusicController::PlayMissionFailSound),
    operation("PlayMissionCompleteSound", &SoundAndMusicController::PlayMissionCompleteSound),
    operation("PlayMusic", &SoundAndMusicController::PlayMusic),
    operation("MuteMusic", &SoundAndMusicController::MuteMusic),
    operation("SetMainMenuMusic", &SoundAndMusicController::SetMainMenuMusic),
    operation("SetGameplayMusic", &SoundAndMusicController::SetGameplayMusic),
    instance(&SoundAndMusicController::Instance));

}  // namespace lockhaul
