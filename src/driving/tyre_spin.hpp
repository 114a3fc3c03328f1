#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// Spins its object about its own axes at a constant rate: (x, y, z) x speed degrees per second.
class TyreSpin : public Component {
public:
    float speed = 50.0f;
    float x = 0;
    float y = 0;
    float z = 0;

    void LateUpdate() override;
};

}  // namespace lockhaul
