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

}  // namespace quorvel
