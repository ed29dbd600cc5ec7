// Small networks written as XGMML and converted by quorvel with the
// shipped templates, then read by quorvel-verify's reader: the models the
// run tests use are the ones users get.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "verify_support.h"

namespace quorvel::test {

struct Species {
    std::string name;
    int initial;
    int levels;
};

// Scenario "0": a (source) changes out (target); "1": a changes out, an
// activation (arrow 6) working on out's inactive part, otherwise on its
// active part; "2": a and b (E1, E2, with their activity marks) change out.
struct Reaction {
    std::string scenario;
    std::string a;
    std::string b;  // scenario "2" only
    std::string out;
    double k;
    int increment;
    bool activeA = true;
    bool activeB = true;
};

// Every node has "levels scale factor" 1, and the graph the default time
// settings: the rate scale is 0.5 for scenario "0", 0.0333333 for "1" and
// "2" (docs/model.md).
std::string networkText(const std::vector<Species>& species, const std::vector<Reaction>& reactions);

// The model quorvel writes for the network; fails the test on an error.
std::string convertNetwork(const std::string& network);

std::unique_ptr<verify::test::LoadedModel> networkModel(const std::vector<Species>& species,
                                                        const std::vector<Reaction>& reactions);

}  // namespace quorvel::test
