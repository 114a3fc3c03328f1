/*
 * Holds one screen size for the whole process in a function-local static that starts at the
 * defaults; SetSize replaces both dimensions together or, when either is below 1, leaves both
 * unchanged.
 */
#include "platform/ui/screen.hpp"

#include <string>

#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

struct Size {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
};

Size& Current() {
    static Size size;
    return size;
}

}  // namespace

int Screen::width() {
    return Current().width;
}
int Screen::height() {
    return Current().height;
}

bool Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("Screen: refused size " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    Current() = {width, height};
    return true;
}

}  // namespace lockhaul
