#include "menus/rate_prompt_handler.hpp"

#include <cstdint>
#include <string>

#include "menus/modal_queue.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/time.hpp"
#include "platform/store/prefs.hpp"
#include "replay/replay_session.hpp"

namespace lockhaul {

void RatePromptHandler::Start() {
    // Watching a replay is not a start of play: it is not counted and brings no prompt.
    if (ReplaySession::IsReplay()) {
        return;
    }
    startCount_ = Prefs::GetInt(rule_.countKey, 0);
    // Equality on purpose: a count above the threshold keeps growing and never prompts again.
    if (startCount_ == rule_.showAtCount) {
        waiting_ = ModalQueue::AnyShown(WaitFor);
        if (!waiting_) {
            showRateUsDialog();
        }
        Prefs::SetInt(rule_.countKey, 0);
    } else {
        // Wraps like a 32-bit counter instead of overflowing.
        Prefs::SetInt(rule_.countKey,
                      static_cast<int32_t>(static_cast<uint32_t>(startCount_) + 1u));
    }
}

void RatePromptHandler::Update() {
    if (waiting_ && !ModalQueue::AnyShown(WaitFor)) {
        waiting_ = false;
        showRateUsDialog();
    }
}

void RatePromptHandler::showRateUsDialog() {
    if (!RateUsPrefeb) {
        // Without a prompt nobody could answer it, so time must not be slowed either.
        Log::Error(std::string(rule_.handlerName) + ": RateUsPrefeb is not set; no rate prompt");
        return;
    }
    Rateusdialogue = Engine::Current().Instantiate(*RateUsPrefeb, nullptr);
    if (!Rateusdialogue) {
        return;
    }
    Time::SetTimeScale(kPromptTimeScale);
}

}  // namespace lockhaul
