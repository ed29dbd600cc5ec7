/*
 * Minimises an objective over a box with NLopt. polish can first run a global NLopt algorithm on a
 * fixed budget, then runs a local derivative-free one from the best point found. Both runs feed
 * one callback, which records the best point, its value and time, and the evaluation count in a
 * LocalResult they share. runStarts draws every start by latinHypercube, keeps the block [begin,
 * end) of them, and hands that block to parallelFor, which spreads indices over threads and
 * rethrows the first task failure. A stop flag set to Stopping, or an objective that reports
 * itself cut short, forces NLopt to stop and marks the result interrupted.
 */
#include "fit/optimiser.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include <nlopt.h>

#include "verify/stochastic/run_options.h"

namespace quorvel::fit {
namespace {

// A null flag never stops. The load is relaxed because it only polls the flag and orders no other
// memory.
bool stopping(const std::atomic<int>* stop) {
    return stop && stop->load(std::memory_order_relaxed) == stochastic::Stopping;
}

// The state the NLopt callback reaches through its void* data. There is one per polish, reused by
// its global and local runs; runOne resets opt and finiteOnly for each run.
struct Search {
    const Objective* objective;
    const std::atomic<int>* stop;
    nlopt_opt opt = nullptr;
    bool finiteOnly = false;  // BOBYQA's quadratic model cannot take an infinity
    LocalResult* result;
};

// The gradient argument is ignored because only derivative-free algorithms are created. Every
// evaluation counts toward evaluations, including one cut short. Because result is shared, the
// best point is kept across both runs of a polish.
double callback(unsigned n, const double* x, double*, void* data) {
    auto* s = static_cast<Search*>(data);
    std::vector<double> point(x, x + n);
    bool stopped = false;
    const double value = (*s->objective)(point, stopped);
    ++s->result->evaluations;
    if (stopped) {  // cut short: its value means nothing
        s->result->interrupted = true;
        // nlopt_force_stop makes nlopt_optimize return NLOPT_FORCED_STOP once this callback
        // returns; the early return keeps the meaningless value out of result.
        nlopt_force_stop(s->opt);
        return std::numeric_limits<double>::infinity();
    }
    if (stopping(s->stop)) {  // a whole evaluation, kept; no more after it
        s->result->interrupted = true;
        nlopt_force_stop(s->opt);
    }
    // Strict less-than keeps the first of equal values. Since value starts at +inf, an infinite or
    // NaN value never becomes the best, and the else branch stores the first point seen so that x
    // is filled after any evaluation.
    if (value < s->result->value) {
        s->result->value = value;
        s->result->x = point;
        s->result->bestTime = std::chrono::steady_clock::now();
    } else if (s->result->x.empty()) {
        s->result->x = point;
    }
    // For BOBYQA, infinity and NaN become the large finite penalty 1e30. The stored result keeps
    // the true value, because this substitution comes after the update.
    if (!std::isfinite(value) && s->finiteOnly) return 1e30;
    return value;
}

// Generic failure and any unlisted code read "failed".
const char* statusText(nlopt_result r) {
    switch (r) {
    case NLOPT_SUCCESS: return "converged";
    case NLOPT_STOPVAL_REACHED: return "reached the stop value";
    case NLOPT_FTOL_REACHED: return "converged (objective tolerance)";
    case NLOPT_XTOL_REACHED: return "converged (parameter tolerance)";
    case NLOPT_MAXEVAL_REACHED: return "evaluation budget used up";
    case NLOPT_MAXTIME_REACHED: return "time budget used up";
    case NLOPT_FORCED_STOP: return "stopped";
    case NLOPT_ROUNDOFF_LIMITED: return "limited by round-off";
    case NLOPT_OUT_OF_MEMORY: return "out of memory";
    case NLOPT_INVALID_ARGS: return "invalid arguments";
    case NLOPT_FAILURE: break;
    default: break;
    }
    return "failed";
}

// Runs one algorithm from x within the box, and NLopt leaves its final point in x. The best point
// lives in search.result, not in x.
nlopt_result runOne(nlopt_algorithm algorithm, Search& search, const Box& box, std::vector<double>& x,
                    std::uint64_t budget, bool global) {
    const unsigned n = static_cast<unsigned>(x.size());
    nlopt_opt opt = nlopt_create(algorithm, n);
    search.opt = opt;
    // Set for each run, because a polish may run a global algorithm and then BOBYQA with the same
    // Search.
    search.finiteOnly = algorithm == NLOPT_LN_BOBYQA;
    nlopt_set_lower_bounds(opt, box.lower.data());
    nlopt_set_upper_bounds(opt, box.upper.data());
    nlopt_set_min_objective(opt, callback, &search);
    std::vector<double> step(n), tolerance(n);
    for (unsigned i = 0; i < n; ++i) {
        const double range = box.upper[i] - box.lower[i];
        // The initial step is a tenth of the range and the absolute parameter tolerance is 1e-5 of
        // it: bounds [0, 10] give step 1 and tolerance 1e-4.
        step[i] = 0.1 * range;
        tolerance[i] = 1e-5 * range;
        // BOBYQA's first trust region must stay within the bounds.
        step[i] = std::min(step[i], std::max(0.5 * std::max(box.upper[i] - x[i], x[i] - box.lower[i]), 1e-9 * range));
    }
    nlopt_set_initial_step(opt, step.data());
    // Tolerances are set for local runs only.
    if (!global) {
        nlopt_set_xtol_abs(opt, tolerance.data());
        nlopt_set_ftol_abs(opt, 1e-8);
    }
    // nlopt_set_maxeval takes an int, so a budget above INT_MAX is capped there.
    nlopt_set_maxeval(opt, static_cast<int>(std::min<std::uint64_t>(budget, std::numeric_limits<int>::max())));
    double value = 0;
    // The final value is discarded because the callback has already recorded the best value and
    // point.
    nlopt_result r = nlopt_optimize(opt, x.data(), &value);
    // search.opt is valid only during nlopt_optimize; the next runOne sets it again.
    nlopt_destroy(opt);
    return r;
}

}  // namespace

// Any method other than Sbplx reads "bobyqa".
const char* methodName(LocalMethod method) { return method == LocalMethod::Sbplx ? "sbplx" : "bobyqa"; }
const char* methodName(GlobalMethod method) {
    return method == GlobalMethod::Crs2 ? "crs2" : method == GlobalMethod::Isres ? "isres" : "none";
}

// Returns the best point over the global and local runs with its value, or start when no point was
// recorded. The value starts at +inf so that the first finite evaluation becomes the best.
LocalResult polish(const Objective& objective, const Box& box, const std::vector<double>& start, LocalMethod method,
                   GlobalMethod global, std::uint64_t budget, const std::atomic<int>* stop) {
    LocalResult result;
    result.value = std::numeric_limits<double>::infinity();
    result.bestTime = std::chrono::steady_clock::now();
    Search search{&objective, stop, nullptr, false, &result};
    const std::size_t n = start.size();
    // With no free parameter NLopt is not called. The objective is evaluated once at the empty
    // point through the same callback, so the count and any interrupt are recorded in the usual
    // way.
    if (n == 0) {
        callback(0, start.data(), nullptr, &search);
        if (result.x.empty()) result.x = start;
        result.status = "nothing to fit";
        return result;
    }
    // The default is 200 evaluations per parameter plus one: 3 parameters give 800.
    if (budget == 0) budget = 200 * (n + 1);
    std::vector<double> x = start;
    if (global != GlobalMethod::None) {
        // The global phase gets a fixed 100 x (n + 1) evaluations whatever budget says, for
        // example 400 for 3 parameters. The local budget is separate, so a polish may use both.
        const nlopt_result r = runOne(global == GlobalMethod::Crs2 ? NLOPT_GN_CRS2_LM : NLOPT_GN_ISRES, search, box, x,
                                      100 * (n + 1), true);
        if (r == NLOPT_FORCED_STOP || result.interrupted) {
            result.status = "stopped";
            return result;
        }
        // The local run starts from the global phase's best point, not from NLopt's final one.
        if (!result.x.empty()) x = result.x;
    }
    // BOBYQA needs two coordinates at least; one is Sbplx's.
    const nlopt_algorithm algorithm = method == LocalMethod::Bobyqa && n >= 2 ? NLOPT_LN_BOBYQA : NLOPT_LN_SBPLX;
    const nlopt_result r = runOne(algorithm, search, box, x, budget, false);
    // An interrupt seen in the callback takes precedence over NLopt's return code.
    result.status = result.interrupted ? "stopped" : statusText(r);
    if (result.x.empty()) result.x = start;
    return result;
}

// Each coordinate is cut into count equal strata, and a fresh shuffle per coordinate gives point i
// the stratum strata[i], within which it sits uniformly. Example: count 4, range [0, 8], stratum 2
// and draw 0.5 give u = 2.5 / 4 = 0.625 and the coordinate 5. With count 0 nothing is divided and
// the result is empty.
std::vector<std::vector<double>> latinHypercube(const Box& box, std::size_t count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const std::size_t n = box.lower.size();
    std::vector<std::vector<double>> points(count, std::vector<double>(n));
    std::vector<std::size_t> strata(count);
    for (std::size_t d = 0; d < n; ++d) {
        std::iota(strata.begin(), strata.end(), 0);
        std::shuffle(strata.begin(), strata.end(), random);
        for (std::size_t i = 0; i < count; ++i) {
            const double u = (static_cast<double>(strata[i]) + uniform(random)) / static_cast<double>(count);
            points[i][d] = box.lower[d] + u * (box.upper[d] - box.lower[d]);
        }
    }
    return points;
}

// The calling thread is one of the workers, so at most threads - 1 threads are spawned. An atomic
// counter hands out indices, so each index is taken once. The first exception is rethrown after
// every thread has joined.
void parallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&]() {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            try {
                task(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                // Moving the counter to count means no new index starts; tasks already running
                // finish, and the other workers exit on their next fetch.
                next = count;
            }
        }
    };
    // Example: threads 4 with count 10 spawns 3 extra threads, count 2 spawns 1, and count 0
    // spawns none.
    const unsigned extra = static_cast<unsigned>(std::min<std::size_t>(threads, count)) - (count ? 1 : 0);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < extra; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

