// Which firings can change the value of the expressions a run watches:
// those of transitions that assign a variable one of them reads, or that
// move a process whose location one of them reads. After any other firing
// the watcher need not evaluate them again. Built once per query.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model/model.h"
#include "verify/model/program.h"

namespace quorvel::stochastic {

class WatchIndex {
public:
    WatchIndex(const verify::Model& model, const std::vector<verify::Program>& watched);

    // For a firing of `transition`, or -1 for the initial state.
    bool changes(std::int64_t transition) const {
        return transition < 0 || changes_[static_cast<std::size_t>(transition)];
    }

private:
    std::vector<char> changes_;
};

}  // namespace quorvel::stochastic
