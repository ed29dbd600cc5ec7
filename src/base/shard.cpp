/*
 * Parses "I/N" shard text and gives each shard its block of items: smallNumber checks each side of
 * the slash, parseShard checks the range, and cut computes each boundary floor(items·i/n).
 */
#include "base/shard.h"

#include <cstddef>

namespace quorvel {
namespace {

// Up to 7 digits without a sign or a leading zero (but "0" itself).
std::optional<std::uint64_t> smallNumber(const std::string& text) {
    // Seven digits keep the value at most 9999999, so the loop cannot overflow; the range against
    // maxShards is checked by parseShard.
    if (text.empty() || text.size() > 7 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

std::uint64_t cut(std::uint64_t items, std::uint64_t i, std::uint64_t n) {
    // The product is taken in 128 bits, so items·i cannot overflow before the division. With 10
    // items and n = 3, the cuts are 0, 3, 6 and 10.
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(items) * i / n);
}

}  // namespace

std::optional<Shard> parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::optional<std::uint64_t> index = smallNumber(text.substr(0, slash));
    const std::optional<std::uint64_t> count = smallNumber(text.substr(slash + 1));
    if (!index || !count || *count == 0 || *count > maxShards || *index >= *count) return std::nullopt;
    return Shard{*index, *count};
}

ItemBlock shardBlock(std::uint64_t items, const Shard& shard) {
    // A shard's end is the next shard's begin, the same cut, so the blocks cover the items with no
    // gap or overlap: [0,3), [3,6), [6,10).
    return ItemBlock{cut(items, shard.index, shard.count), cut(items, shard.index + 1, shard.count)};
}

}  // namespace quorvel
