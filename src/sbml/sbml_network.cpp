/*
 * Reads a network into an SbmlNetwork by running the converter's recordReactions with a Listener.
 * The Listener copies each reported reaction into a Told, and turns edges with an unknown scenario
 * or a dropped k into warnings. Builder.species must run first: it adds the reactants in sorted
 * order and fills the name index that reaction() later reads with at(). Each Told then has its
 * texts parsed into numbers, its ids claimed, and its reactants mapped to species indices and
 * per-node levels parameters. A value SBML cannot hold throws a Content failure located at the
 * offending text.
 */
#include "sbml/sbml_network.h"

#include <cmath>
#include <map>

#include "base/failure.h"
#include "base/model_numbers.h"
#include "base/printable.h"
#include "convert/instantiate_model.h"
#include "convert/model.h"
#include "convert/reaction_record.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/numbers.h"
#include "network/time_unit.h"
#include "sbml/sbml_ids.h"

namespace quorvel::sbml {
namespace {

struct Reactant {
    const Node* node;
    std::string name;
    const char* levels;
    bool active;
};

// A reaction as the loop told it; the names are copied, the texts point
// into the document.
struct Told {
    const Node* edge;
    std::string processName;
    std::string name;
    Scenario scenario;
    const char* k;
    const char* inc;
    std::vector<Reactant> inputs;
    Reactant output;
    ScaleText scale;
};

class Listener : public ReactionListener {
public:
    explicit Listener(Findings& findings) : findings_(findings) {}

    void reaction(const ReactionRecord& r) override {
        // A reaction without a scenario template is warned about and not recorded, so it never
        // reaches the Builder.
        if (r.scenario == Scenario::Unknown) {
            const char* scenario = getAtt("scenario", r.edge->first_node());
            findings_.warning(startOf(r.edge), r.edge,
                              describeElement(r.edge) + ": its \"scenario\" \"" + printable(scenario) +
                                  "\" is not \"0\", \"1\" or \"2\", so the model's process " + *r.processName +
                                  " has no template; the SBML leaves the edge out");
            return;
        }
        // Dereferences the name so the Told keeps its own copy of the string.
        auto copy = [](const RecordedReactant& x) { return Reactant{x.node, *x.name, x.levels, x.active}; };
        Told told{r.edge, *r.processName, describeReaction(r), r.scenario, r.k, r.inc, {}, copy(r.output), r.scale};
        // The record's inputs come as a pointer and a count and are copied into the vector.
        for (std::size_t i = 0; i < r.inputCount; ++i) told.inputs.push_back(copy(r.inputs[i]));
        reactions.push_back(std::move(told));
    }

    void dropped(const Node* edge) override {
        findings_.warning(startOf(edge), edge,
                          describeElement(edge) + ": its \"k\" \"" + printable(getAtt("k", edge->first_node())) +
                              "\" reads as 0, so the model has no reaction of it; the SBML leaves the edge out");
    }

    std::vector<Told> reactions;

private:
    Findings& findings_;
};

// where is the position in the document text that the failure points at.
[[noreturn]] void cannotHold(const char* where, const Node* element, const std::string& what) {
    throw Failure(FailureCause::Content, describeElement(element) + ": " + what, where);
}

std::string quoted(const char* text) { return "\"" + printable(text) + "\""; }

// A value copied into the model as an operand, read as the model's reader
// reads it.
ModelNumber operand(const char* text) { return readModelNumber(trimmed(text)); }

double valueOf(const ModelNumber& m) {
    return m.kind == ModelNumber::Integer ? static_cast<double>(m.integer) : m.value;
}

double rateConstant(const Node* edge, const char* k) {
    const ModelNumber m = operand(k);
    // Rejects non-numbers, values out of range, and infinities or NaN.
    if (m.kind == ModelNumber::NotANumber || m.beyondRange || !std::isfinite(valueOf(m)))
        cannotHold(k, edge, "\"k\" " + quoted(k) + " is not a finite number, which an SBML rate constant must be");
    return valueOf(m);
}

std::int64_t increment(const Node* edge, const char* inc) {
    const ModelNumber m = operand(inc);
    // Must be an in-range integer; negative increments are allowed and later become reactant
    // stoichiometries.
    if (m.kind != ModelNumber::Integer || m.beyondRange)
        cannotHold(inc, edge, "\"increment\" " + quoted(inc) + " is not an integer, which an SBML stoichiometry here must be");
    return m.integer;
}

double levelsOf(const Node* node, const char* levels) {
    const ModelNumber m = operand(levels);
    if (m.kind == ModelNumber::NotANumber || m.beyondRange)
        cannotHold(levels, node, "\"levels\" " + quoted(levels) + " is not a number, which SBML holds a reactant's levels as");
    return valueOf(m);
}

std::int64_t initialOf(const Node* node, const char* initial) {
    // A reactant with no initial entry is reported at the start of its node.
    if (!initial) cannotHold(startOf(node), node, "no \"initialConcentration\" entry, the reactant's initial level");
    const ModelNumber m = operand(initial);
    // Only whole numbers of 0 or more are accepted as initial amounts.
    if (m.kind != ModelNumber::Integer || m.beyondRange || m.integer < 0)
        cannotHold(initial, node,
                   "\"initialConcentration\" " + quoted(initial) +
                       " is not a whole number from 0, which an initial amount of items must be");
    return m.integer;
}

double scaleOf(const Node* edge, const ScaleText& scale) {
    // The scale's text is read directly, without the trimming that operand applies.
    const ModelNumber m = readModelNumber(scale.text());
    if (m.kind == ModelNumber::NotANumber || m.beyondRange)
        cannotHold(startOf(edge), edge,
                   "its rate scale is " + std::string(scale.text()) +
                       ", which no SBML rate can hold (is a \"levels scale factor\" or a time setting 0?)");
    return valueOf(m);
}

class Builder {
public:
    explicit Builder(SbmlNetwork& out) : out_(out) {}

