// Models the reader accepts or refuses, with the place and the message of
// each refusal; and, where the model checker's parser is present, the
// agreement of both on every case it decides the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verify_support.h"

namespace quorvel::verify::test {
namespace {

// How the model checker's own parser takes a case.
enum class Checker {
    // The checker's verdict must equal the reader's: accept the accepted cases and refuse the
    // refused ones.
    Agrees,   // accepts exactly when the reader does
    // The checker is expected to accept although the reader refuses. This only has meaning on a
    // case with a message.
    Accepts,  // accepts what the reader refuses: outside the built-in subset, or a fault it finds only at run time
};

struct Case {
    const char* name;
    std::string model;
    const char* message;  // a part of the message, or null when the model is accepted
    // placeOf finds the marker's first occurrence, so a marker carries enough context to land on
    // the intended spot. For example, in "int x; int x;" the marker "x;</" is the second x, the
    // one followed by the closing tag.
    const char* marker;   // the text the diagnostic points at (its first occurrence)
    // Defaults to Agrees, so a case the checker judges alike needs only its first four fields.
    Checker checker = Checker::Agrees;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Wraps text as the guard of a self-loop on location a. The text goes into XML unchanged, so cases
// write <, > and & as &lt;, &gt; and &amp;.
std::string guard(const std::string& text) {
    return "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">" + text + "</label></transition>";
}
// Same self-loop as guard, with the text as an assignment label.
std::string update(const std::string& text) {
    return "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"assignment\">" + text +
           "</label></transition>";
}

// Accepted cases have a null message and marker, and refused cases name a part of the message and
// the text the diagnostic points at. For example, 2147483648 alone is refused as beyond an int,
// while -2147483648 is accepted. Range faults in initialisers are marked Accepts, as is everything
// outside the subset.
const std::vector<Case> cases = {
    // Names
    {"leading digit", oneLineModel("int 2_AG = 1;"), "a name must start with a letter", "2_AG"},
    {"leading digit from 14-3-3", oneLineModel("int[0,15] A = 1, 14_3_3 = 0;"), "14-3-3", "14_3_3"},
    {"keyword as a name", oneLineModel("int int = 1;"), "is a keyword", "int ="},
    {"textual operator as a name", oneLineModel("int imply = 1;"), "is a keyword", "imply"},
    {"built-in function as a name", oneLineModel("int exp = 1;"), "built-in function", "exp"},
    {"built-in constant as a name", oneLineModel("int INT32_MAX = 1;"), "built into", "INT32_MAX"},
    {"name declared twice", oneLineModel("int x; int x;"), "declared twice", "x;</"},
    {"undeclared name in an initialiser", oneLineModel("int y = z;"), "\"z\" is not declared", "z;"},
    {"undeclared name after entity references", oneLineModel("int x;", guard("x &gt; 0 &amp;&amp; y")),
     "\"y\" is not declared", "y</label>"},
    {"undeclared name in a guard, written in another case", oneLineModel("int[0,9] ERK;", guard("Erk &lt; 9")),
     "\"Erk\" is not declared (did you mean ERK?)", "Erk"},
    {"undeclared assignment target, one edit off", oneLineModel("int[0,9] MAXERK, ERK;", update("MAXERC = 1")),
     "\"MAXERC\" is not declared (did you mean MAXERK?)", "MAXERC"},
    {"template named like a variable", oneLineModel("int T;"), "declared twice", "T</name>"},
    {"ordinary names", oneLineModel("int[0,15] ERK = 1, _A = 0, A_ = 0, p38 = 2, E = 0, inf = 0;"), nullptr, nullptr},
    // Literals and initialisers
    {"literal point five", oneLineModel("double k = .5;"), "write 0.5", ".5"},
    {"literal five point", oneLineModel("double k = 5.;"), "write 5.0", "5."},
    {"double literals", oneLineModel("double a = 0.004, b = 5e-1, c = 1e-05, d = 2.5e+06, e = 1E3, f = -1e-05;"),
     nullptr, nullptr},
    {"2147483648 alone", oneLineModel("int[INT32_MIN,INT32_MAX] x = 2147483648;"), "beyond the range of an int", "2147483648"},
    {"-2147483648", oneLineModel("int[INT32_MIN,INT32_MAX] x = -2147483648;"), nullptr, nullptr},
    {"double initialising an int", oneLineModel("int x = 1.5;"), "double initialiser", "1.5"},
    {"constant double initialising an int", oneLineModel("const int X = 1.5;"), "double initialiser", "1.5"},
    {"initialiser from a variable", oneLineModel("int x = 1; const int y = x;"), "computable", "x;</"},
    {"constant without initialiser", oneLineModel("const int N;"), "needs an initialiser", "N;"},
    {"constants in bounds and initialisers", oneLineModel("const int N = 3; const int M = N * 2 + 1; int[0,M] x = N;"),
     nullptr, nullptr},
    {"int and bool mix", oneLineModel("bool b = 1; int x = true + 1; const double k = 2;"), nullptr, nullptr},
    {"initialiser above its range", oneLineModel("int[0,15] A = 20;"), "outside its range [0,15]", "20", Checker::Accepts},
    {"initialiser below its range", oneLineModel("int[0,2147483647] A = -1;"), "outside its range", "-1", Checker::Accepts},
    {"plain int beyond its range", oneLineModel("int A = 40000;"), "outside its range [-32768,32767]", "40000", Checker::Accepts},
    // Labels and types
    {"double assigned to an int", oneLineModel("int x; double d = 0.5;", update("x = d")), "double cannot be assigned", "d</label>"},
    {"double added to an int", oneLineModel("int x;", update("x += 1.5")), "double cannot be assigned", "x +="},
    {"double guard", oneLineModel("int x;", guard("1.5")), "not a double", "1.5"},
    {"guard on an int", oneLineModel("int x;", guard("x")), nullptr, nullptr},
    {"assignment separated by ;", oneLineModel("int x;", update("x = 1; x = 2")), "expected ','", "; x"},
    {"assignment forms", oneLineModel("int[0,9] x; int[0,9] y = 5; bool b;", update("x = 1, x += 2, x -= 1, x++, y--, b = x, x := 3")),
     nullptr, nullptr},
    {"textual operators", oneLineModel("int x; bool b;", guard("not b and x == 0 or b imply x &gt; 0")), nullptr, nullptr},
    {"conditional and arithmetic", oneLineModel("int x; const double k = 0.5;", "", "system T;",
                                                "<label kind=\"exponentialrate\">x &gt; 0 ? k * x / 2 + x % 3 : 0.0</label>"),
     nullptr, nullptr},
    {"assigning a constant", oneLineModel("const int N = 1;", update("N = 2")), "constant N cannot be assigned", "N = 2"},
    {"CDATA label", oneLineModel("int x;", "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\"><![CDATA[x < 1 && x > y]]></label></transition>"),
     "\"y\" is not declared", "y]]"},
    // Outside the subset
    {"clock", oneLineModel("clock c;"), "clocks (\"clock\") are not supported", "clock", Checker::Accepts},
    {"channel", oneLineModel("broadcast chan go;"), "channels", "broadcast", Checker::Accepts},
    {"array", oneLineModel("int a[3];"), "arrays are not supported", "[3]", Checker::Accepts},
    {"function", oneLineModel("double rate() { return 1.0; }"), "functions are not supported", "rate", Checker::Accepts},
    {"function call", oneLineModel("int x;", guard("abs(x) &gt; 0")), "function calls", "abs", Checker::Accepts},
    {"struct", oneLineModel("struct { int a; } s;"), "structs", "struct", Checker::Accepts},
    {"bit operator", oneLineModel("int x;", guard("(x &amp; 1) == 0")), "the operator \"&\" is not supported", "&amp; 1", Checker::Accepts},
    {"invariant", oneLineModel("int x;", "", "system T;", "<label kind=\"invariant\">x &lt;= 3</label>"),
     "invariants are not supported", "<label kind=\"inv", Checker::Accepts},
    {"committed location", oneLineModel("int x;", "", "system T;", "<committed/>"), "committed locations", "<committed",
     Checker::Accepts},
    {"synchronisation", oneLineModel("broadcast chan go;", "", "system T;"), "channels", "broadcast", Checker::Accepts},
    {"select", oneLineModel("int x;", "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"select\">i : int[0,3]</label></transition>"),
     "select labels", "<label kind=\"select", Checker::Accepts},
    {"priorities",
     "<nta><template><name>T</name><location id=\"a\"/><init ref=\"a\"/></template><template><name>U</name>"
     "<location id=\"b\"/><init ref=\"b\"/></template><system>system T &lt; U;</system></nta>",
     "priorities", "&lt; U", Checker::Accepts},
    // The system line
    {"instantiation", oneLineModel("int x;", "", "P = T(); system P;"), nullptr, nullptr},
    {"unknown process", oneLineModel("int x;", "", "system T, U;"), "not a template or process", "U;"},
    {"process listed twice", oneLineModel("int x;", "", "system T, T;"), "listed twice", "T;</system>"},
    {"instance listed twice", oneLineModel("int x;", "", "P = T(); system P, T, P;"), "listed twice", "P;</system>"},
    {"no system keyword", oneLineModel("int x;", "", "T;"), "expected", "T;</system>"},
    {"system line without ;", oneLineModel("int x;", "", "system T"), "';'", "</system>"},
    // The document
    {"root other than nta", "<model><system>system T;</system></model>", "not <nta>", "<model>"},
    {"two declarations", "<nta><declaration>int x;</declaration><declaration>int y;</declaration>"
                         "<template><name>T</name><location id=\"a\"/><init ref=\"a\"/></template><system>system T;</system></nta>",
     "out of place", "<declaration>int y"},
    {"no system element", "<nta><template><name>T</name><location id=\"a\"/><init ref=\"a\"/></template></nta>",
     "no <system>", "<nta>"},
    {"no initial location", "<nta><template><name>T</name><location id=\"a\"/></template><system>system T;</system></nta>",
     "no <init>", "<template>"},
    {"reference to no location", oneLineModel("int x;", "<transition><source ref=\"a\"/><target ref=\"b\"/></transition>"),
     "names no location", "<target"},
    {"XML comment splitting a declaration", oneLineModel("int x; <!-- note --> int y;"), "is split", "<declaration>",
     Checker::Accepts},
    // Every label is parsed before the first is compiled: a syntax fault
    // in a later process is the one told, before a type fault in an
    // earlier one.
    {"syntax fault after a type fault",
     nta("int[0,3] x;", {templ("T", "", {"a"}, {transition("Ta", "Ta", "", "x = 1.5")}),
                         templ("U", "", {"b"}, {transition("Ub", "Ub", "x &lt; ", "")})},
         "system T, U;"),
     "expected an expression", "</label></transition></template><system>"},
    {"local shadowing a global", "<nta><declaration>int[0,3] A = 1;</declaration><template><name>T</name>"
                                 "<declaration>bool A = true;</declaration><location id=\"a\"/><init ref=\"a\"/>" +
                                     update("A = false") + "</template><system>system T;</system></nta>",
     nullptr, nullptr},
};

class ReaderCase : public ::testing::TestWithParam<Case> {};

// readOutcome gives "ok" for an accepted model, and otherwise a diagnostic that starts with its
// place.
TEST_P(ReaderCase, AcceptsOrRefusesAtThePlace) {
    const Case& c = GetParam();
    std::string outcome = readOutcome(c.model);
    if (!c.message) {
        EXPECT_EQ(outcome, "ok");
        return;
    }
    // The outcome must start with exactly "place: " for the marker. The message part may appear
    // anywhere after that.
    std::string at = placeOf(c.model, c.marker) + ": ";
    EXPECT_EQ(outcome.substr(0, at.size()), at) << outcome;
    EXPECT_NE(outcome.find(c.message), std::string::npos) << outcome;
}

TEST_P(ReaderCase, ModelCheckerParserDecidesAlike) {
    const Case& c = GetParam();
    if (utapCheck().empty()) GTEST_SKIP() << "utap-check is not beside the source tree";
    int status = 0;
    std::string out = runUtapCheck(c.model, "", status);
    // Acceptance needs both a zero exit status and "0 error(s)" in the output.
    bool accepted = status == 0 && out.find("0 error(s)") != std::string::npos;
    // The checker should accept every case the reader accepts, and the refused cases marked
    // Accepts.
    bool expected = !c.message || c.checker == Checker::Accepts;
    EXPECT_EQ(accepted, expected) << out;
}

// Turns a case name into a CamelCase test name. Letters and digits are kept, every other character
// is dropped and capitalises the next lowercase letter. For example, "leading digit from 14-3-3"
// becomes "LeadingDigitFrom1433", and "-2147483648" becomes "2147483648". gtest needs the names
// distinct, so case names must stay distinct after this mapping.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    // Starts true so the name's first letter is capitalised.
    bool upper = true;
    for (const char* p = info.param.name; *p; ++p) {
        char ch = *p;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
            name += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
            // Any kept character, digits included, ends the capitalisation, so only the first
            // letter after a separator is raised.
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// Each entry of cases becomes two tests, one per TEST_P above, named by caseName.
INSTANTIATE_TEST_SUITE_P(Models, ReaderCase, ::testing::ValuesIn(cases), caseName);

}  // namespace
}  // namespace quorvel::verify::test
