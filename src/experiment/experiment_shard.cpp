/*
 * Writes and reads the JSON-lines records a shard leaves for each condition: run records holding
 * one run's levels on the grid, and one condition record holding level histograms. Each writer
 * builds a whole record into a line the caller owns. Each reader first tries a byte-exact parse of
 * exactly what the writers produce, and falls back to JsonReader only when that fails. JsonReader
 * accepts any key order and extra keys, and throws Failure placed in the record. A condition
 * record's counts are added into the job's ConditionRuns, so shards merged in any order give the
 * same histograms.
 */
#include "experiment/experiment_shard.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/failure.h"
#include "base/json_text.h"

namespace quorvel::experiment {
namespace {

// 24 bytes hold any int64 in decimal with its sign (at most 20 characters), so to_chars always has
// room.
void appendLevel(std::string& out, std::int64_t n) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, n).ptr;
    out.append(text, end);
}

// Flattens the histogram into [level,count,level,count,...] in increasing level, as `each` visits
// it. For counts {0:3, 2:5} the text is [0,3,2,5], and an empty histogram gives [].
void appendHistogram(std::string& out, const LevelHistogram& h) {
    out += '[';
    bool first = true;
    h.each([&](std::int32_t level, std::uint64_t count) {
        if (!first) out += ',';
        first = false;
        appendLevel(out, level);
        out += ',';
        appendJsonCount(out, count);
    });
    out += ']';
}

// The number must be an integer within int32. NaN fails the floor comparison, so 2.5, 1e10 and NaN
// all reach r.fail.
std::int32_t readLevel(JsonReader& r) {
    const double x = r.number();
    if (!(x == std::floor(x)) || x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
        r.fail("expected a whole level");
    return static_cast<std::int32_t>(x);
}

// One histogram's [LEVEL,COUNT,...] added to `into`; returns its runs.
std::uint64_t addHistogram(JsonReader& r, LevelHistogram& into) {
    // The counts are summed with an overflow check, so the caller can compare the total with the
    // block's number of runs.
    std::uint64_t runs = 0;
    r.beginArray();
    while (r.nextItem()) {
        const std::int32_t level = readLevel(r);
        if (!r.nextItem()) r.fail("a level without its count");
        const std::uint64_t count = r.count();
        if (count > std::numeric_limits<std::uint64_t>::max() - runs) r.fail("more runs than a job has");
        runs += count;
        into.add(level, count);
    }
    return runs;
}

// The run record as shards write it, read without the general reader: a
// merge reads millions of levels. Anything else (spaces, other keys, an
// error) is left to the general reader, which places what is wrong.
bool readWrittenRun(std::string_view record, std::size_t condition, std::uint64_t run, std::size_t width,
                    std::vector<std::int32_t>& values) {
    const char* p = record.data();
    const char* const end = p + record.size();
    auto literal = [&](std::string_view text) {
        if (static_cast<std::size_t>(end - p) < text.size() || std::string_view(p, text.size()) != text) return false;
        p += text.size();
        return true;
    };
    auto whole = [&](std::uint64_t& n) {
        const auto r = std::from_chars(p, end, n);
        // Rejects an empty number and a leading zero such as 07, which JSON forbids, so this path
        // accepts only text the general reader would also accept.
        if (r.ec != std::errc() || r.ptr == p || (*p == '0' && r.ptr - p > 1)) return false;
        p = r.ptr;
        return true;
    };
    // A condition or run other than the expected one returns false, so the general reader refuses
    // it with a message naming both.
    std::uint64_t c = 0, i = 0;
    if (!literal("{\"condition\":") || !whole(c) || c != condition || !literal(",\"run\":") || !whole(i) || i != run ||
        !literal(",\"values\":["))
        return false;
    values.resize(width);
    for (std::size_t k = 0; k < width; ++k) {
        if (k && !literal(",")) return false;
        // `digits` skips one minus sign so the leading-zero check sees the first digit: -0 passes
        // and -05 fails. When p is at end, from_chars fails first, so *digits is not read.
        const char* digits = p + (p < end && *p == '-');
        // A value outside int32 makes from_chars report out of range, which hands the record to
        // the general reader.
        const auto r = std::from_chars(p, end, values[k]);
        if (r.ec != std::errc() || r.ptr == digits || (*digits == '0' && r.ptr - digits > 1)) return false;
        p = r.ptr;
    }
    // Fewer or more than `width` values, or anything after ]}, leaves this false.
    return literal("]}") && p == end;
}

// A condition record up to its firings, which the reader expects too.
void countsHead(std::string& line, std::size_t condition, const std::string& name, std::uint64_t runs,
                const ItemBlock& block) {
    // The same head serves the writer and readWrittenCounts' byte-exact match. A fast read
    // therefore already proves that condition, name, runs, begin and end equal the job's.
    line = "{\"condition\":";
    appendJsonCount(line, condition);
    line += ",\"name\":";
    appendJsonString(line, name);
    line += ",\"runs\":";
    appendJsonCount(line, runs);
    line += ",\"begin\":";
    appendJsonCount(line, block.begin);
    line += ",\"end\":";
    appendJsonCount(line, block.end);
    line += ",\"firings\":";
}

// A condition record as shards write it, read without the general reader
// into `pairs` (level, count) and `ends` (per histogram, the end of its
// pairs), cells then maxima; false for anything else, or for counts that
// are not the block's, left to the general reader to place.
bool readWrittenCounts(std::string_view record, const std::string& head, std::size_t histograms, std::uint64_t block,
                       std::uint64_t& firings, std::vector<std::pair<std::int32_t, std::uint64_t>>& pairs,
                       std::vector<std::size_t>& ends, std::size_t cells) {
    const char* p = record.data();
    const char* const end = p + record.size();
    auto literal = [&](std::string_view text) {
        if (static_cast<std::size_t>(end - p) < text.size() || std::string_view(p, text.size()) != text) return false;
        p += text.size();
        return true;
    };
    auto number = [&](auto& n) {
        const char* digits = p + (p < end && *p == '-');
        const auto r = std::from_chars(p, end, n);
        if (r.ec != std::errc() || r.ptr == digits || (*digits == '0' && r.ptr - digits > 1)) return false;
        p = r.ptr;
        return true;
    };
    if (!literal(head) || !number(firings) || !literal(",\"cells\":[")) return false;
    pairs.clear();
    ends.clear();
    for (std::size_t h = 0; h < histograms; ++h) {
        // At h == cells the separator is the close of cells and the opening of maxima instead of a
        // comma. With no cells this happens at h 0.
        if (h == cells) {
            if (!literal("],\"maxima\":[")) return false;
        } else if (h && !literal(",")) {
            return false;
        }
        if (!literal("[")) return false;
        std::uint64_t runs = 0;
        for (bool first = true; !literal("]"); first = false) {
            std::int32_t level = 0;
            std::uint64_t count = 0;
            // `count > block - runs` refuses a sum beyond the block before adding it, so runs
            // cannot overflow. For example, block 10, runs 7 and count 4 return false.
            if ((!first && !literal(",")) || !number(level) || !literal(",") || !number(count) || count > block - runs)
                return false;
            runs += count;
            pairs.emplace_back(level, count);
        }
        // Every histogram counts each of the block's runs once: a grid cell holds one level per
        // run, and a maximum holds one per run.
        if (runs != block) return false;
        ends.push_back(pairs.size());
    }
    return literal("]}") && p == end;
}

// The error is placed at the start of the record, whichever part of it is wrong.
[[noreturn]] void refuse(std::string_view record, const std::string& message) {
    throw Failure(FailureCause::Content, message, record.data());
}

}  // namespace

