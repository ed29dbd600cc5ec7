// The network as SBML sees it: the converter's reactions, in its order and
// with its values, read into numbers and given SBML ids. Made by the
// converter's own reaction loop (recordReactions), so that the file holds
// exactly the reactions the model holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/finding.h"
#include "network/network.h"
#include "network/reaction_rules.h"
#include "xml/xml.h"

namespace quorvel::sbml {

struct SbmlSpecies {
    std::string id;                   // the reactant's model name
    std::string name;                 // the label of the node that declares it
    const Node* node = nullptr;       // the node whose initial level the model declares
    std::vector<const Node*> nodes;   // every node that names it in a reaction, in order met
    std::int64_t initial = 0;
    bool changed = false;             // some reaction written changes it
};

// A node's "levels", the bound of its reactant in the reactions that name
// it through that node.
struct SbmlLevels {
    std::string id;
    const Node* node = nullptr;
    double value = 0;
};

struct SbmlFactor {
    std::size_t species;  // into SbmlNetwork::species
    std::size_t levels;   // into SbmlNetwork::levels; only for an inactive factor
    bool active;          // X, else levels - X
};

struct SbmlReaction {
    const Node* edge = nullptr;
    std::string processName;
    std::string id;
    std::string name;  // what it does, in the words of the model's comment
    Scenario scenario = Scenario::Zero;
    double k = 0;
    double scale = 0;
    std::int64_t increment = 0;
    std::vector<SbmlFactor> inputs;  // the rate's factors, in order
    std::size_t output = 0;          // into species
    std::size_t outputLevels = 0;    // into levels
    std::string kId, scaleId;        // its two parameters
};

struct SbmlNetwork {
    std::vector<SbmlSpecies> species;  // in the model's declaration order (byte order of the names)
    std::vector<SbmlLevels> levels;
    std::vector<SbmlReaction> reactions;
    std::optional<double> secondsPerModelTime;  // secondsPerModelTimeUnit (network/time_unit.h)
    std::string modelId;
    std::string compartmentId;
};

// Runs the converter's reaction loop over `network` and reads what it
// made. Each edge the converter leaves out (a "k" of 0) or gives no
// template (an unknown scenario) becomes a warning in `findings`. Throws
// the converter's Failure where it stops, and a located Content failure for
// a value SBML cannot hold (a "k", "levels", increment or initial level
// that is no number, a rate scale that is not finite).
SbmlNetwork readSbmlNetwork(const Network& network, Findings& findings);

}  // namespace quorvel::sbml
