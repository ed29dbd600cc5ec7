// The search's visited set and queue against plain containers: every key
// pattern that makes a compact table grow, probe far, or fill its whole
// key space; and the queue's order, whether it keeps its states or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>

#include "verify/exact/compact_table.h"
#include "verify/exact/range_analysis.h"
#include "verify/exact/state_layout.h"
#include "verify/exact/state_queue.h"
#include "verify/exact/visited_set.h"
#include "verify/exact/wide_table.h"
#include "verify_support.h"

namespace quorvel::test {
namespace {

using verify::CompactTable;
using verify::StateQueue;

// One parameter set for CompactTableTest: the key width, how many keys to draw, and their pattern.
// Everything ignores count and takes the whole key space. name becomes the test's name suffix.
struct KeyCase {
    const char* name;
    unsigned bits;
    std::size_t count;
    enum Pattern { Dense, Random, Strided, Everything } pattern;
};

std::vector<std::uint64_t> keysOf(const KeyCase& c) {
    // space masks the low `bits` bits. A 64-bit shift is undefined, so 64 bits uses the all-ones
    // word instead. For 12 bits it is 4095.
    std::uint64_t space = c.bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << c.bits) - 1;
    // The seed depends only on the case's width and count, so a failing case replays the same
    // keys.
    std::mt19937_64 random(c.bits * 1000003u + c.count);
    std::vector<std::uint64_t> keys;
    switch (c.pattern) {
    case KeyCase::Dense:
        for (std::uint64_t k = 0; k < c.count; ++k) keys.push_back(k);
        break;
    case KeyCase::Random:
        // Random keys may repeat; the hash set in the test decides which inserts are fresh.
        for (std::size_t i = 0; i < c.count; ++i) keys.push_back(random() & space);
        break;
    // With 24 bits the shift is 12, so key k becomes k times 4096. The 4096 keys fill the top 12
    // bits and leave the low 12 zero.
    case KeyCase::Strided:
        // Keys that differ only in their top bits, as the last field of a
        // packed state does.
        for (std::uint64_t k = 0; k < c.count; ++k) keys.push_back((k << (c.bits - 12)) & space);
        break;
    case KeyCase::Everything:
        // The loop relies on space being below the 64-bit maximum, which holds for the widths used
        // with Everything (1, 12 and 17). The shuffle keeps inserts from arriving in ascending
        // order.
        for (std::uint64_t k = 0; k <= space; ++k) keys.push_back(k);
        std::shuffle(keys.begin(), keys.end(), random);
        break;
    }
    // Every key a second time, in another order: all must be found.
    std::vector<std::uint64_t> again = keys;
    std::shuffle(again.begin(), again.end(), random);
    // Every key appears twice, so the second half must all report as already present.
    keys.insert(keys.end(), again.begin(), again.end());
    return keys;
}

class CompactTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CompactTableTest, AgreesWithAHashSet) {
    const KeyCase& c = GetParam();
    CompactTable table(c.bits);
    std::unordered_set<std::uint64_t> expected;
    for (std::uint64_t key : keysOf(c)) {
        // The table works on scrambled values: contains and insert take h, never the key itself.
        std::uint64_t h = table.scramble(key);
        bool fresh = expected.insert(key).second;
        // Each key is checked before, during and after its insert. insert returns true only for a
        // new key, matching the hash set's second.
        ASSERT_EQ(table.contains(h), !fresh) << key;
        ASSERT_EQ(table.insert(h), fresh) << key;
        ASSERT_TRUE(table.contains(h)) << key;
    }
    EXPECT_EQ(table.size(), expected.size());
    // The table gives back every key it holds, unscrambled.
    std::unordered_set<std::uint64_t> held;
    // held equals expected only if forEachKey yields unscrambled keys. The insert into held fails
    // on any key reported twice.
    table.forEachKey([&](std::uint64_t key) { EXPECT_TRUE(held.insert(key).second) << key; });
    EXPECT_EQ(held, expected);
    // Keys never inserted are not found.
    std::mt19937_64 random(7);
    std::uint64_t space = c.bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << c.bits) - 1;
    // Keys never inserted must be absent. Held keys drawn here must still be found, so both
    // answers are checked.
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t key = random() & space;
        EXPECT_EQ(table.contains(table.scramble(key)), expected.count(key) == 1) << key;
    }
}

