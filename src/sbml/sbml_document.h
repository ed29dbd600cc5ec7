// The SBML file of a network: Level 3 Version 2 core, written with
// libSBML.
#pragma once

#include <string>

#include "sbml/sbml_network.h"

namespace quorvel::sbml {

struct SbmlOptions {
    bool bounds = true;     // keep the model's guard in every kinetic law (--with-bounds)
    bool realTime = false;  // state the model time unit in seconds (--time-unit real)
};

// The namespace of the annotations that keep the network's node and edge ids.
inline constexpr const char* annotationNamespace = "urn:quorvel:network";

// The whole document as text. `networkName` names the input in the notes.
// Throws a Content failure when real time is asked for and the network
// has no real time unit.
std::string writeSbml(const SbmlNetwork& network, const SbmlOptions& options, const std::string& networkName);

}  // namespace quorvel::sbml
