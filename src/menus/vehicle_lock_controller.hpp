#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Text;

/// One vehicle of the shop behind a price in coins. The item is open for good once its unlock
/// entry ("<vehicleNumer><prefix><id>") holds 1; the first item of each family is always open.
class VehicleLockController : public Component {
public:
    int price = 0;
    /// Cleared whenever the item is shown open or bought; never set here.
    bool islocked = false;
    /// The balance left after the last purchase through this controller; written, not read.
    int totalCoins = 0;
    /// The item family, the middle part of the unlock key.
    std::string prefix;
    int id = 0;
    int vehicleNumer = 0;
    Ref<GameObject> LockIcon;
    Ref<Text> ItemPriceText;
    // Set in the scene; the buy button is bound to Purchase.
    Ref<GameObject> purchaseButton;
    std::vector<Ref<GameObject>> VehicleUnlockedObjects;
    std::vector<Ref<GameObject>> VehicleLockedObjects;
    /// Shown when a purchase is refused for want of coins; it offers the rewarded video. Optional.
    Ref<GameObject> MissingCoinsDialog;
    /// Says how many coins the refused purchase lacked. Optional.
    Ref<Text> MissingCoinsText;

    void Start() override;

    /// Shows the locked or open look from the stored unlock entry.
    void Unlock();
    /// Takes the price from "TotalCoins" and opens the item. With fewer coins than the price
    /// nothing is bought: the missing-coins dialog says how many are lacking.
    void Purchase();

    /// The stored-settings key of this item: number, prefix and id with no separators.
    std::string UnlockKey() const;
    /// The key of the first item (number 0, id 0) of `family`.
    static std::string FirstItemKey(const std::string& family);
    /// What the missing-coins dialog says when `missing` coins are lacking.
    static std::string MissingCoinsLine(long long missing);

private:
    void ShowOpen();
    void ShowLocked();
    void ShowMissingCoins(long long missing);
};

}  // namespace lockhaul
