#include "check/node_values.h"

#include <string>

#include "base/printable.h"
#include "check/literals.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/numbers.h"

namespace quorvel::check {
namespace {

std::string quoted(const char* text) { return "\"" + printable(text) + "\""; }

// Compares two digit strings as numbers.
bool greater(std::string_view a, std::string_view b) {
    while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
    while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
    return a.size() != b.size() ? a.size() > b.size() : a > b;
}

}  // namespace

void checkNodeValues(const Node* node, Findings& findings) {
    const Node* first = node->first_node();
    std::string whoText;
    auto who = [&]() -> const std::string& {
        if (whoText.empty()) whoText = describeElement(node);
        return whoText;
    };

    const char* levels = getAtt("levels", first);
    bool levelsOk = false;
    if (levels) {
        std::string_view text = trimmed(levels);
        if (!isIntegerLiteral(text, false) || aboveIntRange(text)) {
            findings.error(levels, node,
                           who() + ": \"levels\" " + quoted(levels) +
                               " is copied into the model's guards as written, where it must be a whole number "
                               "from 0 to 2147483647");
        } else if (!greater(text, "0")) {
            findings.warning(levels, node, who() + ": \"levels\" is 0, so no reaction can raise this reactant");
        } else {
            levelsOk = true;
        }
    }

    if (const char* initial = getAtt("initialConcentration", first)) {
        std::string_view text = trimmed(initial);
        if (!isIntegerLiteral(text, false) || aboveIntRange(text)) {
            findings.error(initial, node,
                           who() + ": \"initialConcentration\" " + quoted(initial) +
                               " is copied into the model's declaration as written, where it must be a whole "
                               "number from 0 to 2147483647");
        } else if (levelsOk && greater(text, trimmed(levels))) {
            findings
                .warning(initial, node,
                         who() + ": \"initialConcentration\" " + std::string(text) + " is above its \"levels\" " +
                             std::string(trimmed(levels)))
                .note(levels, "the reactant starts outside the levels its reactions keep it within");
        }
    }

    if (const char* factor = getAtt("levels scale factor", first)) {
        Reading r = readNumber(factor);
        auto what = [&] { return who() + ": \"levels scale factor\" " + quoted(factor); };
        if (r.nothing())
            findings.warning(factor, node, what() + " holds no number and reads as 0");
        else if (!r.whole())
            findings.warning(factor, node,
                             what() + " is read only as far as " +
                                 printable(std::string(factor, r.end)) + " (the number stops there)");
        else if (r.value < 0)
            findings.warning(factor, node, what() + " is negative, which makes its reactions' rates negative");
        else if (r.value == 0)
            findings.warning(factor, node, what() + " is 0, which makes its reactions' rates 0 or infinite");
    }
}

}  // namespace quorvel::check
