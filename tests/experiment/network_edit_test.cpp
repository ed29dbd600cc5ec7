// Changes in memory and as bytes, held to each other: the model of the
// network changed in memory is the model of the rendered bytes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "experiment/condition_model.h"
#include "experiment/network_edit.h"
#include "experiment/template_folder.h"
#include "conversion_run.h"
#include "xml/parse.h"

namespace quorvel {
namespace {

// Nodes are named by label and edges by id in the changes below; e2 has no label, and T1's
// initialConcentration is quoted with single quotes, which the rendered bytes keep.
const std::string network = R"(<?xml version="1.0"?>
<graph>
  <node id="s" label="S1"><att name="canonicalName" value="S"/><att name="initialConcentration" value="1"/><att name="levels" value="10"/><att name="levels scale factor" value="1"/></node>
  <node id="t" label="T1"><att name="canonicalName" value="T"/><att name="initialConcentration" value='2'/><att name="levels" value="20"/><att name="levels scale factor" value="1"/></node>
  <edge id="e1" label="S1 act T1" source="s" target="t"><att name="k" value="0.5"/><att name="scenario" value="1"/><att name="increment" value="1"/><graphics cy:targetArrow="6"/></edge>
  <edge id="e2" source="t" target="s"><att name="k" value="2"/><att name="scenario" value="0"/><att name="increment" value="-1"/><graphics cy:targetArrow="3"/></edge>
</graph>
)";

// The network parsed in place, with its bytes as loaded beside it.
struct Parsed {
    // The text is kept apart from source, whose buffer the parse works in.
    explicit Parsed(const std::string& text) : original(text) {
        source.assign(text.data(), text.size());
        document = parse(source);
    }
    // Pairs the parsed buffer with the bytes as loaded, which render needs in order to rewrite
    // only the changed values.
    LoadedText text() const { return LoadedText{source.data(), original}; }

    std::string original;
    Source source;
    std::unique_ptr<Document> document;
};

// Each text is parsed on its own into one change, in the given order.
std::vector<ValueChange> changes(const std::vector<const char*>& texts) {
    std::vector<ValueChange> list;
    for (const char* text : texts) list.push_back(parseValueChange(text));
    return list;
}

// Replaces only the first occurrence and flags a missing one as a test failure.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(NetworkEdit, RendersOnlyTheChangedValues) {
    Parsed loaded(network);
    Document& document = *loaded.document;
    NetworkEdit edit;
    // e1's k is set to 0.1 and then scaled by 3, which in doubles is 0.30000000000000004 and is
    // written in full; the time scale factor, absent from the file, becomes a new att as the
    // graph's first child.
    edit.apply(document, changes({"T1=5", "e1.k=0.1", "e1.k*=3", "graph.timeScaleFactor=60", "S1.levels=12"}));
    std::string expected = network;
    expected = replaced(expected, "value='2'", "value='5'");
    expected = replaced(expected, "\"k\" value=\"0.5\"", "\"k\" value=\"0.30000000000000004\"");
    expected = replaced(expected, "\"levels\" value=\"10\"", "\"levels\" value=\"12\"");
    expected = replaced(expected, "<graph>\n  <node",
                        "<graph>\n  <att type=\"real\" name=\"time scale factor\" value=\"60\"/>\n  <node");
    EXPECT_EQ(edit.render(loaded.text()), expected);
    // T1's concentration, e1's k, the time scale factor and S1's levels: four values.
    EXPECT_EQ(edit.values().size(), 4u);  // k changed twice is one value
}

TEST(NetworkEdit, UnknownNameLeavesNoEdit) {
    Parsed loaded(network);
    Document& document = *loaded.document;
    NetworkEdit edit;
    // The failure on T2 leaves nothing applied, so the render equals the input byte for byte.
    EXPECT_THROW(edit.apply(document, changes({"T2=5"})), Failure);
    EXPECT_EQ(edit.render(loaded.text()), network);
}

