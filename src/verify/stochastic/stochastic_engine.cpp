/*
 * Answers the stochastic queries of a model: simulate, Pr estimates, Wald tests on Pr, E(max/min),
 * and E<> by runs. Each query runs independent Simulators through runBatch. Each run's random
 * stream is fixed by the seed, the query's place and the run's index, so a run is the same
 * wherever it is made. Simulate, Pr estimates and E<> each take the next job number. Under
 * `options_.recorder`, they make only the shard's block and write it to the partial file. Under
 * `options_.replay`, they read back the merged shards' runs. Otherwise they make all runs here.
 * Tests and expectations take no job number; they return an empty Outcome when recording. A
 * per-query FiringBudget is shared by all threads. A run cut by the budget or by `stop` is
 * dropped, and the query reports itself interrupted.
 */
#include "verify/stochastic/stochastic_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "base/failure.h"
#include "base/replacing_file.h"
#include "verify/stochastic/band.h"
#include "verify/stochastic/clopper_pearson.h"
#include "verify/stochastic/csv_writer.h"
#include "verify/stochastic/expression_text.h"
#include "verify/stochastic/extreme_watch.h"
#include "verify/stochastic/formula_watch.h"
#include "verify/stochastic/grid_summary.h"
#include "verify/stochastic/number_text.h"
#include "verify/stochastic/plot_writer.h"
#include "verify/stochastic/progress.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/run_batch.h"
#include "verify/stochastic/run_count.h"
#include "verify/stochastic/run_shards.h"
#include "verify/stochastic/simulator.h"
#include "verify/stochastic/stochastic_query.h"
#include "verify/stochastic/trajectory_recorder.h"
#include "verify/stochastic/watch_index.h"

namespace quorvel::stochastic {
namespace {

std::string runsText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " run" : " runs"); }

// Six significant digits, for example [0.0123457, 0.5].
std::string interval(const Interval& i) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.6g, %.6g]", i.low, i.high);
    return text;
}

// For example, 0.95 prints as "95%".
std::string percent(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g%%", fraction * 100);
    return text;
}

std::string shortText(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wall time and processor time (of every thread) of the runs.
struct Clock {
    // Both times are read when the Clock is constructed, so declaring it after the setup keeps the
    // setup out of the statistics.
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t processor = std::clock();
};

// std::clock counts processor time over all the process's threads, so with several threads it can
// exceed the wall time. The firing rate is per wall second, and 0 when no time has passed.
void printStatistics(std::ostream& out, std::uint64_t runs, std::uint64_t firings, const Clock& start) {
    const double seconds = secondsSince(start.wall);
    const double cpu = static_cast<double>(std::clock() - start.processor) / CLOCKS_PER_SEC;
    char line[200];
    std::snprintf(line, sizeof line,
                  "    runs: %llu, firings: %llu, %.6f s, %.6f s of processor time, %.0f firings per second\n",
                  static_cast<unsigned long long>(runs), static_cast<unsigned long long>(firings), seconds, cpu,
                  seconds > 0 ? static_cast<double>(firings) / seconds : 0.0);
    out << line;
}

// What is left of a query's firing budget (RunOptions::firingBudget),
// shared by its runs on every thread.
class FiringBudget {
public:
    // Each run is given `left()` as its maxFirings, so a run that hits its limit has used up the
    // remaining budget.
    explicit FiringBudget(std::uint64_t firings) : left_(firings) {}
    std::uint64_t left() const { return left_.load(std::memory_order_relaxed); }
    // False when the run was cut short by the budget.
    bool spend(const RunEnd& end) {
        // Subtracts the run's firings and clamps the result at 0, so the count never wraps.
        // compare_exchange_weak reloads `left` and retries when another thread changed it in
        // between. For example, with 100 left, a run with 100 firings and firingLimit set leaves 0
        // and returns false.
        std::uint64_t left = left_.load(std::memory_order_relaxed);
        while (!left_.compare_exchange_weak(left, left - std::min(left, end.firings), std::memory_order_relaxed)) {
        }
        return !end.firingLimit;
    }

private:
    std::atomic<std::uint64_t> left_;
};

}  // namespace