// Every options.starts point is drawn, so start i is the same whichever block runs. Only indices
// in [begin, end), clamped to the drawn count, are polished: starts 20, begin 15 and end 30 run
// starts 15 to 19.
std::vector<StartResult> runStarts(const Objective& objective, const Box& box, const MultiStartOptions& options,
                                   const std::atomic<int>* stop) {
    const auto begin = std::chrono::steady_clock::now();
    const std::vector<std::vector<double>> points = latinHypercube(box, options.starts, options.seed);
    const std::size_t first = std::min(options.begin, points.size());
    // last never falls below first, so an end before begin gives an empty block instead of a
    // wrapped count.
    const std::size_t last = std::max(first, std::min(options.end, points.size()));
    std::vector<StartResult> results(points.size());
    std::vector<bool> run(points.size(), false);
    parallelFor(last - first, options.threads, [&](std::size_t k) {
        // A stop skips starts not yet begun; their run flag stays false, so they are dropped
        // below. Polishes already under way end through their own stop checks.
        if (stopping(stop)) return;
        const std::size_t i = first + k;
        StartResult& s = results[i];
        s.index = i;
        s.start = points[i];
        s.result = polish(objective, box, points[i], options.local, options.global, options.budget, stop);
        auto seconds = [&](std::chrono::steady_clock::time_point t) {
            return std::chrono::duration<double>(t - begin).count();
        };
        s.seconds = seconds(std::chrono::steady_clock::now());
        // Both times are measured from begin, which all starts share, not from this start's own
        // beginning.
        s.bestAt = seconds(s.result.bestTime);
        run[i] = true;
    });
    // Results are collected in index order, whichever thread finished first.
    std::vector<StartResult> done;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (run[i]) done.push_back(std::move(results[i]));
    return done;
}

}  // namespace quorvel::fit
