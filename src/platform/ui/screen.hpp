#pragma once

namespace lockhaul {

/// The size of the screen (the window, or the phone's display) in pixels. Headless it is
/// 1920x1080 unless a test or the driver sets another size; the windowed backend sets it from
/// the window.
class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    /// Screen width in pixels.
    static int width();
    /// Screen height in pixels.
    static int height();
    /// Sets the screen size in pixels. A size under 1 pixel either way is refused (an error line)
    /// and the size stays; returns whether it was taken.
    static bool SetSize(int width, int height);
};

}  // namespace lockhaul
