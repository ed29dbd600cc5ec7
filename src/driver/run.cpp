#include "driver/run.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "driver/fatal_error.h"
#include "driver/line_index.h"
#include "driver/load_file.h"
#include "driver/parse_guard.h"
#include "graph/graph_index.h"
#include "graph/reactant_naming.h"
#include "graph/xml.h"
#include "instantiate/instantiate_model.h"
#include "output/model_body.h"
#include "output/model_writer.h"

namespace quorvel {
namespace {

struct Input {
    const char* path;
    LoadedFile text;
    std::optional<LineIndex> lines;
    std::unique_ptr<Document> document;
    std::unique_ptr<ModelBody> modelBody;
};

// The input, document and model body of the last run that finished. The
// program ends right after its one run, and releasing them then would walk
// hundreds of megabytes of small blocks that the system takes back at once
// anyway; so they stay reachable from here, and a further run in the same
// process (tests, the fuzzer) releases them first.
Input* lastRun = nullptr;

// One line, in the form compilers use: "quorvel: FILE:LINE:COLUMN: error: ..."
// where the failure has a place in the input, "quorvel: error: ..." otherwise.
void report(std::ostream& err, const Input& input, const char* where, const std::string& message) {
    err << "quorvel: ";
    const char* begin = input.text.data();
    if (where && begin && input.lines && where >= begin && where <= begin + input.text.size) {
        SourcePosition at = input.lines->positionOf(static_cast<std::size_t>(where - begin));
        err << printable(input.path) << ':' << at.line << ':' << at.column << ": ";
    }
    err << "error: " << message << '\n';
    err.flush();
}

void convert(Input& input, std::ostream& out, std::ostream& err) {
    input.text = loadFile(input.path);
    // Positions are taken from the bytes as loaded: the parser rewrites them.
    input.lines.emplace(input.text.data(), input.text.size);
    guardParse(input.text.data());

    input.document = std::make_unique<Document>();
    input.document->parse<0>(input.text.data());
    readGraphs(input.document->first_node());

    input.modelBody = std::make_unique<ModelBody>();
    instantiateModel(*input.modelBody);
    writeModel(*input.modelBody, out, err);
}

}  // namespace

int run(int argc, char** argv, std::ostream& out, std::ostream& err) {
    if (argc < 2) {
        err << "Usage: " << (argc > 0 && argv[0] ? argv[0] : "") << " filename\n";
        err.flush();
        return 1;
    }

    delete lastRun;
    lastRun = nullptr;
    auto input = std::make_unique<Input>();
    input->path = argv[1];
    try {
        convert(*input, out, err);
        lastRun = input.release();
        return 0;
    } catch (const FatalError& e) {
        report(err, *input, e.where(), e.what());
        return static_cast<int>(e.kind());
    } catch (const rapidxml::parse_error& e) {
        report(err, *input, e.where<char>(), e.what());
        return static_cast<int>(FailureKind::Syntax);
    } catch (const std::bad_alloc&) {
        report(err, *input, nullptr, "out of memory");
        return static_cast<int>(FailureKind::Output);
    } catch (const std::exception& e) {
        // Nothing else should reach here; if it does, it still ends as a
        // diagnostic rather than an abort.
        report(err, *input, nullptr, e.what());
        return static_cast<int>(FailureKind::Output);
    }
}

void resetRegistries() {
    resetGraphIndex();
    resetReactants();
    resetInstantiation();
}

}  // namespace quorvel
