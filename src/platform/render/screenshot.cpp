/*
 * Reads the window's pixels back from OpenGL ES and stores pictures as PNG files. ReadFramebuffer
 * returns tightly packed RGBA rows, top row first, which is the layout WritePng takes. The two
 * share no state, so the caller passes the same width and height to both; WritePng checks the
 * buffer's size against them.
 */
#include "platform/render/screenshot.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

// The one definition of stb_image_write, private to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace lockhaul {

std::vector<unsigned char> Screenshot::ReadFramebuffer(int width, int height) {
    const size_t row = static_cast<size_t>(std::max(width, 0)) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(std::max(height, 0)));
    // Negative sizes were clamped to 0 above, so a size without pixels returns here before any GL
    // call.
    if (pixels.empty()) {
        return pixels;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads bottom row first; pictures are stored top row first.
    std::vector<unsigned char> swap(row);
    // Rows are swapped in pairs and an odd middle row stays: with height 5, rows 0 and 4, then 1
    // and 3, change places.
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* top = pixels.data() + static_cast<size_t>(y) * row;
        unsigned char* bottom = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    // The window is opaque whatever alpha the drawing left behind.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    return pixels;
}

bool Screenshot::WritePng(const std::filesystem::path& path, int width, int height,
                          const std::vector<unsigned char>& rgba, std::string& error) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The extension was lowered first, so "A.PNG" passes, while a bare ".png" counts as a name
    // without an extension and is refused.
    if (path.filename().empty() || extension != ".png") {
        error = "the file must end in .png";
        return false;
    }
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no picture to write";
        return false;
    }
    std::error_code ignored;
    const std::filesystem::path folder = path.parent_path();
    // The error_code overload keeps a failed lookup from throwing; it then counts as a missing
    // folder.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
        error = "no folder " + folder.string();
        return false;
    }
    if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace lockhaul
