#include "fit/ssa_simulator.h"

#include <algorithm>
#include <cmath>

#include "verify/model/state.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/run_options.h"
#include "verify/stochastic/simulator.h"

namespace quorvel::fit {
namespace {

// A level holds from its firing up to the next one, so the level at a
// measured time is the one the last firing at or before it left.
class PointRecorder : public stochastic::RunObserver {
public:
    PointRecorder(const std::vector<std::uint32_t>& slots, const std::vector<double>& times, std::int32_t* row)
        : slots_(slots), times_(times), row_(row), last_(slots.size()) {}

    bool observe(double time, const verify::State& state, std::int64_t transition) override {
        if (transition >= 0)
            while (next_ < times_.size() && times_[next_] < time) keep(next_++);
        for (std::size_t o = 0; o < slots_.size(); ++o) last_[o] = state.ints[slots_[o]];
        return false;
    }
    void finish() {
        while (next_ < times_.size()) keep(next_++);
    }

private:
    void keep(std::size_t point) {
        for (std::size_t o = 0; o < slots_.size(); ++o) row_[o * times_.size() + point] = last_[o];
    }
    const std::vector<std::uint32_t>& slots_;
    const std::vector<double>& times_;
    std::int32_t* row_;
    std::vector<std::int32_t> last_;
    std::size_t next_ = 0;
};

double quantile(std::vector<std::int32_t>& values, double q) {
    const std::size_t k = std::min(values.size() - 1, static_cast<std::size_t>(std::floor(q * (values.size() - 1) + 0.5)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace

SimulatedMeans SsaSimulator::simulate(const verify::Model& model, const SimulationRequest& request,
                                      const std::atomic<int>* stop) const {
    const std::size_t observables = request.variables.size(), points = request.times.size();
    std::vector<std::uint32_t> slots;
    for (std::uint32_t v : request.variables) slots.push_back(model.variables[v].slot);
    const std::size_t width = observables * points;
    std::vector<double> sums(width, 0.0);
    // Every run's levels only when quantiles are wanted (the fit plot's one run).
    std::vector<std::int32_t> kept(request.bands ? width * runs_ : 0);
    std::vector<std::int32_t> row(width);
    SimulatedMeans result;
    if (points > 0 && runs_ > 0) {
        stochastic::RaceTables tables(model);
        stochastic::Simulator simulator(model, tables);
        const double horizon = request.times.back();
        for (std::uint64_t r = 0; r < runs_; ++r) {
            // One batch for every condition and evaluation: common random numbers.
            stochastic::RandomStream random(seed_, 0, r);
            PointRecorder recorder(slots, request.times, row.data());
            const stochastic::RunEnd end = simulator.run(random, horizon, recorder, stop);
            if (end.interrupted || (stop && stop->load(std::memory_order_relaxed) == stochastic::Stopping)) {
                result.interrupted = true;
                return result;
            }
            recorder.finish();
            for (std::size_t i = 0; i < width; ++i) sums[i] += row[i];
            if (request.bands) std::copy(row.begin(), row.end(), kept.begin() + static_cast<std::ptrdiff_t>(r * width));
        }
    }
    result.mean.assign(observables, std::vector<double>(points, 0.0));
    if (request.bands) {
        result.low = result.mean;
        result.high = result.mean;
    }
    std::vector<std::int32_t> column(runs_);
    for (std::size_t o = 0; o < observables; ++o)
        for (std::size_t t = 0; t < points; ++t) {
            const std::size_t i = o * points + t;
            result.mean[o][t] = runs_ ? sums[i] / static_cast<double>(runs_) : 0.0;
            if (!request.bands || runs_ == 0) continue;
            for (std::uint64_t r = 0; r < runs_; ++r) column[r] = kept[r * width + i];
            result.low[o][t] = quantile(column, 0.05);
            result.high[o][t] = quantile(column, 0.95);
        }
    return result;
}

}  // namespace quorvel::fit
