// The SBML file of a network: Level 3 Version 2 core, written with
// libSBML.
#pragma once

#include <string>

#include "sbml/sbml_network.h"

namespace quorvel::sbml {

struct SbmlOptions {
    bool bounds = true;  // keep the model's guard in every kinetic law (--with-bounds)
};

// The namespace of the annotations that keep the network's node and edge ids.
inline constexpr const char* annotationNamespace = "urn:quorvel:network";

// The whole document as text. `networkName` names the input in the notes.
std::string writeSbml(const SbmlNetwork& network, const SbmlOptions& options, const std::string& networkName);

}  // namespace quorvel::sbml
