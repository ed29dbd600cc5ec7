// The mean-field ODE of a model: each process is a reaction that fires at
// its exponential rate and adds constants to levels, so its expected
// change of a level per time unit is rate × increment; the ODE sums those
// over the reactions, with the levels read as continuous.
//
// Compiled once per model from the shapes the reader found
// (program_shape.h) into flat records: per reaction its coefficient, its
// output and increment, and its factors and fading conditions as terms
// (Term below), in arrays of one record size per number of terms, so that
// an evaluation is a loop over arrays and never runs a program. Const
// once made: threads may share one.
//
// Continuous levels (docs/model.md, "The mean-field ODE"):
// - a factor of the rate counts as written (X, or L − X), but never below
//   0; a condition that only says a factor is positive (`X > 0` beside the
//   factor X, `X < L` beside L − X) is then the factor's own zero and is
//   not read again;
// - every other condition holds fully at the levels where it holds and
//   fades linearly to nothing beyond them: over one level (a level
//   between n and n + 1 counts as those two levels mixed), or, for a bound
//   on a level the reaction moves towards it (`C + inc <= L` with inc > 0,
//   `C + inc >= 0` with inc < 0), over the increment, so that the part of
//   the step that still fits goes through and the level stops at the
//   bound itself; such a bound is not read where a factor of the rate is
//   already 0 at it (an activation's L − C).
// At every integer state the derivative is exactly the expected change of
// the stochastic runs, except within an increment of 2 or more of a bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verify/model/model.h"
#include "verify/ode/ode_system.h"

namespace quorvel::ode {

class MeanFieldCompiler;

class MeanField : public OdeSystem {
public:
    // Throws Failure (Content, at the process) for a process whose shape
    // the ODE cannot take: more than one location, more than one
    // transition, an assignment that is not `x = x + c` on an int, a rate
    // or guard that is not a product of levels under conditions, a
    // negative rate.
    explicit MeanField(const verify::Model& model);

    std::size_t size() const override { return variables_.size(); }
    void derivative(const double* y, double* dy) const override;
    bool hasJacobian() const override { return true; }
    void jacobian(const double* y, double* columns) const override;

    // What y[i] is: an index into Model::variables, an int that some
    // transition changes.
    const std::vector<std::uint32_t>& variables() const { return variables_; }
    // The initial levels, from the model's initialisers.
    const std::vector<double>& initial() const { return initial_; }
    // The reactions that can fire, each a process (an index into
    // Model::processes).
    std::size_t reactions() const { return processes_.size(); }
    std::uint32_t processOf(std::size_t reaction) const { return processes_[reaction]; }

    // One factor of a rate: min(cap, max(0, a + b · y[index])). A factor
    // X or L − X of the rate has the cap ∞; a condition's fading part
    // (above) the cap 1, one term per end.
    struct Term {
        std::uint32_t index;
        double a;
        double b;
        double cap;
    };
    // A rate's factor min(1, |y[index] - value|), of a condition y != value.
    struct Unequal {
        std::uint32_t index;
        double value;
    };
    struct Change {
        std::uint32_t index;
        double amount;
    };

private:
    // A reaction of T terms and one change, the common shapes, in records
    // of one size per T so that the loop over them knows T.
    template <int T>
    struct Fixed {
        double coefficient;
        double amount;
        std::uint32_t output;
        Term terms[T];
    };
    // Any other: its terms, unequal factors and changes are those from
    // its `first`s up to the next one's.
    struct General {
        double coefficient;
        std::uint32_t firstTerm;
        std::uint32_t firstUnequal;
        std::uint32_t firstChange;
    };
    template <int T>
    void evaluate(const std::vector<Fixed<T>>& group, const double* y, double* dy) const;
    template <int T>
    void differentiate(const std::vector<Fixed<T>>& group, const double* y, double* columns) const;
    void differentiate(double coefficient, const Term* terms, std::size_t count, const Change* changes,
                       std::size_t changeCount, const double* y, double* columns) const;

    friend class MeanFieldCompiler;
    std::vector<std::uint32_t> variables_;
    std::vector<double> initial_;
    std::vector<std::uint32_t> processes_;  // of the reactions, in the order of the groups below
    std::vector<Fixed<1>> one_;
    std::vector<Fixed<2>> two_;
    std::vector<Fixed<3>> three_;
    std::vector<Fixed<4>> four_;
    // One more record than reactions, whose `first`s end the last one.
    std::vector<General> general_;
    std::vector<Term> terms_;
    std::vector<Unequal> unequal_;
    std::vector<Change> changes_;
};

}  // namespace quorvel::ode
