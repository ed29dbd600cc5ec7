// Change texts, their values' rules, and where a name lands in a network.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "network/network.h"
#include "network/time_unit.h"
#include "network/value_change.h"
#include "network/value_target.h"
#include "test_support.h"

namespace quorvel {
namespace {

// One row of changeCases. A non-null name means the text must parse to that name, relative flag
// and value text. A null name means the text must be refused with a Content failure whose message
// contains value.
struct ChangeCase {
    const char* text;
    const char* name;    // ValueName::text(), or null when the text is refused
    bool relative;
    const char* value;   // or the failure's expected words
};

// Names are normalised: "initialConcentration" is the node's own value and drops out, and a spaced
// graph setting takes its camel-case form. Values stay texts trimmed of blanks, so "5e-2" is not
// rewritten. A scenario must be exactly "0", "1" or "2". An increment must be a plain int text
// within [-2147483648, 2147483647]. Neither may be scaled, nor may a reactant's concentration. A
// relative factor must be above 0.
const ChangeCase changeCases[] = {
    {"MEK=0", "MEK", false, "0"},
    {"MEK.initialConcentration=3", "MEK", false, "3"},
    {"MEK.levels=20", "MEK.levels", false, "20"},
    {"e14.k=0.05", "e14.k", false, "0.05"},
    {"e14.k = 5e-2 ", "e14.k", false, "5e-2"},
    {"e14.k*=2", "e14.k", true, "2"},
    {"e14.k=0", "e14.k", false, "0"},  // takes the reaction out, as the user asked
    {"graph.timeScaleFactor=60", "graph.timeScaleFactor", false, "60"},
    {"graph.seconds per point=2", "graph.secondsPerPoint", false, "2"},
    {"Raf.p=1", "Raf.p", false, "1"},  // a label with a dot
    {"e14.scenario=2", "e14.scenario", false, "2"},
    {"e14.scenario= 0", "e14.scenario", false, "0"},
    {"e14.increment=-1", "e14.increment", false, "-1"},
    {"e14.increment=-2147483648", "e14.increment", false, "-2147483648"},
    {"e14.k=0,05", nullptr, false, "read as 0 (the rest, \",05\", ignored)"},
    {"e14.scenario=3", nullptr, false, "none of 0, 1 and 2"},
    {"e14.scenario=1.0", nullptr, false, "none of 0, 1 and 2"},  // the converter matches the text
    {"e14.scenario*=2", nullptr, false, "do not scale it"},
    {"e14.increment=1.5", nullptr, false, "not a whole number: the model gets it as written and cannot read it, "
                                         "while the converter reads it as 1"},
    {"e14.increment=2147483648", nullptr, false, "beyond the range of an int"},
    {"e14.increment=+1", nullptr, false, "not a whole number"},  // the model has no unary plus
    {"e14.increment*=2", nullptr, false, "an edge's increment is a whole number"},
    {"e14.k=abc", nullptr, false, "read as 0"},
    {"e14.k=-1", nullptr, false, "below 0"},
    {"MEK.levels=0", nullptr, false, "above 0"},
    {"MEK.levels=2.5", nullptr, false, "whole number"},
    {"MEK=-1", nullptr, false, "whole number of at least 0"},
    {"MEK*=2", nullptr, false, "do not scale it"},
    {"e14.k*=0", nullptr, false, "not above 0"},
    {"graph.timeScaleFactor=0", nullptr, false, "not above 0"},
    {"graph.timeScaleFactor=1e-50", nullptr, false, "single precision"},
    {"graph.speed=2", nullptr, false, "no setting \"speed\""},
    {"MEK", nullptr, false, "has no \"=\""},
    {"=3", nullptr, false, "names no value"},
    {"e14.k=", nullptr, false, "no value after"},
};

// parseValueChange must throw Failure for every refused text, and a row whose text is accepted is
// reported instead of passing silently.
TEST(ValueChange, ParsesOrNamesTheFault) {
    for (const ChangeCase& c : changeCases) {
        SCOPED_TRACE(c.text);
        if (c.name) {
            ValueChange change = parseValueChange(c.text);
            EXPECT_EQ(change.name.text(), c.name);
            EXPECT_EQ(change.relative, c.relative);
            EXPECT_EQ(change.value, c.value);
        } else {
            try {
                parseValueChange(c.text);
                ADD_FAILURE() << "accepted";
            } catch (const Failure& e) {
                EXPECT_EQ(e.cause(), FailureCause::Content);
                // Only a fragment of the message is compared, so the wording around it may change
                // without breaking the test.
                EXPECT_NE(std::string(e.what()).find(c.value), std::string::npos) << e.what();
            }
        }
    }
}

TEST(ValueChange, ScalesTheNetworksTextShortest) {
    // A relative change multiplies the number in the network's text and prints the shortest text
    // that reads back to the product, so 0.1 * 3 gives 0.30000000000000004. An absolute change
    // returns its own text. A network text with a decimal comma is refused.
    EXPECT_EQ(changedText(parseValueChange("e1.k*=2"), "0.05"), "0.1");
    EXPECT_EQ(changedText(parseValueChange("e1.k*=3"), "0.1"), "0.30000000000000004");
    EXPECT_EQ(changedText(parseValueChange("e1.k=7"), "0.1"), "7");
    EXPECT_THROW(changedText(parseValueChange("e1.k*=2"), "0,1"), Failure);
}

// Fixture for findValue. MEKK lacks a levels entry, and two nodes share the label Twin. Edge e2 is
// labelled "e1", so the name e1 matches one edge's id and the other's label.
const char* network = R"(<graph>
  <att name="time scale factor" value="60"/>
  <node id="n1" label="MEK"><att name="initialConcentration" value="1"/><att name="levels" value="10"/></node>
  <node id="n2" label="MEKK"><att name="initialConcentration" value="0"/></node>
  <node id="n3" label="Twin"/><node id="n4" label="Twin"/>
  <edge id="e1" label="MEK (pp) ERK"><att name="k" value="0.5"/></edge>
  <edge id="e2" label="e1"><att name="k" value="1"/></edge>
</graph>)";

struct TargetCase {
    const char* name;
    const char* element;  // the id of the element found, or the failure's expected words
    const char* value;    // the entry's value text; null when the setting is unset or it fails
    bool fails;
};

// A graph name resolves to the graph element itself, and a setting the graph does not carry is
// found with a null value rather than refused. A missing node or edge entry is refused. A name
// that matches no label exactly is refused, with candidate labels listed.
const TargetCase targetCases[] = {
    {"MEK", "n1", "1", false},
    {"MEK.levels", "n1", "10", false},
    {"MEK (pp) ERK.k", "e1", "0.5", false},
    {"e2.k", "e2", "1", false},
    {"graph.timeScaleFactor", nullptr, "60", false},
    {"graph.secondsPerPoint", nullptr, nullptr, false},
    {"mek.levels", "did you mean \"MEK\", \"MEKK\"?", nullptr, true},
    {"Ras", "no node is labelled \"Ras\"", nullptr, true},
    {"Twin", "names both node id \"n3\" label \"Twin\" and node id \"n4\"", nullptr, true},
    {"e1.k", "names both edge id \"e1\"", nullptr, true},  // one's id, the other's label
    {"MEKK.levels", "has no \"levels\" entry", nullptr, true},
};

// Ids and labels are both searched, so a name matched by two elements, in either way, is refused
// as ambiguous instead of one of them being picked.
TEST(ValueTarget, FindsTheEntryTheConverterReads) {
    test::ParsedDocument document(network);
    for (const TargetCase& c : targetCases) {
        SCOPED_TRACE(c.name);
        try {
            ValueTarget target = findValue(parseValueName(c.name), document.first());
            ASSERT_FALSE(c.fails) << "found";
            // The found element is identified by its id attribute. A null element in the row means
            // the graph element itself.
            if (c.element) EXPECT_STREQ(target.element->first_attribute("id")->value(), c.element);
            else EXPECT_EQ(target.element, document.first());
            if (c.value) EXPECT_STREQ(target.value->value(), c.value);
            else EXPECT_EQ(target.value, nullptr);
        } catch (const Failure& e) {
            EXPECT_TRUE(c.fails) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.element), std::string::npos) << e.what();
        }
    }
}

