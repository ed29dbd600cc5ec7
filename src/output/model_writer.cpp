/*
 * Writes the model file in a fixed order: the template header, one declaration giving every
 * reactant its initial value, the instantiated body chunks, a system line naming every process,
 * and then the queries. reactants and processNames are shared state that must be filled before
 * writeModel runs. Initial values are checked before any output is written, so a missing one stops
 * the run before the declaration begins.
 */
#include "output/model_writer.h"

#include <cstring>
#include <string>

#include "driver/fatal_error.h"
#include "graph/element_description.h"
#include "graph/reactant_naming.h"
#include "instantiate/instantiate_model.h"
#include "instantiate/template_set.h"
#include "output/fd_output.h"
#include "output/query_writer.h"

namespace quorvel {
namespace {

// The declaration needs a value after "=": a reactant without one would
// make a model the model checker cannot load.
void checkConcentrations() {
    // The first reactant without an initial value stops the run, pointing at the node that last
    // named it when one is known.
    for (const auto& entry : reactants) {
        if (entry.second.initialConcentration) continue;
        const Node* node = entry.second.node;
        std::string where = node ? " (last named by " + describeElement(node) + ")" : std::string();
        throw FatalError(FailureKind::Network,
                         "writeModel: reactant \"" + entry.first + "\" has no \"initialConcentration\"" + where,
                         node ? startOf(node) : nullptr);
    }
}

std::string writeFailure(std::ostream& out) {
    std::string message = "cannot write the model";
    // Only an FdOutputBuffer reports a system error number; any other stream buffer gives the
    // plain message.
    if (auto* fd = dynamic_cast<FdOutputBuffer*>(out.rdbuf()); fd && fd->error())
        message += std::string(": ") + std::strerror(fd->error());
    return message;
}

}  // namespace

void writeModel(const ModelBody& modelBody, std::ostream& out, std::ostream& queries) {
    TemplateText header = loadTemplate("templates/header.xml");
    checkConcentrations();

    out.write(header.text.data(), static_cast<std::streamsize>(header.text.size()));
    out << "<declaration>int[0,2147483647] ";
    const char* separator = "";
    // All reactants share one declaration, giving for example "A=1, B=0".
    for (const auto& entry : reactants) {
        out << separator << entry.first << '=' << entry.second.initialConcentration;
        separator = ", ";
    }
    out << ";</declaration>";
    modelBody.forEachChunk(
        [&](const char* data, std::size_t size) { out.write(data, static_cast<std::streamsize>(size)); });
    out << "<system>system ";
    separator = "";
    for (const std::string& name : processNames) {
        out << separator << name;
        separator = ", ";
    }
    out << ";</system></nta>";

    // Flushing before the check catches write errors that buffering would hide, and the queries
    // are written only after the model is complete.
    out.flush();
    if (!out) throw FatalError(FailureKind::Output, writeFailure(out));

    writeQueries(queries);
    queries.flush();
}

}  // namespace quorvel
