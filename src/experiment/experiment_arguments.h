// quorvel-experiment's command line, read and checked before anything is
// loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/shard.h"

namespace quorvel {

// An option naming a node, kept with its place until the network is read.
struct NamedArgument {
    std::string name;
    std::int32_t level = 0;  // --threshold's
    int index = 0;
};

struct ExperimentArguments {
    std::string network;
    std::string out;          // empty: NETWORK-experiment
    int outIndex = 0;
    bool force = false;
    double until = 0;         // 0: the network's horizon
    std::uint64_t runs = 1000;
    std::uint64_t seed = 1;
    unsigned threads = 1;
    std::size_t grid = 200;
    std::vector<NamedArgument> thresholds;
    std::vector<NamedArgument> observe;
    // Changes and conditions, read once the network is (their names are
    // resolved against it).
    std::vector<NamedArgument> sets;
    std::vector<NamedArgument> conditions;
    std::vector<NamedArgument> conditionTables;
    std::vector<NamedArgument> scans;
    std::vector<NamedArgument> data;
    std::string templates;
    bool json = false;
    bool csv = false;
    bool plots = true;
    bool modelTime = false;
    std::string simulator = "ssa";
    int simulatorIndex = 0;
    std::size_t maxStates = 0;  // 0: the exact analysis's own budget
    int maxStatesIndex = 0;
    std::string gnuplot = "gnuplot";
    // --shard I/N --partial FILE: this process makes shard I's part of the
    // runs only (experiment/experiment_shard.h).
    std::optional<Shard> shard;
    std::string partial;
    // The arguments that decide the outputs, as words a command line reads
    // back to the same arguments: every one but -j, --shard and --partial,
    // the options in their order, then "--" and the network. A shard's job
    // carries them to the merge.
    std::vector<std::string> jobWords;
};

std::vector<OptionSpec> experimentOptions();

// Throws ArgumentError at what is wrong.
ExperimentArguments readExperimentArguments(const CommandLine& line);

}  // namespace quorvel
