#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// The music and sound panel: two toggles, each shown as one of two faces (on or off), stored
/// at once under "Music" and "Sound". Only a stored 1 counts as on.
class SettingsController : public Component {
public:
    Ref<GameObject> musicOnBtn;
    Ref<GameObject> musicOffBtn;
    Ref<GameObject> soundOnBtn;
    Ref<GameObject> soundOffBtn;

    /// Shows the stored faces and applies the music choice (the track restarts when on).
    void Start() override;
    /// Click, store the choice, show its face, then play (from the start) or mute the music.
    void MusicButtonPressed(bool MusicStatus);
    /// Click first, so turning sound off still clicks and turning it on does not; then store.
    void SoundButtonPressed(bool SoundStatus);

private:
    void ShowMusicFace(bool on);
    void ShowSoundFace(bool on);
};

}  // namespace lockhaul
