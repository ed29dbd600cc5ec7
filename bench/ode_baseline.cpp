// The yardstick for the mean-field ODE's compiled right-hand side: the
// same ODE written by hand over a network's reactions (the rate formulas
// of docs/model.md, read straight from the XGMML, no model), a plain loop
// over arrays; both solved by the same CVODE settings (BDF, dense,
// difference-quotient Jacobians, so that the solve is the right-hand
// sides' work), and the compiled one also with its analytic Jacobian.
//
//   quorvel-ode-bench NETWORK.xgmml MODEL.xml HORIZON REPEATS
//
// MODEL.xml is the converter's model of NETWORK. Prints, in processor
// time (the machine is shared), the medians of REPEATS:
//   rhs NS_COMPILED NS_HAND RATIO          ns per right-hand side evaluation
//   solve S_COMPILED S_HAND RATIO STEPS    seconds per solve to HORIZON
//   analytic S_COMPILED STEPS              with the analytic Jacobian
//   levels N REACTIONS R DIFFERENCE D      the largest difference of the two solutions
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "baseline_xml.h"

#include "base/source.h"
#include "verify/model/model_reader.h"
#include "verify/ode/cvode_solver.h"
#include "verify/ode/mean_field.h"

namespace {

using baseline::att;
using baseline::Node;
using baseline::number;

// The model's name of a node: its canonical name, every byte but an ASCII
// letter or digit made '_'.
std::string modelName(const Node* node) {
    const char* name = att(node, "canonicalName");
    std::string out = name ? name : "";
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return out;
}

struct Species {
    double level;
    double levels;
    float scale;  // 15 x levels scale factor
    std::string name;
};

// The hand-written system: state = the species some reaction changes;
// the others are constants, folded into the reactions' constants as a
// person would. A factor is max(0, constant + sign * y[index]); a bound
// the rate does not see fades over the step (`fade`).
struct HandSystem : quorvel::ode::OdeSystem {
    struct Factor {
        int index;
        double sign;
        double constant;
    };
    struct Reaction {
        double constant;
        Factor factors[2];
        int factorCount;
        int output;
        double increment;
        bool bounded;   // the output's bound is not a zero of a factor
        double bound;   // L for an increase, 0 for a decrease
        // A decrease of a level that starts above L - increment, where the
        // guard's other bound holds it until the level is at most that
        // (a generated network's initial levels may exceed its levels).
        bool capped;
        double cap;     // L - increment + 1
    };
    std::vector<Reaction> reactions;
    std::vector<double> initial;
    std::vector<std::string> names;

