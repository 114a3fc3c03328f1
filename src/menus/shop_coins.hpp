#pragma once

#include <optional>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Text;

/// The shop's coin corner: shows the stored coin balance and lets the player watch the primary
/// network's rewarded video, whose earned views pay the coins the shop's vehicles cost.
class ShopCoins : public Component {
public:
    Ref<Text> coinsText;  // the balance, in decimal digits

    void Start() override;
    /// Follows the balance: a reward or a purchase shows on the next frame.
    void Update() override;

    /// Plays the click, then asks the primary wrapper for its rewarded video (it requests a new
    /// one when none is loaded yet). An error line, and nothing else, without the wrapper.
    void WatchVideoForCoins();

private:
    void ShowBalance();
    std::optional<int> shown_;
};

}  // namespace lockhaul
