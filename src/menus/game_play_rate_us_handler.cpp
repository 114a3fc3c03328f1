#include "menus/game_play_rate_us_handler.hpp"

#include <cstdint>

#include "menus/modal_queue.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {

void GamePlayRateUsHandler::Start() {
    gamepayrateuscount = Prefs::GetInt(kCountKey, 0);
    // Equality on purpose: a count above the threshold keeps growing and never prompts again.
    if (gamepayrateuscount == kShowAtCount) {
        waiting_ = ModalQueue::AnyShown(WaitFor);
        if (!waiting_) {
            showRateUsDialog();
        }
        Prefs::SetInt(kCountKey, 0);
    } else {
        // Wraps like a 32-bit counter instead of overflowing.
        Prefs::SetInt(kCountKey,
                      static_cast<int32_t>(static_cast<uint32_t>(gamepayrateuscount) + 1u));
    }
}

void GamePlayRateUsHandler::Update() {
    if (waiting_ && !ModalQueue::AnyShown(WaitFor)) {
        waiting_ = false;
        showRateUsDialog();
    }
}

void GamePlayRateUsHandler::showRateUsDialog() {
    if (!RateUsPrefeb) {
        // Without a prompt nobody could answer it, so time must not be slowed either.
        Log::Error("GamePlayRateUsHandler: RateUsPrefeb is not set; no rate prompt");
        return;
    }
    Rateusdialogue = Engine::Current().Instantiate(*RateUsPrefeb, nullptr);
    if (!Rateusdialogue) {
        return;
    }
    Time::SetTimeScale(kPromptTimeScale);
}

LOCKHAUL_COMPONENT(GamePlayRateUsHandler,
                   field("RateUsPrefeb", &GamePlayRateUsHandler::RateUsPrefeb),
                   field("Rateusdialogue", &GamePlayRateUsHandler::Rateusdialogue),
                   field("WaitFor", &GamePlayRateUsHandler::WaitFor),
                   field("gamepayrateuscount", &GamePlayRateUsHandler::gamepayrateuscount),
                   operation("showRateUsDialog", &GamePlayRateUsHandler::showRateUsDialog));

}  // namespace lockhaul
