#include "base/stable_array.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Across many chunks, the last of them mapped: every element keeps its
// address and value, in order. The strings are too long to sit inside
// their objects, so a missed destructor shows as a leak under the
// sanitizers.
TEST(StableArray, elementsNeverMove) {
    StableArray<std::string> array;
    std::vector<const std::string*> addresses;
    const std::size_t count = 200000;
    for (std::size_t i = 0; i < count; ++i) {
        addresses.push_back(&array.emplace_back("element number " + std::to_string(i)));
    }
    ASSERT_EQ(array.size(), count);
    std::size_t i = 0;
    array.forEach([&](const std::string& element) {
        ASSERT_EQ(&element, addresses[i]);
        ASSERT_EQ(element, "element number " + std::to_string(i));
        ++i;
    });
    EXPECT_EQ(i, count);
    EXPECT_EQ(&array[12345], addresses[12345]);
    EXPECT_EQ(&array.back(), addresses.back());

    StableArray<std::string> moved(std::move(array));
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(&moved[count - 1], addresses.back());
}

}  // namespace
}  // namespace quorvel::test
