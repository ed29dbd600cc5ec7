/*
 * Loads a network file, converts it with the page's value changes into a model, checks it, and
 * renders what the page draws as one JSON object. loadOpenedFile keeps the file's original bytes,
 * the bytes after any import, and the checker's errors on those bytes. openNetwork treats those
 * errors as the baseline a change may not add to. It builds the condition model, maps edges to
 * processes, reads the simulate horizon, checks the rendered bytes, and joins drawNetwork's nodes,
 * edges and findings with the settings, reactants and queries. changedFile applies the same
 * changes to the original bytes.
 */
#include "studio/opened_network.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "base/diagnostic.h"
#include "base/failure.h"
#include "check/check_run.h"
#include "experiment/network_file.h"
#include "import/loaded_text.h"
#include "network/attribute_lookup.h"
#include "network/reactant_name.h"
#include "network/reaction_rules.h"
#include "studio/json_text.h"
#include "verify/answer/query_reader.h"
#include "xml/parse.h"

namespace quorvel::studio {
namespace {

// Writes "key":"text" with the text escaped, or "key":null for a null pointer, so an absent
// attribute shows as null.
void appendField(std::string& out, const char* key, const char* text) {
    appendJsonString(out, key);
    out += ':';
    if (text) appendJsonString(out, text);
    else out += "null";
}

void appendPlace(std::string& out, const Source& source, const char* where) {
    // The line and column are added only when where points into this source's text; otherwise the
    // entry has no place.
    if (where && source.contains(where)) {
        const SourcePosition p = source.positionOf(where);
        out += ",\"line\":" + std::to_string(p.line) + ",\"column\":" + std::to_string(p.column);
    }
}

// The elements the drawing shows: the children of top-level graphs, as
// the converter reads them.
template <class Visit>
void eachElement(const Document& document, const char* kind, Visit visit) {
    // Only top-level graph elements are visited, and only their direct children of the given kind.
    for (const Node* graph = document.first_node(); graph; graph = graph->next_sibling()) {
        if (!isElement(graph) || !hasName(graph, "graph")) continue;
        for (const Node* child = graph->first_node(); child; child = child->next_sibling())
            if (isElement(child) && hasName(child, kind)) visit(child);
    }
}

// The drawing's JSON fields, written without the enclosing braces, and the model names of the
// reactants its nodes stand for, in first-seen order.
struct Drawing {
    std::string json;
    std::vector<std::string> reactants;
};

// Nodes with their graphics, edges as activations or inhibitions, and each
// finding tied to the element it concerns.
Drawing drawNetwork(const check::CheckRun& run, const verify::Model* model, const std::vector<std::string>& processes) {
    Drawing d;
    std::string& out = d.json;
    std::vector<const Node*> nodes, edges;
    if (run.document) {
        eachElement(*run.document, "node", [&](const Node* n) { nodes.push_back(n); });
        // The edges come from the checked network, so an edge's index is its place in that list,
        // and processes is read by the same index.
        edges = run.network.edges;  // the converter's own list and order
    }
    out += "\"nodes\":[";
    // positions stays true only when there is at least one node and every node has both x and y.
    bool positions = !nodes.empty();
    std::string name;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node* n = nodes[i];
        const Node* first = n->first_node();
        const Node* g = firstGraphics(first);
        if (i) out += ',';
        out += '{';
        appendField(out, "id", getAttribute("id", n));
        out += ',';
        appendField(out, "label", getAttribute("label", n));
        const char* x = g ? getAttribute("x", g) : nullptr;
        const char* y = g ? getAttribute("y", g) : nullptr;
        if (x && y) {
            out += ",\"x\":";
            appendJsonNumber(out, std::strtod(x, nullptr));
            out += ",\"y\":";
            appendJsonNumber(out, std::strtod(y, nullptr));
        } else {
            positions = false;
        }
        for (const char* key : {"w", "h", "fill", "outline", "type"}) {
            out += ',';
            appendField(out, key, g ? getAttribute(key, g) : nullptr);
        }
        for (const char* key : {"initialConcentration", "levels"}) {
            out += ',';
            appendField(out, key, getAtt(key, first));
        }
        // The reactant the model names after this node, when it has one.
        const char* source = nameSource(getAtt("canonicalName", first), getAtt("moleculeType", first));
        out += ",\"reactant\":";
        if (source) {
            // name is reused across nodes and is overwritten here with this node's model name.
            modelName(source, name);
            // Without a model every reactant is null, and a node whose name the model does not
            // find is null too but still gets its modelName.
            const int variable = model ? model->find(name) : -1;
            if (variable >= 0) {
                std::size_t r = 0;
                while (r < d.reactants.size() && d.reactants[r] != name) ++r;
                if (r == d.reactants.size()) d.reactants.push_back(name);
                out += std::to_string(r);
            } else {
                out += "null";
            }
            out += ',';
            appendField(out, "modelName", name.c_str());
        } else {
            out += "null";
        }
        out += '}';
    }
    out += "],\"positions\":";
    out += positions ? "true" : "false";
    out += ",\"edges\":[";
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Node* e = edges[i];
        const Node* first = e->first_node();
        if (i) out += ',';
        out += "{\"index\":" + std::to_string(i) + ',';
        for (const char* key : {"id", "label", "source", "target"}) {
            appendField(out, key, getAttribute(key, e));
            out += ',';
        }
        for (const char* key : {"k", "scenario", "increment"}) {
            appendField(out, key, getAtt(key, first));
            out += ',';
        }
        out += "\"process\":";
        // An edge past the end of processes, or one with an empty name, has no process.
        if (i < processes.size() && !processes[i].empty()) appendJsonString(out, processes[i]);
        else out += "null";
        out += ",\"activation\":";
        out += isActivation(getArrowType(first)) ? "true" : "false";
        out += ",\"reaction\":";
        out += isReaction(e) ? "true" : "false";
        out += '}';
    }
    out += "],\"findings\":[";
    bool firstFinding = true;
    for (const Finding* f : run.findings.inFileOrder()) {
        if (!firstFinding) out += ',';
        firstFinding = false;
        out += '{';
        appendField(out, "severity", severityName(f->severity));
        out += ',';
        appendField(out, "message", f->message.c_str());
        appendPlace(out, run.source, f->where);
        // A finding is tied to a node or an edge by comparing element pointers, so only elements
        // in these lists are named, and a node with no id is tied by an empty id.
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (f->element == nodes[i]) out += ",\"node\":" + jsonString(getAttribute("id", nodes[i]) ? getAttribute("id", nodes[i]) : "");
        for (std::size_t i = 0; i < edges.size(); ++i)
            if (f->element == edges[i]) out += ",\"edge\":" + std::to_string(i);
        out += ",\"notes\":[";
        for (std::size_t i = 0; i < f->notes.size(); ++i) {
            if (i) out += ',';
            out += '{';
            appendField(out, "message", f->notes[i].message.c_str());
            appendPlace(out, run.source, f->notes[i].where);
            out += '}';
        }
        out += "]}";
    }
    out += ']';
    return d;
}

