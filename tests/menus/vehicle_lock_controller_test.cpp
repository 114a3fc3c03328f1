/*
 * Tests how a shop item is opened, shown and bought. Add builds an item with a controller wired to
 * its pieces; the first frame lets the controller read the stored keys and set the look, and
 * Purchase then spends coins and opens the item. Controllers share their state through Prefs: the
 * coin balance and one key per item, where 1 means open. Tests therefore store their values before
 * RunFrames, and check the stored keys as well as the objects on screen.
 */
#include "menus/vehicle_lock_controller.hpp"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "core/game_constants.hpp"
#include "menus/screen_test_fixture.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

/// One shop item with every piece of its two looks.
struct ShopItem {
    VehicleLockController* controller = nullptr;
    GameObject* lockIcon = nullptr;
    GameObject* priceLabel = nullptr;
    GameObject* buyButton = nullptr;
    GameObject* lockedExtra = nullptr;
    GameObject* unlockedExtra = nullptr;

    // ShowsOpen and ShowsLocked each demand all five pieces, so an item caught halfway between the
    // looks fails both; one is not the negation of the other.
    bool ShowsOpen() const {
        return !lockIcon->activeSelf() && !priceLabel->activeSelf() && !buyButton->activeSelf() &&
               !lockedExtra->activeSelf() && unlockedExtra->activeSelf();
    }
    bool ShowsLocked() const {
        return lockIcon->activeSelf() && priceLabel->activeSelf() && buyButton->activeSelf() &&
               lockedExtra->activeSelf() && !unlockedExtra->activeSelf();
    }
    std::string price() const { return priceLabel->GetComponent<Text>()->text(); }
};

class VehicleLockTest : public testing::ScreenTest {
protected:
    ShopItem Add(int number, const std::string& family, int id, int price) {
        ShopItem item;
        GameObject* root = engine.CreateObject("Item" + std::to_string(count_++));
        Transform* parent = &root->transform();
        item.lockIcon = engine.CreateObject("Lock", parent);
        item.priceLabel = engine.CreateObject("Price", parent);
        item.buyButton = engine.CreateObject("Buy", parent);
        item.lockedExtra = engine.CreateObject("Shade", parent);
        item.unlockedExtra = engine.CreateObject("Select", parent);
        // The opposite of what each look shows, so that every look is seen to set every piece.
        item.unlockedExtra->SetActive(false);
        // The object is already active here, so the fields have to be filled in before the first
        // frame, when the controller acts on them.
        item.controller = root->AddComponent<VehicleLockController>();
        VehicleLockController& c = *item.controller;
        c.vehicleNumer = number;
        c.prefix = family;
        c.id = id;
        c.price = price;
        // Starts as locked, so a false later on shows that the controller cleared it.
        c.islocked = true;
        c.LockIcon = item.lockIcon;
        c.ItemPriceText = item.priceLabel->AddComponent<Text>();
        c.purchaseButton = item.buyButton;
        c.VehicleLockedObjects = {item.lockedExtra};
        c.VehicleUnlockedObjects = {item.unlockedExtra};
        return item;
    }

private:
    int count_ = 0;
};

struct KeyCase {
    int number;
    const char* family;
    int id;
    const char* key;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.key; }
};

class VehicleUnlockKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VehicleUnlockKeyTest, JoinsNumberFamilyAndIdWithoutSeparators) {
    // No engine or object is needed: the key is built from these three fields alone.
    VehicleLockController controller;
    controller.vehicleNumer = GetParam().number;
    controller.prefix = GetParam().family;
    controller.id = GetParam().id;
    EXPECT_EQ(controller.UnlockKey(), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Keys, VehicleUnlockKeyTest,
                         ::testing::Values(KeyCase{2, "", 7, "27"},
                                           KeyCase{0, "Truck", 0, "0Truck0"},
                                           KeyCase{3, "Bus", 12, "3Bus12"},
                                           KeyCase{-1, "A", 2, "-1A2"}, KeyCase{10, "", 1, "101"}),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                             // gtest allows only letters, digits and underscores in a case name,
                             // while the key -1A2 has a minus sign, so the key goes through
                             // NameFrom.
                             return "Key" + testing::NameFrom(param.param.key);
                         });

