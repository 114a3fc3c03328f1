#pragma once

#include <string>

namespace lockhaul {

/// A pending scene load: progress 0 to 1, a done flag, and an error text when it was refused.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    std::string error;
};

}  // namespace lockhaul
