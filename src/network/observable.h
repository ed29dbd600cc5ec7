// What a measurement or a table row observes: a node, named by its label
// or by the model name of its reactant (`Ras_GTP`).
#pragma once

#include <string>
#include <string_view>

#include "xml/xml.h"

namespace quorvel {

struct Observable {
    const Node* node = nullptr;  // the node the name chose (for a model name, the first that makes it)
    std::string label;           // its label, how tables name it
    std::string modelName;       // the reactant's name in the model, what a run records
};

// Among the nodes of the top-level graphs from `first`: the one labelled
// `name`, else the first whose reactant has the model name `name`. Throws
// Failure (Content) when no node answers (with "did you mean" among the
// labels), when two nodes carry the label, or when the node names no
// reactant.
Observable findObservable(std::string_view name, const Node* first);

}  // namespace quorvel
