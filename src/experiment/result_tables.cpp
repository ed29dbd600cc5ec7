/*
 * Writes an experiment's results as text: a summary table per condition, observable and grid time,
 * a readouts table, and the same readouts as JSON. All three walk conditions, then observables, in
 * the result's order. They format numbers through tableNumber (jsonNumber in JSON) and scale
 * times, but not levels, by the unit's factor.
 */
#include "experiment/result_tables.h"

#include <cmath>
#include <cstdio>

namespace quorvel::experiment {

namespace {

// True when any observable has a threshold; readouts.tsv then gives every row the three threshold
// columns so the table stays rectangular.
bool anyThreshold(const ExperimentResult& result) {
    for (const auto& t : result.thresholds)
        if (t) return true;
    return false;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// JSON has no nan or infinity.
std::string jsonNumber(double value) { return std::isfinite(value) ? tableNumber(value) : "null"; }

}  // namespace

std::string tableNumber(double value) {
    // Also catches -0.0, which compares equal to 0.
    if (value == 0) return "0";  // never "-0"
    char text[32];
    // Six significant digits: 1234567 becomes 1.23457e+06.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string timeColumn(const TimeUnit& unit) { return unit.symbol.empty() ? "time" : "time_" + unit.symbol; }

void writeSummary(std::ostream& out, const ExperimentResult& result) {
    out << "condition\tobservable\t" << timeColumn(result.unit) << "\tmean\tsd\tq05\tq25\tq50\tq75\tq95\n";
    for (const ConditionResult& c : result.conditions) {
        for (std::size_t o = 0; o < result.observables.size(); ++o) {
            for (std::size_t p : result.gridPoints) {
                const PointSummary s = summaryAt(c, o, p, result.observables.size());
                out << c.name << '\t' << result.observables[o].label << '\t'
                    << tableNumber(result.times[p] * result.unit.factor) << '\t' << tableNumber(s.mean) << '\t'
                    << tableNumber(s.sd);
                // Without quantiles the five empty fields keep every row at ten columns.
                if (s.quantiles)
                    out << '\t' << s.q05 << '\t' << s.q25 << '\t' << s.q50 << '\t' << s.q75 << '\t' << s.q95 << '\n';
                else
                    out << "\t\t\t\t\t\n";
            }
        }
    }
}

void writeReadouts(std::ostream& out, const ExperimentResult& result) {
    const bool thresholds = anyThreshold(result);
    out << "condition\tobservable\tpeak\tpeak_time\thalf_time\tfinal\tmean_max\tmean_max_low\tmean_max_high";
    if (thresholds) out << "\tp_threshold\tp_low\tp_high";
    out << '\n';
    // Only times are scaled to the result's unit; peak, final and mean_max are levels and stay as
    // they are.
    const double f = result.unit.factor;
    for (const ConditionResult& c : result.conditions) {
        for (std::size_t o = 0; o < result.observables.size(); ++o) {
            const Readout& r = c.readouts[o];
            out << c.name << '\t' << result.observables[o].label << '\t' << tableNumber(r.peak) << '\t'
                << tableNumber(r.peakTime * f) << '\t' << tableNumber(r.halfTime * f) << '\t' << tableNumber(r.final)
                << '\t' << (r.maxima ? tableNumber(r.meanMax) : "") << '\t'
                << (r.intervals && r.maxima ? tableNumber(r.meanMaxLow) : "") << '\t'
                << (r.intervals && r.maxima ? tableNumber(r.meanMaxHigh) : "");
            // A row without a threshold of its own still writes empty fields when another
            // observable has one.
            if (thresholds) {
                if (r.pThreshold)
                    out << '\t' << tableNumber(*r.pThreshold) << '\t' << (r.intervals ? tableNumber(r.pLow) : "")
                        << '\t' << (r.intervals ? tableNumber(r.pHigh) : "");
                else
                    out << "\t\t\t";
            }
            out << '\n';
        }
    }
}

void writeReadoutsJson(std::ostream& out, const ExperimentResult& result) {
    const double f = result.unit.factor;
    out << "{\n  \"network\": " << jsonString(result.network) << ",\n  \"time_unit\": " << jsonString(result.unit.name)
        << ",\n  \"seed\": " << result.seed << ",\n  \"conditions\": [";
    for (std::size_t ci = 0; ci < result.conditions.size(); ++ci) {
        const ConditionResult& c = result.conditions[ci];
        // Elements are separated by a comma written before every one but the first.
        out << (ci ? "," : "") << "\n    {\n      \"condition\": " << jsonString(c.name)
            << ",\n      \"runs\": " << c.runs.runsDone;
        // The scan object appears only for conditions made by a scan, mapping each scanned name to
        // its value.
        if (!c.scan.empty()) {
            out << ",\n      \"scan\": {";
            for (std::size_t s = 0; s < c.scan.size(); ++s)
                out << (s ? ", " : "") << jsonString(c.scan[s].name) << ": " << jsonNumber(c.scan[s].value);
            out << "}";
        }
        out << ",\n      \"observables\": [";
        for (std::size_t o = 0; o < result.observables.size(); ++o) {
            const Readout& r = c.readouts[o];
            out << (o ? "," : "") << "\n        {\"observable\": " << jsonString(result.observables[o].label)
                << ", \"peak\": " << jsonNumber(r.peak) << ", \"peak_time\": " << jsonNumber(r.peakTime * f)
                << ", \"half_time\": " << jsonNumber(r.halfTime * f) << ", \"final\": " << jsonNumber(r.final);
            // Fields a readout cannot give are left out rather than written as null.
            if (r.maxima) out << ", \"mean_max\": " << jsonNumber(r.meanMax);
            if (r.intervals && r.maxima)
                out << ", \"mean_max_low\": " << jsonNumber(r.meanMaxLow) << ", \"mean_max_high\": " << jsonNumber(r.meanMaxHigh);
            if (r.pThreshold) {
                // This relies on pThreshold being set only for an observable that has a threshold,
                // so this entry is present whenever the branch runs.
                const Threshold& t = *result.thresholds[o];
                out << ", \"threshold\": " << t.level << ", \"p_threshold\": " << jsonNumber(*r.pThreshold);
                if (r.intervals) out << ", \"p_low\": " << jsonNumber(r.pLow) << ", \"p_high\": " << jsonNumber(r.pHigh);
            }
            out << "}";
        }
        out << "\n      ]\n    }";
    }
    out << "\n  ]\n}\n";
}

}  // namespace quorvel::experiment
