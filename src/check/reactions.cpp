/*
 * Walks every edge of a network in order, replaying how the converter reads each reaction and
 * reporting what it meets. It reports missing entries, unreadable rate constants and increments,
 * endpoints that name no node, reactant nodes lacking a name, levels or scale factor, and rate
 * scales the model checker cannot read. Along the way Walk fills a ReactionUse: the labels and ids
 * looked up, the nodes resolved and named, the count of processes and of skipped edges. The first
 * error the converter would stop at carries a note, and later errors are still reported. finish
 * must run after the last edge, because it reports reactants that have no initial concentration.
 */
#include "check/reactions.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "base/model_numbers.h"
#include "base/printable.h"
#include "check/editor_release.h"
#include "check/node_values.h"
#include "network/attribute_lookup.h"
#include "network/edge_entries.h"
#include "network/element_description.h"
#include "network/numbers.h"
#include "network/rate_scale.h"
#include "network/reactant_name.h"
#include "network/reaction_rules.h"
#include "network/text_table.h"

namespace quorvel::check {
namespace {

std::string quoted(const char* text) { return "\"" + printable(text) + "\""; }

// Uses the converter's own rate arithmetic and formatter, so the text is the one the model would
// contain.
std::string scaleText(float x, const Network& network) {
    return std::string(formatScale(rateScale(x, network.secondsPerPoint, network.timeScaleFactor)).text());
}

class Walk {
public:
    Walk(const Network& network, Findings& findings) : network_(network), findings_(findings) {}

    void edge(const Node* edge);
    void finish();
    ReactionUse use;

private:
    // With once, these keep a node that many edges name from being reported again for the same
    // cause.
    enum Problem { NoName, NoLevels, NoScale, Values };

    // Records an error the converter stops at. Only the first such error gets the note, and
    // use.stopped stays true from then on.
    Finding& stop(const char* where, const Node* element, std::string message) {
        Finding& f = findings_.error(where, element, std::move(message));
        if (!use.stopped) f.note(nullptr, "quorvel stops at this error, the first it meets");
        use.stopped = true;
        return f;
    }
    // True the first time a node and problem pair is met, false after that; the enum is stored as
    // an int.
    bool once(const Node* node, Problem problem) { return reported_.insert({node, problem}).second; }

    void rateConstant(const Node* edge, const char* k, const Reading& r);
    void increment(const Node* edge, const char* inc);
    const Node* endpoint(const Node* edge, const char* key, const char* entry, bool byLabel);
    void name(const Node* node, const Node* edge);
    const char* levels(const Node* node);
    bool scale(const Node* node, float& s);
    void activeFlag(const Node* edge, const char* key, const char* value);
    void rate(const Node* edge, bool known, float x);
    void reactants(const Node* edge, const EdgeEntries& entries, Scenario scenario);