// What an edge's scenario and increment need of the edge itself.
const char* edges = R"(<graph>
  <node id="a" label="A"/><node id="b" label="B"/>
  <edge id="act" source="a" target="b"><att name="increment" value="1"/><att name="scenario" value="1"/><graphics cy:targetArrow="6"/></edge>
  <edge id="inh" source="a" target="b"><att name="increment" value="-1"/><att name="scenario" value="1"/><graphics cy:targetArrow="15"/></edge>
  <edge id="two" source="a" target="b"><att name="scenario" value="1"/><att name="_REACTANT_E1" value="A"/><att name="_REACTANT_E2" value="A"/><att name="output reactant" value="B"/></edge>
  <edge id="half" source="a"><att name="scenario" value="2"/><att name="_REACTANT_E2" value="A"/></edge>
  <edge id="bare"><att name="increment" value="0"/></edge>
</graph>)";

struct EdgeCase {
    const char* change;
    const char* fault;  // the failure's expected words, or null when the edge takes it
};

// Arrow type "6" marks an activation, whose increment must be above 0, and arrow type "15"
// requires 0 or below. Scenario 1 takes its reactants from the edge's source and target
// attributes. Scenario 2 takes them from the _REACTANT_E1, _REACTANT_E2 and output reactant
// entries. The failure lists every missing one.
const EdgeCase edgeCases[] = {
    {"act.increment=3", nullptr},
    {"act.increment=0", "is an activation (arrow type \"6\"), which raises its output: the increment \"0\" is not above 0"},
    {"inh.increment=-2", nullptr},
    {"inh.increment=0", nullptr},
    {"inh.increment=1", "is not an activation (arrow type \"15\"), so it does not raise its output: the increment \"1\" is above 0"},
    {"bare.increment=5", nullptr},  // no arrow: the converter stops at the edge for that
    {"two.scenario=2", nullptr},
    {"act.scenario=0", nullptr},
    {"act.scenario=2",
     "the scenario \"2\" takes its reactants from the edge's \"_REACTANT_E1\", \"_REACTANT_E2\" and \"output "
     "reactant\" entries, and edge id \"act\" has no \"_REACTANT_E1\", \"_REACTANT_E2\", \"output reactant\""},
    {"half.scenario=2", "has no \"_REACTANT_E1\", \"output reactant\";"},
    {"half.scenario=1", "from the edge's \"source\" and \"target\" attributes, and edge id \"half\" has no \"target\""},
};

