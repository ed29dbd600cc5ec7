/*
 * Turns condition and change texts, from command-line options or a TSV conditions table, into
 * Condition values, each change parsed by parseValueChange. When a parsed network is given, each
 * name is resolved against it with findValue. Changes from options are also held to their edge by
 * checkEdgeValue. Any Failure met while parsing an option is rethrown as a Usage failure quoting
 * the option and its text. Failures in the table are rethrown as Content failures placed at the
 * offending cell's bytes.
 */
#include "experiment/conditions.h"

#include "base/failure.h"
#include "experiment/table_text.h"
#include "network/value_target.h"

namespace quorvel {
namespace {

// Builds the message as: option "text": message.
[[noreturn]] void usage(std::string_view option, std::string_view text, const std::string& message) {
    throw Failure(FailureCause::Usage, std::string(option) + " \"" + std::string(text) + "\": " + message);
}

// `where` is a pointer into the table's bytes, which places the failure at that cell.
[[noreturn]] void at(const char* where, const std::string& message) {
    throw Failure(FailureCause::Content, message, where);
}

}  // namespace

// Any Failure from parsing or checking, whatever its own cause, becomes a Usage failure that
// quotes the option.
ValueChange parseChangeOption(std::string_view text, const Node* network, std::string_view option) {
    try {
        ValueChange change = parseValueChange(text);
        if (network) checkEdgeValue(change, findValue(change.name, network));
        return change;
    } catch (const Failure& e) {
        usage(option, text, e.what());
    }
}

Condition parseConditionOption(std::string_view text, const Node* network, std::string_view option) {
    // The id is everything before the first colon: "knockout:MEK=0" gives the id "knockout" and
    // the change "MEK=0". No colon, or a colon first, is refused.
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        usage(option, text, "a condition is NAME:CHANGE[,CHANGE...], as in knockout:MEK=0");
    Condition condition{std::string(text.substr(0, colon)), {}};
    std::string_view changes = text.substr(colon + 1);
    if (changes.empty()) usage(option, text, "the condition \"" + condition.id + "\" has no change");
    for (;;) {
        std::size_t comma = changes.find(',');
        std::string_view change = changes.substr(0, comma);
        // From the second piece on, a piece without '=' is taken as a misplaced split. "a:x=1,5"
        // gives the pieces "x=1" and "5", and the message points at the decimal comma; a trailing
        // comma gives an empty piece and the same message. The first piece is left to
        // parseValueChange's own message.
        if (!condition.changes.empty() && change.find('=') == std::string_view::npos)
            usage(option, text, "\"" + std::string(change) +
                                    "\" is no change: commas separate changes (for a decimal comma, write a point)");
        try {
            condition.changes.push_back(parseValueChange(change));
            if (network) checkEdgeValue(condition.changes.back(), findValue(condition.changes.back().name, network));
        } catch (const Failure& e) {
            usage(option, text, e.what());
        }
        // With no comma left, substr took the rest of the text, so that piece was the last.
        if (comma == std::string_view::npos) break;
        changes.remove_prefix(comma + 1);
    }
    return condition;
}

std::vector<Condition> readConditionsTable(const Source& table, const Node* network) {
    std::string_view text(table.data(), table.size());
    std::vector<TableRow> rows = splitTable(text, '\t');
    if (rows.empty()) at(text.data(), "the conditions table is empty");
    const TableRow& header = rows.front();
    if (header[0] != "conditionId") at(header[0].data(), "a conditions table begins with the column \"conditionId\"");
    std::vector<ValueName> names;
    std::vector<bool> relative;
    for (std::size_t i = 1; i < header.size(); ++i) {
        std::string_view name = header[i];
        // A trailing '*' marks a relative column: the column "e14.k*" with the cell 2 becomes the
        // change "e14.k*=2". The flag is kept per column in `relative`, which runs parallel to
        // `names`.
        bool scaled = !name.empty() && name.back() == '*';
        if (scaled) name.remove_suffix(1);
        try {
            names.push_back(parseValueName(name));
            // Only that the name resolves is checked here; the element found is discarded.
            if (network) findValue(names.back(), network);
        } catch (const Failure& e) {
            at(header[i].data(), e.what());
        }
        relative.push_back(scaled);
    }
    std::vector<Condition> conditions;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const TableRow& cells = rows[r];
        // Every row must have exactly the header's width, so each cell lines up with its column's
        // name.
        if (cells.size() != header.size())
            at(cells[0].data(), "this row has " + std::to_string(cells.size()) + " cells and the header " +
                                    std::to_string(header.size()));
        Condition condition{std::string(cells[0]), {}};
        if (condition.id.empty()) at(cells[0].data(), "a condition has no id");
        // Ids are compared with every earlier row's, so a repeat is placed at its second
        // occurrence.
        for (const Condition& earlier : conditions)
            if (earlier.id == condition.id) at(cells[0].data(), "the condition \"" + condition.id + "\" is named twice");
        for (std::size_t i = 1; i < cells.size(); ++i) {
            if (cells[i].empty()) continue;
            // The change's text is rebuilt from the column's name, the '=' or '*=', and the cell,
            // so a failure in parsing it is placed at the cell.
            std::string change = names[i - 1].text() + (relative[i - 1] ? "*=" : "=") + std::string(cells[i]);
            try {
                condition.changes.push_back(parseValueChange(change));
            } catch (const Failure& e) {
                at(cells[i].data(), e.what());
            }
        }
        conditions.push_back(std::move(condition));
    }
    return conditions;
}

}  // namespace quorvel
