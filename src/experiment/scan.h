// Scans: `NAME=FROM:TO:POINTS:log` (or `lin`), one condition per point,
// both ends included; several scans make a grid, their product.
#pragma once

#include <string_view>
#include <vector>

#include "experiment/conditions.h"
#include "network/value_change.h"
#include "xml/xml.h"

namespace quorvel {

struct Scan {
    ValueName name;
    double from = 0;
    double to = 0;
    int points = 0;     // at least 2
    bool log = false;   // evenly spaced in the logarithm; both ends above 0
};

// Throws Failure (Usage) naming `option` and the text: a malformed text,
// fewer than 2 points, a log scan through 0, a point its field refuses, or
// (with `network`, as parseConditionOption) a name the network resolves
// to no element or two.
Scan parseScan(std::string_view text, const Node* network = nullptr, std::string_view option = "--scan");

// The points, `from` and `to` exactly, the rest between.
std::vector<double> scanPoints(const Scan& scan);

// One condition per point of the grid, the first scan varying slowest;
// each named by its values, "e14.k=0.001,MEK.levels=20".
std::vector<Condition> scanConditions(const std::vector<Scan>& scans);

}  // namespace quorvel
