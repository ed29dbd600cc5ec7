/*
 * Writes the property queries: one reachability query per increased reactant, then one simulation
 * query over the given reactants up to simulationHorizon.
 */
#include "convert/query_writer.h"

namespace quorvel {

void writeQueries(const Model& model, std::ostream& out) { writeQueries(model, model.reactants.sorted(), out); }

void writeQueries(const Model& model, const std::vector<const ReactantTable::Entry*>& sortedReactants,
                  std::ostream& out) {
    for (const auto* entry : model.increasedReactants.sorted()) out << "E<> " << entry->key << " > 0\n";
    out << "simulate 1 [<=" << simulationHorizon << "] { ";
    // Starting empty keeps the first name free of a leading comma.
    const char* separator = "";
    for (const auto* entry : sortedReactants) {
        out << separator << entry->key;
        separator = ", ";
    }
    out << " }\n";
}

}  // namespace quorvel
