#include "settings/settings_controller.hpp"

#include "core/game_constants.hpp"
#include "core/service_call.hpp"
#include "core/sound_and_music_controller.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

void SetShown(const Ref<GameObject>& face, bool shown) {
    if (GameObject* object = face.Get()) {
        object->SetActive(shown);
    }
}

// The panel may be tried out in a scene without the sound service; then only the faces change.
void ApplyMusic(const Component& caller, bool on) {
    ServiceCall::Run(
        caller, SoundAndMusicController::Instance, on ? "PlayMusic" : "MuteMusic",
        [on](SoundAndMusicController& sound) { on ? sound.PlayMusic() : sound.MuteMusic(); });
}

}  // namespace

void SettingsController::ShowMusicFace(bool on) {
    SetShown(musicOffBtn, !on);
    SetShown(musicOnBtn, on);
}

void SettingsController::ShowSoundFace(bool on) {
    SetShown(soundOffBtn, !on);
    SetShown(soundOnBtn, on);
}

void SettingsController::Start() {
    const bool musicOn = Prefs::GetInt(GameConstants::Music, 1) == 1;
    const bool soundOn = Prefs::GetInt(GameConstants::Sound, 1) == 1;
    ShowMusicFace(musicOn);
    // Called even when the music already plays: opening the panel restarts the track.
    ApplyMusic(*this, musicOn);
    ShowSoundFace(soundOn);
}

void SettingsController::MusicButtonPressed(bool MusicStatus) {
    SoundAndMusicController::PlayButtonClick(*this);
    Prefs::SetInt(GameConstants::Music, MusicStatus ? 1 : 0);
    ShowMusicFace(MusicStatus);
    ApplyMusic(*this, MusicStatus);
}

void SettingsController::SoundButtonPressed(bool SoundStatus) {
    // The click follows "Sound" as stored before this change.
    SoundAndMusicController::PlayButtonClick(*this);
    Prefs::SetInt(GameConstants::Sound, SoundStatus ? 1 : 0);
    ShowSoundFace(SoundStatus);
}

LOCKHAUL_COMPONENT(SettingsController, field("musicOnBtn", &SettingsController::musicOnBtn),
                   field("musicOffBtn", &SettingsController::musicOffBtn),
                   field("soundOnBtn", &SettingsController::soundOnBtn),
                   field("soundOffBtn", &SettingsController::soundOffBtn),
                   operation("MusicButtonPressed", &SettingsController::MusicButtonPressed),
                   operation("SoundButtonPressed", &SettingsController::SoundButtonPressed));

}  // namespace lockhaul
