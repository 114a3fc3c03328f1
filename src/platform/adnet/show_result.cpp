/*
 * Converts video results to their names and back; parsing compares against ShowResultName, so the
 * spellings live in one place.
 */
#include "platform/adnet/show_result.hpp"

namespace lockhaul::adnet {

std::string_view ShowResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "failed";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Finished:
            return "finished";
    }
    return "unknown";
}

std::optional<ShowResult> ParseShowResult(std::string_view name) {
    for (ShowResult result : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
        if (ShowResultName(result) == name) {
            return result;
        }
    }
    // Matching is exact, so "Skipped" with a capital gives nothing.
    return std::nullopt;
}

}  // namespace lockhaul::adnet
