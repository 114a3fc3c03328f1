#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

/// A scene's light and air: the ambient light every surface gets, and linear distance fog from
/// `fogStart` to `fogEnd` metres in `fogColor`. Fog always ends by the quality level's draw
/// distance, so the far edge of the drawn world fades instead of popping. One per scene; without
/// one the defaults below apply.
class RenderSettings : public Component {
public:
    Color ambientColor{0.42f, 0.45f, 0.52f, 1};
    bool fog = true;
    Color fogColor{0.62f, 0.74f, 0.84f, 1};
    float fogStart = 120;
    float fogEnd = 600;

    /// The values in force: the first enabled settings on an active object, else the defaults.
    struct Values {
        Color ambientColor;
        bool fog;
        Color fogColor;
        float fogStart;
        float fogEnd;
    };
    /// The values in force with the fog ended by `drawDistance` metres (when positive); a start
    /// beyond the end is moved to 60 % of it.
    static Values Current(float drawDistance);
};

}  // namespace lockhaul