// The converter's and quorvel-verify's own diagnostic line.
std::string diagnostic(const char* program, const Source* source, const Failure& e) {
    std::ostringstream line;
    // The source is passed only when it holds the failure's place, and trailing newlines are
    // stripped so the line fits inside a JSON string.
    report(line, program, source && source->contains(e.where()) ? source : nullptr, e.where(), Severity::Error, e.what());
    std::string text = line.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The importer's findings in file order, each placed in the import's source text.
std::string notesJson(const Import& import) {
    std::string notes = "[";
    bool first = true;
    for (const Finding* f : import.report.findings.inFileOrder()) {
        if (!first) notes += ',';
        first = false;
        notes += '{';
        appendField(notes, "severity", severityName(f->severity));
        notes += ',';
        appendField(notes, "message", f->message.c_str());
        appendPlace(notes, import.source, f->where);
        notes += '}';
    }
    return notes + "]";
}

// Only the messages of errors are kept, and openNetwork compares them as plain strings.
std::vector<std::string> errorMessages(const Findings& findings) {
    std::vector<std::string> errors;
    for (const Finding* f : findings.inFileOrder())
        if (f->severity == Severity::Error) errors.push_back(f->message);
    return errors;
}

}  // namespace

std::shared_ptr<const OpenedFile> loadOpenedFile(std::string name, std::string relative, std::string bytes) {
    auto file = std::make_shared<OpenedFile>();
    file->name = std::move(name);
    file->relative = std::move(relative);
    // original keeps the bytes as read, and bytes starts as a copy that is replaced by the
    // imported network when the import succeeds.
    file->original = std::move(bytes);
    file->bytes = file->original;
    file->importNotes = "[]";
    NetworkFile network(file->name);
    try {
        // A Failure here leaves bytes as the original, and importNotes stays "[]"; importNotes is
        // filled only when the file was imported.
        network.import.source.assign(file->original.data(), file->original.size());
        loadNetworkFile(network);
        file->bytes = network.bytes;
        file->imported = network.imported;
        if (network.imported) file->importNotes = notesJson(network.import);
    } catch (const Failure&) {
        // The checker says the same of the bytes, with its notes.
    }
    // The checker runs on bytes, which is the imported text when there is one, and its error
    // messages become the baseline that openNetwork compares a change's errors against.
    check::CheckRun run(file->name);
    run.source.assign(file->bytes.data(), file->bytes.size());
    check::checkNetwork(run);
    file->errors = errorMessages(run.findings);
    return file;
}