// With nothing bought, an item is open just when its own key is the family's first key, number 0
// and id 0. The third item has the key 2Bus1, so it stays locked although it is the only bus and
// writes 0Bus0 itself.
TEST_F(VehicleLockTest, OnAFreshInstallationOnlyTheFirstItemOfEachFamilyIsOpen) {
    ShopItem firstTruck = Add(0, "Truck", 0, 500);
    ShopItem secondTruck = Add(1, "Truck", 0, 800);
    ShopItem firstBusOnly = Add(2, "Bus", 1, 1200);
    RunFrames(1);
    EXPECT_TRUE(firstTruck.ShowsOpen());
    EXPECT_FALSE(firstTruck.controller->islocked);
    EXPECT_TRUE(secondTruck.ShowsLocked());
    EXPECT_EQ(secondTruck.price(), "800");
    EXPECT_TRUE(secondTruck.controller->islocked) << "the controller never sets it, only clears it";
    EXPECT_TRUE(firstBusOnly.ShowsLocked());
    EXPECT_EQ(firstBusOnly.price(), "1200");
    // Every item writes its family's first key, even when that item is not in the shop.
    EXPECT_EQ(Prefs::GetInt("0Truck0", 0), 1);
    EXPECT_EQ(Prefs::GetInt("0Bus0", 0), 1);
    EXPECT_FALSE(Prefs::HasKey("1Truck0"));
}

TEST_F(VehicleLockTest, TheFirstItemOfAFamilyCanNeverShowLocked) {
    // The controller writes 1 over this 0 before it chooses the item's look.
    Prefs::SetInt("0Van0", 0);
    ShopItem first = Add(0, "Van", 0, 300);
    RunFrames(1);
    EXPECT_TRUE(first.ShowsOpen());
}

TEST_F(VehicleLockTest, OnlyAStoredOneCountsAsOpen) {
    // Both numbers differ from 0, so neither key is the family's first and the stored values
    // decide.
    Prefs::SetInt("1Truck0", 2);
    Prefs::SetInt("2Truck0", 1);
    ShopItem two = Add(1, "Truck", 0, 100);
    ShopItem one = Add(2, "Truck", 0, 100);
    RunFrames(1);
    EXPECT_TRUE(two.ShowsLocked());
    EXPECT_TRUE(one.ShowsOpen());
}

struct PurchaseCase {
    const char* name;
    bool storeBalance;
    int balance;
    int price;
    int expectedBalance;  // 12345: still absent
    // Wider than int because the shortfall can be: 100 - INT_MIN is 2147483748, just above the
    // largest 32-bit int.
    long long missing;    // 0: bought
    friend void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }
};

class VehiclePurchaseTest : public VehicleLockTest,
                            public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(VehiclePurchaseTest, OpensTheItemOnlyWhenTheCoinsCoverThePrice) {
    const PurchaseCase& c = GetParam();
    if (c.storeBalance) {
        Prefs::SetInt(GameConstants::TotalCoins, c.balance);
    }
    // The key 4Truck1 is not the first of its family, so the item starts locked whatever its
    // price, even when it is free.
    ShopItem item = Add(4, "Truck", 1, c.price);
    GameObject* dialog = engine.CreateObject("MissingCoins");
    dialog->SetActive(false);
    item.controller->MissingCoinsDialog = dialog;
    item.controller->MissingCoinsText = engine.CreateObject("Line")->AddComponent<Text>();
    RunFrames(1);
    ASSERT_TRUE(item.ShowsLocked());
    item.controller->Purchase();
    const bool bought = c.missing == 0;
    // The fallback of 12345 tells an absent balance from a stored 0: with no balance stored, a
    // refusal must not create the key.
    EXPECT_EQ(Prefs::GetInt(GameConstants::TotalCoins, 12345), c.expectedBalance);
    EXPECT_EQ(Prefs::GetInt("4Truck1", 0), bought ? 1 : 0);
    EXPECT_EQ(item.ShowsOpen(), bought);
    EXPECT_EQ(item.ShowsLocked(), !bought);
    EXPECT_EQ(item.controller->islocked, !bought);
    EXPECT_EQ(dialog->activeSelf(), !bought);
    if (bought) {
        EXPECT_EQ(item.controller->totalCoins, c.expectedBalance);
    } else {
        EXPECT_EQ(item.controller->MissingCoinsText->text(),
                  VehicleLockController::MissingCoinsLine(c.missing));
    }
}

