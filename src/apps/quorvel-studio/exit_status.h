// quorvel-studio's exit statuses, listed in quorvel-studio(1).
#pragma once

#include "base/failure.h"

namespace quorvel {

int studioStatus(FailureCause cause);

}  // namespace quorvel
