// The runs of one shard of a job (base/shard.h), as the shard records
// them in its partial file, and all shards' runs read back for the merge,
// which hands them to the same code that takes a one-machine job's runs.
// The engine numbers its pieces of work ("jobs": each simulate or Pr
// query, each E<> tried by runs) in the order it is given them, which
// every shard and the merge share, since they answer the same queries.
//
// Records, one JSON line each (docs/cluster.md):
//   {"job":J,"kind":"simulate","runs":R,"width":W,"begin":B,"end":E}
//     then per run i from B to E-1: {"job":J,"run":i,"firings":F,"times":[...],"values":[...]}
//   {"job":J,"kind":"Pr","runs":R,"begin":B,"end":E,"successes":S,"firings":F}
//   {"job":J,"kind":"reach","runs":R,"begin":B,"end":E} and, when a run of
//     the block decided it, "found":{"run":i,"time":T,"firings":F} or "failure":TEXT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/partial_file.h"
#include "base/shard.h"
#include "verify/stochastic/trajectory.h"

namespace quorvel::stochastic {

struct SimulatedRun {
    Trajectory trajectory;
    std::uint64_t firings = 0;
};

// What a block of E<> runs found: the first run, in order, that reached
// the goal or failed, or nothing.
struct ReachShare {
    bool found = false;
    std::uint64_t run = 0;
    double when = 0;
    std::uint64_t firings = 0;
    std::optional<std::string> failure;
    bool decided() const { return found || failure; }
};

class ShardRecorder {
public:
    ShardRecorder(PartialWriter& writer, const Shard& shard) : writer_(writer), shard_(shard) {}
    const Shard& shard() const { return shard_; }

    void simulateBlock(std::size_t job, std::uint64_t runs, std::size_t width, const ItemBlock& block);
    void simulateRun(std::size_t job, std::uint64_t run, const SimulatedRun& result);
    void probability(std::size_t job, std::uint64_t runs, const ItemBlock& block, std::uint64_t successes,
                     std::uint64_t firings);
    void reach(std::size_t job, std::uint64_t runs, const ItemBlock& block, const ReachShare& share);

private:
    PartialWriter& writer_;
    Shard shard_;
    std::string line_;
};

enum class ShardedKind { Simulate, Probability, Reach };

// One shard's runs of a simulate job, packed: every run's rows in two
// arrays, so that a merge of many shards makes few allocations.
struct SimulatedBlock {
    std::size_t width = 0;
    std::vector<double> times;               // every run's, one after another
    std::vector<double> values;              // `width` per row
    std::vector<std::size_t> rowEnds;        // per run: the end of its rows in `times`
    std::vector<std::uint64_t> firings;      // per run

    std::size_t size() const { return rowEnds.size(); }
    // Run k of the block into `out`, whose room is reused.
    void copyRun(std::size_t k, SimulatedRun& out) const;
};

// One job's runs from every shard, in run order.
struct ShardedJob {
    ShardedKind kind = ShardedKind::Simulate;
    std::uint64_t runs = 0;
    std::size_t width = 0;
    std::uint64_t covered = 0;             // runs of the shards added so far
    std::vector<SimulatedBlock> simulated; // simulate: the shards' blocks in order
    std::uint64_t successes = 0;           // Pr
    std::uint64_t firings = 0;             // Pr
    ReachShare reach;                      // the first share that decided, if any
};

// One shard's records read and checked on their own (each job in turn,
// its block the shard's, its runs all there), not yet against the other
// shards'. Shards are read apart so that the merge can read them at once.
struct ShardPart {
    struct Piece {
        std::string_view record;  // the job's first record, for a refusal
        ShardedKind kind = ShardedKind::Simulate;
        std::uint64_t runs = 0;
        std::size_t width = 0;
        ItemBlock block;
        SimulatedBlock simulated;
        std::uint64_t successes = 0;
        std::uint64_t firings = 0;
        ReachShare reach;
    };
    Shard shard;
    std::vector<Piece> pieces;  // one per job, in job order
};

// Throws Failure (Content) placed at a record that is not one, or that
// does not follow from the records before it.
ShardPart readShard(const Shard& shard, const std::vector<std::string_view>& records);

class ShardReplay {
public:
    // The shards' parts, in shard order. Throws Failure (Content) placed
    // at a job that is not the one the first shard recorded in its place.
    void add(ShardPart part);
    // After the last shard: throws Failure (Content) when a job's runs are
    // not all covered, which the partials' frames and fingerprints leave
    // to a file written by hand.
    void finish() const;

    // The job the engine asks for next, with what it expects of it; throws
    // Failure (Content) when the shards recorded another.
    ShardedJob& take(std::size_t job, ShardedKind kind, std::uint64_t runs, std::size_t width = 0);

private:
    std::vector<ShardedJob> jobs_;
};

}  // namespace quorvel::stochastic
