/*
 * Writes one E<> reachability query per increased reactant, then a single simulate query listing
 * every reactant name.
 */
#include "output/query_writer.h"

#include "graph/reactant_naming.h"
#include "instantiate/instantiate_model.h"

namespace quorvel {

void writeQueries(std::ostream& out) {
    for (const std::string& name : increasedReactants) out << "E<> " << name << " > 0\n";
    out << "simulate 1 [<=200] { ";
    // Starting empty keeps a comma off the first name: a, b, c.
    const char* separator = "";
    for (const auto& entry : reactants) {
        out << separator << entry.first;
        separator = ", ";
    }
    out << " }\n";
}

}  // namespace quorvel
