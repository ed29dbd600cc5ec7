/*
 * Holds the out-of-line parts of Engines: the exact engine or the reason it refused the model, and
 * the two state budgets. It also holds the digit grouping used for printed counts.
 */
#include "verify/answer/engines.h"

#include "base/failure.h"
#include "verify/transient/transient_engine.h"

namespace quorvel::verify {

Reachability* Engines::exactOrWhyNot(std::string& why) {
    try {
        return &exact();
    } catch (const Failure& e) {
        why = e.what();
        return nullptr;
    }
}

std::size_t Engines::searchBudget() {
    // A nonzero maxStates is used as given. Otherwise the budget comes from the exact engine's
    // bytes per state, so this builds the exact engine and can throw its Failure.
    return options.maxStates ? options.maxStates : defaultStateBudget(exact().stateBytes());
}

std::size_t Engines::transientBudget() {
    return options.maxStates ? options.maxStates : transient::transientStateBudget(exact().stateBytes());
}

std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits from it to the end.
        // For 45056 that is before the third digit, giving 45,056.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace quorvel::verify
