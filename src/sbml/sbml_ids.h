// SBML identifiers: every id of one file is unique, and only letters,
// digits and '_', not starting with a digit.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace quorvel::sbml {

// Whether `text` is an SBML identifier as it stands.
bool isSbmlId(std::string_view text);

// The ids one file has given out.
class IdSet {
public:
    // `wanted` when it is free, else wanted_2, wanted_3, ...: the first free
    // one. `wanted` must be an SBML identifier.
    std::string claim(const std::string& wanted);

private:
    std::set<std::string> taken_;
};

// An identifier made of an element's id text: every byte the model names
// keep (network/reactant_name.h) kept, every other turned into '_', and
// one that would not start with a letter led by `prefix`: "-1" becomes
// "edge_1" and "12" "edge_12" for the prefix "edge".
std::string idFrom(std::string_view text, std::string_view prefix);

}  // namespace quorvel::sbml
