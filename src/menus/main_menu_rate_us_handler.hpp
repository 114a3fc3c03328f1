#pragma once

#include <string_view>

#include "menus/rate_prompt_handler.hpp"

namespace lockhaul {

/// Counts the starts of the main menu in "MainmenuRateusCount" and offers the rate prompt on every
/// third start.
class MainMenuRateUsHandler : public RatePromptHandler {
public:
    static constexpr std::string_view kCountKey = "MainmenuRateusCount";
    /// The stored count at which the prompt shows (then the count starts again from 0).
    static constexpr int kShowAtCount = 2;

    /// The count read when the scene started.
    int mainmenurateuscount = 0;

    MainMenuRateUsHandler()
        : RatePromptHandler({kCountKey, kShowAtCount, "MainMenuRateUsHandler"},
                            mainmenurateuscount) {}
};

}  // namespace lockhaul