TEST(ValueTarget, HoldsAScenarioAndAnIncrementToTheirEdge) {
    test::ParsedDocument document(edges);
    for (const EdgeCase& c : edgeCases) {
        SCOPED_TRACE(c.change);
        // Parsing and finding stay outside the try, so only checkEdgeValue's failures are matched
        // against the row.
        ValueChange change = parseValueChange(c.change);
        ValueTarget target = findValue(change.name, document.first());
        try {
            checkEdgeValue(change, target);
            EXPECT_EQ(c.fault, nullptr) << "taken";
        } catch (const Failure& e) {
            ASSERT_NE(c.fault, nullptr) << e.what();
            EXPECT_EQ(e.cause(), FailureCause::Content);
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
            // The failure points at the start of the edge element in the document, not at the
            // change text.
            EXPECT_EQ(e.where(), startOf(target.element));
        }
    }
}

// The expected values follow 60 / (secondsPerPoint * timeScaleFactor), with seconds per point
// taken as 1 when unset. So 60 gives 1.0, and 0.5 with 30 gives 4.0. Without a time scale factor
// there is no value.
TEST(TimeUnit, FollowsTheRateScalesTimeFactor) {
    test::ParsedDocument unset("<graph/>");
    EXPECT_EQ(secondsPerModelTimeUnit(readGraphs(unset.first())), std::nullopt);
    test::ParsedDocument set(R"(<graph><att name="time scale factor" value="60"/></graph>)");
    EXPECT_EQ(secondsPerModelTimeUnit(readGraphs(set.first())), 1.0);
    test::ParsedDocument both(
        R"(<graph><att name="seconds per point" value="0.5"/><att name="time scale factor" value="30"/></graph>)");
    EXPECT_EQ(secondsPerModelTimeUnit(readGraphs(both.first())), 4.0);
}

}  // namespace
}  // namespace quorvel
