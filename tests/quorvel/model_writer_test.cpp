/*
 * Checks writeModel, which writes the model document from the fixture's reactants, process names
 * and body, and writes the queries to a separate stream. The document is the header file's text up
 * to its first zero byte, then a declaration of each reactant with its concentration text, the
 * body unchanged, and a system line of process names. A missing header or concentration fails
 * before either stream is written, and a failed document write leaves the queries unwritten.
 */
#include "convert/model_writer.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/fd_output.h"
#include "convert/reactant_naming.h"
#include "test_support.h"
#include "template_directory.h"

namespace quorvel::test {
namespace {

// Reactants follow the declaration start, and process names precede the system end.
const std::string declarationStart = "<declaration>int[0,2147483647] ";
const std::string systemEnd = ";</system></nta>";

class ModelWriterTest : public ModelTest {
protected:
    // A minimal header lets most tests predict the exact document; HeaderTest overwrites it.
    void SetUp() override {
        templates_.write("header.xml", "<nta>");
    }

    // The document and the queries writeModel gives for `body`.
    std::string write(const std::string& body = "") {
        // body is appended to the fixture's model body, so each test calls write at most once.
        model_.body << body;
        std::ostringstream out;
        writeModel(model_, out, queries_);
        return out.str();
    }

    std::string queries() const { return queries_.str(); }

