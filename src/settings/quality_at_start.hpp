#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// Applies the stored graphics quality as the game starts (it sits in the first scene), so a
/// level chosen in an earlier run is in force from the first frame, not only once the graphics
/// dialog has been opened again.
class QualityAtStart : public Component {
public:
    void Awake() override;
};

}  // namespace lockhaul
