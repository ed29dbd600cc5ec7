// How diagnostics and traces show a state and a transition of a model.
#pragma once

#include <cstdint>
#include <string>

#include "verify/model/model.h"

namespace quorvel::verify {

// "A=1 B=0 P.L1" for diagnostics and traces: every variable that some
// transition changes, and the location of every process that has more
// than one; `all` shows every variable.
std::string describeState(const Model& model, const std::int32_t* ints, bool all = false);

// "Reaction6 (active Shc and inactive SOS change SOS by 1)": a process's
// name and, when the converter wrote one, what it does.
std::string processTitle(const Process& p);

// "P: L0 -> L1" of a transition.
std::string describeTransition(const Model& model, const Transition& t);

}  // namespace quorvel::verify
