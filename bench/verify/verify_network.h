// The networks of the exact engine's benchmark: R reactants of L+1 levels
// each and reactions that raise and lower every one of them, chosen
// deterministically from R and L. The generator writes them as XGMML for
// the converter; the baseline reads the same list and searches it
// directly, so both explore one state space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::bench {

// What a reaction needs of an input: more than 0 (active) or below its
// top level (inactive), as the converter's templates test them.
struct Input {
    std::size_t reactant;
    bool active;
};

struct Reaction {
    std::vector<Input> inputs;  // one (scenario 0) or two (scenario 2)
    std::size_t output;
    int increment;  // +1 or -1
};

struct VerifyNetwork {
    std::size_t reactants = 0;
    int levels = 0;                // top level of every reactant
    std::vector<int> initial;      // per reactant
    std::vector<Reaction> reactions;
};

inline VerifyNetwork makeVerifyNetwork(std::size_t reactants, int levels) {
    std::uint64_t state = 0x5eed0000ULL + reactants * 131 + static_cast<std::uint64_t>(levels);
    auto next = [&]() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    VerifyNetwork n;
    n.reactants = reactants;
    n.levels = levels;
    for (std::size_t i = 0; i < reactants; ++i) n.initial.push_back(static_cast<int>(next() % static_cast<std::uint64_t>(levels + 1)));
    // A chain of activations keeps every reactant reachable from the first,
    // which starts active; each reactant also decays, by a one-input or a
    // two-input reaction.
    n.initial[0] = levels;
    for (std::size_t i = 0; i < reactants; ++i) {
        std::size_t source = i == 0 ? reactants - 1 : i - 1;
        n.reactions.push_back(Reaction{{{source, true}}, i, +1});
        std::size_t a = static_cast<std::size_t>(next() % reactants), b = static_cast<std::size_t>(next() % reactants);
        if (i % 3 == 2) n.reactions.push_back(Reaction{{{a, true}, {b, (next() & 1) != 0}}, i, -1});
        else n.reactions.push_back(Reaction{{{a, true}}, i, -1});
    }
    return n;
}

inline std::string reactantName(std::size_t i) { return "R" + std::to_string(i + 1); }

}  // namespace quorvel::bench
