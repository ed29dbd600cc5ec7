// The naming rule of reactants: which text of a node a reactant's model
// name is made of, and how that text becomes a name of the model.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The text a model name is made of: `canonicalName`, or `moleculeType`
// when that is null or a single space; null when both fail, and the node
// names no reactant.
const char* nameSource(const char* canonicalName, const char* moleculeType);

// A byte the model name keeps; every other becomes '_'.
bool isModelNameByte(char c);

// The model name of `source`: ASCII letters and digits kept, every other
// byte turned into '_'. Written into `name`, so that a caller naming many
// reactants reuses one buffer.
void modelName(std::string_view source, std::string& name);

}  // namespace quorvel
