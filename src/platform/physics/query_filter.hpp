#pragma once

namespace lockhaul {

class GameObject;

/// Which colliders a ray or overlap query may report.
struct QueryFilter {
    /// Bodies of this object and of everything below it are skipped (a vehicle casting from
    /// inside its own body). Null skips nothing.
    const GameObject* ignore = nullptr;
    /// Trigger volumes are skipped unless this is set.
    bool hitTriggers = false;
};

}  // namespace lockhaul
