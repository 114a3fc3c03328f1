#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameplaySceneHandler;

/// The cargo counter of a level: it absorbs `TotalActiveObjects` lost pieces; every loss after
/// that fails the mission.
class LevelFailOnEmptyTrailer : public Component {
public:
    Ref<GameplaySceneHandler> gamemanager;
    int TotalActiveObjects = 0;

    static constexpr const char* kReducedLine = "TotalActiveObjectIsReduced";

    void Start() override;

    /// Called once per lost piece.
    void ReduceTotalActiveObjects();

    /// Pieces lost so far in this mission, within the allowance or beyond it.
    int piecesLost() const { return piecesLost_; }

private:
    int piecesLost_ = 0;
};

}  // namespace lockhaul
