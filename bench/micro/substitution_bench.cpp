// The substitution scan over a reaction template, with the ten entries a
// scenario "2" reaction binds, into the model body as the program uses it.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "base/load_file.h"
#include "convert/substitution.h"
#include "convert/model_body.h"

namespace {

const quorvel::LoadedFile& reactionTemplate() {
    static const quorvel::LoadedFile file = quorvel::loadFile(QUORVEL_MICRO_TEMPLATE);
    return file;
}

void fillScenario2(quorvel::SubstitutionList& list, int reaction) {
    static const std::string name = "Reaction" + std::to_string(reaction);
    list.clear();
    list.append("_A", "ERK_12");
    list.append("_B", "MEK_3");
    list.append("_C", "Ca_CaM_7");
    list.append("_MAXA", "15");
    list.append("_MAXB", "20");
    list.append("_MAXC", "100");
    list.append("_SCALE", "0.0666667");
    list.append("_K", "0.004");
    list.append("_INC", "1");
    list.append("_SCENARIO12", name);
}

// A body of this many instantiated reactions is dropped and started anew,
// so the benchmark's memory stays bounded; growing it is part of the cost.
constexpr std::int64_t reactionsPerBody = 4096;

template <typename Step>
void runIntoBody(benchmark::State& state, Step step) {
    auto body = std::make_unique<quorvel::ModelBody>();
    std::int64_t written = 0;
    for (auto _ : state) {
        step(*body);
        if (++written % reactionsPerBody == 0) {
            state.PauseTiming();
            body = std::make_unique<quorvel::ModelBody>();
            state.ResumeTiming();
        }
    }
    const char* text = reactionTemplate().data();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::char_traits<char>::length(text)));
}

void substituteTemplate(benchmark::State& state) {
    quorvel::SubstitutionList list;
    fillScenario2(list, 12345);
    const char* text = reactionTemplate().data();
    runIntoBody(state, [&](quorvel::ModelBody& body) { quorvel::substitutePlaceholders(text, body, list); });
}
BENCHMARK(substituteTemplate);

// What a reaction costs in this step: refilling the list, then the scan.
void fillAndSubstituteTemplate(benchmark::State& state) {
    quorvel::SubstitutionList list;
    const char* text = reactionTemplate().data();
    runIntoBody(state, [&](quorvel::ModelBody& body) {
        fillScenario2(list, 12345);
        quorvel::substitutePlaceholders(text, body, list);
    });
}
BENCHMARK(fillAndSubstituteTemplate);

}  // namespace
