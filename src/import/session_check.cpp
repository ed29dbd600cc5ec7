#include "import/session_check.h"

#include <cstring>

#include "base/failure.h"

namespace quorvel {

void rejectSession(const Source& source) {
    // A local file header, or the end record of an empty archive.
    bool zip = source.size() >= 4 && (std::memcmp(source.data(), "PK\x03\x04", 4) == 0 ||
                                      std::memcmp(source.data(), "PK\x05\x06", 4) == 0);
    if (!zip) return;
    throw Failure(FailureCause::Content,
                  "this is a zip archive, such as a session (.cys) of the editor, which quorvel-import does not "
                  "read: open it in the editor, export the network with File > Export > Network to File... as "
                  "XGMML, and import that file",
                  source.data());
}

}  // namespace quorvel
