// The scan's reading of a network against the document's: where the scan
// takes a text it converts it to the very bytes the document's reading
// gives, where it gives up the document's reading fails, and where it
// declines the text it leaves the bytes as loaded for the parser.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/source.h"
#include "convert/instantiate_model.h"
#include "convert/model_writer.h"
#include "convert/network_reading.h"
#include "convert/network_scan.h"
#include "network/network.h"
#include "test_support.h"
#include "xml/parse.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// Both readings write with the same template directory, so their outputs can be compared byte for
// byte.
const std::string templates = std::string(QUORVEL_SOURCE_DIR) + "/templates";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The model and queries, or the failure's message and place.
struct Result {
    // True when reading failed; text then holds the failure message and place instead of the
    // model.
    bool failed = false;
    std::string text;
};

Result written(const Model& model) {
    std::ostringstream out, queries;
    writeModel(model, out, queries, templates);
    // The model text and the queries joined by a "\n--\n" line, so one string comparison covers
    // both outputs.
    return Result{false, out.str() + "\n--\n" + queries.str()};
}

// The document's reading: parse the whole XML tree, read its graphs, instantiate and write the
// model.
Result fromDocument(const std::string& bytes) {
    Source source;
    source.assign(bytes.data(), bytes.size());
    try {
        auto document = parse(source);
        Network network = readGraphs(document->first_node());
        Model model;
        instantiateModel(network, model, templates);
        return written(model);
    } catch (const Failure& failure) {
        // The place is the failure's byte offset from the buffer start, or "none" when where() is
        // null.
        std::string place = failure.where() ? std::to_string(failure.where() - source.data()) : "none";
        return Result{true, std::string(failure.what()) + " at " + place};
    }
}

// Converts: the scan took the text and a model was written; GivesUp: it took the text but
// conversion threw; Declines: scanNetwork refused the text.
enum class Scan { Converts, GivesUp, Declines };

struct ScanResult {
    Scan how;
    Result result;          // when it converts
    bool bytesAsLoaded;     // afterwards (restored, when it took the text)
};

ScanResult fromScan(const std::string& bytes) {
    Source source;
    source.assign(bytes.data(), bytes.size());
    // Compares the buffer with the original bytes at the moment it is called: at once for a
    // declined text, and only after restoreScannedSource for a taken one.
    auto asLoaded = [&] { return std::string(source.data(), source.size()) == bytes; };
    ScannedNetwork network;
    if (!scanNetwork(source, network)) return ScanResult{Scan::Declines, {}, asLoaded()};
    // Starts as Converts with bytesAsLoaded false; a throw below changes how, and bytesAsLoaded is
    // always overwritten.
    ScanResult scan{Scan::Converts, {}, false};
    try {
        Model model;
        instantiateScanned(network, model, templates);
        scan.result = written(model);
    } catch (const OutsideScan&) {
        scan.how = Scan::GivesUp;
    } catch (const Failure&) {
        scan.how = Scan::GivesUp;
    }
    // Restored whether conversion succeeded or gave up, and only then compared with the original
    // bytes.
    restoreScannedSource(source);
    scan.bytesAsLoaded = asLoaded();
    return scan;
}

// Two reactant nodes and a scenario "2" edge between them; `label` is the
// first node's label as written (its canonical name too), `entry` the same
// label as the edge names it (the same text unless given), `extra` goes
// into the graph after the edge.
std::string network(const std::string& label = "A", const std::string& extra = "", const std::string& prolog = "",
                    const char quote = '"', std::string entry = "") {
    // An empty entry means the edge names the reactant with the same text as the node's label.
    if (entry.empty()) entry = label;
    // quote wraps the att names and values and the node attributes; the graph label, edge
    // attributes and graphics always use double quotes, so a single-quote document mixes both.
    auto q = [&](const std::string& text) { return quote + text + quote; };
    auto att = [&](const std::string& name, const std::string& value) {
        return "<att name=" + q(name) + " value=" + q(value) + "/>\n";
    };
    auto node = [&](const std::string& id, const std::string& name) {
        return "  <node label=" + q(name) + " id=" + q(id) + ">\n" + att("canonicalName", name) +
               att("initialConcentration", "3") + att("levels", "15") + att("levels scale factor", "1.0") +
               "    <graphics type=\"ELLIPSE\"/>\n  </node>\n";
    };
    // Node n2 is always "B", both input E2 and the edge's output; only input E1 carries an
    // activity marking, set to true.
    return prolog + "<graph label=\"net\">\n" + att("time scale factor", "60") + node("n1", label) +
           node("n2", "B") + "  <edge source=\"n1\" target=\"n2\" label=\"e\">\n" + att("k", "0.01") +
           att("scenario", "2") + att("increment", "1") + att("_REACTANT_E1", entry) + att("_REACTANT_E2", "B") +
           att("output reactant", "B") + att("_REACTANT_ACT_E1", "true") +
           "    <graphics cy:targetArrow=\"6\" width=\"2\"/>\n  </edge>\n" + extra + "</graph>\n";
}

// One row: a description, the input bytes and the outcome the scan must reach.
struct ScanCase {
    const char* what;
    std::string document;
    Scan expected;
};

class ScanAgreesWithDocument : public ::testing::TestWithParam<ScanCase> {};

// Every outcome must leave the bytes as loaded; a converted text must match the document's reading
// byte for byte, a given-up text must make that reading fail too, and a declined one is not
// compared.
TEST_P(ScanAgreesWithDocument, onBothSidesOfTheSubset) {
    const ScanCase& c = GetParam();
    const Result document = fromDocument(c.document);
    const ScanResult scan = fromScan(c.document);
    EXPECT_EQ(scan.how, c.expected);
    EXPECT_TRUE(scan.bytesAsLoaded);
    if (scan.how == Scan::Converts) {
        EXPECT_FALSE(document.failed) << document.text;
        EXPECT_EQ(scan.result.text, document.text);
    }
    if (scan.how == Scan::GivesUp) {
        EXPECT_TRUE(document.failed);
    }
}

