#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Prefab;
class RouteAhead;

/// What the map view shows of the way ahead: a dotted line from the player's vehicle through the
/// remaining checkpoints to the parking zone, an icon on the checkpoint to pass next and one on
/// the zone. The dots are made once when the scene starts and only moved afterwards; the icons
/// are scene objects (map points with their own rim markers) that it keeps on their places and
/// hides while there is nothing to mark.
class MinimapRoute : public Component {
public:
    /// One dot of the line, a sprite on the map layer.
    std::shared_ptr<Prefab> routeDot;
    Ref<GameObject> nextCheckpointIcon;
    Ref<GameObject> destinationIcon;
    /// Metres between dots along the route.
    float dotSpacing = 4;
    /// Dots made: the line reaches dotCount x dotSpacing metres ahead (past the map's edge).
    int dotCount = 12;
    /// Metres above the route's points where the dots and icons float (below the map camera).
    float iconHeight = 6;

    void Start() override;
    void Update() override;

    /// The dots made at scene start, in order from the vehicle on.
    const std::vector<Ref<GameObject>>& dots() const { return dots_; }

private:
    void PlaceIcons(const RouteAhead& route);
    void PlaceDots(const RouteAhead& route, const Vec3& from);

    std::vector<Ref<GameObject>> dots_;
};

}  // namespace lockhaul
