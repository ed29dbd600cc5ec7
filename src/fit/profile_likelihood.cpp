/*
 * Computes profile likelihoods by splitting each parameter into a downward walk (index 2i) and an
 * upward walk (index 2i + 1). The walks run independently under parallelFor, and assembleProfiles
 * merges them. Each walk holds parameter i at successive positions and re-polishes the other
 * parameters from the previous step's optimum. It adapts its step to how fast the objective rises.
 * A walk stops where the rise crosses profileThreshold, at the bound, after maxSteps, or on a
 * stop.
 */
#include "fit/profile_likelihood.h"

#include <algorithm>
#include <cmath>

namespace quorvel::fit {
namespace {

using Side = ProfileWalk;

// The box, best and positions are all on the parameter scale. The step starts at 0.5% of the
// range: a range of 4 gives 0.02.
Side walk(const Objective& objective, const Box& box, const std::vector<double>& best, double bestValue,
          std::size_t i, int direction, const ProfileOptions& options, const std::atomic<int>* stop) {
    const std::size_t n = best.size();
    const double range = box.upper[i] - box.lower[i];
    const double bound = direction < 0 ? box.lower[i] : box.upper[i];
    Box rest;
    std::vector<double> others;
    for (std::size_t j = 0; j < n; ++j)
        if (j != i) {
            rest.lower.push_back(box.lower[j]);
            rest.upper.push_back(box.upper[j]);
            others.push_back(best[j]);
        }
    double held = best[i];
    // held is captured by reference, so setting it before each polish moves the fixed coordinate
    // without rebuilding the function; the reduced point is widened back to n coordinates with
    // held at index i.
    Objective reduced = [&](const std::vector<double>& x, bool& stopped) {
        std::vector<double> full(n);
        for (std::size_t j = 0, k = 0; j < n; ++j) full[j] = j == i ? held : x[k++];
        return objective(full, stopped);
    };
    Side side;
    double position = best[i], previous = 0, step = 0.005 * range;
    std::size_t retries = 0;
    for (std::size_t s = 0; s < options.maxSteps; ++s) {
        double next = position + direction * step;
        const bool atBound = direction < 0 ? next <= bound : next >= bound;
        if (atBound) next = bound;
        if (next == position) {  // already at the bound
            side.end = bound;
            side.open = true;
            return side;
        }
        held = next;
        // Each re-polish gets 40 x (n + 1) evaluations, for example 120 for 2 parameters, and
        // warm-starts from the previous step's optimum of the other parameters.
        LocalResult r = polish(reduced, rest, others, options.local, GlobalMethod::None, 40 * (n + 1), stop);
        if (r.interrupted) {
            side.interrupted = true;
            side.end = position;
            side.open = true;
            return side;
        }
        const double rise = r.value - bestValue;
        // A step far past the threshold says little of where it is crossed:
        // take a shorter one instead.
        if (!(rise <= 2 * profileThreshold) && retries < 8 && step > 1e-4 * range) {
            step /= 2;
            ++retries;
            --s;
            continue;
        }
        side.points.push_back(ProfilePoint{next, r.value});
        std::vector<double> full(n);
        for (std::size_t j = 0, k = 0; j < n; ++j) full[j] = j == i ? next : r.x[k++];
        side.at.push_back(std::move(full));
        // Interpolates linearly between the last two points. Example: position 0, next 0.1,
        // previous 1.0 and rise 3.0 give end 0.1 x 0.92 / 2 = 0.046. A non-finite rise, or one not
        // above previous, ends at next.
        if (!(rise <= profileThreshold)) {
            // Where the rise crosses the threshold, between the last two points.
            side.end = std::isfinite(rise) && rise > previous
                           ? position + (next - position) * (profileThreshold - previous) / (rise - previous)
                           : next;
            return side;
        }
        if (atBound) {
            side.end = bound;
            side.open = true;
            return side;
        }
        // The step doubles, up to a quarter of the range, when the rise grew by less than 0.1. It
        // halves, down to 1e-4 of the range, when the rise grew by more than 0.6.
        const double change = rise - previous;
        if (change < 0.1)
            step = std::min(2 * step, 0.25 * range);
        else if (change > 0.6)
            step = std::max(step / 2, 1e-4 * range);
        position = next;
        // Clamped at 0 so that a point below the best fit cannot make the interpolation's base
        // negative.
        previous = std::max(rise, 0.0);
        // The next polish warm-starts from this step's optimum.
        others = r.x;
    }
    // Still below the threshold after every step: as far as it went, open.
    side.end = position;
    side.open = true;
    return side;
}

}  // namespace

// The walk index encodes the parameter and the direction: walk 4 is parameter 2 stepping down, and
// walk 5 is parameter 2 stepping up.
ProfileWalk walkProfile(const Objective& objective, const Box& box, const std::vector<double>& best, double bestValue,
                        std::size_t task, const ProfileOptions& options, const std::atomic<int>* stop) {
    return walk(objective, box, best, bestValue, task / 2, task % 2 ? 1 : -1, options, stop);
}

std::vector<Profile> profileLikelihood(const Objective& objective, const Box& box, const std::vector<double>& best,
                                       double bestValue, const ProfileOptions& options, const std::atomic<int>* stop) {
    std::vector<Side> sides(profileWalks(best.size()));
    parallelFor(sides.size(), options.threads, [&](std::size_t task) {
        sides[task] = walkProfile(objective, box, best, bestValue, task, options, stop);
    });
    return assembleProfiles(best, bestValue, sides);
}

// Points come out ascending: the down walk reversed, then the best fit, then the up walk. lowest
// takes any walk point below the best value, together with that point's full parameter vector from
// at.
std::vector<Profile> assembleProfiles(const std::vector<double>& best, double bestValue,
                                      const std::vector<ProfileWalk>& sides) {
    const std::size_t n = best.size();
    std::vector<Profile> profiles(n);
    for (std::size_t i = 0; i < n; ++i) {
        Profile& p = profiles[i];
        const Side& down = sides[2 * i];
        const Side& up = sides[2 * i + 1];
        for (auto it = down.points.rbegin(); it != down.points.rend(); ++it) p.points.push_back(*it);
        p.points.push_back(ProfilePoint{best[i], bestValue});
        p.points.insert(p.points.end(), up.points.begin(), up.points.end());
        p.lower = down.end;
        p.upper = up.end;
        p.lowerOpen = down.open;
        p.upperOpen = up.open;
        p.interrupted = down.interrupted || up.interrupted;
        p.lowest = bestValue;
        p.lowestPoint = best;
        for (const Side* side : {&down, &up})
            for (std::size_t k = 0; k < side->points.size(); ++k)
                if (side->points[k].value < p.lowest) {
                    p.lowest = side->points[k].value;
                    p.lowestPoint = side->at[k];
                }
    }
    return profiles;
}

}  // namespace quorvel::fit