TEST(NetworkEdit, ScalingAValueTheConverterMisreadsFailsAtItsEntry) {
    std::string text = replaced(network, "\"k\" value=\"2\"", "\"k\" value=\"2,5\"");
    Parsed loaded(text);
    NetworkEdit edit;
    try {
        edit.apply(*loaded.document, changes({"e2.k*=2"}));
        ADD_FAILURE() << "scaled";
    } catch (const Failure& e) {
        EXPECT_NE(std::string(e.what()).find("\"2,5\" is not a number"), std::string::npos) << e.what();
        ASSERT_TRUE(loaded.source.contains(e.where()));
        EXPECT_EQ(loaded.source.positionOf(e.where()).line, 6);
    }
}

TEST(ConditionModel, InMemoryChangesGiveTheModelOfTheRenderedBytes) {
    const std::string templates = findTemplateFolder();
    // Value, scale, graph, increment and scenario changes, so each kind is checked both ways.
    const std::vector<ValueChange> list =
        changes({"T1=5", "e2.k*=4", "graph.secondsPerPoint=2", "e1.increment=3", "e2.scenario=1"});

    ConditionModel changed("net.xgmml");
    // The same changes reach the model two ways: here while the model is built, and below applied
    // to the document, rendered, then built with no changes.
    buildConditionModel(changed, network, list, templates);
    Parsed loaded(network);
    Document& document = *loaded.document;
    NetworkEdit edit;
    edit.apply(document, list);
    ConditionModel rendered("edited.xgmml");
    buildConditionModel(rendered, edit.render(loaded.text()), {}, templates);
    EXPECT_EQ(changed.modelText, rendered.modelText);
    EXPECT_EQ(changed.queryText, rendered.queryText);
    // And the converter itself, on the rendered file, writes the same.
    test::ConversionRun run = test::convertWithShippedTemplates(edit.render(loaded.text()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, changed.modelText);
    EXPECT_EQ(run.err, changed.queryText);

    ConditionModel reference("net.xgmml");
    buildConditionModel(reference, network, {}, templates);
    // T's initial concentration is 2 in the unchanged network and 5 after T1=5.
    EXPECT_NE(reference.modelText.find("T=2"), std::string::npos);
    EXPECT_NE(changed.modelText.find("T=5"), std::string::npos);
    // The 8 is e2's k of 2 scaled by 4.
    EXPECT_NE(changed.modelText.find("1.0 * 8"), std::string::npos) << changed.modelText;
    EXPECT_EQ(changed.compiled.processes.size(), 2u);
    // The increment and the scenario as the templates take them.
    EXPECT_NE(reference.modelText.find("change T by 1,"), std::string::npos) << reference.modelText;
    // e1's increment goes from 1 to 3.
    EXPECT_NE(changed.modelText.find("change T by 3,"), std::string::npos) << changed.modelText;
    EXPECT_NE(reference.modelText.find("Reaction2: active T changes S by -1"), std::string::npos);
    // With e2's scenario changed from 0 to 1, the reaction also needs S to be active.
    EXPECT_NE(changed.modelText.find("Reaction2: active T and active S change S by -1"), std::string::npos);
}

TEST(NetworkEdit, AnIncrementAgainstItsArrowFailsAtTheEdge) {
    Parsed loaded(network);
    NetworkEdit edit;
    try {
        edit.apply(*loaded.document, changes({"e1.increment=-1"}));
        ADD_FAILURE() << "applied";
    } catch (const Failure& e) {
        EXPECT_NE(std::string(e.what()).find("is an activation"), std::string::npos) << e.what();
        ASSERT_TRUE(loaded.source.contains(e.where()));
        EXPECT_EQ(loaded.source.positionOf(e.where()).line, 5);
    }
    EXPECT_EQ(edit.render(loaded.text()), network);
}

TEST(TemplateFolder, ChosenFolderMustHoldTheTemplates) {
    // The root folder does not hold the templates, so choosing it fails; the folder found by
    // default is accepted when chosen explicitly.
    EXPECT_THROW(findTemplateFolder("/"), Failure);
    const std::string found = findTemplateFolder();
    EXPECT_EQ(findTemplateFolder(found), found);
}

}  // namespace
}  // namespace quorvel
