/*
 * Streams runs.csv. The constructor writes the header and turns each grid time into text once;
 * each run's rows are then built in one string and written in a single call. There is one row per
 * grid point, with levels read from the flat values array at point * width + observable.
 */
#include "experiment/runs_csv.h"

#include <charconv>

#include "experiment/result_tables.h"

namespace quorvel::experiment {

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // A quote inside the field is doubled, so a"b becomes "a""b".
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
    // Reuses row_, so repeated runs keep its capacity instead of allocating anew.
    format(row_, condition, run, values);
    out_.write(row_.data(), static_cast<std::streamsize>(row_.size()));
}

// One run's rows in one buffer, its numbers written without allocations:
// a merge of many shards writes millions of rows.
void RunsCsv::format(std::string& rows, const std::string& condition, std::uint64_t run,
                     const std::vector<std::int32_t>& values) const {
    rows.clear();
    // 24 chars hold any uint64 (up to 20 digits) and 16 any int32 (up to 11 with the sign), so
    // to_chars always has room.
    char digits[24], level[16];
    const std::string field = csvField(condition);
    const std::string_view runText(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, run).ptr - digits));
    for (std::size_t i = 0; i < times_.size(); ++i) {
        rows += field;
        rows += ',';
        rows += runText;
        rows += ',';
        rows += times_[i];
        for (std::size_t o = 0; o < width_; ++o) {
            rows += ',';
            const char* const end = std::to_chars(level, level + sizeof level, values[points_[i] * width_ + o]).ptr;
            rows.append(level, static_cast<std::size_t>(end - level));
        }
        rows += '\n';
    }
}

}  // namespace quorvel::experiment
