#include "verify/stochastic/race_tables.h"

namespace quorvel::stochastic {

RaceTables::RaceTables(const verify::Model& model) : index(model) {
    for (const verify::Process& p : model.processes) {
        rateBase.push_back(static_cast<std::uint32_t>(rates.size()));
        for (const verify::Location& l : p.locations) rates.emplace_back(l.rate);
    }
    for (const verify::Transition& t : model.transitions) {
        guards.emplace_back(t.guard);
        assignments.emplace_back();
        for (const verify::Assignment& a : t.assignments) assignments.back().emplace_back(a.value);
    }
}

}  // namespace quorvel::stochastic
