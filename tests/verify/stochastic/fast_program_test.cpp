// The fast forms of quorvel's programs give what the Evaluator gives.
#include "verify/stochastic/fast_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify_support.h"

namespace quorvel::test {
namespace {

using stochastic::FastProgram;

// Random levels around each variable's declared interesting range, and
// now and then the ends of 32 bits, where + 1 overflows.
verify::State randomState(const verify::Model& model, stochastic::RandomStream& random) {
    // Starting from the initial state keeps location values as they are; only the other variables
    // are overwritten.
    verify::State s = verify::initialState(model);
    for (const verify::Variable& v : model.variables) {
        if (v.kind == verify::VariableKind::Location) continue;
        const std::uint64_t pick = random.below(20);
        // pick is 0 to 19: 0 gives the largest 32-bit value, 1 gives 0, and the rest draw from 0
        // to 17. So each variable is at the top end about once in 20 states, and 0 comes up more
        // often than other small values.
        s.ints[v.slot] = pick == 0 ? 2147483647 : pick == 1 ? 0 : static_cast<std::int32_t>(random.below(18));
    }
    return s;
}

// Turns a result into text, or an EvaluationError into "error: " and its message, so two sides
// match only if they agree on the value or on the exact error text.
template <class F>
std::string outcome(F&& f) {
    try {
        // std::to_string prints a double with six decimals, so rates agree here to that many
        // places; the later tests use exactly for bit-for-bit checks.
        return std::to_string(f());
    } catch (const verify::EvaluationError& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(FastProgram, QuorvelProgramsAreSpecialisedAndAgreeWithTheEvaluator) {
    for (const char* name : {"mapk-cascade", "p53-mdm2-feedback", "growth-factor-integration"}) {
        auto loaded = verify::test::loadModel(
            verify::test::readFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/" + name + ".xml"));
        const verify::Model& model = loaded->model;
        verify::Evaluator evaluator(model);
        // Fixed arguments, so the 300 states are the same on every run.
        stochastic::RandomStream random(11, 0, 0);
        for (int round = 0; round < 300; ++round) {
            const verify::State state = randomState(model, random);
            for (const verify::Process& p : model.processes) {
                // In these examples every process's first-location rate, every guard and every
                // first assignment must take a specialised shape, as the asserts below require.
                const FastProgram rate(p.locations[0].rate);
                ASSERT_TRUE(rate.specialised()) << name << " " << p.name;
                // The same state goes through the fast program and the Evaluator, so a value or an
                // error in one must also come from the other.
                ASSERT_EQ(outcome([&] { return rate.real(evaluator, state); }),
                          outcome([&] { return evaluator.real(p.locations[0].rate, state); }))
                    << name << " " << p.name;
            }
            for (const verify::Transition& t : model.transitions) {
                const FastProgram guard(t.guard);
                ASSERT_TRUE(guard.specialised());
                ASSERT_EQ(outcome([&] { return guard.holds(evaluator, state); }),
                          outcome([&] { return evaluator.holds(t.guard, state); }));
                const FastProgram value(t.assignments[0].value);
                ASSERT_TRUE(value.specialised());
                ASSERT_EQ(outcome([&] { return value.integer(evaluator, state); }),
                          outcome([&] { return evaluator.integer(t.assignments[0].value, state); }));
            }
        }
    }
}

TEST(FastProgram, OtherShapesRunOnTheEvaluator) {
    // A disjunction, a division and a double factor are not the shapes
    // above: they must still give the Evaluator's values.
    auto loaded = verify::test::loadModel(verify::test::oneLineModel(
        "int[0,10] x = 3; int[0,10] y = 0;",
        "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">x &gt; 5 || y == 0</label>"
        "<label kind=\"assignment\">x = x / 2, y = y + 1</label></transition>",
        "system T;", "<label kind=\"exponentialrate\">x &gt; 0 ? 0.5 * x * 1.5 : 0.0</label>"));
    const verify::Model& model = loaded->model;
    verify::Evaluator evaluator(model);
    const verify::State state = verify::initialState(model);
    const verify::Transition& t = model.transitions[0];
    // The rate is not asserted either way on specialised; only its value is compared.
    const FastProgram guard(t.guard), half(t.assignments[0].value), rate(model.processes[0].locations[0].rate);
    EXPECT_FALSE(guard.specialised());
    EXPECT_FALSE(half.specialised());
    // With x = 3 and y = 0, x > 5 is false but y == 0 is true, so the disjunction holds.
    EXPECT_TRUE(guard.holds(evaluator, state));
    // Integer division: 3 / 2 gives 1.
    EXPECT_EQ(half.integer(evaluator, state), 1);
    // With x = 3 the condition holds, and the rate is 0.5 * 3 * 1.5 = 2.25 on both sides.
    EXPECT_EQ(rate.real(evaluator, state), evaluator.real(model.processes[0].locations[0].rate, state));
}

// "error" for an evaluation fault, else the value, every bit of it.
template <class F>
std::string exactly(F&& f) {
    try {
        std::ostringstream out;
        // hexfloat prints every bit of the double, so results that differ in the last bit give
        // different text; bools and integers are widened to double first.
        out << std::hexfloat << static_cast<double>(f());
        return out.str();
    } catch (const verify::EvaluationError&) {
        // Unlike outcome, the message is dropped, so only the fact of an error is compared; this
        // lets a NaN or -1 from the flat records match an Evaluator error.
        return "error";
    }
}

// Shapes the compiler finds beyond quorvel's own: nested and folded
// chains, conditions whose sum can overflow, !=, and the near misses
// that must stay on the stack machine. Each is run in its shape and on
// the Evaluator over values up to the ends of 32 bits.
TEST(FastProgram, ShapesAgreeWithTheEvaluator) {
    enum Label { Guard, Rate, Assignment };
    struct ShapeCase {
        Label label;
        const char* text;
        verify::ShapeKind kind;
    };
    using verify::ShapeKind;
    // C is the constant 2, so "C > 5" folds to false while the conjunction keeps its shape, and "C
    // < 1" folds the guard to a constant. In "x < -2147483647 - 1 + C - 2", the right side is
    // -2147483648 + 2 - 2 = -2147483648. "y + 2147483647" overflows for any y from 1.
    const ShapeCase cases[] = {
        {Guard, "x &gt; 0 &amp;&amp; y + 1 &lt;= 15", ShapeKind::Conjunction},
        {Guard, "x &gt; 0 &amp;&amp; (y &lt; 3 &amp;&amp; x != 2)", ShapeKind::Conjunction},
        {Guard, "(x &gt;= 1 &amp;&amp; y == 2) &amp;&amp; x - 2147483647 &lt; 0", ShapeKind::Conjunction},
        {Guard, "y + 2147483647 &gt; 3 &amp;&amp; x &lt; 5", ShapeKind::Conjunction},
        {Guard, "x &gt; 0 &amp;&amp; C &gt; 1 &amp;&amp; y &lt; 9", ShapeKind::Conjunction},
        {Guard, "x &gt; 0 &amp;&amp; C &gt; 5", ShapeKind::Conjunction},
        {Guard, "x &lt; -2147483647 - 1 + C - 2", ShapeKind::Conjunction},
        {Guard, "x &gt; 0 &amp;&amp; (y &gt; 0 || x &gt; 5)", ShapeKind::Other},
        {Guard, "x &gt; y", ShapeKind::Other},
        {Guard, "true", ShapeKind::Constant},
        {Guard, "C &lt; 1", ShapeKind::Constant},
        {Rate, "x &gt; 0 &amp;&amp; y &lt; 5 ? 0.5 * x * (5 - y) : 0.0", ShapeKind::GuardedProduct},
        {Rate, "x &gt; 0 &amp;&amp; C &gt; 1 ? 0.5 * x * 1.5 * (-2147483647 - y) : 0.0", ShapeKind::GuardedProduct},
        {Rate, "x + 1 &gt; 0 ? 2.0 : 0.0", ShapeKind::GuardedProduct},
        {Rate, "x &gt; 0 ? x * 0.5 : 0.0", ShapeKind::Other},
        {Rate, "x &gt; 0 || y &gt; 0 ? 1.0 : 0.0", ShapeKind::Other},
        {Rate, "x &gt; 0 ? 1.0 : 0.5", ShapeKind::Other},
        {Rate, "2.5 * C", ShapeKind::Constant},
        {Assignment, "x = x + 3", ShapeKind::SlotPlusConstant},
        {Assignment, "x = y - 1", ShapeKind::SlotPlusConstant},
        {Assignment, "x = 4", ShapeKind::Constant},
        {Assignment, "x = x * 2", ShapeKind::Other},
    };
    // Both ends of 32 bits and values around 0; the lowest is written -2147483647 - 1 because
    // 2147483648 does not fit in an int.
    const std::int32_t values[] = {-2147483647 - 1, -2147483647, -1, 0, 1, 2, 3, 5, 2147483646, 2147483647};
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the label under test is varied; the other two get fixed simple labels so that the
        // model loads.
        const std::string guard = c.label == Guard ? c.text : "x &gt; 0";
        // The tested assignment comes first, so assignments[0] is the program under test; ", y =
        // y" is appended after it.
        const std::string assignment = std::string(c.label == Assignment ? c.text : "x = x") + ", y = y";
        const std::string rate = c.label == Rate ? c.text : "1.0";
        auto loaded = verify::test::loadModel(verify::test::oneLineModel(
            "int x = 0, y = 0; const int C = 2;",
            "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">" + guard +
                "</label><label kind=\"assignment\">" + assignment + "</label></transition>",
            "system T;", "<label kind=\"exponentialrate\">" + rate + "</label>"));
        const verify::Model& model = loaded->model;
        const verify::Transition& t = model.transitions[0];
        const verify::Program& program = c.label == Guard ? t.guard
                                         : c.label == Rate ? model.processes[0].locations[0].rate
                                                           : t.assignments[0].value;
        // The loader's shape must be the expected one before the fast form is judged on it.
        ASSERT_EQ(static_cast<int>(program.shape.kind), static_cast<int>(c.kind));
        const FastProgram fast(program);
        // Every kind except Other, Constant included, must give a specialised fast program.
        EXPECT_EQ(fast.specialised(), c.kind != ShapeKind::Other);
        verify::Evaluator evaluator(model);
        verify::State state = verify::initialState(model);
        // Each case is tried on all 100 pairs of x and y.
        for (std::int32_t x : values)
            for (std::int32_t y : values) {
                state.ints[model.variables[static_cast<std::size_t>(model.find("x"))].slot] = x;
                state.ints[model.variables[static_cast<std::size_t>(model.find("y"))].slot] = y;
                // The pair is added to any failure message, and the case text from the outer trace
                // stays with it.
                SCOPED_TRACE("x=" + std::to_string(x) + " y=" + std::to_string(y));
                if (c.label == Guard)
                    ASSERT_EQ(outcome([&] { return fast.holds(evaluator, state); }),
                              outcome([&] { return evaluator.holds(program, state); }));
                else if (c.label == Rate)
                    ASSERT_EQ(exactly([&] { return fast.real(evaluator, state); }),
                              exactly([&] { return evaluator.real(program, state); }));
                else
                    ASSERT_EQ(outcome([&] { return fast.integer(evaluator, state); }),
                              outcome([&] { return evaluator.integer(program, state); }));
            }
    }
}

TEST(RaceTables, FlatRecordsAgreeWithTheEvaluator) {
    // The flat copies the runs use: a rate that is not a number stands for
    // an overflow, a condition result of -1 likewise, and an update out of
    // its target's range goes to the Evaluator, which says why.
    for (const char* name : {"mapk-cascade", "p53-mdm2-feedback", "growth-factor-integration"}) {
        auto loaded = verify::test::loadModel(
            verify::test::readFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/" + name + ".xml"));
        const verify::Model& model = loaded->model;
        // The tables are built once per model and reused for every state.
        const stochastic::RaceTables tables(model);
        verify::Evaluator evaluator(model);
        stochastic::RandomStream random(13, 0, 0);
        for (int round = 0; round < 300; ++round) {
            const verify::State state = randomState(model, random);
            // The flat functions read a raw array of ints, so the state's storage is passed
            // directly.
            const std::int32_t* ints = state.ints.data();
            for (std::uint32_t p = 0; p < model.processes.size(); ++p) {
                // records is indexed by process number.
                const stochastic::RateRecord& r = tables.records[p];
                // In these examples every rate must be flat and unchecked.
                ASSERT_EQ(r.form, stochastic::Form::Flat) << name << " " << model.processes[p].name;
                ASSERT_FALSE(r.checked) << name << " " << model.processes[p].name;
                const double flat = stochastic::flatRate(r, tables.terms.data(), ints);
                // A NaN becomes "error", the same text exactly gives for an Evaluator error, so an
                // overflow must agree on both sides.
                ASSERT_EQ(std::isnan(flat) ? std::string("error") : exactly([&] { return flat; }),
                          exactly([&] { return evaluator.real(model.processes[p].locations[0].rate, state); }))
                    << name << " " << model.processes[p].name;
            }
            for (std::uint32_t t = 0; t < model.transitions.size(); ++t) {
                // stepOf maps a transition to its step entry, and the entry names that transition
                // back, as the next assert checks.
                const stochastic::StepEntry& s = tables.steps[tables.stepOf[t]];
                ASSERT_EQ(s.transition, t);
                ASSERT_EQ(s.guard, stochastic::Form::Flat);
                // A non-negative result is 0 or 1, which exactly prints as the same hex text as
                // the Evaluator's false or true.
                const int hold = stochastic::conditionsHold(tables.terms.data() + s.terms, s.conditions, ints);
                ASSERT_EQ(hold < 0 ? std::string("error") : exactly([&] { return hold; }),
                          exactly([&] { return evaluator.holds(model.transitions[t].guard, state); }));
                ASSERT_TRUE(s.flatUpdates);
                // Each transition in these examples has one flat update, so only the first is
                // read.
                ASSERT_EQ(s.updateCount, 1u);
                const stochastic::Update& u = *s.updatesIn(tables.updates.data());
                // The sum is taken in 64 bits, so a source of 2147483647 plus an addend of 1 gives
                // 2147483648, which the range test can see, instead of wrapping.
                const std::int64_t value = std::int64_t{ints[u.source]} + u.addend;
                // Only in-range values are compared with the Evaluator's result.
                if (value >= u.low && value <= u.high) {
                    ASSERT_EQ(exactly([&] { return value; }),
                              exactly([&] { return evaluator.integer(model.transitions[t].assignments[0].value, state); }));
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvel::test
