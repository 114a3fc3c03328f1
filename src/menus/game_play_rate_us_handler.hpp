#pragma once

#include <string_view>

#include "menus/rate_prompt_handler.hpp"

namespace lockhaul {

/// Counts the starts of the gameplay scene in "GameplayRateUsCount" and offers the rate prompt on
/// every fourth start.
class GamePlayRateUsHandler : public RatePromptHandler {
public:
    static constexpr std::string_view kCountKey = "GameplayRateUsCount";
    /// The stored count at which the prompt shows (then the count starts again from 0).
    static constexpr int kShowAtCount = 3;

    /// The count read when the scene started.
    int gamepayrateuscount = 0;

    GamePlayRateUsHandler()
        : RatePromptHandler({kCountKey, kShowAtCount, "GamePlayRateUsHandler"},
                            gamepayrateuscount) {}
};

}  // namespace lockhaul
