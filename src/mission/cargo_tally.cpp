/*
 * Combines the level counter's figures with a search for the cargo pieces; without a counter it
 * returns the defaults, with counted left false.
 */
#include "mission/cargo_tally.hpp"

#include "mission/inactive_on_collision_with_ground.hpp"
#include "mission/level_fail_on_empty_trailer.hpp"
#include "platform/engine/engine.hpp"

namespace lockhaul {

CargoTally CargoTally::Now() {
    CargoTally tally;
    const LevelFailOnEmptyTrailer* counter = FindObjectOfType<LevelFailOnEmptyTrailer>();
    if (!counter) {
        return tally;
    }
    tally.counted = true;
    tally.lost = counter->piecesLost();
    tally.allowance = counter->TotalActiveObjects > 0 ? counter->TotalActiveObjects : 0;
    // Three pieces found and one counted lost give a load of 4.
    tally.load = static_cast<int>(
                     Engine::Current().FindObjectsOfType<InactiveOnCollisionWithGround>().size()) +
                 tally.lost;
    return tally;
}

}  // namespace lockhaul
