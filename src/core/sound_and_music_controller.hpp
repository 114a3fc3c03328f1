#pragma once

#include <memory>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class AudioClip;
class AudioSource;

/// The persistent sound service: two music tracks through one music source, and three interface
/// effects, each through its own source. It keeps no copy of the player's choices: every call
/// reads "Music" and "Sound" from the stored settings at that moment (exactly 1 means on).
class SoundAndMusicController : public Component {
public:
    static inline Ref<SoundAndMusicController> Instance;

    // Set in the scene; the service creates and frees none of them.
    std::shared_ptr<AudioClip> mainMenuMusic;
    std::shared_ptr<AudioClip> gameplayMusic;
    Ref<AudioSource> Music;
    Ref<AudioSource> buttonClick;
    Ref<AudioSource> missionFailed;
    Ref<AudioSource> missionCompleted;

    /// Registers the first service and keeps it across scene changes; a later copy destroys its
    /// whole object at once.
    void Start() override;

    void PlayButtonClickSound();
    /// The click through the registered service for a button of `caller`; with none registered
    /// (a scene started on its own) the click is skipped with an error line, and the button
    /// still does its work.
    static void PlayButtonClick(const Component& caller);
    void PlayMissionFailSound();
    void PlayMissionCompleteSound();
    /// Starts the music source's current clip from its beginning, whatever "Music" says.
    void PlayMusic();
    /// Stops the music source, whatever "Music" says.
    void MuteMusic();
    void SetMainMenuMusic();
    void SetGameplayMusic();

private:
    static void PlayEffect(const Ref<AudioSource>& source);
    void SwitchMusic(const std::shared_ptr<AudioClip>& track);
};

}  // namespace lockhaul
