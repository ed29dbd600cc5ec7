// A network read and converted in memory, its model compiled: what every
// condition starts from. The bytes of both stay here, for diagnostics
// placed in either.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/source.h"
#include "convert/conversion.h"
#include "verify/model/model.h"

namespace quorvel::experiment {

struct NetworkModel {
    explicit NetworkModel(std::string path) : conversion(std::move(path)) {}

    Conversion conversion;  // the network's source, document and Network
    std::optional<Source> modelText;  // the converted model, as the converter writes it
    verify::Model model;    // compiled from modelText
};

// Loads and converts the network (templates from the working directory's
// `templates/`) and compiles the model into `into`. Throws Failure placed
// in the network, or in the model text when the model is refused.
void loadNetworkModel(NetworkModel& into);

}  // namespace quorvel::experiment
