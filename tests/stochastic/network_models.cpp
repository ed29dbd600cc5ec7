/*
 * Builds a small XGMML network from species and reactions, converts it with the command-line
 * converter and loads the resulting model for stochastic tests. networkText writes one node per
 * species and one edge per reaction. convertNetwork writes that text as network.xgmml into a
 * scratch directory holding the shipped templates, runs the converter there as if from the command
 * line, then restores the working directory and removes the scratch directory. networkModel chains
 * the two into loadModel. The process's current directory is changed for the length of each
 * conversion.
 */
#include "network_models.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "apps/quorvel/run.h"

namespace quorvel::testing {

namespace fs = std::filesystem;

std::string networkText(const std::vector<Species>& species, const std::vector<Reaction>& reactions) {
    std::ostringstream x;
    x << "<graph xmlns:cy=\"http://www.cytoscape.org\">\n";
    for (const Species& s : species) {
        // Node ids are "n" plus the species name, and edges refer to species the same way, so
        // species names must be distinct for the ids to be unique.
        x << "  <node id=\"n" << s.name << "\" label=\"" << s.name << "\"><att name=\"canonicalName\" value=\""
          << s.name << "\"/><att name=\"initialConcentration\" value=\"" << s.initial
          << "\"/><att name=\"levels\" value=\"" << s.levels
          << "\"/><att name=\"levels scale factor\" value=\"1\"/></node>\n";
    }
    // Edge ids count from 1, because of the pre-increment below.
    int id = 0;
    for (const Reaction& r : reactions) {
        // Only a positive increment counts as activation, so an increment of zero is drawn like a
        // negative one.
        const bool activation = r.increment > 0;
        x << "  <edge id=\"e" << ++id << "\" source=\"n" << r.a << "\" target=\"n" << r.out << "\"><att name=\"k\" value=\""
          << r.k << "\"/><att name=\"scenario\" value=\"" << r.scenario << "\"/><att name=\"increment\" value=\""
          << r.increment << "\"/>";
        // Only scenario "2" edges name a second reactant, the output and each reactant's activity
        // flag; other scenarios give only source and target.
        if (r.scenario == "2") {
            x << "<att name=\"_REACTANT_E1\" value=\"" << r.a << "\"/><att name=\"_REACTANT_E2\" value=\"" << r.b
              << "\"/><att name=\"output reactant\" value=\"" << r.out << "\"/><att name=\"_REACTANT_ACT_E1\" value=\""
              << (r.activeA ? "true" : "false") << "\"/><att name=\"_REACTANT_ACT_E2\" value=\""
              << (r.activeB ? "true" : "false") << "\"/>";
        }
        x << "<graphics cy:targetArrow=\"" << (activation ? 6 : 15) << "\"/></edge>\n";
    }
    x << "</graph>\n";
    return x.str();
}

std::string convertNetwork(const std::string& network) {
    const fs::path previous = fs::current_path();
    // The process id in the name keeps test programs running side by side apart, but every call in
    // one process reuses the same directory.
    const fs::path dir = fs::temp_directory_path() / ("quorvel-stochastic-" + std::to_string(::getpid()));
    // Clears anything a previous call, or an earlier process with the same id, left behind, so the
    // template copy below does not meet existing files.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "templates", dir / "templates");
    // The converter looks for network.xgmml and templates/ in the current directory, so the switch
    // must come before run.
    fs::current_path(dir);
    std::ofstream("network.xgmml", std::ios::binary) << network;
    std::string program = "quorvel", input = "network.xgmml";
    char* argv[] = {program.data(), input.data(), nullptr};
    std::ostringstream out, err;
    std::optional<Conversion> state;
    // argc is 2; argv ends with a null pointer, as a real command line does.
    const int status = run(2, argv, out, err, state);
    fs::current_path(previous);
    fs::remove_all(dir);
    // The directory is already restored and removed when a failure throws, and the message carries
    // the converter's diagnostic.
    if (status != 0) throw std::runtime_error("quorvel failed: " + err.str());
    // The converter's standard output is the model text.
    return out.str();
}

std::unique_ptr<verify::test::LoadedModel> networkModel(const std::vector<Species>& species,
                                                        const std::vector<Reaction>& reactions) {
    return verify::test::loadModel(convertNetwork(networkText(species, reactions)));
}

}  // namespace quorvel::testing
