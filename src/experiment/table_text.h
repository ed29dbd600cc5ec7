// The text tables conditions and data come in: lines of cells split at one
// separator, each cell a view into the table's bytes so that a fault can
// be placed at it.
#pragma once

#include <string_view>
#include <vector>

namespace quorvel {

using TableRow = std::vector<std::string_view>;

// Every line that is not blank, split at `separator`; a line's '\r' before
// its '\n' is no part of its last cell.
std::vector<TableRow> splitTable(std::string_view text, char separator);

}  // namespace quorvel
