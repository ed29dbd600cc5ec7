// The reader's flat name table: every name found after the table grows,
// a name given again keeps its first entry, values stay where they were
// added, and a cleared table reads none of the names it held (they may be
// gone, as a template's bytes are once it is read).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "verify/model/name_table.h"

namespace quorvel::verify::test {
namespace {

TEST(NameTable, findsEveryNameAddedAcrossGrowthAndNoOther) {
    // Names alike but for a byte, at lengths around the hash's eight-byte
    // steps, and the empty name; enough of them to fill blocks that grow
    // and blocks of the last size.
    std::vector<std::string> names{""};
    for (int i = 0; i < 10000; ++i) names.push_back("Akt_" + std::to_string(i));
    for (std::size_t n = 1; n <= 17; ++n) names.push_back(std::string(n, 'x'));
    NameTable<std::size_t> table;
    std::vector<const std::size_t*> where;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto [entry, added] = table.insert(names[i], i);
        ASSERT_TRUE(added) << names[i];
        where.push_back(&entry->second);
    }
    EXPECT_EQ(table.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t* found = table.find(names[i]);
        ASSERT_NE(found, nullptr) << names[i];
        EXPECT_EQ(*found, i);
        EXPECT_EQ(found, where[i]) << "moved while the table grew: " << names[i];
    }
    for (std::string_view absent : {"Akt_10000", "Akt_", "akt_1", "xxxxxxxxxxxxxxxxxx", "Akt_1 "})
        EXPECT_EQ(table.find(absent), nullptr) << absent;

    auto [again, added] = table.insert("Akt_7", 99);
    EXPECT_FALSE(added);
    EXPECT_EQ(again->second, 8u);  // the first entry, unchanged
    EXPECT_EQ(table.size(), names.size());

    std::vector<std::string_view> order;
    table.forEach([&](std::string_view name, std::size_t) { order.push_back(name); });
    ASSERT_EQ(order.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(order[i], names[i]);
}

TEST(NameTable, aClearedTableForgetsNamesWhoseBytesAreGone) {
    NameTable<int> table;
    for (std::size_t held : {1000u, 1u, 0u, 5u}) {
        // The bytes the names view die with each round.
        auto bytes = std::make_unique<std::vector<std::string>>();
        for (std::size_t i = 0; i < held; ++i) bytes->push_back("loc" + std::to_string(i) + ".fire");
        for (std::size_t i = 0; i < held; ++i) ASSERT_TRUE(table.insert((*bytes)[i], int(i)).second);
        for (std::size_t i = 0; i < held; ++i) ASSERT_EQ(*table.find((*bytes)[i]), int(i));
        // Held by the first round only.
        if (held < 1000) {
            EXPECT_EQ(table.find("loc999.fire"), nullptr);
        }
        table.clear();
        bytes.reset();
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(table.find("loc0.fire"), nullptr);
    }
}

}  // namespace
}  // namespace quorvel::verify::test
