/*
 * Loads SDL2_mixer at run time and fills a table of function pointers from it. MixerLibrary::Open
 * runs OpenOnce on its first call and keeps the outcome in a static, failure included, so a failed
 * load is not tried again in the same process.
 */
#include "platform/audio/mixer_library.hpp"

#include <dlfcn.h>

namespace lockhaul {
namespace {

// The name Debian's libsdl2-mixer installs for programs (its soname).
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

struct Opened {
    MixerLibrary functions;
    std::string error;  // empty when every function was found
};

// Only the first missing name is kept in `error`; a non-empty `error` is what makes Open refuse
// the whole table.
template <typename Function>
void Find(void* library, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && error.empty()) {
        error = std::string(kLibraryName) + " has no " + name;
    }
}

Opened OpenOnce() {
    Opened opened;
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails this call instead
    // of a later one in mid-play.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror clears its message when read and may return null, so it is called once and the
        // result kept.
        const char* why = dlerror();
        opened.error = why ? why : std::string(kLibraryName) + " cannot be opened";
        return opened;
    }
    MixerLibrary& f = opened.functions;
    std::string& error = opened.error;
    Find(library, "Mix_OpenAudioDevice", f.OpenAudioDevice, error);
    Find(library, "Mix_QuerySpec", f.QuerySpec, error);
    Find(library, "Mix_CloseAudio", f.CloseAudio, error);
    Find(library, "Mix_AllocateChannels", f.AllocateChannels, error);
    Find(library, "Mix_QuickLoad_RAW", f.QuickLoad_RAW, error);
    Find(library, "Mix_FreeChunk", f.FreeChunk, error);
    Find(library, "Mix_PlayChannel", f.PlayChannel, error);
    Find(library, "Mix_HaltChannel", f.HaltChannel, error);
    Find(library, "Mix_Playing", f.Playing, error);
    Find(library, "Mix_Volume", f.Volume, error);
    return opened;  // the library stays open: chunks and channels live as long as the process
}

}  // namespace

const MixerLibrary* MixerLibrary::Open(std::string& error) {
    // C++ runs this initializer once, and threads arriving meanwhile wait for it.
    static const Opened opened = OpenOnce();
    if (!opened.error.empty()) {
        error = opened.error;
        return nullptr;
    }
    return &opened.functions;
}

}  // namespace lockhaul
