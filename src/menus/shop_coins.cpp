#include "menus/shop_coins.hpp"

#include <string>

#include "ads/admob_ads.hpp"
#include "core/game_constants.hpp"
#include "core/service_call.hpp"
#include "core/sound_and_music_controller.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {

void ShopCoins::Start() {
    ShowBalance();
}

void ShopCoins::Update() {
    ShowBalance();
}

void ShopCoins::ShowBalance() {
    const int coins = Prefs::GetInt(GameConstants::TotalCoins, 0);
    // The label is rewritten only when the balance changed.
    if (shown_ == coins) {
        return;
    }
    if (Text* label = coinsText.Get()) {
        label->SetText(std::to_string(coins));
        shown_ = coins;
    }
}

void ShopCoins::WatchVideoForCoins() {
    SoundAndMusicController::PlayButtonClick(*this);
    // Without an action: the wrapper pays its own reward for an earned view.
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowRewardBasedVideo",
                     [](AdmobAds& ads) { ads.ShowRewardBasedVideo(); });
}

LOCKHAUL_COMPONENT(ShopCoins, field("coinsText", &ShopCoins::coinsText),
                   operation("WatchVideoForCoins", &ShopCoins::WatchVideoForCoins));

}  // namespace lockhaul
