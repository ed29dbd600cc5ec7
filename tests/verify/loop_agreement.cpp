/*
 * Runs one reachability search twice through the same engine, once with the general loop and once
 * with the packed loop, and reports the first way the two runs differ. run turns a thrown Failure
 * into text so that both runs always finish and their errors can be compared as strings. stopping
 * and text put results and states into words. loopDifference checks in a fixed order: error text,
 * stopping reason, stored states, stop state, witness length, then each witness step.
 */
#include "loop_agreement.h"

#include <sstream>

#include "base/failure.h"
#include "verify/model/state_text.h"

namespace quorvel::verify::test {
namespace {

struct Outcome {
    SearchResult result;
    std::string failure;  // the error's message and place, when it threw
};

// Only Failure is caught, and other exceptions leave the comparison. After a throw, o.result keeps
// its default value.
Outcome run(Reachability& engine, const Program& goal, bool negate, std::size_t maxStates, bool witness,
            SearchLoop loop) {
    Outcome o;
    try {
        o.result = engine.search(goal, negate, maxStates, witness, loop);
    } catch (const Failure& f) {
        std::ostringstream text;
        // Cause, place and message all go into the string, so two errors count as equal only when
        // all three match.
        text << "failure " << static_cast<int>(f.cause()) << " at " << static_cast<const void*>(f.where()) << ": " << f.what();
        o.failure = text.str();
    }
    return o;
}

std::string stopping(const SearchResult& r) {
    // Flags are read in precedence order, so a result that has found set reads "found" whatever
    // else is set. A result with no flag set reads "out of budget".
    return r.found ? "found" : r.exhausted ? "exhausted" : r.outOfMemory ? "out of memory" : "out of budget";
}

std::string text(const Model& model, const State& s) {
    // An empty ints vector stands for no state, so describeState is never handed an empty buffer.
    return s.ints.empty() ? "no state" : describeState(model, s.ints.data(), true);
}

}  // namespace

std::string loopDifference(const Model& model, Reachability& engine, const Program& goal, bool negate,
                           std::size_t maxStates, bool witness) {
    Outcome general = run(engine, goal, negate, maxStates, witness, SearchLoop::General);
    Outcome fastest = run(engine, goal, negate, maxStates, witness, SearchLoop::Fastest);
    std::ostringstream d;
    // An empty string means the run did not throw, so one run failing and the other not is
    // reported here.
    if (general.failure != fastest.failure) {
        d << "general loop: " << (general.failure.empty() ? "no failure" : general.failure)
          << "\npacked loop: " << (fastest.failure.empty() ? "no failure" : fastest.failure);
        return d.str();
    }
    const SearchResult& g = general.result;
    const SearchResult& f = fastest.result;
    if (stopping(g) != stopping(f)) return "general loop " + stopping(g) + ", packed loop " + stopping(f);
    if (g.states != f.states) {
        d << "general loop stored " << g.states << " states, packed loop " << f.states;
        return d.str();
    }
    // States are compared only through operator==, hence the negation.
    if (!(g.stop == f.stop))
        return "general loop stopped at " + text(model, g.stop) + ", packed loop at " + text(model, f.stop);
    if (g.witness.size() != f.witness.size()) {
        d << "general loop's witness has " << g.witness.size() << " steps, packed loop's " << f.witness.size();
        return d.str();
    }
    // The lengths already match here, so indexing both witnesses stays in range.
    for (std::size_t i = 0; i < g.witness.size(); ++i)
        if (g.witness[i].transition != f.witness[i].transition || !(g.witness[i].state == f.witness[i].state)) {
            d << "the witnesses part at step " << i << ": general loop transition " << g.witness[i].transition << " to "
              << text(model, g.witness[i].state) << ", packed loop transition " << f.witness[i].transition << " to "
              << text(model, f.witness[i].state);
            return d.str();
        }
    // An empty string signals that the loops agree.
    return {};
}

}  // namespace quorvel::verify::test
