#include "base/page_region.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

void fill(char* at, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) at[i] = static_cast<char>(i * 7 + 3);
}

bool filled(const char* at, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (at[i] != static_cast<char>(i * 7 + 3)) return false;
    return true;
}

TEST(PageRegion, smallComesFromMallocLargeIsMappedInWholeHugePages) {
    PageRegion small(1000);
    EXPECT_FALSE(small.mapped());
    EXPECT_EQ(small.capacity(), 1000u);
    fill(small.data(), small.capacity());

    PageRegion large(smallRegionLimit + 1);
    EXPECT_TRUE(large.mapped());
    EXPECT_EQ(large.capacity() % hugePageSize, 0u);
    EXPECT_GE(large.capacity(), smallRegionLimit + 1);
    fill(large.data(), large.capacity());
    EXPECT_TRUE(filled(large.data(), large.capacity()));
}

// Growing keeps the bytes, from malloc into a mapping and from a mapping
// into a larger one (moved by the kernel).
TEST(PageRegion, growKeepsTheBytes) {
    PageRegion region(64 * 1024);
    fill(region.data(), region.capacity());
    std::size_t kept = region.capacity();
    for (std::size_t size : {std::size_t{512 * 1024}, 3 * hugePageSize, 7 * hugePageSize + 1}) {
        region.grow(size);
        ASSERT_GE(region.capacity(), size);
        ASSERT_TRUE(filled(region.data(), kept)) << "after growing to " << size;
        fill(region.data(), region.capacity());
        kept = region.capacity();
    }
    EXPECT_TRUE(region.mapped());
}

TEST(PageRegion, moveLeavesTheSourceEmpty) {
    PageRegion a(3 * hugePageSize);
    char* bytes = a.data();
    PageRegion b(std::move(a));
    EXPECT_EQ(b.data(), bytes);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.capacity(), 0u);
    PageRegion c(10);
    c = std::move(b);
    EXPECT_EQ(c.data(), bytes);
    EXPECT_TRUE(c.mapped());
}

// The flags of the mapping that holds `at`, from /proc/self/smaps.
std::string mappingFlags(const void* at) {
    std::ifstream smaps("/proc/self/smaps");
    auto address = reinterpret_cast<std::uintptr_t>(at);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = address >= begin && address < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

// The advice itself: a mapped region is marked for huge pages ("hg"),
// wherever the kernel has them at all. Whether a fault then gets one
// depends on the memory free at that moment, so that is not asserted.
TEST(PageRegion, mappedRegionIsAdvisedForHugePages) {
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no transparent huge pages";
    PageRegion region(4 * hugePageSize);
    EXPECT_NE(mappingFlags(region.data()).find(" hg"), std::string::npos) << mappingFlags(region.data());
    char* block = static_cast<char*>(allocateMappedBlock(hugePageSize));
    EXPECT_NE(mappingFlags(block).find(" hg"), std::string::npos) << mappingFlags(block);
    freeMappedBlock(block);
}

// The parser's pool asks for blocks of any size and frees them by pointer
// alone.
TEST(MappedBlock, holdsWhatWasAskedAlignedAsMallocWould) {
    for (std::size_t size : {std::size_t{1}, std::size_t{4194240 + 23}, 3 * hugePageSize}) {
        char* block = static_cast<char*>(allocateMappedBlock(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        fill(block, size);
        EXPECT_TRUE(filled(block, size));
        freeMappedBlock(block);
    }
    freeMappedBlock(nullptr);
}

}  // namespace
}  // namespace quorvel::test
