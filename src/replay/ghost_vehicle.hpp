#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Transform;

/// The level's best run driven beside the player: a see-through copy of the vehicle it was driven
/// with, placed each frame at the run's recorded pose for the mission time (interpolated). Only
/// the vehicle's meshes are copied, untagged and casting no shadow: no body, collider or driving
/// part, so nothing can hit it and nothing that looks for vehicles finds it. It stays hidden in a
/// replay, when the level has no best run, while the "Ghost" setting is off and once the run's
/// track has ended.
class GhostVehicle : public Component {
public:
    static inline Ref<GhostVehicle> Instance;

    /// The stored setting: 1 (the default) shows the ghost, any other value hides it.
    static const std::string kSettingKey;

    /// Laid over the colour of every copied part; its alpha (below 1) makes the ghost see-through.
    Color tint{0.65f, 0.85f, 1, 0.4f};

    void Awake() override;
    void LateUpdate() override;

    /// Whether the stored setting shows the ghost.
    static bool SettingOn();
    /// Stores the setting and applies it to the ghost of the running scene at once.
    static void StoreSetting(bool on);

    /// The holder of the copied parts, once built; it is active exactly while the ghost shows.
    GameObject* model() const { return model_.Get(); }

private:
    /// Copies the look of the vehicle object named `vehicleName`; false when there is none.
    bool Build(const std::string& vehicleName);
    void Show(bool shown);

    Ref<GameObject> model_;
    bool settingOn_ = true;
    bool buildTried_ = false;
    bool shown_ = false;
};

}  // namespace lockhaul
