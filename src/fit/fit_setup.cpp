/*
 * Turns a job's inputs into a FitProblem, with every source, table and simulator held in the
 * caller's FitSetup. The network is loaded and a base model built with no changes first, because
 * the parameter, condition and data readers resolve names against its top node. The parameter
 * table and --fit options come next, then the count of fitted parameters is checked, then
 * conditions, data, the simulator choice and the problem. holding and placeInFile let a caller map
 * a failure's text pointer back to the loaded file that holds it.
 */
#include "fit/fit_setup.h"


#include "base/command_line.h"
#include "base/failure.h"
#include "experiment/conditions.h"
#include "experiment/template_folder.h"
#include "fit/parameter_table.h"

namespace quorvel::fit {
namespace {

// The last path component without its extension: "dir/model.xml" gives "model"; the dot > 0 test
// keeps a name like ".net" whole.
std::string networkName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// A fault of one option's value, placed on the command line where it has a place.
[[noreturn]] void optionFailure(int index, const Failure& e) {
    // A positive index blames a command-line argument; index 0 means no argument, so the Failure
    // is thrown on.
    if (index > 0) throw ArgumentError(index, e.what());
    throw e;
}

}  // namespace

const Source* FitSetup::holding(const char* where) const {
    const Source* at = nullptr;
    const Source* const files[] = {&network.import.source, base ? base->network.get() : nullptr,
                                   parameters ? &*parameters : nullptr, conditions ? &*conditions : nullptr,
                                   data ? &*data : nullptr};
    // The last loaded source in the list that contains where is kept, and the starts' partial
    // files are checked after these.
    for (const Source* s : files)
        if (s && s->loaded() && where && s->contains(where)) at = s;
    for (const PartialFile& p : starts)
        if (p.source && p.source->loaded() && where && p.source->contains(where)) at = p.source.get();
    return at;
}

const char* FitSetup::placeInFile(const char* where) const {
    // Without a base model the pointer is returned unchanged.
    return base ? quorvel::placeInFile(network, *base->network, where) : where;
}

void prepareFit(FitSetup& setup, const FitJobInputs& in) {
    loadNetworkFile(setup.network);
    const std::string templates = findTemplateFolder(in.templates);
    setup.base.emplace(in.network);
    // Built with no changes, this model supplies the document whose top node the readers below
    // resolve names against.
    buildConditionModel(*setup.base, setup.network.bytes, {}, templates);
    const Node* top = setup.base->document->first_node();

    FitInputs inputs;
    inputs.networkPath = in.network;
    inputs.bytes = setup.network.bytes;
    inputs.templates = templates;
    if (!in.parameters.empty()) {
        setup.parameters.emplace(in.parameters);
        setup.parameters->load();
        inputs.parameters = readParameterTable(*setup.parameters, top);
    }
    for (const auto& [index, id] : in.fit) {
        FitParameter p;
        try {
            p = fitOption(id, top);
        } catch (const Failure& e) {
            optionFailure(index, e);
        }
        // Each --fit is checked against the table's parameters and every earlier --fit, so one
        // value is never fitted twice.
        for (const FitParameter& earlier : inputs.parameters)
            if (earlier.sameValue(p))
                optionFailure(index, Failure(FailureCause::Usage,
                                             "--fit \"" + id + "\" names the value of " + earlier.id + " again"));
        inputs.parameters.push_back(std::move(p));
    }
    setup.fitted = 0;
    // The estimate flag adds 1 for each fitted parameter.
    for (const FitParameter& p : inputs.parameters) setup.fitted += p.estimate;
    if (setup.fitted == 0) throw Failure(FailureCause::Usage, "nothing to fit: every parameter has estimate 0");
    if (!in.conditions.empty()) {
        setup.conditions.emplace(in.conditions);
        setup.conditions->load();
        inputs.conditions = readConditionsTable(*setup.conditions, top);
    }
    for (const auto& [index, value] : in.condition) {
        try {
            inputs.conditions.push_back(parseConditionOption(value, top));
        } catch (const Failure& e) {
            optionFailure(index, e);
        }
    }
    setup.data.emplace(in.data);
    setup.data->load();
    setup.measured.emplace(readMeasuredData(*setup.data, top));
    inputs.data = &*setup.measured;
    inputs.dataSource = &*setup.data;
    inputs.scaled = in.scaled;
    inputs.offset = in.offset;
    setup.ssa.emplace(in.runs, in.seed);
    // "ode" and "exact" pick those simulators; any other name, the default "ssa" included, uses
    // SSA with the given runs and seed.
    inputs.simulator = in.simulator == "ode"     ? static_cast<const MeanSimulator*>(&setup.ode)
                       : in.simulator == "exact" ? static_cast<const MeanSimulator*>(&setup.exact)
                                                 : &*setup.ssa;
    setup.problem.emplace(std::move(inputs));
    setup.name = networkName(in.network);
    setup.dir = in.out.empty() ? setup.name + "-fit" : in.out;
    // With -1, profiles are on only when fewer than 10 parameters are fitted; otherwise only the
    // value 1 turns them on.
    setup.profiles = in.profiles < 0 ? setup.fitted < 10 : in.profiles == 1;
}

}  // namespace quorvel::fit
