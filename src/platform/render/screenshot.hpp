#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lockhaul {

/// Pictures of what the window shows, for the automation driver's `screenshot` command.
class Screenshot {
public:
    /// Reads the window's framebuffer, `width` x `height` pixels, as RGBA rows, top row first
    /// (GL context current).
    static std::vector<unsigned char> ReadFramebuffer(int width, int height);
    /// Writes RGBA rows (top row first) as a PNG file. The path must end in ".png" and its folder
    /// must exist; false with `error` set otherwise or when the file cannot be written.
    static bool WritePng(const std::filesystem::path& path, int width, int height,
                         const std::vector<unsigned char>& rgba, std::string& error);
};

}  // namespace lockhaul
