/*
 * Writes an SbmlNetwork as an SBML Level 3 Version 2 document through libSBML and returns its
 * text. writeSbml adds things in a fixed order: model id and name, notes, unit definitions, one
 * compartment, species, a parameter per levels entry, k and scale parameters per reaction, and the
 * reactions whose laws read them. Every libSBML setter passes through must, so a refused call
 * becomes a logic_error rather than a silently incomplete file. Annotations in annotationNamespace
 * carry the network's node and edge ids on species, parameters and reactions.
 */
#include "sbml/sbml_document.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <sbml/SBMLTypes.h>

#include "base/failure.h"
#include "base/printable.h"
#include "base/version.h"
#include "network/attribute_lookup.h"
#include "network/rate_scale.h"
#include "sbml/kinetic_law.h"

namespace quorvel::sbml {
namespace {

// This level and version go to the SBMLDocument constructor in writeSbml.
constexpr unsigned level = 3;
constexpr unsigned version = 2;

// libSBML reports a misuse by a status; ours would be a fault, not an input's.
void must(int status, const char* what) {
    // The thrown message names the refused call and libSBML's status code.
    if (status != LIBSBML_OPERATION_SUCCESS)
        throw std::logic_error(std::string("libSBML refused ") + what + " (status " + std::to_string(status) + ")");
}

// Six significant digits, as the rate scale is written.
std::string secondsText(double seconds) { return std::string(formatScale(seconds).text()); }

// A unit is (multiplier * 10^scale * kind)^exponent, and scale is always 0 here. With 0.5 seconds,
// per_model_time becomes (0.5 s)^-1.
void addUnit(UnitDefinition* definition, UnitKind_t kind, double exponent, double multiplier = 1) {
    Unit* unit = definition->createUnit();
    must(unit->setKind(kind), "a unit kind");
    must(unit->setExponent(exponent), "a unit exponent");
    must(unit->setScale(0), "a unit scale");
    must(unit->setMultiplier(multiplier), "a unit multiplier");
}

// The time unit of the model's clock, in which every rate is given: with
// `seconds`, that many seconds of real time; without, the model's own,
// which no unit of the world defines (dimensionless).
void defineUnits(::Model* model, std::optional<double> seconds) {
    // Each definition is written as item^items times the model time unit^time.
    struct Definition {
        const char* id;
        std::string name;
        double items;  // the exponent of item
        double time;   // the exponent of the model time unit
    };
    // This text names the units only; the multiplier in addUnit carries the actual value.
    const std::string unit = seconds ? "model time unit (" + secondsText(*seconds) + " s)" : "model time unit";
    // The ids here are the ones referenced by the parameters, the time units and the kinetic laws'
    // numbers.
    const Definition definitions[] = {
        {"model_time", unit, 0, 1},
        {"per_model_time", "per " + unit, 0, -1},
        {"per_item", "per level", -1, 0},
        {rateUnit, "levels per " + unit, 1, -1},
    };
    for (const Definition& d : definitions) {
        UnitDefinition* definition = model->createUnitDefinition();
        must(definition->setId(d.id), "a unit id");
        must(definition->setName(d.name), "a unit name");
        // With seconds, rateUnit is item^1 * (s * seconds)^-1. Without seconds, rateUnit is item
        // alone, and model_time and per_model_time both become dimensionless. per_item never takes
        // a time part.
        if (d.items != 0) addUnit(definition, UNIT_KIND_ITEM, d.items);
        if (d.time != 0) {
            if (seconds) addUnit(definition, UNIT_KIND_SECOND, d.time, *seconds);
            else if (d.items == 0) addUnit(definition, UNIT_KIND_DIMENSIONLESS, 1);
        }
    }
    // The model's time, substance and extent units point at the definitions above and at itemUnit.
    must(model->setTimeUnits("model_time"), "the time units");
    must(model->setSubstanceUnits(itemUnit), "the substance units");
    must(model->setExtentUnits(itemUnit), "the extent units");
}

// <quorvel:source ATTRIBUTE="VALUE"/> in the annotation's namespace.
XMLNode sourceElement() {
    // The quorvel prefix is declared on the source element, so children built by child() can reuse
    // it.
    XMLNamespaces namespaces;
    namespaces.add(annotationNamespace, "quorvel");
    return XMLNode(XMLTriple("source", annotationNamespace, "quorvel"), XMLAttributes(), namespaces);
}

// Has no namespace declaration of its own and relies on the enclosing source element's.
XMLNode child(const char* name) { return XMLNode(XMLTriple(name, annotationNamespace, "quorvel"), XMLAttributes()); }

// Texts of the input go into the file as printable() shows them: a byte
// that is not well-formed UTF-8 would make the whole file unreadable.
void addAttribute(XMLNode& node, const char* name, const char* value) {
    // A null value leaves the attribute out, for example on an edge that has no id.
    if (value) node.addAttr(name, printable(value));
}

void annotate(SBase* element, const XMLNode& source) { must(element->setAnnotation(&source), "an annotation"); }

// The edge it stands for and the model's process of that edge.
void annotateEdge(SBase* element, const SbmlReaction& r) {
    XMLNode source = sourceElement();
    addAttribute(source, "edge", getAttribute("id", r.edge));
    addAttribute(source, "process", r.processName.c_str());
    annotate(element, source);
}

void annotateNode(SBase* element, const Node* node) {
    XMLNode source = sourceElement();
    addAttribute(source, "node", getAttribute("id", node));
    annotate(element, source);
}

// Escapes the three characters that would break the XHTML paragraph; quotes can stay as they are
// in element text.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void addNotes(::Model* model, const SbmlOptions& options, std::optional<double> seconds,
              const std::string& networkName) {
    std::string text = std::string("Written by quorvel-sbml ") + quorvelVersion() + " from the network " +
                       printable(networkName) +
                       ". Each reaction is one reaction of the model quorvel writes, with the same rate; time is "
                       "in the model's time units" +
                       (seconds ? ", each " + secondsText(*seconds) +
                                      " seconds of real time as the network's time settings define it. "
                                : ". ") +
                       (options.bounds ? "The kinetic laws are 0 wherever the model cannot fire, so a stochastic "
                                         "simulation of them is the model's continuous-time Markov chain."
                                       : "The kinetic laws are the plain mass-action terms, without the model's "
                                         "bounds on the levels.");
    // SBML notes hold XHTML, hence the body element with the XHTML namespace.
    must(model->setNotes("<body xmlns=\"http://www.w3.org/1999/xhtml\"><p>" + escaped(text) + "</p></body>"),
         "the notes");
}

// Parameters are constant. made hands the new element back so the caller can annotate it.
void addParameter(::Model* model, const std::string& id, const std::string& name, double value, const char* units,
                  SBase** made = nullptr) {
    Parameter* p = model->createParameter();
    must(p->setId(id), "a parameter id");
    must(p->setName(name), "a parameter name");
    must(p->setValue(value), "a parameter value");
    must(p->setUnits(units), "parameter units");
    must(p->setConstant(true), "a constant parameter");
    if (made) *made = p;
}

// Amounts are given in items because hasOnlySubstanceUnits is set. The annotation lists each node
// that names the species in a reaction.
void addSpecies(::Model* model, const SbmlNetwork& network) {
    for (const SbmlSpecies& s : network.species) {
        Species* species = model->createSpecies();
        must(species->setId(s.id), "a species id");
        must(species->setName(printable(s.name)), "a species name");
        must(species->setCompartment(network.compartmentId), "a compartment");
        must(species->setInitialAmount(static_cast<double>(s.initial)), "an initial amount");
        must(species->setSubstanceUnits(itemUnit), "the substance units");
        must(species->setHasOnlySubstanceUnits(true), "hasOnlySubstanceUnits");
        // A species that no written reaction changes is marked as a boundary species, because it
        // appears only as a modifier.
        must(species->setBoundaryCondition(!s.changed), "a boundary condition");
        must(species->setConstant(false), "a species constant");
        XMLNode source = sourceElement();
        for (const Node* node : s.nodes) {
            XMLNode n = child("node");
            addAttribute(n, "id", getAttribute("id", node));
            addAttribute(n, "label", getAttribute("label", node));
            source.addChild(n);
        }
        annotate(species, source);
    }
}

void addReaction(::Model* model, const SbmlNetwork& network, const SbmlReaction& r, bool bounds) {
    Reaction* reaction = model->createReaction();
    must(reaction->setId(r.id), "a reaction id");
    must(reaction->setName(printable(r.name)), "a reaction name");
    must(reaction->setReversible(false), "reversible");
    const std::string& output = network.species[r.output].id;
    // A firing adds the increment to the output: a product, or a
    // reactant when it takes away; with 0 it changes nothing.
    if (r.increment != 0) {
        // The sign picks the side and the magnitude becomes the stoichiometry: increment -2 gives
        // a reactant with stoichiometry 2.
        SpeciesReference* ref = r.increment > 0 ? reaction->createProduct() : reaction->createReactant();
        must(ref->setSpecies(output), "a species reference");
        must(ref->setStoichiometry(static_cast<double>(r.increment > 0 ? r.increment : -r.increment)),
             "a stoichiometry");
        must(ref->setConstant(true), "a constant stoichiometry");
    }
    // Every other species the law reads; the bounds read the output.
    auto modifier = [&](const std::string& id) {
        // Skips a species already listed in any role, such as an input that is also the output or
        // an input read twice.
        if (reaction->getReactant(id) || reaction->getProduct(id) || reaction->getModifier(id)) return;
        ModifierSpeciesReference* m = reaction->createModifier();
        must(m->setSpecies(id), "a modifier");
    };
    for (const SbmlFactor& f : r.inputs) modifier(network.species[f.species].id);
    // The guard's bound conditions read the output, so it must be listed even when increment 0
    // gave it no reference.
    if (bounds) modifier(output);
    KineticLaw* law = reaction->createKineticLaw();
    std::unique_ptr<ASTNode> math = kineticLaw(network, r, bounds);
    must(law->setMath(math.get()), "a kinetic law");
    annotateEdge(reaction, r);
}

}  // namespace