// Writes without spaces, in the exact form readWrittenRun matches.
void runRecord(std::string& line, std::size_t condition, std::uint64_t run, const std::vector<std::int32_t>& values) {
    line = "{\"condition\":";
    appendJsonCount(line, condition);
    line += ",\"run\":";
    appendJsonCount(line, run);
    line += ",\"values\":[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) line += ',';
        appendLevel(line, values[i]);
    }
    line += "]}";
}

// Cells are written point by point, with each point's observables in order. This is the flat index
// point * observables + observable that addConditionRecord uses with cell(h).
void conditionRecord(std::string& line, std::size_t condition, const std::string& name, std::uint64_t runs,
                     const ItemBlock& block, const ConditionRuns& made) {
    const LevelStatistics& s = made.statistics;
    countsHead(line, condition, name, runs, block);
    appendJsonCount(line, made.firings);
    line += ",\"cells\":[";
    for (std::size_t p = 0; p < s.points(); ++p)
        for (std::size_t o = 0; o < s.observables(); ++o) {
            if (p || o) line += ',';
            appendHistogram(line, s.cell(o, p));
        }
    line += "],\"maxima\":[";
    for (std::size_t o = 0; o < s.observables(); ++o) {
        if (o) line += ',';
        appendHistogram(line, s.maxima(o));
    }
    line += "]}";
}

void readRunRecord(std::string_view record, std::size_t condition, std::uint64_t run, std::size_t width,
                   std::vector<std::int32_t>& values) {
    // Only text that differs from what runRecord writes reaches the general reader below.
    if (readWrittenRun(record, condition, run, width, values)) return;
    JsonReader r(record.data(), record.data() + record.size());
    // Cleared because a failed fast read may already have resized and filled `values`.
    values.clear();
    bool haveCondition = false, haveRun = false, haveValues = false;
    r.beginObject();
    std::string_view k;
    while (r.nextKey(k)) {
        if (k == "condition") {
            if (r.count() != condition) refuse(record, "a run of another condition where condition " +
                                                           std::to_string(condition) + "'s run " + std::to_string(run) + " comes next");
            haveCondition = true;
        } else if (k == "run") {
            const std::uint64_t n = r.count();
            if (n != run) refuse(record, "run " + std::to_string(n) + " where run " + std::to_string(run) + " comes next");
            haveRun = true;
        } else if (k == "values") {
            r.beginArray();
            while (r.nextItem()) values.push_back(readLevel(r));
            haveValues = true;
        } else {
            // Unknown keys are skipped, so a record with extra keys still loads.
            r.value();
        }
    }
    r.finish();
    if (!haveCondition || !haveRun || !haveValues)
        refuse(record, "run " + std::to_string(run) + " of condition " + std::to_string(condition) +
                           " comes next, and this is not a run's record");
    if (values.size() != width)
        refuse(record, "a run of " + std::to_string(values.size()) + " values where the job's have " + std::to_string(width));
}

