// Writes one of the exact engine's benchmark networks as XGMML, and a
// query that makes the search visit every reachable state.
//
//   quorvel-verify-network REACTANTS LEVELS NETWORK.xgmml QUERIES.q
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "verify_network.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: quorvel-verify-network REACTANTS LEVELS NETWORK.xgmml QUERIES.q\n");
        return 1;
    }
    using namespace quorvel::bench;
    // The arguments are parsed without checks, so a non-numeric REACTANTS or LEVELS becomes 0. The
    // network is built deterministically from the two numbers, so the baseline searches this same
    // list.
    VerifyNetwork n = makeVerifyNetwork(std::strtoul(argv[1], nullptr, 10), std::atoi(argv[2]));
    std::ofstream out(argv[3], std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graph label=\"verify-bench\" "
           "xmlns:cy=\"http://www.cytoscape.org\">\n";
    // Each reactant becomes a node with id "n" plus its index; the edges below refer to nodes by
    // that id through source and target.
    for (std::size_t i = 0; i < n.reactants; ++i) {
        std::string name = reactantName(i);
        out << "  <node label=\"" << name << "\" id=\"n" << i << "\"><att name=\"canonicalName\" value=\"" << name
            << "\"/><att name=\"initialConcentration\" value=\"" << n.initial[i] << "\"/><att name=\"levels\" value=\""
            << n.levels << "\"/><att name=\"levels scale factor\" value=\"1\"/></node>\n";
    }
    for (const Reaction& r : n.reactions) {
        out << "  <edge source=\"n" << r.inputs[0].reactant << "\" target=\"n" << r.output
            << "\"><att name=\"k\" value=\"0.01\"/><att name=\"increment\" value=\"" << r.increment << "\"/>";
        // A one-input reaction is written as scenario 0. A two-input one is written as scenario 2,
        // naming both inputs and the output by label and writing each input's activity as "true"
        // or "false".
        if (r.inputs.size() == 1) {
            out << "<att name=\"scenario\" value=\"0\"/>";
        } else {
            out << "<att name=\"scenario\" value=\"2\"/><att name=\"_REACTANT_E1\" value=\"" << reactantName(r.inputs[0].reactant)
                << "\"/><att name=\"_REACTANT_E2\" value=\"" << reactantName(r.inputs[1].reactant)
                << "\"/><att name=\"output reactant\" value=\"" << reactantName(r.output)
                << "\"/><att name=\"_REACTANT_ACT_E1\" value=\"" << (r.inputs[0].active ? "true" : "false")
                << "\"/><att name=\"_REACTANT_ACT_E2\" value=\"" << (r.inputs[1].active ? "true" : "false") << "\"/>";
        }
        // "6" marks a raise and "3" a lower; the ODE baseline's reader counts only "6" as an
        // activation.
        out << "<graphics cy:targetArrow=\"" << (r.increment > 0 ? "6" : "3") << "\"/></edge>\n";
    }
    out << "</graph>\n";
    // Always true: the search has to see every reachable state.
    std::ofstream(argv[4]) << "A[] " << reactantName(0) << " >= 0\n";
    // Only the network's stream decides the exit status; a failed write of the query file is not
    // seen.
    return out ? 0 : 1;
}
