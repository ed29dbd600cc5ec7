/*
 * Chooses which node text a reactant name comes from and turns it into a model name by replacing
 * every byte that is not an ASCII letter or digit with '_'.
 */
#include "network/reactant_name.h"

#include "base/bytes.h"
#include "xml/xml.h"

namespace quorvel {

const char* nameSource(const char* canonicalName, const char* moleculeType) {
    return canonicalName && !sameText(canonicalName, " ") ? canonicalName : moleculeType;
}

bool isModelNameByte(char c) { return isAsciiAlnum(static_cast<unsigned char>(c)); }

void modelName(std::string_view source, std::string& name) {
    name.assign(source);
    for (char& c : name)
        if (!isModelNameByte(c)) c = '_';
}

}  // namespace quorvel
