// A network file as conditions read it: a 2.x file's own bytes, a 3.x
// export made into the converter's dialect in memory.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "experiment/condition_model.h"
#include "experiment/network_file.h"
#include "experiment/template_folder.h"

namespace quorvel {
namespace {

class NetworkFileTest : public ::testing::Test {
protected:
    // Each test gets its own fresh folder, which is removed with all its files afterwards.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-network-file-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the writable pattern.data() is
        // passed.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (root_ / name).string();
        // Writes the bytes unchanged in binary mode; the temporary stream closes at the end of the
        // statement, before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path root_;
};

// Two nodes and one edge; graphAttributes go on the graph element, and naming picks the node
// attribute that carries each node's name.
std::string networkOf(const char* graphAttributes, const char* naming) {
    return std::string("<graph ") + graphAttributes + ">\n" +
           "  <node id=\"a\" label=\"A\"><att name=\"" + naming + "\" value=\"A\"/><att name=\"initialConcentration\" "
           "value=\"1\"/><att name=\"levels\" value=\"4\"/><att name=\"levels scale factor\" value=\"1\"/></node>\n"
           "  <node id=\"b\" label=\"B\"><att name=\"" + naming + "\" value=\"B\"/><att name=\"initialConcentration\" "
           "value=\"0\"/><att name=\"levels\" value=\"4\"/><att name=\"levels scale factor\" value=\"1\"/></node>\n"
           "  <edge id=\"e1\" source=\"a\" target=\"b\"><att name=\"k\" value=\"1\"/><att name=\"scenario\" value=\"1\"/>"
           "<att name=\"increment\" value=\"1\"/><graphics cy:targetArrow=\"6\"/></edge>\n</graph>\n";
}

TEST_F(NetworkFileTest, KeepsA2xFileAndImportsA3xExport) {
    std::string old = networkOf("label=\"n\"", "canonicalName");
    NetworkFile plain(write("old.xgmml", old));
    loadNetworkFile(plain);
    // A file without cy:documentVersion is used as its own bytes, unchanged.
    EXPECT_FALSE(plain.imported);
    EXPECT_EQ(plain.bytes, old);

    // A 3.0 export naming its nodes by name is imported, so its bytes are rewritten in memory.
    NetworkFile exported(write("new.xgmml", networkOf("label=\"n\" cy:documentVersion=\"3.0\"", "name")));
    loadNetworkFile(exported);
    EXPECT_TRUE(exported.imported);
    ConditionModel condition(exported.import.source.path());
    // A=3 reaching the model shows the imported bytes still name node A the way the converter
    // reads it.
    buildConditionModel(condition, exported.bytes, {parseValueChange("A=3")}, findTemplateFolder());
    EXPECT_NE(condition.modelText.find("A=3, B=0"), std::string::npos) << condition.modelText;
}

TEST_F(NetworkFileTest, AMissingFileFailsToOpen) {
    NetworkFile missing((root_ / "none.xgmml").string());
    try {
        loadNetworkFile(missing);
        ADD_FAILURE() << "loaded";
    } catch (const Failure& e) {
        // A path that does not exist fails as CannotOpen, not as bad content.
        EXPECT_EQ(e.cause(), FailureCause::CannotOpen);
    }
}

}  // namespace
}  // namespace quorvel
