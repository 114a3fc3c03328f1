#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class ParkingHandler;
class Text;

/// Goes with the parking indicator (the ring whose fill the zone sets): while the indicator shows,
/// it stands on the screen over the bay being filled, kept inside the screen's edges (and at the
/// bottom centre while the bay is behind the camera), with the seconds still to hold in its
/// middle ("3.4"). The text changes only when the shown tenth does.
class ParkingRing : public Component {
public:
    Ref<Text> secondsText;
    /// Layout units kept free between the ring's centre and the screen's edges.
    float edgeMargin = 160;

    void LateUpdate() override;

    /// Seconds still to hold in `zone` before it is full; the whole fill time when not filling.
    static float SecondsLeft(const ParkingHandler& zone);

private:
    void PlaceOver(const Vec3& world);

    int shownTenths_ = -1;
};

}  // namespace lockhaul
