#include "experiment/runs_csv.h"

#include "experiment/result_tables.h"

namespace quorvel::experiment {

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

RunsCsv::RunsCsv(std::ostream& out, const std::vector<Observable>& observables, const std::vector<double>& times,
                 const std::vector<std::size_t>& points, const TimeUnit& unit)
    : out_(out), width_(observables.size()), points_(points) {
    out_ << "condition,run," << timeColumn(unit);
    for (const Observable& o : observables) out_ << ',' << csvField(o.label);
    out_ << '\n';
    for (std::size_t p : points) times_.push_back(tableNumber(times[p] * unit.factor));
}

void RunsCsv::write(const std::string& condition, std::uint64_t run, const std::vector<std::int32_t>& values) {
    const std::string prefix = csvField(condition) + ',' + std::to_string(run) + ',';
    for (std::size_t i = 0; i < times_.size(); ++i) {
        row_ = prefix;
        row_ += times_[i];
        for (std::size_t o = 0; o < width_; ++o) {
            row_ += ',';
            row_ += std::to_string(values[points_[i] * width_ + o]);
        }
        row_ += '\n';
        out_ << row_;
    }
}

}  // namespace quorvel::experiment
