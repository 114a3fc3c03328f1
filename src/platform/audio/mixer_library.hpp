#pragma once

#include <string>

#include <SDL_mixer.h>

namespace lockhaul {

/// SDL2_mixer, opened when the sound device first opens rather than linked into the program.
/// Linked, it and the ~35 libraries beneath it (its codecs, FluidSynth, GLib, JACK) are loaded
/// and relocated before main, ~9 ms of every start, although the game decodes its own sounds
/// and uses only the mixer's channels, and only after the splash's first frame.
struct MixerLibrary {
    /// The library's functions, once it is open; null with `error` set when it cannot be opened
    /// or lacks one of them. Opened once per process (and kept open); safe from any thread.
    static const MixerLibrary* Open(std::string& error);

    decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
};

}  // namespace lockhaul
