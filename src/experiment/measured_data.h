// Measured data: a wide table (a `time` column, then one column per
// observable, optional `NAME_sd` columns; CSV or TSV) or a long one (TSV:
// `observableId`, `simulationConditionId`, `time`, `measurement`,
// optional `noiseParameters`), the layout told by the header.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/source.h"
#include "network/observable.h"
#include "xml/xml.h"

namespace quorvel {

struct Measurement {
    std::size_t observable = 0;  // into MeasuredData::observables
    std::string condition;       // empty in a wide table: the data hold for every condition
    double time = 0;             // model time units as written
    double value = 0;
    std::optional<double> sd;    // NAME_sd, or noiseParameters
    const char* where = nullptr; // the measurement's cell in the table's bytes
};

struct MeasuredData {
    bool wide = false;
    std::vector<Observable> observables;  // each once, in the order first named
    std::vector<Measurement> measurements;  // in the table's order
};

// Cells split at tabs when the path ends in .tsv, at commas when it ends
// in .csv, else at tabs when the header holds one and at commas otherwise.
// An empty cell or NA is no measurement. Throws Failure (Content) placed at
// the cell: a column or observable naming no node (with the candidates),
// a number that is not whole as the converter reads numbers, a negative
// time or sd, a row of another width, a missing column, an `_sd` column
// without its observable's.
MeasuredData readMeasuredData(const Source& table, const Node* network);

}  // namespace quorvel
