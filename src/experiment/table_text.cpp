/*
 * Cuts a text table into rows of cells that view the caller's text, which must outlive the rows;
 * blank lines give no row.
 */
#include "experiment/table_text.h"

namespace quorvel {

std::vector<TableRow> splitTable(std::string_view text, char separator) {
    std::vector<TableRow> rows;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        TableRow& row = rows.emplace_back();
        for (;;) {
            std::size_t at = line.find(separator);
            // A line with no separator is one cell; "a,,b" split at ',' gives three cells, the
            // middle one empty.
            row.push_back(line.substr(0, at));
            if (at == std::string_view::npos) break;
            line.remove_prefix(at + 1);
        }
    }
    return rows;
}

}  // namespace quorvel
