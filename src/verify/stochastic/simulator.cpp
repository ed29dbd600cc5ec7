#include "verify/stochastic/simulator.h"

#include <cmath>
#include <string>

#include "base/failure.h"
#include "verify/arithmetic.h"
#include "verify/reachability.h"
#include "verify/stochastic/number_text.h"
#include "verify/stochastic/run_options.h"

namespace quorvel::stochastic {
namespace {

std::string stateText(const verify::Model& model, const verify::State& state) {
    return verify::describeState(model, state.ints.data());
}

}  // namespace

Simulator::Simulator(const verify::Model& model, const RaceTables& tables)
    : model_(model), tables_(tables), evaluator_(model), rates_(model.processes.size()) {
    for (const verify::Process& p : model.processes) locationSlots_.push_back(model.variables[p.locationVariable].slot);
}

double Simulator::rateOf(std::uint32_t process) {
    const auto at = static_cast<std::size_t>(state_.ints[locationSlots_[process]]);
    const FastProgram& program = tables_.rates[tables_.rateBase[process] + at];
    if (program.empty()) return 1.0;
    double rate;
    try {
        rate = program.real(evaluator_, state_);
    } catch (const verify::EvaluationError& e) {
        const verify::Process& p = model_.processes[process];
        throw Failure(FailureKind::Content,
                      std::string(e.what()) + " in the rate of " + p.name + " in the state " + stateText(model_, state_),
                      p.locations[at].rate.where);
    }
    if (!(rate >= 0) || std::isinf(rate)) {
        const verify::Process& p = model_.processes[process];
        throw Failure(FailureKind::Content,
                      "the rate of " + p.name + " is " + numberText(rate) +
                          " (it must be a finite number >= 0) in the state " + stateText(model_, state_),
                      p.locations[at].rate.where);
    }
    return rate;
}

void Simulator::fire(std::uint32_t index) {
    const verify::Transition& t = model_.transitions[index];
    for (std::size_t n = 0; n < t.assignments.size(); ++n) {
        const verify::Assignment& a = t.assignments[n];
        const verify::Variable& v = model_.variables[a.variable];
        try {
            if (v.kind == verify::VariableKind::Double) {
                state_.doubles[v.slot] = evaluator_.real(a.value, state_);
                continue;
            }
            std::int64_t value = tables_.assignments[index][n].integer(evaluator_, state_);
            if (v.kind == verify::VariableKind::Bool) value = value != 0;
            if (value < v.low || value > v.high)
                throw verify::EvaluationError(std::to_string(value) + " is outside the range [" +
                                              std::to_string(v.low) + "," + std::to_string(v.high) + "] of " + v.name);
            state_.ints[v.slot] = static_cast<std::int32_t>(value);
        } catch (const verify::EvaluationError& e) {
            throw Failure(FailureKind::Content,
                          std::string(e.what()) + " when " + model_.processes[t.process].name +
                              " takes this transition in the state " + stateText(model_, state_),
                          a.where ? a.where : t.where);
        }
    }
    state_.ints[locationSlots_[t.process]] = static_cast<std::int32_t>(t.target);
}

bool Simulator::deadlocked(const verify::State& state) {
    for (std::size_t p = 0; p < model_.processes.size(); ++p) {
        for (std::uint32_t t : model_.processes[p].outgoing[static_cast<std::size_t>(state.ints[locationSlots_[p]])]) {
            try {
                if (evaluator_.holds(model_.transitions[t].guard, state)) return false;
            } catch (const verify::EvaluationError& e) {
                throw Failure(FailureKind::Content,
                              std::string(e.what()) + " in a guard of " + model_.processes[p].name + " in the state " +
                                  stateText(model_, state),
                              model_.transitions[t].guard.where);
            }
        }
    }
    return true;
}

RunEnd Simulator::run(RandomStream& random, double horizon, RunObserver& observer, const std::atomic<int>* stop,
                      std::uint64_t maxFirings) {
    state_ = verify::initialState(model_);
    RunEnd end;
    for (std::uint32_t p = 0; p < model_.processes.size(); ++p) rates_.set(p, rateOf(p));
    if (observer.observe(0.0, state_, -1)) {
        end.endedByObserver = true;
        return end;
    }
    double time = 0;
    for (;;) {
        if (end.firings >= maxFirings) {
            end.time = time;
            end.firingLimit = true;
            return end;
        }
        const double total = rates_.total();
        if (!(total > 0)) break;  // nothing can fire: the state stays as it is until the horizon
        const double next = time + random.exponential(total);
        if (next > horizon) break;
        time = next;

        const std::uint32_t process = static_cast<std::uint32_t>(rates_.pick(random.uniform() * total));
        const verify::Process& p = model_.processes[process];
        const auto& outgoing = p.outgoing[static_cast<std::size_t>(state_.ints[locationSlots_[process]])];
        enabled_.clear();
        for (std::uint32_t t : outgoing) {
            bool holds;
            try {
                holds = tables_.guards[t].holds(evaluator_, state_);
            } catch (const verify::EvaluationError& e) {
                throw Failure(FailureKind::Content,
                              std::string(e.what()) + " in a guard of " + p.name + " in the state " +
                                  stateText(model_, state_),
                              model_.transitions[t].guard.where);
            }
            if (holds) enabled_.push_back(t);
        }
        if (enabled_.empty()) {
            const auto& location = p.locations[static_cast<std::size_t>(state_.ints[locationSlots_[process]])];
            throw Failure(FailureKind::Content,
                          "the model is ill-formed for stochastic runs: " + p.name + " has the rate " +
                              numberText(rates_.weight(process)) + " in its location " + location.name +
                              " but none of its transitions is enabled, in the state " + stateText(model_, state_),
                          location.rate.where ? location.rate.where : location.where);
        }
        const std::uint32_t chosen =
            enabled_.size() == 1 ? enabled_[0] : enabled_[static_cast<std::size_t>(random.below(enabled_.size()))];
        fire(chosen);
        ++end.firings;
        for (std::uint32_t q : tables_.index.ratesAfter(chosen)) rates_.set(q, rateOf(q));

        if (observer.observe(time, state_, chosen)) {
            end.time = time;
            end.endedByObserver = true;
            return end;
        }
        if ((end.firings & 1023) == 0 && stop && stop->load(std::memory_order_relaxed) == Stopping) {
            end.time = time;
            end.interrupted = true;
            return end;
        }
    }
    end.time = horizon;
    return end;
}

}  // namespace quorvel::stochastic