    void species(const ReactantTable& reactants) {
        for (const ReactantTable::Entry* e : reactants.sorted()) {
            const Node* node = e->value.node;
            // The key must already be a valid identifier, because claim only adds suffixes and
            // never repairs characters.
            if (!isSbmlId(e->key))
                cannotHold(startOf(node), node,
                           "its model name \"" + printable(e->key) + "\" is not an SBML identifier");
            SbmlSpecies s;
            s.id = ids_.claim(e->key);
            const char* label = getAttribute("label", node);
            // The label is used when present, otherwise the model name.
            s.name = label ? label : e->key;
            s.node = node;
            s.initial = initialOf(node, e->value.initialConcentration);
            speciesIndex_[e->key] = out_.species.size();
            out_.species.push_back(std::move(s));
        }
        // These are claimed after the species, so a reactant named "network" keeps its name and
        // the model becomes network_2.
        out_.modelId = ids_.claim("network");
        out_.compartmentId = ids_.claim("compartment");
    }

    void reaction(const Told& t) {
        SbmlReaction r;
        r.edge = t.edge;
        r.processName = t.processName;
        r.name = t.name;
        r.scenario = t.scenario;
        r.k = rateConstant(t.edge, t.k);
        r.increment = increment(t.edge, t.inc);
        r.scale = scaleOf(t.edge, t.scale);
        const char* edgeId = getAttribute("id", t.edge);
        // The edge's id is made into an identifier when it has one, otherwise the process name is
        // used: edge id "-1" gives "edge_1".
        r.id = ids_.claim(edgeId ? idFrom(edgeId, "edge") : t.processName);
        // The parameter ids derive from the final reaction id: edge_1 gives k_edge_1 and
        // scale_edge_1.
        r.kId = ids_.claim("k_" + r.id);
        r.scaleId = ids_.claim("scale_" + r.id);
        for (const Reactant& input : t.inputs) {
            std::size_t species = speciesOf(input);
            // An active factor's levels index is 0 and is never read.
            std::size_t levels = input.active ? 0 : levelsParameter(input, species);
            r.inputs.push_back(SbmlFactor{species, levels, input.active});
        }
        r.output = speciesOf(t.output);
        // The output always gets a levels parameter, which the bound conditions read.
        r.outputLevels = levelsParameter(t.output, r.output);
        // Only a nonzero increment marks the output as changed, which addSpecies uses for the
        // boundary flag.
        if (r.increment != 0) out_.species[r.output].changed = true;
        out_.reactions.push_back(std::move(r));
    }

private:
    std::size_t speciesOf(const Reactant& x) {
        // at() throws if a reaction names a reactant missing from the table given to species().
        std::size_t index = speciesIndex_.at(x.name);
        std::vector<const Node*>& nodes = out_.species[index].nodes;
        bool known = false;
        // Records each node once, in the order first met.
        for (const Node* n : nodes) known = known || n == x.node;
        if (!known) nodes.push_back(x.node);
        return index;
    }

    std::size_t levelsParameter(const Reactant& x, std::size_t species) {
        // There is one parameter per node, shared by every reaction that names the reactant
        // through it. A species reached through two nodes gets L_A and L_A_2.
        auto [it, added] = levelsIndex_.emplace(x.node, out_.levels.size());
        if (added) out_.levels.push_back(SbmlLevels{ids_.claim("L_" + out_.species[species].id), x.node,
                                                    levelsOf(x.node, x.levels)});
        return it->second;
    }

    SbmlNetwork& out_;
    IdSet ids_;
    std::map<std::string, std::size_t> speciesIndex_;
    std::map<const Node*, std::size_t> levelsIndex_;
};

}  // namespace

SbmlNetwork readSbmlNetwork(const Network& network, Findings& findings) {
    Model model;
    Listener listener(findings);
    recordReactions(network, model, listener);
    SbmlNetwork out;
    // Stays empty when the network defines no real time unit, which writeSbml rejects only when
    // real time is asked for.
    out.secondsPerModelTime = secondsPerModelTimeUnit(network);
    Builder builder(out);
    builder.species(model.reactants);
    for (const Told& t : listener.reactions) builder.reaction(t);
    return out;
}

}  // namespace quorvel::sbml
