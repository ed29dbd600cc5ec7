// quorvel-import's exit statuses, listed in quorvel-import(1).
#pragma once

#include "base/failure.h"

namespace quorvel {

int importStatus(FailureCause cause);

}  // namespace quorvel
