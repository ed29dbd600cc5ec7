#include "experiment/conditions.h"

#include "base/failure.h"
#include "network/value_target.h"

namespace quorvel {
namespace {

[[noreturn]] void usage(std::string_view option, std::string_view text, const std::string& message) {
    throw Failure(FailureCause::Usage, std::string(option) + " \"" + std::string(text) + "\": " + message);
}

[[noreturn]] void at(const char* where, const std::string& message) {
    throw Failure(FailureCause::Content, message, where);
}

struct Cell {
    std::string_view text;  // without its line's end
};

// The cells of one line, split at tabs; a trailing '\r' is no part of the last.
std::vector<Cell> splitLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<Cell> cells;
    for (;;) {
        std::size_t tab = line.find('\t');
        cells.push_back(Cell{line.substr(0, tab)});
        if (tab == std::string_view::npos) return cells;
        line.remove_prefix(tab + 1);
    }
}

}  // namespace

ValueChange parseChangeOption(std::string_view text, std::string_view option) {
    try {
        return parseValueChange(text);
    } catch (const Failure& e) {
        usage(option, text, e.what());
    }
}

Condition parseConditionOption(std::string_view text, std::string_view option) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        usage(option, text, "a condition is NAME:CHANGE[,CHANGE...], as in knockout:MEK=0");
    Condition condition{std::string(text.substr(0, colon)), {}};
    std::string_view changes = text.substr(colon + 1);
    if (changes.empty()) usage(option, text, "the condition \"" + condition.id + "\" has no change");
    for (;;) {
        std::size_t comma = changes.find(',');
        std::string_view change = changes.substr(0, comma);
        if (!condition.changes.empty() && change.find('=') == std::string_view::npos)
            usage(option, text, "\"" + std::string(change) +
                                    "\" is no change: commas separate changes (for a decimal comma, write a point)");
        try {
            condition.changes.push_back(parseValueChange(change));
        } catch (const Failure& e) {
            usage(option, text, e.what());
        }
        if (comma == std::string_view::npos) break;
        changes.remove_prefix(comma + 1);
    }
    return condition;
}

std::vector<Condition> readConditionsTable(const Source& table, const Node* network) {
    std::string_view text(table.data(), table.size());
    std::vector<Condition> conditions;
    std::vector<Cell> header;
    std::vector<ValueName> names;
    std::vector<bool> relative;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t end = text.find('\n', lineStart);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(lineStart, end - lineStart);
        lineStart = end + 1;
        if (line.empty() || line == "\r") continue;
        std::vector<Cell> cells = splitLine(line);
        if (header.empty()) {
            header = cells;
            if (header[0].text != "conditionId")
                at(header[0].text.data(), "a conditions table begins with the column \"conditionId\"");
            for (std::size_t i = 1; i < header.size(); ++i) {
                std::string_view name = header[i].text;
                bool scaled = !name.empty() && name.back() == '*';
                if (scaled) name.remove_suffix(1);
                try {
                    names.push_back(parseValueName(name));
                    if (network) findValue(names.back(), network);
                } catch (const Failure& e) {
                    at(header[i].text.data(), e.what());
                }
                relative.push_back(scaled);
            }
            continue;
        }
        if (cells.size() != header.size())
            at(line.data(), "this row has " + std::to_string(cells.size()) + " cells and the header " +
                                std::to_string(header.size()));
        Condition condition{std::string(cells[0].text), {}};
        if (condition.id.empty()) at(cells[0].text.data(), "a condition has no id");
        for (const Condition& earlier : conditions)
            if (earlier.id == condition.id) at(cells[0].text.data(), "the condition \"" + condition.id + "\" is named twice");
        for (std::size_t i = 1; i < cells.size(); ++i) {
            if (cells[i].text.empty()) continue;
            std::string change = names[i - 1].text() + (relative[i - 1] ? "*=" : "=") + std::string(cells[i].text);
            try {
                condition.changes.push_back(parseValueChange(change));
            } catch (const Failure& e) {
                at(cells[i].text.data(), e.what());
            }
        }
        conditions.push_back(std::move(condition));
    }
    if (header.empty()) at(text.data(), "the conditions table is empty");
    return conditions;
}

}  // namespace quorvel
