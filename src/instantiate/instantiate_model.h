// The reaction loop: every edge with a non-zero rate constant becomes one
// process of the model, written from its scenario's template.
#pragma once

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// "Reaction1", "Reaction2", ... in the order the reactions were numbered.
extern std::vector<std::string>& processNames;
// Model names of the reactants that some reaction increases.
extern std::set<std::string, std::less<>>& increasedReactants;

// Inserts `name` into increasedReactants unless it is there.
void noteIncreasedReactant(std::string_view name);

// Loads the templates, then instantiates every edge of `edges` into `out`.
void instantiateModel(std::ostream& out);

// Back to the state before instantiateModel; the program never calls it.
void resetInstantiation();

}  // namespace quorvel