// Query 0 keeps the path; query n gets "-(n+1)" before the extension. For example, "out/run.csv"
// with n 1 gives "out/run-2.csv". A dot in a directory name is ignored, so "a.b/run" with n 2
// gives "a.b/run-3".
std::string numberedPath(const std::string& path, std::size_t n) {
    if (n == 0) return path;
    const std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(n + 1) + path.substr(dot);
}

StochasticEngine::StochasticEngine(const verify::Model& model, const RunOptions& options)
    : model_(model), options_(options), tables_(model) {}

Outcome StochasticEngine::simulate(const SimulateQuery& q, std::uint64_t place, std::ostream& out) {
    // `number` counts simulate queries only and names their files; `job` counts every job the
    // shards and the merge share.
    const std::size_t number = simulations_++;
    const std::size_t job = jobs_++;
    const WatchIndex index(model_, q.watched);
    FiringBudget budget(options_.firingBudget);
    using Run = SimulatedRun;
    // Each run gets its own Simulator and recorder. It returns nothing when the budget ran out
    // during it or `stop` interrupted it.
    auto makeRun = [&](std::uint64_t i) -> std::optional<Run> {
        Simulator simulator(model_, tables_);
        TrajectoryRecorder recorder(model_, q.watched, index, simulator);
        RandomStream random(options_.seed, place, i);
        const RunEnd end = simulator.run(random, q.horizon, recorder, options_.stop, budget.left());
        if (!budget.spend(end) || end.interrupted) return std::nullopt;
        return Run{recorder.finish(q.horizon), end.firings};
    };
    // A shard writes the block's header and then each run as it is taken, and prints no answer.
    // Run indices are block.begin + k, so each run uses the stream it would use in a one-machine
    // job.
    if (ShardRecorder* shard = options_.recorder) {
        const ItemBlock block = shardBlock(q.runs, shard->shard());
        shard->simulateBlock(job, q.runs, q.names.size(), block);
        Progress progress(options_.progressFd, "simulate", block.size());
        const std::uint64_t done = runBatch<Run>(
            block.size(), options_.threads, options_.stop,
            [&](std::uint64_t k) { return makeRun(block.begin + k); },
            [&](std::uint64_t k, Run& run) {
                shard->simulateRun(job, block.begin + k, run);
                progress.update(k + 1);
                return true;
            });
        progress.finish();
        Outcome outcome;
        outcome.interrupted = done < block.size();
        return outcome;
    }

    // The CSV goes through a ReplacingFile that is committed only after the runs are taken.
    std::optional<ReplacingFile> csvFile;
    std::optional<CsvWriter> csv;
    if (!options_.csvPath.empty()) {
        csvFile.emplace(numberedPath(options_.csvPath, number));
        csv.emplace(csvFile->stream(), q.names);
    }
    std::optional<GridSummary> summary;
    if (options_.summary) summary.emplace(q.names.size(), q.horizon, options_.grid);
    std::optional<BandAccumulator> band;
    if (!options_.plotPath.empty()) {
        plotFormat(options_.plotPath);
        // A band is kept only when more than one run is asked for; a single run is plotted from
        // `first`.
        if (q.runs > 1) band.emplace(q.names.size(), q.runs, q.horizon);
    }

    // Each run's line per expression, as the runs come; the first run is
    // kept whole for a plot of one run.
    ExpressionText text(q.names.size());
    std::optional<Trajectory> first;
    std::uint64_t firings = 0;
    Progress progress(options_.progressFd, "simulate", q.runs);
    const Clock start;
    auto takeRun = [&](std::uint64_t i, Run& run) {
        firings += run.firings;
        const Trajectory& t = run.trajectory;
        if (csv) csv->write(i, t);
        if (band) band->add(t);
        if (summary) summary->add(t);
        // Per-run text is built only without a summary, because the summary prints instead of it.
        for (std::size_t e = 0; !summary && e < q.names.size(); ++e) {
            std::string& line = text.text(e);
            line += '[';
            line += std::to_string(i);
            line += "]:";
            for (std::size_t row = 0; row < t.rows(); ++row) {
                const double v = t.row(row)[e];
                // A point where this expression changed, and the run's ends.
                if (row > 0 && row + 1 < t.rows() && v == t.row(row - 1)[e]) continue;
                line += " (";
                appendNumber(line, t.times[row]);
                line += ',';
                appendNumber(line, v);
                line += ')';
            }
            line += '\n';
            text.keep(e);
        }
        // Moved out only after every other use of the trajectory.
        if (i == 0) first = std::move(run.trajectory);
        progress.update(i + 1);
        return true;
    };
    std::uint64_t done = 0;
    if (options_.replay) {
        // The shards' runs, in run order, taken as this process's own would be.
        const ShardedJob& shards = options_.replay->take(job, ShardedKind::Simulate, q.runs, q.names.size());
        Run run;
        // The shards' blocks are concatenated, and `done` gives each run its index in the whole
        // job. copyRun reuses the storage of `run` across runs.
        for (const SimulatedBlock& block : shards.simulated)
            for (std::size_t k = 0; k < block.size(); ++k, ++done) {
                block.copyRun(k, run);
                takeRun(done, run);
            }
    } else {
        done = runBatch<Run>(q.runs, options_.threads, options_.stop, makeRun, takeRun);
    }
    progress.finish();
    // The CSV holds the runs finished, as the answer does, or is not written.
    if (csvFile) csvFile->commit();

    Outcome outcome;
    outcome.interrupted = done < q.runs;
    out << " -- Simulated " << runsText(done) << " up to time " << numberText(q.horizon) << " (seed "
        << options_.seed << ")";
    if (outcome.interrupted) out << "; interrupted: " << runsText(q.runs - done) << " not made";
    if (summary) {
        out << "; per expression the mean, standard deviation and quantiles over the runs at " << options_.grid
            << " times:\n";
        summary->print(out, q.names);
    } else {
        out << ".\n";
        for (std::size_t e = 0; e < q.names.size(); ++e) {
            out << q.names[e] << ":\n";
            text.write(e, out);
        }
    }
    if (options_.statistics) printStatistics(out, done, firings, start);
    out.flush();

    // With a band and more than one finished run, the band is plotted. Otherwise the first run is
    // plotted, and that run was taken because done > 0.
    if (!options_.plotPath.empty() && done > 0) {
        PlotRequest request;
        request.path = numberedPath(options_.plotPath, number);
        request.title = options_.modelName + ": " + q.text;
        request.names = q.names;
        request.horizon = q.horizon;
        request.gnuplot = options_.gnuplot;
        if (band && done > 1) plotBand(request, band->finish(), done);
        else plotRun(request, *first);
        out << " -- Plot written to " << request.path << ".\n";
        out.flush();
    }
    return outcome;
}