    TemplateDirectory templates_;
    std::ostringstream queries_;
};

TEST_F(ModelWriterTest, emptyRegistriesAndBodyGiveTheBareDocument) {
    // With nothing registered, the declaration and system lists are empty, but the queries still
    // hold a simulate line with an empty list.
    EXPECT_EQ(write(), "<nta>" + declarationStart + ";</declaration><system>system " + systemEnd);
    EXPECT_EQ(queries(), "simulate 1 [<=200] {  }\n");
}

TEST_F(ModelWriterTest, oneReactantAndOneProcess) {
    reactants.insert("Ras", ReactantEntry{"5", nullptr});
    processNames.push_back("Reaction1");
    EXPECT_EQ(write("<template/>"), "<nta>" + declarationStart + "Ras=5;</declaration><template/>"
                                        "<system>system Reaction1" + systemEnd);
}

// Reactant names sort by raw bytes, so uppercase precedes "_", which precedes lowercase, and A10
// precedes A2. Process names keep insertion order, so Reaction10 stays last.
TEST_F(ModelWriterTest, reactantsInByteOrderProcessesInCreationOrder) {
    for (const char* name : {"a", "A2", "_x", "B", "A10", "Z9", "b1"})
        reactants.insert(name, ReactantEntry{"1", nullptr});
    for (int i = 1; i <= 10; ++i) processNames.push_back("Reaction" + std::to_string(i));
    EXPECT_EQ(write(), "<nta>" + declarationStart +
                           "A10=1, A2=1, B=1, Z9=1, _x=1, a=1, b1=1;</declaration>"
                           "<system>system Reaction1, Reaction2, Reaction3, Reaction4, Reaction5, Reaction6, "
                           "Reaction7, Reaction8, Reaction9, Reaction10" + systemEnd);
}

// The parser decodes the entities, and the decoded texts, including the line feed and the empty
// ones, are written without escaping.
TEST_F(ModelWriterTest, concentrationTextsAreCopiedAsTheyAre) {
    ParsedDocument doc(R"(<n c="1&lt;2&amp;" e="" l="3&#10;4"/>)");
    const Node* n = doc.first();
    reactants.insert("A", ReactantEntry{n->first_attribute("e")->value(), nullptr});
    reactants.insert("B", ReactantEntry{n->first_attribute("c")->value(), nullptr});
    reactants.insert("C", ReactantEntry{n->first_attribute("l")->value(), nullptr});
    reactants.insert("D", ReactantEntry{"", nullptr});
    EXPECT_EQ(write(), "<nta>" + declarationStart + "A=, B=1<2&, C=3\n4, D=;</declaration><system>system " +
                           systemEnd);
}

// A body over 300000 bytes, containing entities, carriage returns and a control byte, must come
// out byte for byte.
TEST_F(ModelWriterTest, bodyIsWrittenUnchangedWhateverItsSize) {
    std::string body;
    for (int i = 0; body.size() < 300000; ++i) body += "<template>" + std::to_string(i) + "&amp;\r\n\x01</template>";
    std::string document = write(body);
    EXPECT_EQ(document, "<nta>" + declarationStart + ";</declaration>" + body + "<system>system " + systemEnd);
}

struct HeaderCase {
    const char* what;
    std::string header;
    std::string documentStart;  // what precedes the declaration
};

std::ostream& operator<<(std::ostream& os, const HeaderCase& c) { return os << c.what; }

class HeaderTest : public ModelWriterTest, public ::testing::WithParamInterface<HeaderCase> {};

// The s literals keep embedded zero bytes, which a plain char literal would cut off when building
// the std::string.
TEST_P(HeaderTest, isWrittenUpToItsFirstZeroByte) {
    templates_.write("header.xml", GetParam().header);
    reactants.insert("A", ReactantEntry{"0", nullptr});
    EXPECT_EQ(write(), GetParam().documentStart + declarationStart + "A=0;</declaration><system>system " +
                           systemEnd);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderTest,
    ::testing::Values(HeaderCase{"empty", "", ""},
                      HeaderCase{"ends in a line feed", "<?xml version=\"1.0\"?>\n<nta>\n",
                                 "<?xml version=\"1.0\"?>\n<nta>\n"},
                      HeaderCase{"zero byte inside", "<nta>\0<rest>\n"s, "<nta>"},
                      HeaderCase{"zero first byte", "\0<nta>"s, ""},
                      HeaderCase{"carriage returns and high bytes", "<nta>\r\n\xC3\xA9", "<nta>\r\n\xC3\xA9"}),
    rowName<HeaderCase>);

// Erk's entry has only the node that named it and no concentration text, so the failure describes
// that node, and neither stream receives anything.
TEST_F(ModelWriterTest, missingConcentrationFailsBeforeAnythingIsWritten) {
    ParsedDocument doc(R"(<node id="n2" label="Erk"/>)");
    reactants.insert("A", ReactantEntry{"1", nullptr});
    reactants.insert("Erk", ReactantEntry{nullptr, doc.first()});
    reactants.insert("Z", ReactantEntry{"1", nullptr});
    processNames.push_back("Reaction1");
    model_.body << "<template/>";
    std::ostringstream out;
    try {
        writeModel(model_, out, queries_);
        ADD_FAILURE() << "no error";
    } catch (const Failure& e) {
        EXPECT_EQ(e.cause(), FailureCause::Content);
        EXPECT_EQ(std::string(e.what()),
                  "writeModel: reactant \"Erk\" has no \"initialConcentration\" (last named by node id \"n2\" "
                  "label \"Erk\")");
    }
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(queries(), "");
}

// Only the start of the message is compared, since the rest names the working directory.
TEST_F(ModelWriterTest, missingHeaderFailsBeforeAnythingIsWritten) {
    templates_.remove("header.xml");
    std::ostringstream out;
    try {
        writeModel(model_, out, queries_);
        ADD_FAILURE() << "no error";
    } catch (const Failure& e) {
        EXPECT_EQ(e.cause(), FailureCause::CannotOpen);
        std::string message = e.what();
        EXPECT_EQ(message.rfind("cannot open file templates/header.xml (working directory: ", 0), 0u) << message;
    }
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(queries(), "");
}

// The cause and the errno, not the wording, tell a caller what happened.
TEST_F(ModelWriterTest, aFullDeviceIsAnOutputFailureWithItsErrno) {
    // /dev/full opens but fails every write with ENOSPC.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "no /dev/full here";
    {
        // The 16-byte buffer is smaller than the declaration start alone, so writes reach the
        // device inside writeModel. The inner block ends the buffer before the descriptor is
        // closed.
        FdOutputBuffer buffer(fd, 16);
        std::ostream out(&buffer);
        model_.body << "<template/>";
        try {
            writeModel(model_, out, queries_);
            ADD_FAILURE() << "no error";
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::Output);
            EXPECT_EQ(e.error(), ENOSPC);
            EXPECT_EQ(std::string(e.what()), std::string("cannot write the model: ") + std::strerror(ENOSPC));
        }
    }
    ::close(fd);
    EXPECT_EQ(queries(), "");
}

// A reactant in increasedReactants adds an "E<> name > 0" query ahead of the simulate line, whose
// list is in byte order, and neither query appears in the document.
TEST_F(ModelWriterTest, queriesFollowOnTheirOwnStream) {
    reactants.insert("B", ReactantEntry{"1", nullptr});
    reactants.insert("A", ReactantEntry{"1", nullptr});
    increasedReactants.insert("B", true);
    std::string document = write();
    EXPECT_EQ(document.find("simulate"), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - systemEnd.size()), systemEnd);
    EXPECT_EQ(queries(), "E<> B > 0\nsimulate 1 [<=200] { A, B }\n");
}

}  // namespace
}  // namespace quorvel::test
