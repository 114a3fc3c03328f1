#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Vehicle;

/// The vehicle package's camera views, on the camera object: a chase view that follows behind
/// and above the vehicle with some lag, a cab view from the driver's seat, and a high view from
/// above. The camera-change button is bound to ChangeView.
class VehicleCamera : public Component {
public:
    enum View { Chase = 0, Cab = 1, High = 2, ViewCount = 3 };

    /// The vehicle followed; when empty, the first active Vehicle is looked up each frame.
    Ref<Vehicle> vehicle;
    /// The view in use (0 chase, 1 cab, 2 high); other values act as chase.
    int view = Chase;
    /// Runs first on every ChangeView (the scene binds the game's click sound here).
    Event onChangeView;

    /// Chase view: metres behind and above the vehicle's origin, and the height looked at.
    float chaseDistance = 13;
    float chaseHeight = 5.5f;
    float chaseLookHeight = 2;
    /// How quickly the chase view catches up, 1/s (higher is stiffer).
    float chaseSharpness = 5;
    /// High view: metres above and behind.
    float highHeight = 24;
    float highDistance = 10;

    void Start() override;
    void LateUpdate() override;

    /// Runs `onChangeView`, then switches to the next view (chase, cab, high, chase...).
    void ChangeView();

private:
    void Place(bool snap);
    bool placed_ = false;
};

}  // namespace lockhaul
