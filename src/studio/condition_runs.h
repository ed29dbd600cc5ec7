// The runs of one press of Run: the network as shown, then each condition
// typed in the page (as quorvel-experiment's --condition, one per line),
// each with its changes on top of the page's, all with the same runs,
// horizon and seed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/conditions.h"
#include "studio/band_runs.h"
#include "studio/opened_network.h"

namespace quorvel::studio {

// One condition per line that is not blank. Throws Failure (Usage) at the
// first that is malformed or names no value of the network.
std::vector<Condition> readPageConditions(const OpenedNetwork& opened, std::string_view text);

// `progress(done, total)` counts the runs of all of them and returns false
// to stop. Returns the JSON the page reads: the network's band, then each
// condition's whose runs all finished. Throws Failure as the runs and the
// conversions do.
std::string runConditions(const OpenedNetwork& opened, const std::vector<Condition>& conditions,
                          const BandRequest& request, const std::string& templates, std::atomic<int>& stop,
                          const std::function<bool(std::uint64_t, std::uint64_t)>& progress);

}  // namespace quorvel::studio
