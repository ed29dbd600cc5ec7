/*
 * Tests and builds SBML identifiers from element texts, and hands out ids that are unique within
 * one file by suffixing a counter.
 */
#include "sbml/sbml_ids.h"

#include "base/bytes.h"
#include "network/reactant_name.h"

namespace quorvel::sbml {

bool isSbmlId(std::string_view text) {
    if (text.empty() || isAsciiDigit(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text)
        if (c != '_' && !isModelNameByte(c)) return false;
    return true;
}

std::string IdSet::claim(const std::string& wanted) {
    std::string id = wanted;
    // A false second from insert means the id is taken. Wanting k_e three times gives k_e, k_e_2,
    // k_e_3.
    for (unsigned n = 2; !taken_.insert(id).second; ++n) id = wanted + "_" + std::to_string(n);
    return id;
}

std::string idFrom(std::string_view text, std::string_view prefix) {
    std::string name;
    modelName(text, name);
    if (name.empty() || isAsciiDigit(static_cast<unsigned char>(name[0]))) name.insert(0, std::string(prefix) + "_");
    else if (name[0] == '_') name.insert(0, prefix);
    return name;
}

}  // namespace quorvel::sbml
