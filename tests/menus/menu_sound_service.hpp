#pragma once

#include <string>

#include "core/sound_and_music_controller.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_event_log.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"

namespace lockhaul::testing {

/// The persistent sound service the menus click and switch music through: an object "Sound"
/// with the sources "Sound/Music" (holding the main-menu track) and "Sound/Click". The clips come
/// from `audioRoot` (the shipped assets unless a test moved the assets folder). Its Start, which
/// registers it, runs in the next frame.
inline SoundAndMusicController* MakeSoundService(Engine& engine) {
    GameObject* root = engine.CreateObject("Sound");
    auto* music = engine.CreateObject("Music", &root->transform())->AddComponent<AudioSource>();
    auto* click = engine.CreateObject("Click", &root->transform())->AddComponent<AudioSource>();
    music->playOnAwake = false;
    click->playOnAwake = false;
    std::string error;
    auto* service = root->AddComponent<SoundAndMusicController>();
    service->mainMenuMusic = Assets::Load<AudioClip>("main_menu_music", error);
    click->SetClip(Assets::Load<AudioClip>("button_click", error));
    music->SetClip(service->mainMenuMusic);
    service->Music = music;
    service->buttonClick = click;
    return service;
}

}  // namespace lockhaul::testing