// A balance equal to the price is enough: 600 for 600 leaves 0, while 499 for 500 is refused with
// 1 missing. A balance that is not stored counts as 0, so for a price of 250 all 250 are missing.
INSTANTIATE_TEST_SUITE_P(
    Balances, VehiclePurchaseTest,
    ::testing::Values(PurchaseCase{"Enough", true, 1000, 600, 400, 0},
                      PurchaseCase{"Exactly", true, 600, 600, 0, 0},
                      PurchaseCase{"TooLittleBuysNothing", true, 100, 500, 100, 400},
                      PurchaseCase{"OneShort", true, 499, 500, 499, 1},
                      PurchaseCase{"NoBalanceStored", false, 0, 250, 12345, 250},
                      PurchaseCase{"Free", true, 70, 0, 70, 0},
                      PurchaseCase{"AnEditedNegativeBalance", true, INT_MIN, 100, INT_MIN,
                                   100LL - INT_MIN}),
    [](const ::testing::TestParamInfo<PurchaseCase>& param) { return param.param.name; });

TEST(VehicleLockLines, TheMissingCoinsLineCountsThem) {
    EXPECT_EQ(VehicleLockController::MissingCoinsLine(400), "You need 400 more coins.");
    EXPECT_EQ(VehicleLockController::MissingCoinsLine(1), "You need 1 more coin.");
}

TEST_F(VehicleLockTest, ARefusedPurchaseWithoutADialogStillBuysNothing) {
    Prefs::SetInt(GameConstants::TotalCoins, 10);
    ShopItem item = Add(2, "Van", 1, 900);
    RunFrames(1);
    // Neither MissingCoinsDialog nor MissingCoinsText is set here; the refusal has to work without
    // them.
    item.controller->Purchase();
    EXPECT_TRUE(item.ShowsLocked());
    EXPECT_EQ(Prefs::GetInt(GameConstants::TotalCoins, 0), 10);
}

TEST_F(VehicleLockTest, BuyingAnOpenItemAgainTakesThePriceAgain) {
    Prefs::SetInt(GameConstants::TotalCoins, 1000);
    ShopItem item = Add(1, "Bus", 2, 300);
    RunFrames(1);
    item.controller->Purchase();
    // Purchase takes the price even when the item is already open, so the second call costs
    // another 300: 1000 - 300 - 300 = 400.
    item.controller->Purchase();
    EXPECT_EQ(Prefs::GetInt(GameConstants::TotalCoins, 0), 400);
    EXPECT_EQ(Prefs::GetInt("1Bus2", 0), 1);
}

TEST_F(VehicleLockTest, AnItemBoughtThroughAnotherControllerShowsOpenAtTheNextUnlock) {
    Prefs::SetInt(GameConstants::TotalCoins, 1000);
    // Both controllers have the key 3Bus0, so a purchase through one is stored for the other as
    // well, but each keeps its own look until its Unlock reads the key.
    ShopItem a = Add(3, "Bus", 0, 200);
    ShopItem b = Add(3, "Bus", 0, 200);
    RunFrames(1);
    a.controller->Purchase();
    EXPECT_TRUE(b.ShowsLocked()) << "the other look changes only when Unlock runs again";
    b.controller->Unlock();
    EXPECT_TRUE(b.ShowsOpen());
}

TEST_F(VehicleLockTest, AnOpenItemWithoutALockIconChangesNothingOnScreen) {
    ShopItem item = Add(0, "Truck", 0, 100);
    // With no icon the flag is still cleared, but none of the pieces is switched, so they keep the
    // state Add left them in.
    item.controller->LockIcon = nullptr;
    RunFrames(1);
    EXPECT_FALSE(item.controller->islocked);
    EXPECT_TRUE(item.priceLabel->activeSelf());
    EXPECT_TRUE(item.buyButton->activeSelf());
    EXPECT_TRUE(item.lockedExtra->activeSelf());
    EXPECT_FALSE(item.unlockedExtra->activeSelf());
}

}  // namespace
}  // namespace lockhaul