std::uint64_t StochasticEngine::wantedRuns() const {
    // A nonzero run count from the options wins over the precision-derived count.
    if (options_.runs) return options_.runs;
    // The command line refuses such a precision before any query.
    const std::optional<std::uint64_t> needed = runsForPrecision(options_.epsilon, options_.alpha);
    if (!needed) throw Failure(FailureCause::Usage, "the wanted precision needs more runs than can be made");
    return *needed;
}

Estimate StochasticEngine::estimate(const ProbabilityQuery& q, std::uint64_t batch, std::uint64_t wanted) {
    return estimateBlock(q, batch, ItemBlock{0, wanted});
}

// `batch` is the query's place in the stream key, and runs take stream indices block.begin + k.
// For <> a run succeeds when the watch saw the formula; for [] it succeeds when `seen()` is false.
Estimate StochasticEngine::estimateBlock(const ProbabilityQuery& q, std::uint64_t batch, const ItemBlock& block) {
    struct Run {
        bool success;
        std::uint64_t firings;
    };
    Estimate e;
    const WatchIndex index(model_, {q.formula});
    Progress progress(options_.progressFd, "Pr", block.size());
    FiringBudget budget(options_.firingBudget);
    e.runs = runBatch<Run>(
        block.size(), options_.threads, options_.stop,
        [&](std::uint64_t k) -> std::optional<Run> {
            Simulator simulator(model_, tables_);
            FormulaWatch watch(model_, q.formula, !q.always, index, simulator);
            RandomStream random(options_.seed, batch, block.begin + k);
            const RunEnd end = simulator.run(random, q.horizon, watch, options_.stop, budget.left());
            if (!budget.spend(end) || end.interrupted) return std::nullopt;
            return Run{watch.seen() != q.always, end.firings};
        },
        [&](std::uint64_t k, Run& run) {
            e.successes += run.success;
            e.firings += run.firings;
            progress.update(k + 1);
            return true;
        });
    progress.finish();
    return e;
}

