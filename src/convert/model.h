// What one conversion makes of a network: the registries the instantiation
// fills and the writers read, and the text of the instantiated reactions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/model_body.h"
#include "convert/reactant_naming.h"
#include "convert/scale_texts.h"
#include "convert/template_cache.h"
#include "convert/template_set.h"
#include "network/text_table.h"
#include "xml/xml.h"

namespace quorvel {

struct Model {
    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Every reactant a reaction names, by model name.
    ReactantTable reactants;
    // "Reaction1", "Reaction2", ... in the order the reactions were numbered.
    std::vector<std::string> processNames;
    // The edge each process was made of, in the same order (for a reader
    // that shows a process on the drawing).
    std::vector<const Node*> processEdges;
    // Model names of the reactants some reaction increases (values unused).
    TextTable<bool> increasedReactants;
    // The reaction templates and their cut forms, and the rate scales'
    // texts, which the body's records refer to.
    std::optional<TemplateSet> templates;
    TemplateCache cache;
    std::optional<ScaleTexts> scales;
    ModelBody body;
};

}  // namespace quorvel
