/*
 * Checks three entries read from a reactant node's first child. "levels" and
 * "initialConcentration" are copied into the model as text, so they must be whole numbers the
 * model's reader takes. "levels scale factor" is read by strtod, so its checks follow that
 * reading. Texts the model checker cannot take are errors; values it takes but that make the model
 * odd are warnings. The initial concentration is compared with levels only when levels passed
 * every check.
 */
#include "check/node_values.h"

#include <string>

#include "base/model_numbers.h"
#include "base/printable.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/numbers.h"

namespace quorvel::check {
namespace {

std::string quoted(const char* text) { return "\"" + printable(text) + "\""; }

}  // namespace

void checkNodeValues(const Node* node, Findings& findings) {
    const Node* first = node->first_node();
    std::string whoText;
    // Builds the element description only when a finding needs it; the reference stays valid
    // because whoText lives until the function ends.
    auto who = [&]() -> const std::string& {
        if (whoText.empty()) whoText = describeElement(node);
        return whoText;
    };

    const char* levels = getAtt("levels", first);
    bool levelsOk = false;
    if (levels) {
        // Blanks around the text are trimmed before reading, but the messages quote the text as
        // written.
        std::string_view text = trimmed(levels);
        const ModelNumber m = readModelNumber(text);
        if (m.kind == ModelNumber::NotANumber || m.beyondRange) {
            findings.error(levels, node,
                           who() + ": \"levels\" " + quoted(levels) +
                               " is copied into the model's guards as written, where it must be a whole number "
                               "from 0 to 2147483647");
        } else if (m.kind == ModelNumber::Double) {
            // The guards compare the level with it as a double, which the reader takes.
            findings.warning(levels, node,
                             who() + ": \"levels\" " + quoted(levels) +
                                 " is not a whole number: the model's guards compare the reactant's level with it");
        } else if (m.integer < 0) {
            findings.warning(levels, node,
                             who() + ": \"levels\" " + quoted(levels) +
                                 " is negative: the guards of the reactions that name this reactant never hold");
        } else if (m.integer == 0) {
            findings.warning(levels, node, who() + ": \"levels\" is 0, so no reaction can raise this reactant");
        } else {
            // Set only for an in-range integer above 0, which the comparison with the initial
            // concentration relies on.
            levelsOk = true;
        }
    }

    if (const char* initial = getAtt("initialConcentration", first)) {
        std::string_view text = trimmed(initial);
        const ModelNumber m = readModelNumber(text);
        // Anything but an in-range integer of 0 or more is an error; unlike levels, a double such
        // as 2.0 is rejected here.
        if (m.kind != ModelNumber::Integer || m.beyondRange || m.integer < 0) {
            findings.error(initial, node,
                           who() + ": \"initialConcentration\" " + quoted(initial) +
                               " is copied into the model's declaration as written, where it must be a whole "
                               "number from 0 to 2147483647");
        } else if (levelsOk && m.integer > readModelNumber(trimmed(levels)).integer) {
            // levels is read again because its reading went out of scope; levelsOk ensures this is
            // an in-range integer. Example: levels 3 with initialConcentration 5 gives the
            // warning.
            findings
                .warning(initial, node,
                         who() + ": \"initialConcentration\" " + std::string(text) + " is above its \"levels\" " +
                             std::string(trimmed(levels)))
                .note(levels, "the reactant starts outside the levels its reactions keep it within");
        }
    }

    if (const char* factor = getAtt("levels scale factor", first)) {
        // This value is parsed rather than copied, so the checks follow the reading: no number at
        // all, a partial read, then the sign.
        Reading r = readNumber(factor);
        auto what = [&] { return who() + ": \"levels scale factor\" " + quoted(factor); };
        // On a partial read, the message quotes the text from factor up to r.end, the part that
        // was read as the number.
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
