// quorvel-sbml's exit statuses, listed in quorvel-sbml(1).
#pragma once

#include "base/failure.h"

namespace quorvel {

int sbmlStatus(FailureCause cause);

}  // namespace quorvel