std::string writeSbml(const SbmlNetwork& network, const SbmlOptions& options, const std::string& networkName) {
    // The document is built on the stack; its text is the only thing that leaves this function.
    SBMLDocument document(level, version);
    ::Model* model = document.createModel();
    must(model->setId(network.modelId), "the model id");
    must(model->setName(printable(networkName)), "the model name");
    std::optional<double> seconds;
    // Real time needs the network's seconds per model time unit. When that is absent, this is a
    // content failure before anything else is written.
    if (options.realTime) {
        seconds = network.secondsPerModelTime;
        if (!seconds)
            throw Failure(FailureCause::Content,
                          "--time-unit real: the network's graphs set neither \"seconds per point\" nor \"time "
                          "scale factor\" (or set one to 0 or below), so its model time has no real unit; set them, or "
                          "leave the time in model units");
    }
    addNotes(model, options, seconds, networkName);
    defineUnits(model, seconds);

    Compartment* compartment = model->createCompartment();
    must(compartment->setId(network.compartmentId), "the compartment id");
    must(compartment->setName("the network's reactants"), "the compartment name");
    // The compartment has size 1 and dimensionless units; species are counted in items, not
    // concentrations.
    must(compartment->setSize(1), "the compartment size");
    must(compartment->setSpatialDimensions(3u), "the compartment's dimensions");
    must(compartment->setUnits("dimensionless"), "the compartment units");
    must(compartment->setConstant(true), "a constant compartment");

    addSpecies(model, network);
    // Each levels entry becomes a constant parameter in items, annotated with the node it came
    // from.
    for (const SbmlLevels& l : network.levels) {
        SBase* p = nullptr;
        addParameter(model, l.id, "levels", l.value, itemUnit, &p);
        annotateNode(p, l.node);
    }
    for (const SbmlReaction& r : network.reactions) {
        SBase* p = nullptr;
        addParameter(model, r.kId, "k of " + r.processName, r.k, "per_model_time", &p);
        annotateEdge(p, r);
        // With two inputs, k (per time) times scale (per item) times two item factors gives items
        // per time. With one input, scale is dimensionless.
        addParameter(model, r.scaleId, "rate scale of " + r.processName, r.scale,
                     r.inputs.size() > 1 ? "per_item" : "dimensionless", &p);
        annotateEdge(p, r);
    }
    // Reactions come after all species and parameters, which their laws and references name.
    for (const SbmlReaction& r : network.reactions) addReaction(model, network, r, options.bounds);

    SBMLWriter writer;
    return writer.writeSBMLToStdString(&document);
}

}  // namespace quorvel::sbml
