// The exact engine's yardstick: the same breadth-first search over the
// same network, written directly for it: the state is the reactants'
// levels packed into one 64-bit word, the reactions are the network's
// list, and nothing reads a model. Prints the reachable states, the
// processor seconds the search took, and the bytes per state of its set and queue.
//
//   quorvel-verify-baseline REACTANTS LEVELS
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "verify_network.h"

namespace {

using quorvel::bench::Reaction;
using quorvel::bench::VerifyNetwork;

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Open addressing over states + 1 (0 marks an empty slot).
class Set {
public:
    Set() : slots_(1024, 0) {}
    bool insert(std::uint64_t state) {
        std::uint64_t key = state + 1;
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == key) return false;
            if (slots_[i] == 0) {
                slots_[i] = key;
                if (++size_ * 4 > slots_.size() * 3) grow();
                return true;
            }
        }
    }
    std::size_t bytes() const { return slots_.size() * sizeof(std::uint64_t); }

private:
    void grow() {
        std::vector<std::uint64_t> old(slots_.size() * 2, 0);
        old.swap(slots_);
        std::size_t mask = slots_.size() - 1;
        for (std::uint64_t key : old) {
            if (!key) continue;
            std::size_t i = mix(key) & mask;
            while (slots_[i]) i = (i + 1) & mask;
            slots_[i] = key;
        }
    }
    std::vector<std::uint64_t> slots_;
    std::size_t size_ = 0;
};

// Processor time, as the engine measures its searches.
double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvel-verify-baseline REACTANTS LEVELS\n");
        return 1;
    }
    VerifyNetwork n = quorvel::bench::makeVerifyNetwork(std::strtoul(argv[1], nullptr, 10), std::atoi(argv[2]));
    unsigned bits = 0;
    while ((1 << bits) <= n.levels) ++bits;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const int top = n.levels;
    if (bits * n.reactants > 64) {
        std::fprintf(stderr, "quorvel-verify-baseline: the state does not fit in 64 bits\n");
        return 1;
    }

    double start = cpuSeconds();
    std::uint64_t initial = 0;
    for (std::size_t i = 0; i < n.reactants; ++i) initial |= static_cast<std::uint64_t>(n.initial[i]) << (bits * i);
    Set seen;
    std::vector<std::uint64_t> queue{initial};
    seen.insert(initial);
    std::size_t holding = 0;  // states where R1 >= 0, the benchmark's query
    for (std::size_t next = 0; next < queue.size(); ++next) {
        std::uint64_t s = queue[next];
        auto level = [&](std::size_t r) { return static_cast<int>((s >> (bits * r)) & mask); };
        holding += level(0) >= 0;
        for (const Reaction& r : n.reactions) {
            bool enabled = true;
            for (const auto& in : r.inputs) enabled = enabled && (in.active ? level(in.reactant) > 0 : level(in.reactant) < top);
            int after = level(r.output) + r.increment;
            if (!enabled || after < 0 || after > top) continue;
            std::uint64_t t = (s & ~(mask << (bits * r.output))) | (static_cast<std::uint64_t>(after) << (bits * r.output));
            if (seen.insert(t)) queue.push_back(t);
        }
    }
    double seconds = cpuSeconds() - start;
    std::size_t memory = seen.bytes() + queue.capacity() * sizeof(std::uint64_t);
    std::printf("%zu %.6f %.1f %zu\n", queue.size(), seconds, static_cast<double>(memory) / static_cast<double>(queue.size()),
                holding);
    return 0;
}
