// A network file read once for every condition: in the converter's
// dialect as it is, or, when the editor's 3.x release saved it, made so by
// the import layer in memory. The file is never changed.
#pragma once

#include <string>
#include <utility>

#include "import/import_network.h"

namespace quorvel {

// Owned by the caller, so that a Failure's place (into import.source) can
// still be read after a throw.
struct NetworkFile {
    explicit NetworkFile(std::string path) : import(std::move(path)) {}

    Import import;        // the file as loaded, parsed, and what an import made of it
    std::string bytes;    // the network in the converter's dialect
    bool imported = false;  // bytes are the import's output, not the file's
};

// Throws the import layer's Failure when the file cannot be read or is not XML.
void loadNetworkFile(NetworkFile& file);

// The place to tell for `where` when it points into `converted`, a copy
// of file.bytes parsed apart (a condition's network): where the bytes came
// from in the file the user gave, through the import when there was one.
// Else `where` as it is.
const char* placeInFile(const NetworkFile& file, const Source& converted, const char* where);

}  // namespace quorvel
