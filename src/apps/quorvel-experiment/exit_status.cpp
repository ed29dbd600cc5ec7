#include "apps/quorvel-experiment/exit_status.h"

namespace quorvel {

// A switch, so that a new cause fails the warning-free build until it has
// a status here.
int experimentStatus(FailureCause cause) {
    switch (cause) {
    case FailureCause::Usage: return 1;
    case FailureCause::CannotOpen:
    case FailureCause::CannotRead: return 2;
    case FailureCause::NotXml: return 3;
    case FailureCause::Content: return 4;
    case FailureCause::Output:
    case FailureCause::OutOfMemory:
    case FailureCause::Internal: return 5;
    }
    return 5;
}

}  // namespace quorvel
