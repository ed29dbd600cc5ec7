/*
 * Checks the text writeQueries makes from the fixture's model: one "E<>" line for each increased
 * reactant, then one simulate line listing every reactant. Names are sorted by byte value, and an
 * increased reactant is written once however often it was inserted.
 */
#include "convert/query_writer.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "convert/reactant_naming.h"
#include "test_support.h"

namespace quorvel::test {
namespace {

class QueryWriterTest : public ModelTest {
protected:
    void addReactants(std::initializer_list<const char*> names) {
        // Each name is registered with concentration text "1" and a null second field.
        for (const char* name : names) reactants.insert(name, ReactantEntry{"1", nullptr});
    }

    std::string queries() const {
        std::ostringstream out;
        writeQueries(model_, out);
        return out.str();
    }
};

TEST_F(QueryWriterTest, noReactantsLeaveTwoBlanksBetweenTheBraces) {
    // With no reactants the braces still keep the two blanks that would surround the list.
    EXPECT_EQ(queries(), "simulate 1 [<=200] {  }\n");
}

TEST_F(QueryWriterTest, oneReactantWithoutIncreases) {
    addReactants({"Ras"});
    EXPECT_EQ(queries(), "simulate 1 [<=200] { Ras }\n");
}

TEST_F(QueryWriterTest, oneLinePerIncreasedReactantInByteOrder) {
    addReactants({"b", "A10", "A2", "B", "_c", "Mek"});
    // Inserted in the order reactions might increase them, one twice.
    for (const char* name : {"b", "A2", "_c", "A10", "b", "B"}) increasedReactants.insert(name, true);
    // Byte order puts digits before upper case and '_' (0x5F) between upper and lower case, so A10
    // precedes A2 and b comes last. The twice-inserted b gives one line, and Mek, never increased,
    // appears only in the simulate list.
    EXPECT_EQ(queries(),
              "E<> A10 > 0\n"
              "E<> A2 > 0\n"
              "E<> B > 0\n"
              "E<> _c > 0\n"
              "E<> b > 0\n"
              "simulate 1 [<=200] { A10, A2, B, Mek, _c, b }\n");
}

TEST_F(QueryWriterTest, reactantWithoutConcentrationIsObservedToo) {
    addReactants({"A"});
    reactants.insert("B", ReactantEntry{nullptr, nullptr});
    reactants.insert("", ReactantEntry{"", nullptr});
    // The empty name sorts first, so ", " follows the opening brace.
    EXPECT_EQ(queries(), "simulate 1 [<=200] { , A, B }\n");
}

}  // namespace
}  // namespace quorvel::test
