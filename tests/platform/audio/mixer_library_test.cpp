#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace lockhaul {
namespace {

std::string LibrariesLoadedBeforeMain(const std::string& program) {
    std::string listing;
    if (FILE* ldd = popen(("ldd '" + program + "' 2>&1").c_str(), "r")) {
        char chunk[4096];
        while (size_t read = std::fread(chunk, 1, sizeof chunk, ldd)) {
            listing.append(chunk, read);
        }
        pclose(ldd);
    }
    return listing;
}

// Linked, SDL2_mixer and the libraries beneath it are loaded and relocated before the splash can
// be drawn; the game opens it with the sound device instead.
TEST(MixerLibraryTest, TheGameLoadsNoMixerBeforeMain) {
    const std::string listing = LibrariesLoadedBeforeMain(LOCKHAUL_BINARY);
    ASSERT_NE(listing.find("libSDL2-2.0.so"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("libSDL2_mixer"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("libfluidsynth"), std::string::npos) << listing;
}

}  // namespace
}  // namespace lockhaul
