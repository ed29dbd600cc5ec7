// The graph's nodes by label and by id, its edges in document order, and
// its two time settings: filled once by readGraphs, then only read.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "graph/xml.h"

namespace quorvel {

// Keys are ordered as unsigned bytes; lookups take any string_view.
using NodeMap = std::map<std::string, const Node*, std::less<>>;

// Like every registry, these are created before main and never destroyed:
// tearing down a few million entries just before the process ends would
// only cost time. They stay reachable, so no leak is reported.
extern NodeMap& nodesByLabel;
extern NodeMap& nodesById;
extern std::vector<const Node*>& edges;
extern float secondsPerPoint;  // "seconds per point", 1.0 unless a graph sets it
extern float timeScaleFactor;  // "time scale factor", 120.0 unless a graph sets it

// The node a label (or an id) maps to, or null when no node has it: the
// maps' own entries, found through a hashed index kept beside them.
const Node* nodeByLabel(std::string_view label);
const Node* nodeById(std::string_view id);

// Walks the top-level elements from `first` (may be null) and indexes every
// one named `graph`; the last graph carrying a setting decides it.
void readGraphs(const Node* first);

// Indexes the `node` and `edge` children among `first` and its siblings.
void indexGraph(const Node* first);

// The number conversion of graph settings: strtod, rounded to float.
float readSetting(const char* text);

// Back to the state before readGraphs; the program never calls it.
void resetGraphIndex();

}  // namespace quorvel
