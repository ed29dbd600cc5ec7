/*
 * Writes a finished model: the header template, one integer declaration naming every reactant with
 * its initial concentration, the body's text, then the system line listing the processes, and
 * finally the queries. Every reactant is checked before any byte reaches `out`, so a missing
 * concentration fails with nothing written.
 */
#include "convert/model_writer.h"

#include <string>

#include "base/failure.h"
#include "base/failed_output.h"
#include "convert/messages.h"
#include "convert/query_writer.h"
#include "convert/template_set.h"
#include "network/element_description.h"

namespace quorvel {
namespace {

// The declaration needs a value after "=": a reactant without one would
// make a model the model checker cannot load.
void checkConcentrations(const std::vector<const ReactantTable::Entry*>& reactants) {
    // Stops at the first reactant, in sorted order, that lacks a concentration.
    for (const auto* entry : reactants) {
        if (entry->value.initialConcentration) continue;
        const Node* node = entry->value.node;
        // A reactant with no node gets no place in the message and a null position.
        std::string where = node ? " (last named by " + describeElement(node) + ")" : std::string();
        throw Failure(FailureCause::Content,
                      std::string(messages::writeModel) + ": reactant \"" + entry->key +
                          "\" has no \"initialConcentration\"" + where,
                      node ? startOf(node) : nullptr);
    }
}

}  // namespace

void writeModel(const Model& model, std::ostream& out, std::ostream& queries, const std::string& templates) {
    TemplateText header = loadTemplate(TemplateFile::Header, templates);
    const auto reactants = model.reactants.sorted();
    checkConcentrations(reactants);

    out.write(header.text.data(), static_cast<std::streamsize>(header.text.size()));
    // One declaration for all reactants, for example "int[0,2147483647] A=5, B=0;".
    out << "<declaration>int[0,2147483647] ";
    const char* separator = "";
    for (const auto* entry : reactants) {
        out << separator << entry->key << '=' << entry->value.initialConcentration;
        separator = ", ";
    }
    out << ";</declaration>";
    model.body.forEachChunk(
        [&](const char* data, std::size_t size) { out.write(data, static_cast<std::streamsize>(size)); });
    out << "<system>system ";
    separator = "";
    for (const std::string& name : model.processNames) {
        out << separator << name;
        separator = ", ";
    }
    out << ";</system></nta>";

    out.flush();
    // Only `out` is checked, after the flush; the queries are written only once the model has been
    // written without error.
    if (!out) throw outputFailure(out, "the model");

    writeQueries(model, reactants, queries);
    queries.flush();
}

}  // namespace quorvel
