// The profile likelihood of each fitted parameter: the parameter held at
// a value, the others optimised again, stepping out from the best fit in
// both directions until the objective has risen by the 95% threshold of
// a chi-square of one degree (1.92 in the negative log-likelihood), or a
// bound is reached, when that side of the interval is open: the data do
// not determine the parameter there.
#pragma once

#include <atomic>
#include <vector>

#include "fit/optimiser.h"

namespace quorvel::fit {

inline constexpr double profileThreshold = 1.92;

struct ProfilePoint {
    double scaled = 0;   // the parameter's value on its scale
    double value = 0;    // the objective with the others optimised
};

struct Profile {
    std::vector<ProfilePoint> points;  // ascending in the parameter, the best fit among them
    double lower = 0, upper = 0;       // the interval's ends on the parameter scale
    bool lowerOpen = false, upperOpen = false;  // the end is the bound, where the profile stays below the threshold
    bool interrupted = false;
    double lowest = 0;                 // the lowest value seen: below the best fit when the profile found a better one
    std::vector<double> lowestPoint;   // where, every parameter
};

struct ProfileOptions {
    LocalMethod local = LocalMethod::Sbplx;
    unsigned threads = 1;
    std::size_t maxSteps = 30;  // per side
};

// One walk of a profile: walk 2i steps parameter i down from the best fit,
// walk 2i + 1 up. Each depends on the best fit and its own steps only, so
// the walks can be made anywhere, in any order.
struct ProfileWalk {
    std::vector<ProfilePoint> points;     // in walking order
    std::vector<std::vector<double>> at;  // each point's every parameter
    double end = 0;
    bool open = false;
    bool interrupted = false;
};

inline std::size_t profileWalks(std::size_t parameters) { return 2 * parameters; }

ProfileWalk walkProfile(const Objective& objective, const Box& box, const std::vector<double>& best, double bestValue,
                        std::size_t walk, const ProfileOptions& options, const std::atomic<int>* stop);

// The profiles from every walk, in order.
std::vector<Profile> assembleProfiles(const std::vector<double>& best, double bestValue,
                                      const std::vector<ProfileWalk>& walks);

// One profile per coordinate of `best`, in order: every walk, then assembleProfiles.
std::vector<Profile> profileLikelihood(const Objective& objective, const Box& box, const std::vector<double>& best,
                                       double bestValue, const ProfileOptions& options, const std::atomic<int>* stop);

}  // namespace quorvel::fit
