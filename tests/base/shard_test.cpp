/*
 * Checks shard parsing and splitting. parseShard takes only "I/N" in plain decimal, with no sign,
 * blank, leading zero or third part, and needs I < N with N at most 1000000 ("999999/1000000" is
 * accepted, "0/1000001" is not). shardBlock splits a count of items into consecutive blocks.
 */
#include "base/shard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quorvel::test {
namespace {

TEST(Shard, readsIOfNAndRefusesTheRest) {
    ASSERT_TRUE(parseShard("0/1"));
    EXPECT_EQ(parseShard("3/8")->index, 3u);
    EXPECT_EQ(parseShard("3/8")->count, 8u);
    EXPECT_EQ(parseShard("999999/1000000")->index, 999999u);
    for (const char* bad : {"", "1", "/4", "1/", "4/4", "5/4", "0/0", "-1/4", "+1/4", "01/4", "1/04", " 1/4",
                            "1/4 ", "1/2/3", "0/1000001", "a/4", "0x1/4"})
        EXPECT_FALSE(parseShard(bad)) << '"' << bad << '"';
}

// The blocks of the shards in order are the items in order, each once,
// their sizes within one of each other, for counts up to 2^64 - 1.
TEST(Shard, blocksCoverTheItemsInOrder) {
    const std::uint64_t big = std::numeric_limits<std::uint64_t>::max();
    for (std::uint64_t items : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{1000}, big})
        for (std::uint64_t n : {1, 2, 3, 8, 13, 1000}) {
            // least starts at the largest value, so the first block's size sets it.
            std::uint64_t next = 0, least = big, most = 0;
            for (std::uint64_t i = 0; i < n; ++i) {
                const ItemBlock b = shardBlock(items, Shard{i, n});
                ASSERT_EQ(b.begin, next) << items << " items, shard " << i << " of " << n;
                ASSERT_LE(b.begin, b.end);
                least = std::min(least, b.size());
                most = std::max(most, b.size());
                next = b.end;
            }
            // With items equal to 2^64 - 1, the last block must still end exactly there.
            EXPECT_EQ(next, items) << items << " items, " << n << " shards";
            EXPECT_LE(most - least, 1u);
        }
}

}  // namespace
}  // namespace quorvel::test