    const Network& network_;
    Findings& findings_;
    std::set<std::pair<const Node*, int>> reported_;
    struct Registered {
        const char* concentration;
        const Node* node;
    };
    // Keyed by model name; name fills it and finish reads it.
    TextTable<Registered> reactants_;
};

void Walk::rateConstant(const Node* edge, const char* k, const Reading& r) {
    std::string_view text = trimmed(k);
    const ModelNumber m = readModelNumber(text);
    // Returns without a finding when the text is a readable, in-range number and strtod reads it
    // as 0 or more; otherwise exactly one cause is reported below.
    if (m.kind != ModelNumber::NotANumber && !m.beyondRange && r.value >= 0) return;
    std::string what = describeElement(edge) + ": \"k\" " + quoted(k);
    if (m.kind == ModelNumber::NotANumber) {
        Finding& f = findings_.error(k, edge,
                                     what + " is copied into the model as written, where the model checker cannot "
                                            "read it as a number");
        // On a partial strtod read the converter keeps the prefix, so the note shows it: for
        // "0.5x" that is "0.5".
        if (!r.nothing() && !r.whole())
            f.note(k, "the converter reads it as " + printable(std::string(k, r.end)) +
                          " and keeps the reaction");
        if (text.find(',') != std::string_view::npos) f.note(k, "write the decimal point as \".\"");
        return;
    }
    // A double beyond range has no rewrite to suggest; an integer beyond range gets a note to make
    // it a double.
    if (m.beyondRange && m.kind == ModelNumber::Double) {
        findings_.error(k, edge, what + " is copied into the model as written, where it is beyond the range of a double");
        return;
    }
    if (m.beyondRange) {
        findings_.error(k, edge, what + " is copied into the model as written, where it is an int literal beyond the range of an int")
            .note(k, "write it with a fraction, as " + std::string(text) + ".0, to make it a double");
        return;
    }
    // Reached only for a readable, in-range number that strtod reads as below zero.
    findings_.warning(k, edge, what + " is negative: the reaction's rate is below zero");
}

void Walk::increment(const Node* edge, const char* inc) {
    // isModelIncrement alone decides acceptance; the rest only picks the message, by whether the
    // text reads as an integer.
    if (isModelIncrement(inc)) return;
    const ModelNumber m = readModelNumber(trimmed(inc));
    const std::string what = describeElement(edge) + ": \"increment\" " + quoted(inc) + " is copied into the model as written, where it ";
    Finding& f = findings_.error(inc, edge,
                                 what + (m.kind == ModelNumber::Integer
                                             ? "is beyond the range of an int (-2147483648 to 2147483647)"
                                             : "is not an integer"));
    // atoi's value is shown because it is what the converter tests against 0, while the model
    // receives the text.
    if (m.kind == ModelNumber::Integer)
        f.note(inc, "the converter reads it as " + std::to_string(readInteger(inc)) +
                        " (its integer conversion wraps) to see whether the edge raises its output; the model gets the text as written");
    else
        f.note(inc, "the converter reads it as " + std::to_string(readInteger(inc)));
}

const Node* Walk::endpoint(const Node* edge, const char* key, const char* entry, bool byLabel) {
    // Every key looked up is recorded, found or not, so later checks see every label and id the
    // reactions asked for.
    const Node* node = byLabel ? network_.nodeByLabel(key) : network_.nodeById(key);
    if (byLabel) use.labelsUsed.push_back(key);
    else use.idsUsed.push_back(key);
    if (!node) {
        Finding& f = stop(startOf(edge), edge,
                          describeElement(edge) + ": no node has the " + (byLabel ? "label " : "id ") +
                              quoted(key) + " named by " + entry);
        // A common slip: naming a node by the wrong one of its texts.
        const Node* other = byLabel ? network_.nodeById(key) : network_.nodeByLabel(key);
        if (other)
            f.note(startOf(other), describeElement(other) + std::string(" has it as its ") +
                                       (byLabel ? "id" : "label") + "; " + entry + " names a node by its " +
                                       (byLabel ? "label" : "id"));
    }
    return node;
}

void Walk::name(const Node* node, const Node* edge) {
    // Recorded before the name is checked, so a node without a name still counts as used by a
    // reaction.
    use.resolved.push_back(node);
    const Node* first = node->first_node();
    const char* source = nameSource(getAtt("canonicalName", first), getAtt("moleculeType", first));
    if (!source) {
        if (once(node, NoName)) {
            Finding& f = stop(startOf(node), node,
                              describeElement(node) +
                                  " has no \"canonicalName\" (other than a single space) and no \"moleculeType\", "
                                  "so the reactant has no model name");
            std::string hint = nameHint(node);
            if (!hint.empty()) f.note(startOf(node), hint);
        }
        return;
    }
    // Registering under the model name lets several texts that become one name share one table
    // entry.
    use.named.push_back(NamedReactant{node, edge, source});
    std::string model;
    modelName(source, model);
    reactants_.assign(model, Registered{getAtt("initialConcentration", first), node});
    // Values are checked once per node, however many edges name it.
    if (once(node, Values)) checkNodeValues(node, findings_);
}

const char* Walk::levels(const Node* node) {
    const char* levels = getAtt("levels", node->first_node());
    // Reported once per node, but null is returned on every call that finds no entry.
    if (!levels && once(node, NoLevels))
        stop(startOf(node), node, describeElement(node) + ": no \"levels\" entry, which its reactions need");
    return levels;
}

bool Walk::scale(const Node* node, float& s) {
    const char* factor = getAtt("levels scale factor", node->first_node());
    if (!factor) {
        if (once(node, NoScale))
            stop(startOf(node), node,
                 describeElement(node) + ": no \"levels scale factor\" entry, which its reactions need");
        return false;
    }
    // s is set only on success; callers must not read it when false is returned.
    s = reactantScale(factor);
    return true;
}

void Walk::activeFlag(const Node* edge, const char* key, const char* value) {
    // No entry at all, or a text the converter accepts as active, needs no report.
    if (!value || isActiveFlag(value)) return;
    std::string folded;
    // Folds ASCII upper case after trimming, so texts such as " TRUE " or "Yes" are caught as ones
    // a reader would take for true.
    for (char c : trimmed(value)) folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (folded == "true" || folded == "yes" || folded == "1")
        findings_.warning(value, edge,
                          describeElement(edge) + ": \"" + key + "\" " + quoted(value) +
                              " counts as not active: only the exact text \"true\" does");
}

void Walk::rate(const Node* edge, bool known, float x) {
    if (!known) return;
    // A setting that spoils every rate is reported once, at the setting.
    if (!std::isfinite(1.0f / network_.secondsPerPoint) || !std::isfinite(1.0f / network_.timeScaleFactor)) return;
    std::string text = scaleText(x, network_);
    const ModelNumber m = readModelNumber(text);
    // An error when the reader refuses the text; otherwise a warning only when the text is exactly
    // "0" or "-0".
    if (m.kind == ModelNumber::NotANumber || m.beyondRange)
        findings_.error(startOf(edge), edge,
                        describeElement(edge) + ": its rate scale is " + text +
                            ", which the model checker cannot read (a \"levels scale factor\" of 0 or out of range)");
    else if (text == "0" || text == "-0")
        findings_.warning(startOf(edge), edge,
                          describeElement(edge) + ": its rate scale is 0, so the reaction never fires");
}

void Walk::reactants(const Node* edge, const EdgeEntries& entries, Scenario scenario) {
    const ScenarioRoles& roles = rolesOf(scenario);
    // A scenario has at most three roles, the size of keys, nodes and scales.
    const char* keys[3];
    for (std::size_t i = 0; i < roles.count; ++i) {
        const ReactantRole& role = roles.roles[i];
        // A role takes its key from an edge attribute or from one of the edge's entries. An
        // attribute names a node by id and an entry names one by label, since the endpoint call
        // below passes !role.attribute.
        keys[i] = role.attribute ? getAttribute(role.key, edge) : entries[role.entry];
        if (!keys[i])
            stop(startOf(edge), edge,
                 describeElement(edge) + ": no \"" + role.key + "\" " + (role.attribute ? "attribute" : "entry") +
                     " (the converter's check \"" + role.check + "\")");
    }
    // A missing key leaves its node null, and the later loops skip null nodes, so the other roles
    // are still checked.
    const Node* nodes[3] = {nullptr, nullptr, nullptr};
    for (std::size_t i = 0; i < roles.count; ++i) {
        const ReactantRole& role = roles.roles[i];
        std::string entry = std::string("\"") + role.key + "\"";
        if (keys[i]) nodes[i] = endpoint(edge, keys[i], entry.c_str(), !role.attribute);
    }
    // Names are checked in a separate pass after every endpoint has been looked up, so the lookup
    // findings of an edge come first.
    for (std::size_t i = 0; i < roles.count; ++i)
        if (nodes[i]) name(nodes[i], edge);
    if (scenario == Scenario::Two) {
        activeFlag(edge, edgeKeys[EdgeEntries::ActiveE1], entries[EdgeEntries::ActiveE1]);
        activeFlag(edge, edgeKeys[EdgeEntries::ActiveE2], entries[EdgeEntries::ActiveE2]);
    }
    float scales[3] = {0, 0, 0};
    std::size_t scaled = 0;
    bool known = true;
    // scales gets one slot per role that needs a scale, in role order, whether or not the read
    // succeeds. known ends false if any such node is missing or has no scale factor. scale still
    // runs for each resolved node, because known is tested last.
    for (std::size_t i = 0; i < roles.count; ++i) {
        if (!roles.roles[i].needsScale) continue;
        known = nodes[i] && scale(nodes[i], scales[scaled]) && known;
        ++scaled;
    }
    for (std::size_t i = 0; i < roles.count; ++i)
        if (nodes[i] && roles.roles[i].needsLevels) levels(nodes[i]);
    // With a scale unknown no rate is checked; the 0.0f is never used, because rate returns at
    // once.
    rate(edge, known, known ? baseValue(scenario, scales) : 0.0f);
}

void Walk::edge(const Node* edge) {
    const Node* first = edge->first_node();
    const EdgeEntries entries = readEdgeEntries(first);
    // Without k nothing else of the edge is checked.
    const char* k = entries[EdgeEntries::K];
    if (!k) {
        stop(startOf(edge), edge, describeElement(edge) + ": no \"k\" entry");
        return;
    }
    Reading r = readNumber(k);
    // An edge dropsReaction flags counts as skipped and gets no further checks and no process
    // number. A comma where the number stops, as in "0,02", draws the decimal-point hint.
    if (dropsReaction(k)) {
        ++use.edgesSkipped;
        if (r.nothing())
            findings_.warning(k, edge,
                              describeElement(edge) + ": \"k\" " + quoted(k) +
                                  " holds no number and reads as 0: the reaction is dropped from the model");
        else if (!r.whole())
            findings_
                .warning(k, edge,
                         describeElement(edge) + ": \"k\" " + quoted(k) + " reads as 0 (the number stops before " +
                             quoted(std::string(r.rest()).c_str()) + "): the reaction is dropped from the model")
                .note(k, r.rest().substr(0, 1) == "," ? "write the decimal point as \".\""
                                                     : "a rate constant is one number, such as 0.02 or 2e-2");
        return;
    }
    rateConstant(edge, k, r);

    const char* scenario = entries[EdgeEntries::Scenario];
    const char* type = getArrowType(first);
    const char* inc = entries[EdgeEntries::Increment];
    if (!type) {
        Finding& f = stop(startOf(edge), edge,
                          describeElement(edge) + " has no \"cy:targetArrow\" on its first \"graphics\" child "
                                                  "(the converter's check \"type\")");
        std::string hint = arrowHint(edge);
        if (!hint.empty()) f.note(startOf(edge), hint);
    } else if (!isActivation(type) && trimmed(type) == "6") {
        findings_.warning(type, edge,
                          describeElement(edge) + ": cy:targetArrow " + quoted(type) +
                              " is not exactly \"6\", so the edge is not an activation");
    }
    bool activation = type && isActivation(type);
    // Counted before the increment and scenario checks, so every edge that gets this far has a
    // process number, even when later entries are missing; the first is numbered 1.
    ++use.processes;
    std::string process = processName(use.processes);

    if (!inc) {
        stop(startOf(edge), edge, describeElement(edge) + " has no \"increment\" entry");
    } else {
        // Whether the increment fits the edge type is tested only when the arrow type is known;
        // the increment's own text is checked either way.
        if (type && !incrementFits(activation, inc))
            stop(startOf(edge), edge,
                 describeElement(edge) +
                     (activation ? " is an activation (arrow type \"6\") but its increment " + quoted(inc) +
                                       " is not above 0"
                                 : " is not an activation (arrow type " + quoted(type) + ") but its increment " +
                                       quoted(inc) + " is above 0"))
                .note(nullptr, "an activation has cy:targetArrow=\"6\" and a positive increment; every other "
                               "edge an increment of 0 or less");
        increment(edge, inc);
    }
    // The roles depend on the scenario, so without it the edge's reactants cannot be checked.
    if (!scenario) {
        stop(startOf(edge), edge, describeElement(edge) + " has no \"scenario\" entry");
        return;
    }
    Scenario chosen = scenarioOf(scenario);
    if (chosen != Scenario::Unknown) {
        reactants(edge, entries, chosen);
    } else {
        // An error, but not one the converter stops at, so use.stopped is left as it is.
        Finding& f = findings_.error(scenario, edge,
                                     describeElement(edge) + ": \"scenario\" " + quoted(scenario) +
                                         " is none of 0, 1 and 2: " + process +
                                         " stands in the system line without a template, which the model checker "
                                         "rejects");
        std::string_view t = trimmed(scenario);
        // A text that is a valid scenario once trimmed, such as " 1", gets a hint.
        if (t == "0" || t == "1" || t == "2")
            f.note(scenario, "did you mean \"" + std::string(t) + "\"? the text must be exactly that");
    }
}

void Walk::finish() {
    // Runs once, after all edges, and walks the table in its sorted order, so these errors come in
    // that order.
    for (const auto* entry : reactants_.sorted()) {
        if (entry->value.concentration) continue;
        const Node* node = entry->value.node;
        stop(startOf(node), node,
             describeElement(node) + ": reactant \"" + printable(entry->key) +
                 "\" has no \"initialConcentration\" for the model's declaration");
    }
}

}  // namespace

ReactionUse checkReactions(const Network& network, Findings& findings) {
    Walk walk(network, findings);
    // Edges are walked in the order of network.edges, which decides which stopping error comes
    // first and gets the note.
    for (const Node* edge : network.edges) walk.edge(edge);
    walk.finish();
    // use is moved out, since walk is not used after this.
    return std::move(walk.use);
}

}  // namespace quorvel::check
