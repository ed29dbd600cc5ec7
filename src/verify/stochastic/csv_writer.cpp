/*
 * Writes finished runs as CSV text. The constructor emits the header: run, time, then the names,
 * quoted where needed. Each write() emits one line per trajectory row. line_ is reused as the
 * buffer in which each whole line is built before one stream insertion.
 */
#include "verify/stochastic/csv_writer.h"

#include "verify/stochastic/number_text.h"

namespace quorvel::stochastic {
namespace {

void appendField(std::string& line, const std::string& text) {
    // A field with no comma, quote, CR or LF goes in as it is. Otherwise it is wrapped in quotes
    // with each inner quote doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace

CsvWriter::CsvWriter(std::ostream& out, const std::vector<std::string>& names) : out_(out) {
    line_ = "run,time";
    for (const auto& name : names) {
        line_ += ',';
        appendField(line_, name);
    }
    line_ += '\n';
    out_ << line_;
}

void CsvWriter::write(std::size_t run, const Trajectory& trajectory) {
    // Built once per run and copied at the start of each row's line.
    const std::string prefix = std::to_string(run) + ",";
    for (std::size_t r = 0; r < trajectory.rows(); ++r) {
        line_ = prefix;
        appendNumber(line_, trajectory.times[r]);
        const double* row = trajectory.row(r);
        // Each row holds trajectory.width values, and they follow the time in the names' order.
        for (std::size_t e = 0; e < trajectory.width; ++e) {
            line_ += ',';
            appendNumber(line_, row[e]);
        }
        line_ += '\n';
        out_ << line_;
    }
}

}  // namespace quorvel::stochastic