Outcome StochasticEngine::probability(const ProbabilityQuery& q, std::uint64_t place, std::ostream& out) {
    const std::uint64_t wanted = wantedRuns();
    const std::size_t job = jobs_++;
    const Clock start;
    Estimate e;
    if (options_.replay) {
        const ShardedJob& shards = options_.replay->take(job, ShardedKind::Probability, wanted);
        // The replayed counts stand for all `wanted` runs, since `finish` refused shards that
        // leave runs uncovered.
        e.successes = shards.successes;
        e.firings = shards.firings;
        e.runs = wanted;
    } else if (ShardRecorder* shard = options_.recorder) {
        // The counts are whole numbers, so the shards' sums add up to the
        // one-machine job's in any order.
        const ItemBlock block = shardBlock(wanted, shard->shard());
        e = estimateBlock(q, place, block);
        // Only a complete block is recorded, so an interrupted shard leaves no record for this
        // job.
        if (e.runs == block.size()) shard->probability(job, wanted, block, e.successes, e.firings);
        Outcome outcome;
        outcome.interrupted = e.runs < block.size();
        return outcome;
    } else {
        e = estimate(q, place, wanted);
    }
    const std::uint64_t done = e.runs, successes = e.successes, firings = e.firings;
    Outcome outcome;
    outcome.interrupted = done < wanted;
    const std::string formula = std::string("Pr(") + (q.always ? "[] " : "<> ") + q.formulaText + ")";
    if (done == 0) {
        out << " -- Not estimated: interrupted before the first run finished.\n";
    } else {
        // For example, alpha 0.05 gives 95% confidence.
        const double confidence = 1 - options_.alpha;
        out << " -- " << formula << " in " << interval(clopperPearson(successes, done, confidence)) << " with "
            << percent(confidence) << " confidence (Clopper-Pearson): " << successes << " of " << runsText(done)
            << " up to time " << numberText(q.horizon) << " (seed " << options_.seed << ")";
        if (outcome.interrupted) out << "; interrupted: " << runsText(wanted - done) << " not made";
        out << ".\n";
    }
    if (options_.statistics) printStatistics(out, done, firings, start);
    out.flush();
    return outcome;
}

Outcome StochasticEngine::hypothesis(const ProbabilityQuery& q, std::uint64_t place, std::ostream& out) {
    // A sequential test stops at a run no shard can know beforehand: the
    // merge makes the test whole, from the same streams.
    if (options_.recorder) return Outcome{};
    // H0: p >= P + delta against H1: p <= P - delta, each clamped inside (0, 1).
    const double tiny = 1e-12;
    // Example: bound 0.5, delta 0.05, alpha and beta 0.05. Then p0 is 0.55 and p1 is 0.45, each
    // success adds about -0.2007 and each failure about +0.2007, and the thresholds are ±ln 19,
    // about ±2.944. Fifteen more failures than successes give about 3.01, which accepts p <= 0.45.
    const double p0 = std::min(1 - tiny, q.bound + options_.delta);
    const double p1 = std::max(tiny, q.bound - options_.delta);
    const double success = std::log(p1 / p0), failure = std::log((1 - p1) / (1 - p0));
    const double acceptH1 = std::log((1 - options_.beta) / options_.alpha);
    const double acceptH0 = std::log(options_.beta / (1 - options_.alpha));
    struct Run {
        bool success;
        std::uint64_t firings;
    };
    double ratio = 0;
    std::uint64_t successes = 0, firings = 0;
    int decided = 0;  // 1: p >= P + delta, -1: p <= P - delta
    const WatchIndex index(model_, {q.formula});
    Progress progress(options_.progressFd, "Pr test", maxRuns);
    FiringBudget budget(options_.firingBudget);
    const Clock start;
    const std::uint64_t done = runBatch<Run>(
        maxRuns, options_.threads, options_.stop,
        [&](std::uint64_t i) -> std::optional<Run> {
            Simulator simulator(model_, tables_);
            FormulaWatch watch(model_, q.formula, !q.always, index, simulator);
            RandomStream random(options_.seed, place, i);
            const RunEnd end = simulator.run(random, q.horizon, watch, options_.stop, budget.left());
            if (!budget.spend(end) || end.interrupted) return std::nullopt;
            return Run{watch.seen() != q.always, end.firings};
        },
        [&](std::uint64_t i, Run& run) {
            successes += run.success;
            firings += run.firings;
            ratio += run.success ? success : failure;
            progress.update(i + 1);
            if (ratio >= acceptH1) decided = -1;
            else if (ratio <= acceptH0) decided = 1;
            // Returning false ends the batch at the first decisive run.
            return decided == 0;
        });
    progress.finish();
    Outcome outcome;
    // A test that reaches maxRuns without a decision is also reported as interrupted.
    outcome.interrupted = decided == 0;
    const bool atLeast = q.comparison == Comparison::AtLeast;
    const std::string formula = std::string("Pr(") + (q.always ? "[] " : "<> ") + q.formulaText + ")";
    const std::string test = "by a sequential test (Wald) after " + runsText(done) + ", " + std::to_string(successes) +
                             " of them reaching it, up to time " + numberText(q.horizon) + " (seed " +
                             std::to_string(options_.seed) + "; indifference " + numberText(options_.delta) +
                             ", alpha " + numberText(options_.alpha) + ", beta " + numberText(options_.beta) + ")";
    if (decided == 0) {
        out << " -- Not decided: interrupted after " << runsText(done) << ".\n";
    } else {
        // Accepting p >= p0 means the formula holds for an AtLeast query. Accepting p <= p1 means
        // it holds for any other comparison.
        const bool holds = (decided == 1) == atLeast;
        out << (holds ? " -- Formula is satisfied: " : " -- Formula is NOT satisfied: ") << formula
            << (decided == 1 ? " >= " : " <= ") << shortText(decided == 1 ? p0 : p1) << " accepted " << test << ".\n";
    }
    if (options_.statistics) printStatistics(out, done, firings, start);
    out.flush();
    return outcome;
}

