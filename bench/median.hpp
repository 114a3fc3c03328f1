#pragma once

#include <algorithm>
#include <vector>

namespace lockhaul {

/// The middle value (the mean of the middle two for an even count), 0 for none: the benchmarks'
/// figure over rounds, which a burst of load on the shared machine in one round does not move.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace lockhaul