// The cases fill whole key spaces at 1, 12 and 17 bits. They also cover a dense run, keys
// differing only in their top bits, and random wide keys. The lambda turns each name into the test
// name.
INSTANTIATE_TEST_SUITE_P(Keys, CompactTableTest,
                         ::testing::Values(KeyCase{"one_bit", 1, 0, KeyCase::Everything},
                                           KeyCase{"every_key_of_12_bits", 12, 0, KeyCase::Everything},
                                           KeyCase{"every_key_of_17_bits", 17, 0, KeyCase::Everything},
                                           KeyCase{"dense_24_bits", 24, 300000, KeyCase::Dense},
                                           KeyCase{"strided_24_bits", 24, 4096, KeyCase::Strided},
                                           KeyCase{"random_40_bits", 40, 200000, KeyCase::Random},
                                           KeyCase{"strided_64_bits", 64, 4096, KeyCase::Strided},
                                           KeyCase{"random_64_bits", 64, 200000, KeyCase::Random}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Each key in range must map back into the range and unscramble to itself. With 2^bits distinct
// images, scrambling is a bijection on the key space.
TEST(CompactTable, ScramblingIsABijection) {
    for (unsigned bits : {1u, 2u, 5u, 11u, 16u}) {
        CompactTable table(bits);
        std::unordered_set<std::uint64_t> images;
        for (std::uint64_t k = 0; k < (std::uint64_t{1} << bits); ++k) {
            std::uint64_t h = table.scramble(k);
            EXPECT_LT(h, std::uint64_t{1} << bits);
            images.insert(h);
            EXPECT_EQ(table.unscramble(h), k);
        }
        EXPECT_EQ(images.size(), std::size_t{1} << bits) << bits << " bits";
    }
}

// States wider than a word, stored whole: the states of 9, 12 and 17
// bytes, many alike in their first word, through several growths.
TEST(WideTable, AgreesWithAHashSet) {
    for (std::size_t bytes : {9u, 12u, 17u}) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        verify::WideTable table(bytes);
        std::set<std::vector<std::uint64_t>> expected;
        std::mt19937_64 random(bytes);
        std::size_t words = (bytes + 7) / 8;
        // The first 8 bytes take only three values (seed % 3), so most states share their first
        // word. The rest comes from a generator seeded by seed, so equal seeds give equal states.
        auto state = [&](std::uint64_t seed) {
            std::vector<std::uint64_t> w(words, 0);
            std::mt19937_64 r(seed);
            for (std::size_t b = 0; b < bytes; ++b)
                reinterpret_cast<std::uint8_t*>(w.data())[b] = static_cast<std::uint8_t>(b < 8 ? seed % 3 : r());
            return w;
        };
        for (int i = 0; i < 60000; ++i) {
            // Seeds below 40000 repeat over 60000 draws, so many inserts are duplicates. Seeds
            // 40000 to 40999 are never drawn and serve as lookups below.
            std::vector<std::uint64_t> w = state(random() % 40000);
            bool fresh = expected.insert(w).second;
            ASSERT_EQ(table.contains(w.data()), !fresh);
            ASSERT_EQ(table.insert(w.data(), table.hash(w.data())), fresh);
        }
        EXPECT_EQ(table.size(), expected.size());
        for (std::uint64_t seed = 40000; seed < 41000; ++seed) {
            std::vector<std::uint64_t> w = state(seed);
            EXPECT_EQ(table.contains(w.data()), expected.count(w) == 1);
        }
    }
}

TEST(CompactTable, UnscramblesWideKeys) {
    std::mt19937_64 random(11);
    for (unsigned bits : {21u, 33u, 47u, 63u, 64u}) {
        CompactTable table(bits);
        std::uint64_t space = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        for (int i = 0; i < 1000; ++i) {
            std::uint64_t k = random() & space;
            EXPECT_EQ(table.unscramble(table.scramble(k)), k) << bits << " bits";
        }
    }
}

// A search that reaches most of a 22-bit state space: the set starts as a
// compact table and becomes a bitmap once that is the smaller, keeping
// every state it held.
TEST(VisitedSet, BecomesABitmapWhenThatIsSmaller) {
    // x ranges over 0 to 4194303, which is 2^22 - 1, so the packed state needs 22 bits, as
    // asserted below.
    auto loaded = verify::test::loadModel(verify::test::oneLineModel(
        "int[0,4194303] x = 0;", "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">x &lt; 4194303</label>"
                                  "<label kind=\"assignment\">x++</label></transition>"));
    std::vector<verify::Interval> ranges = verify::reachableRanges(loaded->model);
    verify::StateLayout layout(loaded->model, ranges);
    ASSERT_EQ(layout.bits(), 22u);
    verify::VisitedSet seen(layout);
    // The set starts as a table, so the switch to a bitmap must happen during the inserts below.
    EXPECT_FALSE(seen.direct());
    std::mt19937_64 random(5);
    std::unordered_set<std::uint64_t> expected;
    std::uint64_t words[2] = {0, 0};
    while (expected.size() < 400000) {
        // Only the first word carries the 22-bit state. Draws repeat, so the loop runs until
        // 400000 distinct states, about a tenth of the 4194304 possible.
        words[0] = random() & 4194303;
        ASSERT_EQ(seen.insert(words, seen.hash(words)), expected.insert(words[0]).second);
    }
    EXPECT_TRUE(seen.direct());
    EXPECT_EQ(seen.size(), expected.size());
    // The expected size is one bit per possible state, 524288 bytes, plus 8.
    EXPECT_EQ(seen.memoryBytes(), (std::size_t{1} << 22) / 8 + 8);
    // Every 61st state, held or not, must get the same answer as the hash set after the switch.
    for (std::uint64_t k = 0; k < 4194304; k += 61) {
        words[0] = k;
        ASSERT_EQ(seen.contains(words), expected.count(k) == 1) << k;
    }
}

TEST(StateQueue, GivesStatesBackInOrderAndKeepsThemForAWitness) {
    for (std::size_t bytes : {0u, 1u, 3u, 8u, 11u}) {
        for (bool keep : {false, true}) {
            SCOPED_TRACE(std::to_string(bytes) + (keep ? " kept" : " given back"));
            StateQueue queue(bytes, keep);
            // stateOf fills the low `bytes` bytes from a multiplicative hash of i, cycling through
            // its 8 bytes. The rest of the three words stays zero; 0 bytes gives an all-zero
            // state.
            auto stateOf = [&](std::uint64_t i) {
                std::vector<std::uint64_t> words(3, 0);
                std::uint64_t v = i * 0x9e3779b97f4a7c15ULL;
                for (std::size_t b = 0; b < bytes; ++b)
                    reinterpret_cast<std::uint8_t*>(words.data())[b] = static_cast<std::uint8_t>(v >> (8 * (b % 8)));
                return words;
            };
            // Pushes and pops interleaved as a search does, with a frontier
            // of a hundred states.
            std::size_t popped = 0;
            // into is reset to all ones before each pop. So whole-word comparisons require pop to
            // zero the unused bytes of the last word, and to zero word 0 when bytes is 0.
            std::vector<std::uint64_t> into(3, ~std::uint64_t{0});
            for (std::uint64_t i = 0; i < 20000; ++i) {
                queue.push(stateOf(i).data());
                // After the first 100 pushes, each push is followed by one pop, keeping 100 states
                // queued. pop returns the state's index in push order, which must equal the count
                // popped so far.
                if (i >= 100) {
                    into.assign(3, ~std::uint64_t{0});
                    ASSERT_EQ(queue.pop(into.data()), popped);
                    std::vector<std::uint64_t> want = stateOf(popped++);
                    for (std::size_t w = 0; w < (bytes + 7) / 8; ++w) ASSERT_EQ(into[w], want[w]) << popped;
                    if (bytes <= 8) {
                        ASSERT_EQ(into[0], want[0]);
                    }
                }
            }
            // Drains the last 100 states, still in push order.
            while (!queue.empty()) {
                std::vector<std::uint64_t> want = stateOf(popped);
                ASSERT_EQ(queue.pop(into.data()), popped++);
                ASSERT_EQ(into[0], want[0]);
            }
            EXPECT_EQ(popped, 20000u);
            // Storage comes in blocks of blockStates states of `bytes` bytes each, plus 8 bytes
            // per block.
            constexpr std::size_t per = StateQueue::blockStates;
            std::size_t block = per * bytes + 8;
            if (keep) {
                // Kept states stay readable by index after popping. 0, per - 1 and per straddle
                // the first block boundary, and 19999 is the last state.
                for (std::uint64_t i : {std::size_t{0}, per - 1, per, std::size_t{19999}})
                    EXPECT_EQ(std::memcmp(queue.at(i), stateOf(i).data(), bytes), 0) << i;
                // Keeping every state costs one block per started group of per states, that is
                // ceil(20000 / per) blocks.
                EXPECT_EQ(queue.peakBytes(), (20000 + per - 1) / per * block);
            } else {
                // The frontier's blocks and one spare, not all 20000 states.
                EXPECT_LE(queue.peakBytes(), 3 * block);
            }
        }
    }
}

}  // namespace
}  // namespace quorvel::test