Outcome StochasticEngine::expectation(const ExpectationQuery& q, std::uint64_t place, std::ostream& out) {
    // The merge makes these runs itself, so its running mean adds up in one order.
    if (options_.recorder) return Outcome{};
    struct Run {
        double extreme;
        std::uint64_t firings;
    };
    // Welford's running mean and sum of squared deviations.
    double mean = 0, squares = 0;
    std::uint64_t firings = 0;
    const WatchIndex index(model_, {q.value});
    Progress progress(options_.progressFd, "E", q.runs);
    FiringBudget budget(options_.firingBudget);
    const Clock start;
    const std::uint64_t done = runBatch<Run>(
        q.runs, options_.threads, options_.stop,
        [&](std::uint64_t i) -> std::optional<Run> {
            Simulator simulator(model_, tables_);
            ExtremeWatch watch(model_, q.value, q.largest, index, simulator);
            RandomStream random(options_.seed, place, i);
            const RunEnd end = simulator.run(random, q.horizon, watch, options_.stop, budget.left());
            if (!budget.spend(end) || end.interrupted) return std::nullopt;
            return Run{watch.extreme(), end.firings};
        },
        [&](std::uint64_t i, Run& run) {
            // `delta` uses the old mean and the squares term uses the new one. For example,
            // extremes 2 then 4 give mean 3 and squares 2. The division by i + 1 treats i as the
            // number of runs taken before this one.
            const double delta = run.extreme - mean;
            mean += delta / static_cast<double>(i + 1);
            squares += delta * (run.extreme - mean);
            firings += run.firings;
            progress.update(i + 1);
            return true;
        });
    progress.finish();
    Outcome outcome;
    outcome.interrupted = done < q.runs;
    const std::string what = std::string("E(") + (q.largest ? "max: " : "min: ") + q.valueText + ")";
    if (done == 0) {
        out << " -- Not estimated: interrupted before the first run finished.\n";
    } else {
        out << " -- " << what << " = " << shortText(mean);
        if (done > 1) {
            const double confidence = 1 - options_.alpha;
            // The half width is the t quantile times the square root of the sample variance
            // divided by the run count. With the example above, that is the quantile times √(2 / 1
            // / 2) = 1.
            const double half = studentQuantile(static_cast<double>(done - 1), options_.alpha) *
                                std::sqrt(squares / static_cast<double>(done - 1) / static_cast<double>(done));
            out << " in [" << shortText(mean - half) << ", " << shortText(mean + half) << "] with "
                << percent(confidence) << " confidence (Student's t)";
        } else {
            out << " (one run: no interval)";
        }
        out << ": " << runsText(done) << " up to time " << numberText(q.horizon) << " (seed " << options_.seed << ")";
        if (outcome.interrupted) out << "; interrupted: " << runsText(q.runs - done) << " not made";
        out << ".\n";
    }
    if (options_.statistics) printStatistics(out, done, firings, start);
    out.flush();
    return outcome;
}

