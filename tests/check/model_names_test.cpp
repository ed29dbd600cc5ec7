// The checker names reactants by the converter's rule without using the
// converter's code: the two must never drift apart.
#include "check/model_names.h"

#include <string>

#include <gtest/gtest.h>

#include "convert/reactant_naming.h"

namespace quorvel::check {
namespace {

TEST(ModelNames, agreeWithTheConverter) {
    for (const char* source : {"Ras-GTP", "Ca2+", "2-AG", "A B", "TNF-\xce\xb1", "", "  ", "a&b", "x\x7f\x80y",
                               "Reaction1", "MEK_pp"}) {
        std::string converted;
        modelName(source, converted);
        EXPECT_EQ(modelNameOf(source), converted) << source;
    }
}

}  // namespace
}  // namespace quorvel::check
