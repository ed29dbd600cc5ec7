// The yardstick for quorvel-verify's stochastic runs: Gillespie's direct
// method written straight over a network's reactions and their rate
// formulas (those docs/model.md gives for each scenario), without reading
// any model. Propensities are kept in an array and only those that read
// the changed reactant are recomputed (a dependency list per reactant);
// the reaction that fires is found by a linear scan of the running sum, as
// the direct method does.
//
//   quorvel-gillespie INPUT.xgmml HORIZON SEED [MAX_FIRINGS]
//
// Prints "FIRINGS SECONDS TIME": the firings of one run up to HORIZON (or
// until MAX_FIRINGS), the processor time the run took (reading and setting
// up excluded; processor time, since the machine is shared), and the model
// time it reached.
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "baseline_xml.h"

namespace {

using baseline::att;
using baseline::Node;
using baseline::number;

struct Species {
    int level;
    int levels;
    float scale;  // s(R) = 15 x levels scale factor
};

// A factor of the rate: the reactant's level when active, its inactive
// part (levels - level) when not; it must be positive for the reaction to
// fire.
struct Factor {
    int species;
    bool active;
};

struct Reaction {
    Factor factors[2];
    int factorCount;
    int output;
    int increment;
    double constant;  // k x rate scale
};

struct Network {
    std::vector<Species> species;
    std::vector<Reaction> reactions;
};

Network read(char* text) {
    rapidxml::xml_document<char> document;
    document.parse<0>(text);
    const Node* graph = document.first_node("graph");
    const double secondsPerPoint = number(att(graph, "seconds per point"), 1.0);
    const double timeScaleFactor = number(att(graph, "time scale factor"), 120.0);
    Network network;
    std::unordered_map<std::string, int> byId;
    std::unordered_map<std::string, int> byLabel;
    for (const Node* n = graph->first_node("node"); n; n = n->next_sibling("node")) {
        const int index = static_cast<int>(network.species.size());
        network.species.push_back({static_cast<int>(number(att(n, "initialConcentration"), 0)),
                                   static_cast<int>(number(att(n, "levels"), 15)),
                                   static_cast<float>(15.0 * number(att(n, "levels scale factor"), 1.0))});
        byId[n->first_attribute("id")->value()] = index;
        byLabel[n->first_attribute("label")->value()] = index;
    }
    for (const Node* e = graph->first_node("edge"); e; e = e->next_sibling("edge")) {
        const double k = number(att(e, "k"), 0);
        if (k == 0) continue;
        const std::string scenario = att(e, "scenario");
        const Node* graphics = e->first_node("graphics");
        const auto* arrow = graphics ? graphics->first_attribute("cy:targetArrow") : nullptr;
        const bool activation = arrow && std::strcmp(arrow->value(), "6") == 0;
        Reaction r{};
        r.increment = static_cast<int>(number(att(e, "increment"), 0));
        float x;
        if (scenario == "2") {
            const int e1 = byLabel.at(att(e, "_REACTANT_E1"));
            const int e2 = byLabel.at(att(e, "_REACTANT_E2"));
            r.output = byLabel.at(att(e, "output reactant"));
            const char* a1 = att(e, "_REACTANT_ACT_E1");
            const char* a2 = att(e, "_REACTANT_ACT_E2");
            r.factors[0] = {e1, a1 && std::strcmp(a1, "true") == 0};
            r.factors[1] = {e2, a2 && std::strcmp(a2, "true") == 0};
            r.factorCount = 2;
            x = 1.0f / ((network.species[e1].scale * network.species[e2].scale) / network.species[r.output].scale);
        } else {
            const int source = byId.at(e->first_attribute("source")->value());
            const int target = byId.at(e->first_attribute("target")->value());
            r.output = target;
            r.factors[0] = {source, true};
            if (scenario == "1") {
                r.factors[1] = {target, !activation};
                r.factorCount = 2;
                x = 1.0f / network.species[source].scale;
            } else {
                r.factorCount = 1;
                x = 1.0f / (network.species[source].scale / network.species[target].scale);
            }
        }
        r.constant = k * (static_cast<double>(x) * 60.0 / (secondsPerPoint * timeScaleFactor));
        network.reactions.push_back(r);
    }
    return network;
}

double propensity(const Reaction& r, const std::vector<int>& level, const std::vector<Species>& species) {
    const int next = level[r.output] + r.increment;
    if (next < 0 || next > species[r.output].levels) return 0.0;
    double a = r.constant;
    for (int f = 0; f < r.factorCount; ++f) {
        const Factor& factor = r.factors[f];
        const int x = level[factor.species];
        const int value = factor.active ? x : species[factor.species].levels - x;
        if (value <= 0) return 0.0;
        a *= value;
    }
    return a;
}

struct Random {
    std::uint64_t s[4];
    explicit Random(std::uint64_t seed) {
        for (auto& w : s) {
            std::uint64_t z = (seed += 0x9e3779b97f4a7c15ULL);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            w = z ^ (z >> 31);
        }
    }
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    double uniform() {
        const std::uint64_t result = rotl(s[0] + s[3], 23) + s[0];
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return (static_cast<double>(result >> 11) + 0.5) * 0x1.0p-53;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "Usage: %s INPUT.xgmml HORIZON SEED [MAX_FIRINGS]\n", argv[0]);
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 2;
    }
    std::string text;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    std::fclose(file);
    Network network = read(text.data());
    const double horizon = std::strtod(argv[2], nullptr);
    Random random(std::strtoull(argv[3], nullptr, 10));
    const std::uint64_t maxFirings = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : UINT64_MAX;

    const std::size_t n = network.reactions.size();
    std::vector<std::vector<int>> readers(network.species.size());
    for (std::size_t j = 0; j < n; ++j) {
        const Reaction& r = network.reactions[j];
        readers[r.output].push_back(static_cast<int>(j));
        for (int f = 0; f < r.factorCount; ++f)
            if (r.factors[f].species != r.output) readers[r.factors[f].species].push_back(static_cast<int>(j));
    }
    std::vector<int> level(network.species.size());
    for (std::size_t s = 0; s < level.size(); ++s) level[s] = network.species[s].level;

    const std::clock_t start = std::clock();
    std::vector<double> a(n);
    double total = 0;
    for (std::size_t j = 0; j < n; ++j) total += a[j] = propensity(network.reactions[j], level, network.species);
    double time = 0;
    std::uint64_t firings = 0;
    while (total > 0 && firings < maxFirings) {
        const double next = time - std::log(random.uniform()) / total;
        if (next > horizon) {
            time = horizon;
            break;
        }
        time = next;
        double target = random.uniform() * total;
        std::size_t j = 0;
        while (j + 1 < n && target >= a[j]) target -= a[j++];
        while (a[j] == 0) --j;  // rounding ran past the last positive propensity
        const Reaction& r = network.reactions[j];
        level[r.output] += r.increment;
        for (int q : readers[r.output]) {
            const double updated = propensity(network.reactions[static_cast<std::size_t>(q)], level, network.species);
            total += updated - a[static_cast<std::size_t>(q)];
            a[static_cast<std::size_t>(q)] = updated;
        }
        // The running sum drifts by rounding: start it afresh now and then.
        if ((++firings & 0xffff) == 0) {
            total = 0;
            for (double v : a) total += v;
        }
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%llu %.6f %.17g\n", static_cast<unsigned long long>(firings), seconds, time);
    return 0;
}