// Drops the edge's k attribute, whose text is 28 characters long, leaving its newline in place.
const std::string noK = [] {
    std::string text = network();
    text.replace(text.find("<att name=\"k\" value=\"0.01\"/>"), 28, "");
    return text;
}();
// Drops the first node's initialConcentration together with the newline after it; node n2 keeps
// its own.
const std::string noConcentration = [] {
    std::string text = network();
    text.replace(text.find("<att name=\"initialConcentration\" value=\"3\"/>"), 45, "");
    return text;
}();

// Rows on each side of the scan's subset: texts it converts, including a label the node and edge
// spell with different references and raw bytes; texts it takes but cannot convert; and texts it
// declines, the zero byte kept only because that string is built with an explicit length of 13.
INSTANTIATE_TEST_SUITE_P(
    Documents, ScanAgreesWithDocument,
    ::testing::Values(
        ScanCase{"a plain network", network(), Scan::Converts},
        ScanCase{"predefined and numeric references in a label",
                 network("Ca&amp;CaM &#946;-cat &#x3B2;&#x1F600; &lt;&gt;&quot;&apos;", "", "", '"',
                         "Ca&#38;CaM \xce\xb2-cat &#x3b2;&#128512; &#60;&#x3E;&#34;'"),
                 Scan::Converts},
        ScanCase{"single quotes", network("A", "", "", '\''), Scan::Converts},
        ScanCase{"a declaration, a comment, an instruction and a byte order mark",
                 network("A", "<!-- <node label=\"A\"> -->\n<?editor keep?>\n",
                         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a -- comment -->\n"),
                 Scan::Converts},
        ScanCase{"a later graph's settings and a later node of the same label",
                 network("A", "") +
                     "<graph><att name=\"time scale factor\" value=\"30\"/>"
                     "<node label=\"A\" id=\"n3\"><att name=\"canonicalName\" value=\"C\"/>"
                     "<att name=\"initialConcentration\" value=\"4\"/><att name=\"levels\" value=\"9\"/>"
                     "<att name=\"levels scale factor\" value=\"2\"/></node></graph>",
                 Scan::Converts},
        ScanCase{"an edge without k", noK, Scan::GivesUp},
        ScanCase{"a reactant without a concentration", noConcentration, Scan::GivesUp},
        ScanCase{"a document type", network("A", "", "<!DOCTYPE graph>\n"), Scan::Declines},
        ScanCase{"CDATA", network("A", "<att><![CDATA[x]]></att>"), Scan::Declines},
        ScanCase{"an entity it does not know", network("A&nbsp;B"), Scan::Declines},
        ScanCase{"references in text", network("A", "<att>a &amp; b &#946; -&gt;</att>"), Scan::Converts},
        ScanCase{"an entity in text it does not know", network("A", "<att>&nbsp;</att>"), Scan::Declines},
        ScanCase{"a reference to code 0", network("A&#0;B"), Scan::Declines},
        ScanCase{"a decimal reference with a hex digit", network("A&#1a;"), Scan::Declines},
        ScanCase{"a reference beyond Unicode", network("A&#x110000;"), Scan::Declines},
        ScanCase{"a reference in an unread value", network("A", "<att type=\"&#x110000;\"/>"),
                 Scan::Declines},
        ScanCase{"an end tag that names another element", network("A", "<att></atx>"), Scan::Declines},
        ScanCase{"a label given twice", network("A", "<node label=\"C\" label=\"D\"/>"), Scan::Declines},
        ScanCase{"a zero byte", network("A", std::string("<att/>\0<att/>", 13)), Scan::Declines},
        ScanCase{"an element never closed", network("A", "<att>"), Scan::Declines},
        ScanCase{"text after the last element", network() + "x", Scan::Declines}),
    rowName<ScanCase>);

// Every converter case of the end-to-end tests and every example, as the
// two readings take it.
TEST(ScanAgreesWithDocument, onEveryCaseAndExample) {
    const fs::path root = QUORVEL_SOURCE_DIR;
    std::vector<fs::path> inputs;
    // Only case directories holding an input.xgmml are taken.
    for (const auto& entry : fs::directory_iterator(root / "tests/e2e/quorvel-cases"))
        if (fs::exists(entry.path() / "input.xgmml")) inputs.push_back(entry.path() / "input.xgmml");
    std::size_t examples = 0;
    for (const auto& entry : fs::directory_iterator(root / "examples")) {
        if (entry.path().extension() != ".xgmml") continue;
        inputs.push_back(entry.path());
        ++examples;
    }
    // Keeps the example check from passing with nothing tested when examples holds no .xgmml file.
    ASSERT_GT(examples, 0u);
    for (const fs::path& input : inputs) {
        const std::string bytes = readFile(input);
        const Result document = fromDocument(bytes);
        const ScanResult scan = fromScan(bytes);
        EXPECT_TRUE(scan.bytesAsLoaded) << input;
        // Examples must be taken and converted by the scan; e2e cases may end in any outcome and
        // are checked against the document's reading as in the rows above.
        if (input.parent_path() == root / "examples") {
            EXPECT_EQ(scan.how, Scan::Converts) << input;
        }
        if (scan.how == Scan::Converts) {
            EXPECT_EQ(scan.result.text, document.text) << input;
        }
        if (scan.how == Scan::GivesUp) {
            EXPECT_TRUE(document.failed) << input;
        }
    }
}

}  // namespace
}  // namespace quorvel::test
