#include "experiment/network_file.h"

#include "network/editor_release.h"

namespace quorvel {

void loadNetworkFile(NetworkFile& file) {
    importNetwork(file.import);
    // A 2.x file keeps its own bytes: an import would name nodes the
    // converter leaves unnamed, and change what the network means.
    file.imported = editor3Version(file.import.document->first_node()) != nullptr;
    file.bytes = file.imported ? file.import.output : file.import.original;
}

const char* placeInFile(const NetworkFile& file, const Source& converted, const char* where) {
    if (!where || !file.imported || !converted.loaded() || !converted.contains(where)) return where;
    const std::size_t at = static_cast<std::size_t>(where - converted.data());
    return file.import.source.data() + originalOffset(0, file.import.edits, at);
}

}  // namespace quorvel
