/*
 * Hands out the recorded controls one fixed step at a time and puts the differences between two
 * run ends into words. The recording is only referred to, so it must outlive the player.
 */
#include "replay/run_player.hpp"

#include <cstdio>

namespace lockhaul {
namespace {

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Completed:
            return "complete";
        case RunOutcome::Failed:
            return "failed";
        case RunOutcome::TimeUp:
            return "time up";
        case RunOutcome::Unfinished:
            break;
    }
    return "unfinished";
}

}  // namespace

TruckControl RunPlayer::Step() {
    // The counter runs on past the end: with 3 recorded controls, the fourth call returns an idle
    // one and steps() then says 4.
    const auto index = static_cast<std::size_t>(steps_++);
    return index < run_.controls.size() ? run_.controls[index] : TruckControl{};
}

std::string RunPlayer::Differences(const RunEnd& actual) const {
    const RunEnd& recorded = run_.end;
    std::string out;
    // Joins the findings with "; " and puts nothing before the first, so an empty result means no
    // difference.
    auto note = [&out](const std::string& line) { out += (out.empty() ? "" : "; ") + line; };
    if (actual.outcome != recorded.outcome) {
        note(std::string("outcome ") + OutcomeName(actual.outcome) + " where the run was " +
             OutcomeName(recorded.outcome));
    }
    if (actual.timeLeft != recorded.timeLeft) {
        char line[96];
        std::snprintf(line, sizeof line, "time left %.0f where the run had %.0f", actual.timeLeft,
                      recorded.timeLeft);
        note(line);
    }
    if (actual.frames != recorded.frames) {
        note("ended at frame " + std::to_string(actual.frames) + " where the run did at " +
             std::to_string(recorded.frames));
    }
    const float off = glm::distance(actual.pose.position, recorded.pose.position);
    // Written as a negated test so that a NaN distance counts as a difference; off > kEndTolerance
    // would let it pass.
    if (!(off <= kEndTolerance)) {
        char line[96];
        std::snprintf(line, sizeof line, "the truck ended %.3f m from where it did", off);
        note(line);
    }
    return out;
}

}  // namespace lockhaul
