// What a reaction does, from the converter's comment before its template:
// read where the comment is the converter's, and nothing otherwise.
#include <gtest/gtest.h>

#include <string>

#include "verify/model/reaction_comment.h"
#include "verify/model/state_text.h"
#include "verify_support.h"

namespace quorvel::verify::test {
namespace {

TEST(ReactionComment, TakesTheConvertersTextUpToTheParameters) {
    struct Case {
        const char* declaration;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"// Reaction6: active Shc and inactive SOS change SOS by 1, k = 0.5, rate scale 0.0333333\n"
         "// fires at rate k * scale * Shc * (15 - SOS) while 0 &lt;= SOS + (1) &lt;= 15",
         "Reaction6", "active Shc and inactive SOS change SOS by 1"},
        {"// Reaction6: active Shc and inactive SOS change SOS by 1, k = 0.5, rate scale 1\r\n", "Reaction6",
         "active Shc and inactive SOS change SOS by 1"},
        {"// Reaction6: a reaction a person described  ", "Reaction6", "a reaction a person described"},
        // Another template's comment, or none.
        {"// Reaction7: active Shc and inactive SOS change SOS by 1, k = 0.5", "Reaction6", ""},
        {"int x = 0; // Reaction6: not first", "Reaction6", ""},
        {"", "Reaction6", ""},
        {"//Reaction6: no space", "Reaction6", ""},
        // A tab would break the one-line messages it goes into.
        {"// P: one\ttwo", "P", "one two"},
    };
    for (const Case& c : cases) EXPECT_EQ(reactionComment(c.declaration, c.name), c.expected) << c.declaration;
}

TEST(ReactionComment, AConvertedModelsProcessesAreTitledByIt) {
    auto loaded = loadModel(readFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/mapk-cascade.xml"));
    const Model& model = loaded->model;
    EXPECT_EQ(processTitle(model.processes[0]), "Reaction1 (active Ras_GTP and inactive Raf change Raf by 1)");
    EXPECT_EQ(processTitle(model.processes[3]), "Reaction4 (active PP2A and active Raf change Raf by -1)");
    // A model of its own: the name alone.
    auto own = loadModel(oneLineModel("int x;"));
    EXPECT_EQ(processTitle(own->model.processes[0]), "T");
}

}  // namespace
}  // namespace quorvel::verify::test
