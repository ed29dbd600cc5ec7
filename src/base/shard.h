// One part of a job split over several processes or machines: shard I of
// N does, of every long piece of work of n items (a query's runs, a scan's
// points), the items [floor(n·I/N), floor(n·(I+1)/N)). The rule depends on
// n, I and N only, so every shard and the merge agree on it, and the
// shards' blocks in shard order are the items in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

struct Shard {
    std::uint64_t index = 0;
    std::uint64_t count = 1;
};

// The largest N accepted: more shards than this is no cluster's job array.
constexpr std::uint64_t maxShards = 1000000;

// "I/N" with 0 <= I < N <= maxShards, digits only; nothing when it is not.
std::optional<Shard> parseShard(const std::string& text);

struct ItemBlock {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t size() const { return end - begin; }
};

ItemBlock shardBlock(std::uint64_t items, const Shard& shard);

}  // namespace quorvel
