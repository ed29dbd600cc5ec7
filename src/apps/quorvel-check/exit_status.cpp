#include "apps/quorvel-check/exit_status.h"

namespace quorvel {

// A switch, so that a new cause fails the warning-free build until it has
// a status here.
CheckStatus checkStatus(FailureCause cause) {
    switch (cause) {
    case FailureCause::Usage: return CheckStatus::Usage;
    case FailureCause::CannotOpen:
    case FailureCause::CannotRead: return CheckStatus::Unreadable;
    case FailureCause::NotXml: return CheckStatus::NotXml;
    case FailureCause::Content: return CheckStatus::Errors;
    case FailureCause::Output:
    case FailureCause::OutOfMemory:
    case FailureCause::Internal: return CheckStatus::OutputFailed;
    }
    return CheckStatus::OutputFailed;
}

}  // namespace quorvel
