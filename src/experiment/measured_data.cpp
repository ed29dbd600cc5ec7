/*
 * Parses a measured data table into MeasuredData: its measurements and the observables they name,
 * each resolved against the network once. readMeasuredData chooses the long layout when any header
 * cell is observableId, and otherwise the wide one, which must begin with time. Both layouts go
 * through Observables, which maps names to indices, and through number, which places any bad cell.
 * Each Measurement keeps a pointer into the table's text, so that table must stay loaded while
 * errors are reported.
 */
#include "experiment/measured_data.h"

#include <cmath>
#include <string_view>

#include "base/failure.h"
#include "experiment/table_text.h"
#include "network/numbers.h"

namespace quorvel {
namespace {

[[noreturn]] void at(std::string_view cell, const std::string& message) {
    throw Failure(FailureCause::Content, message, cell.data());
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The extension decides first. Without .tsv or .csv, a tab anywhere in the first line means
// tab-separated, otherwise comma.
char separatorOf(const Source& table, std::string_view text) {
    if (endsWith(table.path(), ".tsv")) return '\t';
    if (endsWith(table.path(), ".csv")) return ',';
    std::string_view header = text.substr(0, text.find('\n'));
    return header.find('\t') != std::string_view::npos ? '\t' : ',';
}

// Blank and NA cells are skipped rather than read as numbers.
bool missing(std::string_view cell) {
    cell = trimmed(cell);
    return cell.empty() || cell == "NA";
}

// A number as the converter reads numbers: the whole cell, finite.
double number(std::string_view cell, const char* what, bool nonNegative) {
    // Copied so that readNumber gets terminated text. whole() rejects a cell with trailing text,
    // such as 1.5x.
    std::string text(trimmed(cell));
    Reading reading = readNumber(text.c_str());
    if (!reading.whole() || !std::isfinite(reading.value))
        at(cell, std::string("the ") + what + " \"" + std::string(cell) + "\" is not a number; write it as 0.25");
    if (nonNegative && reading.value < 0) at(cell, std::string("the ") + what + " \"" + text + "\" is below 0");
    return reading.value;
}

class Observables {
public:
    Observables(MeasuredData& data, const Node* network) : data_(data), network_(network) {}

    // The index of the observable `cell` names, placed at the cell when it names none.
    std::size_t operator()(std::string_view cell) {
        std::string name(trimmed(cell));
        Observable observable;
        // A Failure from findObservable is thrown again at this cell, so its message points into
        // the table.
        try {
            observable = findObservable(name, network_);
        } catch (const Failure& e) {
            at(cell, e.what());
        }
        // Observables are unique by node: a label and a model name of the same node return one
        // index.
        for (std::size_t i = 0; i < data_.observables.size(); ++i)
            if (data_.observables[i].node == observable.node) return i;
        data_.observables.push_back(std::move(observable));
        return data_.observables.size() - 1;
    }

    // The observable `name` names among those already met, or null.
    const Observable* find(std::string_view name) const {
        // Any failure to resolve the name gives null instead of an error.
        try {
            Observable observable = findObservable(name, network_);
            for (const Observable& known : data_.observables)
                if (known.node == observable.node) return &known;
        } catch (const Failure&) {
        }
        return nullptr;
    }

private:
    MeasuredData& data_;
    const Node* network_;
};

// Returns header.size() when no header cell matches, which callers test as "absent".
std::size_t columnOf(const TableRow& header, std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (trimmed(header[i]) == name) return i;
    return header.size();
}

void checkWidth(const TableRow& row, const TableRow& header) {
    // The error is placed at the row's first cell.
    if (row.size() != header.size())
        at(row[0], "this row has " + std::to_string(row.size()) + " cells and the header " +
                       std::to_string(header.size()));
}

void readLong(const std::vector<TableRow>& rows, Observables& observables, MeasuredData& data) {
    const TableRow& header = rows.front();
    const char* required[] = {"observableId", "simulationConditionId", "time", "measurement"};
    std::size_t column[4];
    for (int i = 0; i < 4; ++i) {
        column[i] = columnOf(header, required[i]);
        if (column[i] == header.size())
            at(header[0], std::string("a long data table needs the column \"") + required[i] + "\"");
    }
    std::size_t noise = columnOf(header, "noiseParameters");
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const TableRow& row = rows[r];
        checkWidth(row, header);
        // A row without a measurement is skipped before its observable, condition or time is read.
        if (missing(row[column[3]])) continue;
        Measurement m;
        m.observable = observables(row[column[0]]);
        m.condition = std::string(trimmed(row[column[1]]));
        m.time = number(row[column[2]], "time", true);
        m.value = number(row[column[3]], "measurement", false);
        m.where = row[column[3]].data();
        // The noise column is optional; a blank or NA noise leaves the measurement without an sd.
        if (noise < header.size() && !missing(row[noise])) m.sd = number(row[noise], "noise parameter", true);
        data.measurements.push_back(std::move(m));
    }
}

void readWide(const std::vector<TableRow>& rows, Observables& observables, MeasuredData& data) {
    const TableRow& header = rows.front();
    // Per column: the observable it measures, and the column of its sd.
    std::vector<std::size_t> observable(header.size(), 0), sdColumn(header.size(), header.size());
    std::vector<bool> isSd(header.size(), false);
    // First the observables' columns, then each NAME_sd column pairs with
    // the column of the observable NAME names (by label or model name).
    for (std::size_t i = 1; i < header.size(); ++i)
        if (!endsWith(trimmed(header[i]), "_sd")) observable[i] = observables(header[i]);
    // Second pass: a NAME_sd column pairs with the last non-sd column whose observable is the node
    // NAME names. For the header time, A, A_sd, sdColumn[1] becomes 2.
    for (std::size_t i = 1; i < header.size(); ++i) {
        std::string_view name = trimmed(header[i]);
        if (!endsWith(name, "_sd")) continue;
        std::size_t of = header.size();
        if (const Observable* measured = observables.find(name.substr(0, name.size() - 3)))
            for (std::size_t j = 1; j < header.size(); ++j)
                if (!endsWith(trimmed(header[j]), "_sd") && observable[j] < data.observables.size() &&
                    data.observables[observable[j]].node == measured->node)
                    of = j;
        // If NAME names no measured column, the whole header is resolved as an observable. That
        // throws at the column unless some node carries that name.
        if (of == header.size()) {
            observable[i] = observables(header[i]);  // a node labelled so, or an error naming the column
            continue;
        }
        // Each observable column takes at most one sd column.
        if (sdColumn[of] < header.size()) at(header[i], "a second standard deviation column of \"" +
                                                            std::string(trimmed(header[of])) + "\"");
        isSd[i] = true;
        sdColumn[of] = i;
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const TableRow& row = rows[r];
        checkWidth(row, header);
        // The time in column 0 applies to every measurement in the row.
        double time = number(row[0], "time", true);
        for (std::size_t i = 1; i < row.size(); ++i) {
            // Sd columns are read only through the column they pair with.
            if (isSd[i] || missing(row[i])) continue;
            Measurement m;
            m.observable = observable[i];
            m.time = time;
            m.value = number(row[i], "measurement", false);
            m.where = row[i].data();
            if (sdColumn[i] < header.size() && !missing(row[sdColumn[i]]))
                m.sd = number(row[sdColumn[i]], "standard deviation", true);
            data.measurements.push_back(std::move(m));
        }
    }
}

}  // namespace

MeasuredData readMeasuredData(const Source& table, const Node* network) {
    std::string_view text(table.data(), table.size());
    std::vector<TableRow> rows = splitTable(text, separatorOf(table, text));
    if (rows.empty()) at(text, "the data table is empty");
    MeasuredData data;
    Observables observables(data, network);
    const TableRow& header = rows.front();
    // observableId anywhere in the header selects the long layout; its other required columns are
    // checked in readLong.
    if (columnOf(header, "observableId") < header.size()) {
        readLong(rows, observables, data);
    } else {
        if (trimmed(header[0]) != "time")
            at(header[0], "a data table begins with the column \"time\" (wide) or has the column \"observableId\" (long)");
        data.wide = true;
        readWide(rows, observables, data);
    }
    return data;
}

}  // namespace quorvel
