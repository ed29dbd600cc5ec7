// The engines one run of answerQueries makes, each on the first query
// that needs it, and the options they answer by.
#pragma once

#include <memory>
#include <string>

#include "verify/answer/verification.h"
#include "verify/exact/reachability.h"
#include "verify/model/model.h"
#include "verify/stochastic/stochastic_engine.h"
#include "verify/transient/transient_engine.h"

namespace quorvel::verify {

class Engines {
public:
    Engines(const Model& model, const VerifyOptions& options) : model(model), options(options) {}

    // Throws Failure (Content) when the model is outside what the exact
    // engine stores (a double assigned on a transition).
    Reachability& exact() {
        if (!exact_) exact_ = std::make_unique<Reachability>(model);
        return *exact_;
    }
    // The exact engine, or null with the reason it refused the model.
    Reachability* exactOrWhyNot(std::string& why);
    // Only when options.runs is set.
    stochastic::StochasticEngine& runs() {
        if (!runs_) runs_ = std::make_unique<stochastic::StochasticEngine>(model, *options.runs);
        return *runs_;
    }
    transient::TransientEngine& transient() {
        if (!transient_) transient_ = std::make_unique<transient::TransientEngine>(model);
        return *transient_;
    }
    bool runsAllowed() const { return options.runs != nullptr; }
    // States stored before the exact search, and the exact analyses of
    // rates, give up.
    std::size_t searchBudget();
    std::size_t transientBudget();

    const Model& model;
    const VerifyOptions& options;

private:
    std::unique_ptr<Reachability> exact_;
    std::unique_ptr<stochastic::StochasticEngine> runs_;
    std::unique_ptr<transient::TransientEngine> transient_;
};

// 45056 as "45,056".
std::string grouped(std::size_t n);

}  // namespace quorvel::verify
