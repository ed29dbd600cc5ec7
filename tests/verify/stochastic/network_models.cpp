/*
 * Builds a Cytoscape-style XGMML graph text from species and reactions, runs that text through the
 * converter with its shipped templates, and loads the converted output as a verification model.
 * networkText only writes text, convertNetwork only converts it, and networkModel chains the two
 * into loadModel.
 */
#include "network_models.h"

#include <sstream>
#include <stdexcept>

#include "conversion_run.h"

namespace quorvel::test {

std::string networkText(const std::vector<Species>& species, const std::vector<Reaction>& reactions) {
    std::ostringstream x;
    x << "<graph xmlns:cy=\"http://www.cytoscape.org\">\n";
    for (const Species& s : species) {
        // Node ids are "n" plus the species name, and edges name their ends the same way, so each
        // reaction's a and out must equal some species name.
        x << "  <node id=\"n" << s.name << "\" label=\"" << s.name << "\"><att name=\"canonicalName\" value=\""
          << s.name << "\"/><att name=\"initialConcentration\" value=\"" << s.initial
          << "\"/><att name=\"levels\" value=\"" << s.levels
          << "\"/><att name=\"levels scale factor\" value=\"1\"/></node>\n";
    }
    // Edge ids count from 1 (e1, e2, ...) because of the pre-increment below.
    int id = 0;
    for (const Reaction& r : reactions) {
        const bool activation = r.increment > 0;
        x << "  <edge id=\"e" << ++id << "\" source=\"n" << r.a << "\" target=\"n" << r.out << "\"><att name=\"k\" value=\""
          << r.k << "\"/><att name=\"scenario\" value=\"" << r.scenario << "\"/><att name=\"increment\" value=\""
          << r.increment << "\"/>";
        // Only scenario "2" writes the E1/E2 reactants and their activity marks; b is written
        // nowhere else.
        if (r.scenario == "2") {
            x << "<att name=\"_REACTANT_E1\" value=\"" << r.a << "\"/><att name=\"_REACTANT_E2\" value=\"" << r.b
              << "\"/><att name=\"output reactant\" value=\"" << r.out << "\"/><att name=\"_REACTANT_ACT_E1\" value=\""
              << (r.activeA ? "true" : "false") << "\"/><att name=\"_REACTANT_ACT_E2\" value=\""
              << (r.activeB ? "true" : "false") << "\"/>";
        }
        // A positive increment draws arrow 6; zero or a negative one draws 15.
        x << "<graphics cy:targetArrow=\"" << (activation ? 6 : 15) << "\"/></edge>\n";
    }
    x << "</graph>\n";
    return x.str();
}

std::string convertNetwork(const std::string& network) {
    test::ConversionRun r = test::convertWithShippedTemplates(network);
    // A nonzero status throws with the converter's error text, so the calling test fails on the
    // exception.
    if (r.status != 0) throw std::runtime_error("quorvel failed: " + r.err);
    return r.out;
}

std::unique_ptr<verify::test::LoadedModel> networkModel(const std::vector<Species>& species,
                                                        const std::vector<Reaction>& reactions) {
    return verify::test::loadModel(convertNetwork(networkText(species, reactions)));
}

}  // namespace quorvel::test
