// How well the page's runs explain a measurements table: per condition
// (the network shown, as "reference", then the page's) and observable, the
// sum of squares and chi-square of the data against the runs' mean at the
// measured times themselves, by quorvel-experiment's own fit. The runs are
// the band's again: run i draws the stream (seed, 0, i) in both, so the
// mean is that of the runs drawn, sampled where the data were measured.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/source.h"
#include "experiment/conditions.h"
#include "studio/band_runs.h"
#include "studio/opened_network.h"

namespace quorvel::studio {

// JSON: [{"condition", "observable", "points", "sumSquares", "chiSquare"
// (null unless every point has a standard deviation)}], in fit.tsv's
// order. Measurements of a node whose reactant the model lacks, and of a
// condition not run (or whose model lost one of the observables), are
// left out. Empty when the runs were stopped. Throws Failure as reading the
// table, converting a condition and the runs do.
std::string dataFitJson(const OpenedNetwork& opened, const std::vector<Condition>& conditions, const Source& table,
                        const BandRequest& request, const std::string& templates, std::atomic<int>& stop);

}  // namespace quorvel::studio
