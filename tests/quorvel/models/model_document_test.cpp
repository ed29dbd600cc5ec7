// Whole documents written with the shipped templates, for the examples and
// for generated networks of every scenario and marking: well-formed, valid,
// unique ids, and labels that mention only declared reactants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "model_inspection.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// The source tree root from the build definition; the DTD is looked up beside it, under its parent
// directory's shared/uppaal.
const fs::path sourceDir = QUORVEL_SOURCE_DIR;

// Runs each conversion in a fresh directory holding the shipped templates.
class ShippedTemplates : public ::testing::Test {
protected:
    // Emplacing in SetUp and resetting in TearDown gives each test its own
    // ShippedTemplatesDirectory, destroyed before the next test starts.
    void SetUp() override { here_.emplace(); }
    void TearDown() override { here_.reset(); }

    // EXPECT rather than ASSERT: a failed conversion is reported with its error text, yet its
    // output is still returned, so the document checks that follow also run and report.
    std::string convert(const std::string& network) {
        ConversionRun r = convertHere(network);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    void checkDocument(const std::string& document) {
        // Written to model.xml in the current directory for xmllint; binary mode keeps the bytes
        // exactly as converted. xmllint exits with 0 when the file is well-formed.
        std::ofstream("model.xml", std::ios::binary) << document;
        EXPECT_EQ(std::system("xmllint --noout model.xml"), 0);
        fs::path dtd = sourceDir.parent_path() / "shared" / "uppaal" / "flat-1_6.dtd";
        // The DTD check runs only where the DTD file exists; otherwise only well-formedness is
        // checked.
        if (fs::exists(dtd)) {
            std::string command = "xmllint --noout --dtdvalid '" + dtd.string() + "' model.xml";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }

        Model model = readModel(document);
        // ASSERT ends checkDocument here, since front() and back() need an element. With
        // declaration first, system last and a size of templates plus two, every element between
        // them must be a template.
        ASSERT_FALSE(model.topLevelOrder.empty());
        EXPECT_EQ(model.topLevelOrder.front(), "declaration");
        EXPECT_EQ(model.topLevelOrder.back(), "system");
        EXPECT_EQ(model.topLevelOrder.size(), model.templates.size() + 2);

        // A set smaller than the list means some name was declared twice; the same set is what
        // every label identifier must belong to below.
        std::vector<std::string> declared = declaredNames(model.declaration);
        std::set<std::string> names(declared.begin(), declared.end());
        EXPECT_EQ(names.size(), declared.size()) << "a reactant declared twice";

        // Location ids are gathered across all templates, because they must be unique in the whole
        // document; inOrder keeps the template order to compare with the system line.
        std::set<std::string> ids, templateNames;
        std::vector<std::string> inOrder;
        for (const Template& t : model.templates) {
            EXPECT_TRUE(templateNames.insert(t.name).second) << "template " << t.name << " twice";
            EXPECT_EQ(names.count(t.name), 0u) << "template " << t.name << " clashes with a reactant";
            inOrder.push_back(t.name);
            for (const Location& l : t.locations) EXPECT_TRUE(ids.insert(l.id).second) << "id " << l.id << " twice";
        }
        // The system line must name exactly the templates, in the order they appear.
        EXPECT_EQ(systemProcesses(model.system), inOrder);

        // Second pass per template: the init reference and both ends of each transition must be
        // this template's own location ids.
        for (const Template& t : model.templates) {
            std::set<std::string> own;
            for (const Location& l : t.locations) own.insert(l.id);
            EXPECT_EQ(own.count(t.init), 1u) << t.name;
            std::vector<const Label*> labels;
            for (const Location& l : t.locations)
                for (const Label& label : l.labels) labels.push_back(&label);
            for (const Transition& tr : t.transitions) {
                EXPECT_EQ(own.count(tr.source), 1u) << t.name;
                EXPECT_EQ(own.count(tr.target), 1u) << t.name;
                for (const Label& label : tr.labels) labels.push_back(&label);
            }
            // Labels of locations and transitions alike are checked; any identifier that is not a
            // declared reactant, such as a placeholder left unreplaced, fails here, while number
            // literals are already skipped by identifiersIn.
            for (const Label* label : labels) {
                for (const std::string& name : identifiersIn(label->text))
                    EXPECT_EQ(names.count(name), 1u) << t.name << " " << label->kind << " mentions " << name;
            }
        }
    }

private:
    // Optional so the directory can be created in SetUp and destroyed in TearDown rather than with
    // the fixture object.
    std::optional<ShippedTemplatesDirectory> here_;
};

// One reactant node in the converter's input format; the label doubles as canonicalName, and
// factor is text so values such as "0.5" stay as written.
std::string node(const std::string& label, const std::string& id, int initial, int levels, const char* factor) {
    return "<node label=\"" + label + "\" id=\"" + id + "\"><att name=\"canonicalName\" value=\"" + label +
           "\"/><att name=\"initialConcentration\" value=\"" + std::to_string(initial) +
           "\"/><att name=\"levels\" value=\"" + std::to_string(levels) +
           "\"/><att name=\"levels scale factor\" value=\"" + factor + "\"/></node>\n";
}

// An edge carrying k, increment and the given children; the arrow attribute is "6" for a positive
// increment and "3" for zero or a negative one.
std::string edge(const std::string& attributes, const std::string& children, int increment) {
    return "<edge " + attributes + "><att name=\"k\" value=\"0.01\"/><att name=\"increment\" value=\"" +
           std::to_string(increment) + "\"/>" + children + "<graphics cy:targetArrow=\"" +
           (increment > 0 ? "6" : "3") + "\"/></edge>\n";
}

std::string simpleEdge(const char* scenario, const char* source, const char* target, int increment) {
    return edge(std::string("source=\"") + source + "\" target=\"" + target + "\"",
                std::string("<att name=\"scenario\" value=\"") + scenario + "\"/>", increment);
}

// A scenario 2 edge, always drawn from n1 to n3; its reactants are named by label, not id, and
// act1 and act2 set the two activity markings.
std::string twoInputEdge(const char* e1, const char* e2, const char* out, bool act1, bool act2, int increment) {
    std::string children = std::string("<att name=\"scenario\" value=\"2\"/>") +
                           "<att name=\"_REACTANT_E1\" value=\"" + e1 + "\"/><att name=\"_REACTANT_E2\" value=\"" +
                           e2 + "\"/><att name=\"output reactant\" value=\"" + out + "\"/>" +
                           "<att name=\"_REACTANT_ACT_E1\" value=\"" + (act1 ? "true" : "false") + "\"/>" +
                           "<att name=\"_REACTANT_ACT_E2\" value=\"" + (act2 ? "true" : "false") + "\"/>";
    return edge("source=\"n1\" target=\"n3\"", children, increment);
}

// Every scenario, marking and sign of increment, with reactants named like
// the words a template could use internally.
std::string everyReaction() {
    std::string graph = "<graph label=\"all\">\n";
    graph += node("Raf", "n1", 5, 15, "1") + node("MEK-PP", "n2", 0, 15, "2") + node("fire", "n3", 3, 10, "1") +
             node("L0", "n4", 0, 4, "0.5") + node("x", "n5", 1, 15, "1");
    // Scenario 0 twice, the second a self-loop with a negative increment; scenario 1 three times,
    // the last a self-loop with increment 2.
    graph += simpleEdge("0", "n1", "n2", 1) + simpleEdge("0", "n2", "n2", -1);
    graph += simpleEdge("1", "n1", "n3", 1) + simpleEdge("1", "n4", "n3", -1) + simpleEdge("1", "n5", "n5", 2);
    for (int marking = 0; marking < 4; ++marking) {
        // marking 0 marks neither input, 1 only E1, 2 only E2 and 3 both; each marking is added
        // once with increment 1 and once with -1.
        bool act1 = marking & 1, act2 = marking & 2;
        graph += twoInputEdge("Raf", "L0", "x", act1, act2, 1);
        graph += twoInputEdge("fire", "fire", "fire", act1, act2, -1);
    }
    return graph + "</graph>\n";
}

TEST_F(ShippedTemplates, EveryScenarioAndMarkingGivesALoadableDocument) {
    std::string document = convert(everyReaction());
    checkDocument(document);
    // One template per reaction: 2 scenario 0 edges, 3 scenario 1 edges and 4 markings times 2
    // signs for scenario 2 give 13.
    EXPECT_EQ(readModel(document).templates.size(), 13u);
}

TEST_F(ShippedTemplates, EachReactionAloneGivesALoadableDocument) {
    const std::string nodes = node("A", "n1", 2, 15, "1") + node("B", "n2", 0, 15, "1") + node("C", "n3", 0, 15, "1");
    std::vector<std::string> reactions = {simpleEdge("0", "n1", "n2", 1), simpleEdge("0", "n1", "n2", -1),
                                          simpleEdge("1", "n1", "n2", 1), simpleEdge("1", "n1", "n2", -1)};
    // Four single-input reactions plus both signs for each of the four markings make 12, each
    // converted alone beside the same three nodes.
    for (int marking = 0; marking < 4; ++marking) {
        reactions.push_back(twoInputEdge("A", "B", "C", marking & 1, marking & 2, 1));
        reactions.push_back(twoInputEdge("A", "B", "C", marking & 1, marking & 2, -1));
    }
    for (const std::string& reaction : reactions) {
        // Names the reaction in any failure that checkDocument reports for it.
        SCOPED_TRACE(reaction);
        checkDocument(convert("<graph>" + nodes + reaction + "</graph>"));
    }
}

TEST_F(ShippedTemplates, ExamplesGiveLoadableDocuments) {
    for (const auto& entry : fs::directory_iterator(sourceDir / "examples")) {
        // Only .xgmml files are converted; anything else in examples is skipped.
        if (entry.path().extension() != ".xgmml") continue;
        SCOPED_TRACE(entry.path().filename().string());
        checkDocument(convert(readFile(entry.path().string())));
    }
}

}  // namespace
}  // namespace quorvel::test