void addConditionRecord(std::string_view record, std::size_t condition, const std::string& name, std::uint64_t runs,
                        const ItemBlock& block, ConditionRuns& into) {
    LevelStatistics& s = into.statistics;
    // `cells` counts the grid-cell histograms. A record holds cells + observables histograms in
    // all, with the maxima last.
    const std::size_t cells = s.points() * s.observables();
    {
        std::string head;
        countsHead(head, condition, name, runs, block);
        std::uint64_t firings = 0;
        std::vector<std::pair<std::int32_t, std::uint64_t>> pairs;
        std::vector<std::size_t> ends;
        // The fast read fills only the local `pairs` and `ends`. `into` is changed only after the
        // whole record has matched, so a failed fast read leaves it as it was for the general
        // reader.
        if (readWrittenCounts(record, head, cells + s.observables(), block.size(), firings, pairs, ends, cells)) {
            std::size_t k = 0;
            for (std::size_t h = 0; h < ends.size(); ++h) {
                // For h below cells, h is the flat cell index in written order; the rest are the
                // maxima, one per observable. ends[h] marks where histogram h's pairs stop in
                // `pairs`.
                LevelHistogram& histogram = h < cells ? s.cell(h) : s.maxima(h - cells);
                for (; k < ends[h]; ++k) histogram.add(pairs[k].first, pairs[k].second);
            }
            into.firings += firings;
            // The block's runs are counted once here, matching the counts just added to every
            // histogram.
            s.addRuns(block.size());
            into.runsDone += block.size();
            return;
        }
    }
    JsonReader r(record.data(), record.data() + record.size());
    // Each required key adds one to `seen`; unknown keys are skipped by r.value().
    unsigned seen = 0;
    std::size_t cellsRead = 0, maximaRead = 0;
    bool countsRight = true;
    r.beginObject();
    std::string_view k;
    while (r.nextKey(k)) {
        if (k == "condition") {
            ++seen;
            if (r.count() != condition)
                refuse(record, "another record where condition " + std::to_string(condition) + "'s counts come next");
        } else if (k == "name") {
            ++seen;
            if (r.string() != name) refuse(record, "a condition named otherwise than the job's condition " + name);
        } else if (k == "runs") {
            ++seen;
            if (r.count() != runs) refuse(record, "another number of runs than the job's " + std::to_string(runs));
        } else if (k == "begin") {
            ++seen;
            if (r.count() != block.begin) refuse(record, "a block that is not this shard's: it begins elsewhere than run " +
                                                             std::to_string(block.begin));
        } else if (k == "end") {
            ++seen;
            if (r.count() != block.end)
                refuse(record, "a block that is not this shard's: it ends elsewhere than run " + std::to_string(block.end));
        } else if (k == "firings") {
            ++seen;
            into.firings += r.count();
        } else if (k == "cells") {
            ++seen;
            r.beginArray();
            while (r.nextItem()) {
                if (cellsRead == cells) refuse(record, "more grid cells than the job's " + std::to_string(cells));
                // Each histogram must sum to the block size. countsRight keeps the refusal until
                // the record has been read, so a structural error is placed first.
                countsRight &= addHistogram(r, s.cell(cellsRead++)) == block.size();
            }
        } else if (k == "maxima") {
            ++seen;
            r.beginArray();
            while (r.nextItem()) {
                if (maximaRead == s.observables())
                    refuse(record, "more maxima than the job's " + std::to_string(s.observables()) + " observables");
                countsRight &= addHistogram(r, s.maxima(maximaRead++)) == block.size();
            }
        } else {
            r.value();
        }
    }
    r.finish();
    // The eight keys are condition, name, runs, begin, end, firings, cells and maxima.
    if (seen != 8) refuse(record, "condition " + std::to_string(condition) + "'s counts come next, and this record lacks some of their keys");
    if (cellsRead != cells || maximaRead != s.observables())
        refuse(record, "fewer grid cells or maxima than the job's " + std::to_string(cells) + " and " +
                           std::to_string(s.observables()));
    if (!countsRight) refuse(record, "counts that are not the block's " + std::to_string(block.size()) + " runs");
    s.addRuns(block.size());
    into.runsDone += block.size();
}

}  // namespace quorvel::experiment
