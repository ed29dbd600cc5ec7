/*
 * Walks the `edges` sequence in order and numbers every edge with a non-zero k as a reaction. Each
 * reaction's arrow, increment and scenario are checked, then it is passed to its scenario's
 * instantiation. The templates and substitution list are shared across all reactions. processNames
 * and increasedReactants fill up as reactions are made; resetInstantiation empties them, along
 * with the index, for a fresh run.
 */
#include "instantiate/instantiate_model.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "driver/fatal_error.h"
#include "graph/attribute_lookup.h"
#include "graph/element_description.h"
#include "graph/graph_index.h"
#include "graph/hash_index.h"
#include "instantiate/scenario_bindings.h"

namespace quorvel {

// Never destroyed, like the graph registries (see graph_index.h).
std::vector<std::string>& processNames = *new std::vector<std::string>;
std::set<std::string, std::less<>>& increasedReactants = *new std::set<std::string, std::less<>>;

namespace {

// Passed with increasedReactants to each insert, and cleared together with it.
HashIndex<std::set<std::string, std::less<>>> increasedIndex;

const char* const owner = "instantiateModel";
const char* const incrementCheck = "inc && activation == (atoi(inc) > 0)";

void checkIncrement(const Node* edge, const char* type, const char* inc, bool activation) {
    if (!inc) {
        failCheck(incrementCheck, owner, describeElement(edge) + " has no \"increment\" entry", startOf(edge));
    }
    // An activation (arrow "6") needs an increment above 0, and any other arrow needs 0 or below.
    // Increment "2" with arrow "6" passes; "-1" with arrow "6" fails.
    if (activation != (std::atoi(inc) > 0)) {
        std::string detail = describeElement(edge) +
                             (activation ? " is an activation (arrow type \"6\") but its increment \""
                                         : " is not an activation (arrow type \"" + printable(type) +
                                               "\") but its increment \"") +
                             printable(inc) + (activation ? "\" is not above 0" : "\" is above 0");
        failCheck(incrementCheck, owner, detail, startOf(edge));
    }
}

}  // namespace

void instantiateModel(std::ostream& out) {
    const TemplateSet templates = loadTemplateSet();
    SubstitutionList list;
    std::int32_t counter = 0;

    for (std::size_t index = 0; index < edges.size(); ++index) {
        const Node* edge = edges[index];
        // The next edge's lookups then find it in the cache.
        if (index + 1 < edges.size()) prefetchElement(edges[index + 1], 4096);
        const Node* first = edge->first_node();
        const char* k = getAtt("k", first);
        if (!k) {
            throw FatalError(FailureKind::Network,
                             std::string(owner) + ": " + describeElement(edge) + ": no \"k\" entry",
                             startOf(edge));
        }
        // A k that parses as zero, including "0.0" or text strtod cannot read, skips the edge
        // before it is numbered.
        if (std::strtod(k, nullptr) == 0.0) continue;

        const char* scenario = getAtt("scenario", first);
        const char* type = getArrowType(first);
        const char* inc = getAtt("increment", first);
        if (!type) {
            failCheck("type", owner,
                      describeElement(edge) + " has no \"cy:targetArrow\" on its first \"graphics\" child",
                      startOf(edge));
        }
        bool activation = sameText(type, "6");

        // Checked before the increment, so the 32-bit counter never overflows.
        if (counter == std::numeric_limits<std::int32_t>::max()) {
            throw FatalError(FailureKind::Network, std::string(owner) + ": more reactions than can be numbered",
                             startOf(edge));
        }
        ++counter;
        // Pushed before the checks. The context below points at this element for the current
        // iteration.
        processNames.push_back("Reaction" + std::to_string(counter));

        checkIncrement(edge, type, inc, activation);
        if (!scenario)
            failCheck("scenario", owner, describeElement(edge) + " has no \"scenario\" entry", startOf(edge));

        ReactionContext context{edge, scenario, type, inc, k, activation, &processNames.back()};
        // A scenario other than "0", "1" or "2" writes nothing, but its reaction number has
        // already been taken.
        if (sameText(scenario, "2")) instantiateScenario2(context, templates, list, out);
        else if (sameText(scenario, "1")) instantiateScenario1(context, templates, list, out);
        else if (sameText(scenario, "0")) instantiateScenario0(context, templates, list, out);
    }
}

void noteIncreasedReactant(std::string_view name) { increasedIndex.insert(increasedReactants, name); }

void resetInstantiation() {
    processNames.clear();
    increasedReactants.clear();
    increasedIndex.clear();
}

}  // namespace quorvel