Outcome StochasticEngine::reach(const verify::Program& goal, std::uint64_t place, std::ostream& out) {
    // A nonzero run count from the options wins over reachRuns.
    const std::uint64_t wanted = options_.runs ? options_.runs : options_.reachRuns;
    const std::size_t job = jobs_++;
    struct Run {
        bool reached;
        double when;
        std::uint64_t firings;
    };
    // Without a shard, the block is all `wanted` runs from index 0.
    const ItemBlock block = options_.recorder ? shardBlock(wanted, options_.recorder->shard()) : ItemBlock{0, wanted};
    // The first run in order that reaches the goal or fails decides, as
    // the runs of the block come.
    ReachShare share;
    const WatchIndex index(model_, {goal});
    Progress progress(options_.progressFd, "E<> by runs", block.size());
    std::uint64_t done = 0;
    if (options_.replay) {
        share = options_.replay->take(job, ShardedKind::Reach, wanted).reach;
        // A replayed job that found the goal counts the runs up to and including the deciding one.
        done = share.found ? share.run + 1 : wanted;
    } else {
        try {
            done = runBatch<Run>(
                block.size(), options_.threads, options_.stop,
                [&](std::uint64_t k) -> std::optional<Run> {
                    Simulator simulator(model_, tables_);
                    FormulaWatch watch(model_, goal, true, index, simulator);
                    RandomStream random(options_.seed, place, block.begin + k);
                    // Runs have no time horizon. Each is bounded by reachFirings instead of the
                    // firing budget and ends early only through `stop`.
                    const RunEnd end = simulator.run(random, std::numeric_limits<double>::infinity(), watch,
                                                     options_.stop, options_.reachFirings);
                    if (end.interrupted) return std::nullopt;
                    return Run{watch.seen(), watch.when(), end.firings};
                },
                [&](std::uint64_t k, Run& run) {
                    progress.update(k + 1);
                    // Returning false at the first reaching run ends the batch, so later runs are
                    // not taken.
                    if (!run.reached) return true;
                    share.found = true;
                    share.run = block.begin + k;
                    share.when = run.when;
                    share.firings = run.firings;
                    return false;
                });
        } catch (const Failure& e) {
            // Any Failure from the runs, such as an ill-formed model, decides the job as a failure
            // rather than propagating.
            share.failure = e.what();
        }
    }
    progress.finish();
    // A decided share is never interrupted, even if later runs of the block were not made.
    const bool interrupted = !share.decided() && done < block.size();
    if (ShardRecorder* shard = options_.recorder) {
        if (!interrupted) shard->reach(job, wanted, block, share);
        Outcome outcome;
        outcome.interrupted = interrupted;
        return outcome;
    }
    // A failure prints nothing and keeps its reason for reachSummary.
    if (share.failure) {
        // A model the runs cannot make leaves the answer as the search left
        // it, with the reason.
        reachFailure_ = *share.failure;
        return Outcome{};
    }
    // Kept for reachSummary, which reports how many runs failed to reach the goal.
    reachRunsDone_ = done;
    reachFailure_.clear();
    Outcome outcome;
    outcome.interrupted = interrupted;
    if (share.found) {
        outcome.reached = true;
        out << " -- Formula is satisfied (by a stochastic run, which is a path of the model: run " << share.run
            << " of seed " << options_.seed << " reached it at time " << numberText(share.when) << " after "
            << share.firings << " firings; the exact search had run out of budget).\n";
    }
    return outcome;
}

std::string StochasticEngine::reachSummary() const {
    // A stored failure reason takes priority over the run count.
    if (!reachFailure_.empty()) return "no runs were made: " + reachFailure_;
    return "no run of " + runsText(reachRunsDone_) + " (seed " + std::to_string(options_.seed) + ", at most " +
           std::to_string(options_.reachFirings) + " firings each) reached it either";
}

}  // namespace quorvel::stochastic
