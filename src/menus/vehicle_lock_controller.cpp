/*
 * Keeps one shop item's look in step with its stored unlock entry and handles the buying. Start
 * opens the family's first item and then lets Unlock choose between ShowOpen and ShowLocked.
 * Purchase checks the stored balance and either reports the shortfall or writes the new balance
 * and the unlock entry before showing the item open. The stored entry decides the look when the
 * scene starts, not the islocked field.
 */
#include "menus/vehicle_lock_controller.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/game_constants.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
namespace {

// An unset reference is skipped, so optional scene objects need no check at the call.
void SetActiveIfSet(const Ref<GameObject>& object, bool active) {
    if (GameObject* target = object.Get()) {
        target->SetActive(active);
    }
}

void SetActiveAll(const std::vector<Ref<GameObject>>& objects, bool active) {
    for (const Ref<GameObject>& object : objects) {
        SetActiveIfSet(object, active);
    }
}

}  // namespace

// Number 2, prefix "Truck" and id 3 give "2Truck3". Changing any of the three fields points the
// item at another entry, so an earlier purchase would no longer be found.
std::string VehicleLockController::UnlockKey() const {
    return std::to_string(vehicleNumer) + prefix + std::to_string(id);
}

std::string VehicleLockController::FirstItemKey(const std::string& family) {
    return "0" + family + "0";
}

void VehicleLockController::Start() {
    // Whichever item this is, the first item of its family is open from the first run on.
    Prefs::SetInt(FirstItemKey(prefix), 1);
    // Must follow the write above: for number 0 and id 0 both keys are the same, so the first item
    // already shows open on the first run.
    Unlock();
}

void VehicleLockController::Unlock() {
    // Only the exact value 1 counts as open; an absent entry reads as 0 and shows the item locked.
    if (Prefs::GetInt(UnlockKey(), 0) == 1) {
        ShowOpen();
    } else {
        ShowLocked();
    }
}

std::string VehicleLockController::MissingCoinsLine(long long missing) {
    return "You need " + std::to_string(missing) + (missing == 1 ? " more coin." : " more coins.");
}

void VehicleLockController::Purchase() {
    // Held in 64 bits so that the subtractions below cannot overflow, whatever the price.
    const int64_t balance = Prefs::GetInt(GameConstants::TotalCoins, 0);
    // A balance may never go below 0: a player short of coins buys nothing and is told how many
    // are missing, next to the video that pays them.
    if (balance < price) {
        // A balance of 300 against a price of 500 reports 200. A balance equal to the price passes
        // the check and leaves 0.
        ShowMissingCoins(static_cast<long long>(price - balance));
        return;
    }
    // Kept inside the stored 32-bit range, should a negative price ever add coins.
    const int64_t left = balance - price;
    totalCoins = static_cast<int>(std::clamp<int64_t>(left, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    Prefs::SetInt(GameConstants::TotalCoins, totalCoins);
    Prefs::SetInt(UnlockKey(), 1);
    // Called directly, without reading the entry back through Unlock.
    ShowOpen();
}

void VehicleLockController::ShowMissingCoins(long long missing) {
    if (Text* label = MissingCoinsText.Get()) {
        label->SetText(MissingCoinsLine(missing));
    }
    SetActiveIfSet(MissingCoinsDialog, true);
}

void VehicleLockController::ShowOpen() {
    islocked = false;
    // The lock icon decides whether there is a look to change: without it only the flag is
    // cleared, and the label, button and object lists stay as they are.
    if (!LockIcon) {
        return;
    }
    LockIcon->SetActive(false);
    if (Text* label = ItemPriceText.Get()) {
        label->gameObject().SetActive(false);
    }
    SetActiveIfSet(purchaseButton, false);
    SetActiveAll(VehicleLockedObjects, false);
    // Shown after the locked set is hidden, so an object in both lists ends up visible.
    SetActiveAll(VehicleUnlockedObjects, true);
}

// Unlike ShowOpen, this goes on without a lock icon; each part is shown if it is set.
void VehicleLockController::ShowLocked() {
    if (Text* label = ItemPriceText.Get()) {
        label->SetText(std::to_string(price));
        label->gameObject().SetActive(true);
    }
    SetActiveIfSet(LockIcon, true);
    SetActiveIfSet(purchaseButton, true);
    SetActiveAll(VehicleUnlockedObjects, false);
    SetActiveAll(VehicleLockedObjects, true);
}

LOCKHAUL_COMPONENT(VehicleLockController, field("price", &VehicleLockController::price),
                   field("islocked", &VehicleLockController::islocked),
                   field("totalCoins", &VehicleLockController::totalCoins),
                   field("prefix", &VehicleLockController::prefix),
                   field("id", &VehicleLockController::id),
                   field("vehicleNumer", &VehicleLockController::vehicleNumer),
                   field("LockIcon", &VehicleLockController::LockIcon),
                   field("ItemPriceText", &VehicleLockController::ItemPriceText),
                   field("purchaseButton", &VehicleLockController::purchaseButton),
                   field("VehicleUnlockedObjects", &VehicleLockController::VehicleUnlockedObjects),
                   field("VehicleLockedObjects", &VehicleLockController::VehicleLockedObjects),
                   field("MissingCoinsDialog", &VehicleLockController::MissingCoinsDialog),
                   field("MissingCoinsText", &VehicleLockController::MissingCoinsText),
                   operation("Unlock", &VehicleLockController::Unlock),
                   operation("Purchase", &VehicleLockController::Purchase));

}  // namespace lockhaul