    std::size_t size() const override { return initial.size(); }
    void derivative(const double* y, double* dy) const override {
        std::fill(dy, dy + initial.size(), 0.0);
        for (const Reaction& r : reactions) {
            double rate = r.constant;
            for (int f = 0; f < r.factorCount; ++f)
                rate *= std::max(0.0, r.factors[f].constant + r.factors[f].sign * y[r.factors[f].index]);
            if (r.bounded) rate *= std::min(1.0, std::max(0.0, (r.bound - y[r.output]) / r.increment));
            if (r.capped) rate *= std::min(1.0, std::max(0.0, r.cap - y[r.output]));
            dy[r.output] += r.increment * rate;
        }
    }
};

HandSystem read(char* text) {
    rapidxml::xml_document<char> document;
    document.parse<0>(text);
    const Node* graph = document.first_node("graph");
    const double secondsPerPoint = number(att(graph, "seconds per point"), 1.0);
    const double timeScaleFactor = number(att(graph, "time scale factor"), 120.0);
    std::vector<Species> species;
    std::unordered_map<std::string, int> byId, byLabel;
    for (const Node* n = graph->first_node("node"); n; n = n->next_sibling("node")) {
        const int index = static_cast<int>(species.size());
        species.push_back({number(att(n, "initialConcentration"), 0), number(att(n, "levels"), 15),
                           static_cast<float>(15.0 * number(att(n, "levels scale factor"), 1.0)), modelName(n)});
        byId[n->first_attribute("id")->value()] = index;
        byLabel[n->first_attribute("label")->value()] = index;
    }
    struct Raw {
        int factors[2];
        bool active[2];
        int factorCount;
        int output;
        double increment;
        double constant;
    };
    std::vector<Raw> raw;
    for (const Node* e = graph->first_node("edge"); e; e = e->next_sibling("edge")) {
        const double k = number(att(e, "k"), 0);
        if (k == 0) continue;
        const std::string scenario = att(e, "scenario");
        const Node* graphics = e->first_node("graphics");
        const auto* arrow = graphics ? graphics->first_attribute("cy:targetArrow") : nullptr;
        const bool activation = arrow && std::strcmp(arrow->value(), "6") == 0;
        Raw r{};
        r.increment = number(att(e, "increment"), 0);
        float x;
        if (scenario == "2") {
            const int e1 = byLabel.at(att(e, "_REACTANT_E1")), e2 = byLabel.at(att(e, "_REACTANT_E2"));
            r.output = byLabel.at(att(e, "output reactant"));
            const char* a1 = att(e, "_REACTANT_ACT_E1");
            const char* a2 = att(e, "_REACTANT_ACT_E2");
            r.factors[0] = e1, r.active[0] = a1 && std::strcmp(a1, "true") == 0;
            r.factors[1] = e2, r.active[1] = a2 && std::strcmp(a2, "true") == 0;
            r.factorCount = 2;
            x = 1.0f / ((species[e1].scale * species[e2].scale) / species[r.output].scale);
        } else {
            const int source = byId.at(e->first_attribute("source")->value());
            const int target = byId.at(e->first_attribute("target")->value());
            r.output = target;
            r.factors[0] = source, r.active[0] = true;
            if (scenario == "1") {
                r.factors[1] = target, r.active[1] = !activation;
                r.factorCount = 2;
                x = 1.0f / species[source].scale;
            } else {
                r.factorCount = 1;
                x = 1.0f / (species[source].scale / species[target].scale);
            }
        }
        // The model writes the scale with six significant digits.
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", static_cast<double>(x) * 60.0 / (secondsPerPoint * timeScaleFactor));
        r.constant = k * std::strtod(scale, nullptr);
        if (r.increment != 0) raw.push_back(r);
    }

    HandSystem system;
    std::vector<int> indexOf(species.size(), -1);
    for (const Raw& r : raw) indexOf[static_cast<std::size_t>(r.output)] = 0;
    for (std::size_t s = 0; s < species.size(); ++s) {
        if (indexOf[s] < 0) continue;
        indexOf[s] = static_cast<int>(system.initial.size());
        system.initial.push_back(species[s].level);
        system.names.push_back(species[s].name);
    }
    for (const Raw& r : raw) {
        HandSystem::Reaction h{};
        h.constant = r.constant;
        h.output = indexOf[static_cast<std::size_t>(r.output)];
        h.increment = r.increment;
        const Species& out = species[static_cast<std::size_t>(r.output)];
        h.bound = r.increment > 0 ? out.levels : 0;
        h.bounded = true;
        h.cap = out.levels - r.increment + 1;
        h.capped = r.increment < 0 && out.level > h.cap - 1;
        for (int f = 0; f < r.factorCount; ++f) {
            const Species& s = species[static_cast<std::size_t>(r.factors[f])];
            const double value = r.active[f] ? s.level : s.levels - s.level;
            const int index = indexOf[static_cast<std::size_t>(r.factors[f])];
            if (index < 0) {
                h.constant *= value > 0 ? value : 0;  // a species no reaction changes
                continue;
            }
            h.factors[h.factorCount++] = {index, r.active[f] ? 1.0 : -1.0, r.active[f] ? 0.0 : s.levels};
            if (index == h.output && r.active[f] == (r.increment < 0)) h.bounded = false;
        }
        if (h.constant != 0) system.reactions.push_back(h);
    }
    return system;
}

std::string load(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        std::exit(2);
    }
    std::string text;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    std::fclose(file);
    return text;
}

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds per evaluation, over enough evaluations to take 50 ms, at the
// states `states` (rows of size()).
double perEvaluation(const quorvel::ode::OdeSystem& system, const std::vector<double>& states) {
    const std::size_t n = system.size();
    std::vector<double> dy(n);
    double sink = 0;
    long count = 0;
    const double start = cpuSeconds();
    double now = start;
    while (now - start < 0.05) {
        for (std::size_t s = 0; s + n <= states.size(); s += n, ++count) {
            system.derivative(states.data() + s, dy.data());
            sink += dy[count % n];
        }
        now = cpuSeconds();
    }
    if (sink == 12345.678) std::puts("");  // keeps the evaluations
    return (now - start) / static_cast<double>(count);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "Usage: %s NETWORK.xgmml MODEL.xml HORIZON REPEATS\n", argv[0]);
        return 1;
    }
    std::string network = load(argv[1]);
    HandSystem hand = read(network.data());
    quorvel::Source source(argv[2]);
    const std::string modelText = load(argv[2]);
    source.assign(modelText.data(), modelText.size());
    const quorvel::verify::Model model = quorvel::verify::readModel(source);
    const quorvel::ode::MeanField compiled(model);
    const double horizon = std::strtod(argv[3], nullptr);
    const int repeats = std::max(1, std::atoi(argv[4]));

    // The hand system's y[i] is the compiled one's order[i].
    const std::size_t n = compiled.size();
    if (hand.size() != n) {
        std::fprintf(stderr, "quorvel-ode-bench: %zu levels by hand, %zu compiled\n", hand.size(), n);
        return 3;
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& name = model.variables[compiled.variables()[i]].name;
        order[i] = static_cast<std::size_t>(std::find(hand.names.begin(), hand.names.end(), name) - hand.names.begin());
        if (order[i] == n) {
            std::fprintf(stderr, "quorvel-ode-bench: %s is not a level of the hand system\n", name.c_str());
            return 3;
        }
    }

    // The two must be one ODE: their derivatives at the initial state.
    {
        std::vector<double> y = compiled.initial(), dyCompiled(n), yHand(n), dyHand(n);
        for (std::size_t i = 0; i < n; ++i) yHand[order[i]] = y[i];
        compiled.derivative(y.data(), dyCompiled.data());
        hand.derivative(yHand.data(), dyHand.data());
        for (std::size_t i = 0; i < n; ++i)
            if (std::fabs(dyCompiled[i] - dyHand[order[i]]) > 1e-9 * (1 + std::fabs(dyHand[order[i]])))
                std::fprintf(stderr, "quorvel-ode-bench: %s' is %g compiled, %g by hand\n",
                             hand.names[order[i]].c_str(), dyCompiled[i], dyHand[order[i]]);
    }

    quorvel::ode::OdeOptions quotients;
    quotients.analyticJacobian = false;
    std::vector<double> times;
    for (int i = 1; i <= 20; ++i) times.push_back(horizon * i / 20);

    std::vector<double> handRhs, compiledRhs, handSolve, compiledSolve, analyticSolve;
    quorvel::ode::OdeTrajectory a, b, c;
    for (int r = 0; r < repeats; ++r) {
        double t = cpuSeconds();
        a = quorvel::ode::solveOde(compiled, compiled.initial(), times, quotients);
        compiledSolve.push_back(cpuSeconds() - t);
        t = cpuSeconds();
        b = quorvel::ode::solveOde(hand, hand.initial, times, quotients);
        handSolve.push_back(cpuSeconds() - t);
        t = cpuSeconds();
        c = quorvel::ode::solveOde(compiled, compiled.initial(), times, quorvel::ode::OdeOptions{});
        analyticSolve.push_back(cpuSeconds() - t);

        // The right-hand sides at the states of the solution, each in its
        // own order.
        std::vector<double> compiledStates = a.levels, handStates(a.levels.size());
        for (std::size_t s = 0; s < times.size(); ++s)
            for (std::size_t i = 0; i < n; ++i) handStates[s * n + order[i]] = a.levels[s * n + i];
        compiledRhs.push_back(perEvaluation(compiled, compiledStates));
        handRhs.push_back(perEvaluation(hand, handStates));
    }
    double difference = 0;
    for (std::size_t s = 0; s < times.size(); ++s)
        for (std::size_t i = 0; i < n; ++i)
            difference = std::max(difference, std::fabs(a.levels[s * n + i] - b.levels[s * n + order[i]]));

    std::printf("rhs %.1f %.1f %.3f\n", 1e9 * median(compiledRhs), 1e9 * median(handRhs),
                median(compiledRhs) / median(handRhs));
    std::printf("solve %.4f %.4f %.3f %ld %ld\n", median(compiledSolve), median(handSolve),
                median(compiledSolve) / median(handSolve), a.statistics.steps, b.statistics.steps);
    std::printf("analytic %.4f %ld\n", median(analyticSolve), c.statistics.steps);
    std::printf("levels %zu reactions %zu %zu difference %.3g\n", n, compiled.reactions(), hand.reactions.size(),
                difference);
    return 0;
}
