/*
 * Reads the conditions typed in the page, then runs the network and each condition as bands and
 * joins their JSON into one answer. runConditions reports a single progress count across every
 * band by offsetting each band's own count. Each condition's model is built afresh from the file's
 * bytes, with the page's changes first and the condition's after them.
 */
#include "studio/condition_runs.h"

#include <sstream>

#include "experiment/condition_model.h"
#include "studio/json_text.h"

namespace quorvel::studio {

std::vector<Condition> readPageConditions(const OpenedNetwork& opened, std::string_view text) {
    std::vector<Condition> conditions;
    std::istringstream lines{std::string(text)};
    std::string line;
    // Conditions are parsed against the opened conversion's document, so opened.condition must be
    // set before this is called.
    const Node* first = opened.condition->document->first_node();
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) conditions.push_back(parseConditionOption(line, first, "condition"));
    }
    return conditions;
}

std::string runConditions(const OpenedNetwork& opened, const std::vector<Condition>& conditions,
                          const BandRequest& request, const std::string& templates, std::atomic<int>& stop,
                          const std::function<bool(std::uint64_t, std::uint64_t)>& progress) {
    // Every band asks for the same number of runs: with 100 runs and 2 conditions the total is
    // 300, and the second condition's 40th run reports 240 of 300.
    const std::uint64_t total = request.runs * (1 + conditions.size());
    std::uint64_t before = 0;
    auto counted = [&](std::uint64_t done) { return progress(before + done, total); };

    const BandResult result = runBand(*opened.model(), opened.reactants, request, stop, counted);
    std::vector<int> all(opened.reactants.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    std::string out = "{\"band\":" + bandJson(result, all) + ",\"conditions\":[";
    before += request.runs;
    // When the network's own band stopped short, no condition is run.
    for (std::size_t c = 0; c < conditions.size() && result.done == request.runs; ++c) {
        std::vector<ValueChange> changes = opened.changes;
        changes.insert(changes.end(), conditions[c].changes.begin(), conditions[c].changes.end());
        ConditionModel model(opened.file->name);
        buildConditionModel(model, opened.file->bytes, changes, templates);
        // A condition that takes reactions out may take reactants with them.
        std::vector<std::string> present;
        std::vector<int> columns;
        for (const std::string& name : opened.reactants) {
            // Series keep the network's reactant order: a reactant the condition's model lacks
            // maps to -1 and the rest to their index among present, so A, B, C without B gives
            // columns 0, -1, 1.
            const bool has = model.compiled.find(name) >= 0;
            columns.push_back(has ? static_cast<int>(present.size()) : -1);
            if (has) present.push_back(name);
        }
        const BandResult runs = runBand(model.compiled, present, request, stop, counted);
        // A condition whose runs stopped short is dropped along with every condition after it, so
        // the answer holds only bands whose runs all finished.
        if (runs.done < request.runs) break;
        out += std::string(c ? "," : "") + "{\"id\":" + jsonString(conditions[c].id) + ",\"band\":" + bandJson(runs, columns) + "}";
        before += request.runs;
    }
    return out + "]}";
}

}  // namespace quorvel::studio
