/*
 * Runs the model many times and turns the trajectories into a band, then writes that band as the
 * JSON the page reads. runBand compiles the reactant names into a simulate query's watch list and
 * runs each trajectory through runBatch with its own simulator and recorder. The second callback
 * feeds each finished trajectory into one BandAccumulator and reports progress. bandJson then
 * reads the accumulated points, laid out time by time with one point per watched expression,
 * through a column map that can leave a series null.
 */
#include "studio/band_runs.h"

#include <optional>

#include "base/failure.h"
#include "studio/json_text.h"
#include "verify/model/placed_text.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/run_batch.h"
#include "verify/stochastic/run_options.h"
#include "verify/stochastic/simulator.h"
#include "verify/stochastic/stochastic_query.h"
#include "verify/stochastic/trajectory_recorder.h"
#include "verify/stochastic/watch_index.h"

namespace quorvel::studio {

BandResult runBand(const verify::Model& model, const std::vector<std::string>& reactants, const BandRequest& request,
                   std::atomic<int>& stop, const std::function<bool(std::uint64_t)>& progress) {
    // The watched expressions are compiled as a simulate query's are.
    std::string text = "simulate [<=1] {";
    // For reactants A and B the text becomes "simulate [<=1] { A, B }"; only the query's watched
    // list is read below, and the horizon comes from the request.
    for (std::size_t i = 0; i < reactants.size(); ++i) text += (i ? ", " : " ") + reactants[i];
    text += " }";
    if (reactants.empty()) throw Failure(FailureCause::Content, "the model has no reactant to run");
    const stochastic::SimulateQuery query =
        stochastic::readSimulate(verify::PlacedText::verbatim(text, text.data()), model);

    // The race tables and watch index are built once and shared as const by every run, while each
    // run builds its own Simulator and recorder.
    const stochastic::RaceTables tables(model);
    const stochastic::WatchIndex index(model, query.watched);
    stochastic::BandAccumulator band(reactants.size(), request.runs, request.horizon, request.gridPoints);
    BandResult result;
    bool wanted = true;
    result.done = stochastic::runBatch<stochastic::Trajectory>(
        request.runs, request.threads, &stop,
        [&](std::uint64_t i) -> std::optional<stochastic::Trajectory> {
            stochastic::Simulator simulator(model, tables);
            stochastic::TrajectoryRecorder recorder(model, query.watched, index, simulator);
            // One batch for every run of the page, so that its conditions
            // share their streams (common random numbers).
            stochastic::RandomStream random(request.seed, 0, i);
            // An interrupted run returns no trajectory, so there is nothing to add for it.
            const stochastic::RunEnd end = simulator.run(random, request.horizon, recorder, &stop);
            if (end.interrupted) return std::nullopt;
            return recorder.finish(request.horizon);
        },
        [&](std::uint64_t i, stochastic::Trajectory& t) {
            // Called for each finished trajectory, and its return value, the page's answer to
            // progress, tells runBatch whether to go on.
            band.add(t);
            wanted = progress(i + 1);
            return wanted;
        });
    // With no run finished, finish is not called and the band stays default, so bandJson writes
    // empty times and empty rows.
    if (result.done > 0) result.band = band.finish();
    return result;
}

std::string bandJson(const BandResult& result, const std::vector<int>& columns) {
    std::size_t reactants = 0;
    // Only non-negative columns are expressions of the run, so their count is the stride of the
    // points table.
    for (int c : columns) reactants += c >= 0;
    const stochastic::Band& b = result.band;
    std::string out = "{\"done\":" + std::to_string(result.done) + ",\"times\":[";
    for (std::size_t t = 0; t < b.times.size(); ++t) {
        if (t) out += ',';
        appendJsonNumber(out, b.times[t]);
    }
    out += "],\"series\":[";
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (column) out += ',';
        if (columns[column] < 0) {
            out += "null";
            continue;
        }
        const auto e = static_cast<std::size_t>(columns[column]);
        for (int part = 0; part < 3; ++part) {
            out += part == 0 ? "{\"mean\":[" : part == 1 ? "],\"low\":[" : "],\"high\":[";
            for (std::size_t t = 0; t < b.times.size(); ++t) {
                // Points are stored time by time: with columns {0, -1, 1} the stride is 2, series
                // 2 reads points[t*2 + 1], and series 1 is written as null.
                const stochastic::BandPoint& p = b.points[t * reactants + e];
                if (t) out += ',';
                appendJsonNumber(out, part == 0 ? p.mean : part == 1 ? p.low : p.high);
            }
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace quorvel::studio