std::shared_ptr<const OpenedNetwork> openNetwork(std::shared_ptr<const OpenedFile> file, std::vector<ValueChange> changes,
                                                 const std::string& templates) {
    auto opened = std::make_shared<OpenedNetwork>();
    opened->file = file;
    opened->changes = std::move(changes);
    // With no changes, a failing conversion is shown rather than thrown, so a file that does not
    // convert still opens with its drawing and its error.
    const bool edited = !opened->changes.empty();

    // The network as changed, converted in memory, as quorvel-experiment
    // makes a condition's model.
    auto condition = std::make_unique<ConditionModel>(file->name);
    // bytes keeps the file's bytes when conversion fails before rendering.
    std::string bytes = file->bytes;
    try {
        buildConditionModel(*condition, file->bytes, opened->changes, templates);
        bytes = condition->edit.render(LoadedText{condition->network->data(), file->bytes});
        const std::vector<const Node*>& edges = condition->graph.edges;
        opened->edgeProcesses.assign(edges.size(), std::string());
        // Both lists are walked forward once, so each process edge is looked for only after the
        // last one found, and process p is named processName(p + 1). Once one process edge is not
        // found, e reaches the end and no later process is matched; unmatched edges keep an empty
        // name.
        for (std::size_t p = 0, e = 0; p < condition->processEdges.size(); ++p) {
            while (e < edges.size() && edges[e] != condition->processEdges[p]) ++e;
            if (e < edges.size()) opened->edgeProcesses[e] = processName(p + 1);
        }
        Source queries(file->name + ".q");
        queries.assign(condition->queryText.data(), condition->queryText.size());
        // When there are several simulate queries, the last one's horizon is kept.
        for (const verify::Query& q : verify::readQueries(queries, condition->compiled))
            if (q.kind == verify::QueryKind::Simulate) opened->horizon = q.simulate.horizon;
        // condition is moved only on success, so a failed conversion leaves opened->condition
        // empty while the catch still reads the local object.
        opened->condition = std::move(condition);
    } catch (const Failure& e) {
        // The failure is reported against the generated model text when its place lies there, and
        // otherwise against the network source.
        const bool inModel = condition->model && condition->model->contains(e.where());
        opened->conversionError = inModel ? diagnostic("quorvel-verify", condition->model.get(), e)
                                          : diagnostic("quorvel", condition->network.get(), e);
        // An edited network that does not convert is refused, with the failure's message only.
        if (edited) throw Failure(FailureCause::Content, e.what());
    }

    // The check runs on the rendered bytes, which are the changed network when conversion got that
    // far.
    check::CheckRun run(file->name);
    run.source.assign(bytes.data(), bytes.size());
    check::checkNetwork(run);
    // A change may not bring an error the network did not have.
    if (edited)
        for (const std::string& error : errorMessages(run.findings))
            if (std::find(file->errors.begin(), file->errors.end(), error) == file->errors.end())
                throw Failure(FailureCause::Content, error);
    // The reactants found while drawing become opened->reactants, the list each band run watches.
    Drawing drawing = drawNetwork(run, opened->model(), opened->edgeProcesses);
    opened->reactants = std::move(drawing.reactants);

    std::string& json = opened->json;
    json = "{";
    appendField(json, "name", file->name.c_str());
    json += ',';
    appendField(json, "relative", file->relative.c_str());
    json += ",\"imported\":";
    json += file->imported ? "true" : "false";
    // importNotes is already JSON and goes in as it is.
    json += ",\"importNotes\":" + file->importNotes + ',';
    json += drawing.json;
    json += ',';
    appendField(json, "conversionError", opened->conversionError.empty() ? nullptr : opened->conversionError.c_str());
    json += ",\"changes\":[";
    // Each change is shown as name=value, or as name*=value when it is relative.
    for (std::size_t i = 0; i < opened->changes.size(); ++i) {
        if (i) json += ',';
        appendJsonString(json, opened->changes[i].name.text() + (opened->changes[i].relative ? "*=" : "=") +
                                   opened->changes[i].value);
    }
    json += "],\"settings\":{\"secondsPerPoint\":";
    // Without a converted model, the default settings are shown.
    appendJsonNumber(json, opened->condition ? opened->condition->graph.secondsPerPoint : defaultSecondsPerPoint);
    json += ",\"timeScaleFactor\":";
    appendJsonNumber(json, opened->condition ? opened->condition->graph.timeScaleFactor : defaultTimeScaleFactor);
    json += "},\"reactants\":[";
    for (std::size_t i = 0; i < opened->reactants.size(); ++i) {
        if (i) json += ',';
        appendJsonString(json, opened->reactants[i]);
    }
    json += "],\"horizon\":";
    appendJsonNumber(json, opened->horizon);
    json += ',';
    // The queries are the converted query text, or an empty string without a model.
    appendField(json, "queries", opened->condition ? opened->condition->queryText.c_str() : "");
    json += '}';
    return opened;
}

std::string changedFile(const OpenedFile& file, const std::vector<ValueChange>& changes) {
    // The changes are made on the file as opened, a 3.x one too, so that
    // nothing but the changed values differs from it.
    Source source(file.name);
    source.assign(file.original.data(), file.original.size());
    // This parses original rather than the imported bytes that openNetwork converts.
    std::unique_ptr<Document> document = parse(source);
    NetworkEdit edit;
    edit.apply(*document, changes);
    return edit.render(LoadedText{source.data(), file.original});
}

}  // namespace quorvel::studio
