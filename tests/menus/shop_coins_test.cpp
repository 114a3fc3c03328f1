/*
 * Runs the coin corner of the shop prefab against simulated ads. A press on the watch button logs
 * that no video is ready or plays the loaded one; the earned reward goes into the stored
 * TotalCoins value, and the label picks that value up from the store on a later frame. The tests
 * drive the ad side through Sim() and read the outcome from the preferences, the label and the
 * recorded log.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_test_fixture.hpp"
#include "menus/shop_coins.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
namespace {

using adnet::AdKind;
using ::testing::Contains;

class ShopCoinsTest : public testing::AdsTest {
protected:
    // The shop template placed in the scene and started.
    GameObject* PlaceShop() {
        std::string error;
        auto prefab = Assets::Load<Prefab>("shop_panel", error);
        EXPECT_TRUE(prefab) << error;
        // A prefab that fails to load is recorded as a test failure and gives null, so callers
        // assert on the result before using it.
        GameObject* shop = prefab ? engine.Instantiate(*prefab) : nullptr;
        // This frame starts the components, so a starting balance has to be in Prefs before
        // PlaceShop is called.
        RunFrames(1);
        return shop;
    }
    static int Coins() { return Prefs::GetInt("TotalCoins", 0); }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const auto& line : Log::TakeRecorded()) {
            lines.push_back(line.text);
        }
        return lines;
    }
};

TEST_F(ShopCoinsTest, TheShopOffersARewardedVideoThatPaysItsCoins) {
    AdmobAds* ads = MakeAdmob();
    GameObject* shop = PlaceShop();
    ASSERT_NE(shop, nullptr);
    Transform* watch = shop->transform().Find("Coins");
    ASSERT_NE(watch, nullptr) << "the shop has a corner for its coins";
    watch = watch->Find("WatchVideo");
    ASSERT_NE(watch, nullptr);
    Button* button = watch->gameObject().GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    auto* coins = shop->GetComponentInChildren<ShopCoins>(true);
    ASSERT_NE(coins, nullptr);
    ASSERT_TRUE(coins->coinsText);
    EXPECT_EQ(coins->coinsText->text(), "0");
    // Drops what was logged during startup, so the check below can only match a line from the
    // press.
    Lines();

    // Nothing is loaded at first: the press asks for a video.
    button->Press();
    EXPECT_THAT(Lines(), Contains("Rewarded video not ready yet."));
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Rewarded).Succeeded());
    ASSERT_TRUE(ads->IsRewardedVideoLoaded());

    button->Press();
    ASSERT_TRUE(Sim().EarnReward().Succeeded());
    EXPECT_EQ(Coins(), 200);
    RunFrames(1);
    EXPECT_EQ(coins->coinsText->text(), "200") << "the balance follows the reward";
}

TEST_F(ShopCoinsTest, ThePurchaseShowsInTheBalanceOnTheNextFrame) {
    Prefs::SetInt("TotalCoins", 1600);
    GameObject* shop = PlaceShop();
    ASSERT_NE(shop, nullptr);
    auto* coins = shop->GetComponentInChildren<ShopCoins>(true);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->coinsText->text(), "1600");
    // The component is not told about this write; the label can reach 100 only by reading the
    // store again during the next frame.
    Prefs::SetInt("TotalCoins", 100);
    RunFrames(1);
    EXPECT_EQ(coins->coinsText->text(), "100");
}

// MakeAdmob is not called here, so the component finds no wrapper and the press has to end in a
// log line.
TEST_F(ShopCoinsTest, WithoutThePrimaryWrapperThePressIsAnErrorLine) {
    GameObject* object = engine.CreateObject("Coins");
    auto* coins = object->AddComponent<ShopCoins>();
    RunFrames(1);
    Lines();
    coins->WatchVideoForCoins();
    EXPECT_THAT(Lines(),
                Contains("ShopCoins: no AdmobAds is registered; ShowRewardBasedVideo skipped"));
}

}  // namespace
}  // namespace lockhaul
