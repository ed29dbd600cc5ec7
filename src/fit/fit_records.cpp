/*
 * Writes and reads the line records of the fit's shards and merges the first stage's shards back
 * into one set of starts. A shard writes one JSON object per item of its block, either a start or
 * a profile walk, each keyed first by its index, then one counts record that ends the shard. The
 * shared reader dispatches on each record's first key. It requires item indices to follow one
 * another from the block's beginning, and the counts to come once, after the block's last item.
 * readStartsFolder loads and checks every partial of the first stage, hashes their bytes and
 * parses their records. gatherStarts then joins the parts in shard order, draws the start points
 * again and adds the shards' counts into the problem's.
 */
#include "fit/fit_records.h"

#include <algorithm>

#include "base/failure.h"
#include "base/folder_entries.h"
#include "base/json_text.h"
#include "base/sha256.h"
#include "base/version.h"

namespace quorvel::fit {
namespace {

[[noreturn]] void refuse(std::string_view record, const std::string& message) {
    // Placed at the first character of the offending record.
    throw Failure(FailureCause::Content, message, record.data());
}

// A shard's counts, the rest of the record after its first key.
void readCounts(JsonReader& r, std::string_view text, FitShardPart& part) {
    // Called once the frame has read the "evaluations" key, so seen starts at 1 for it.
    part.evaluations = r.count();
    // Each recognised key raises seen and an unknown key's value is skipped uncounted, so a record
    // whose recognised keys number other than five is refused.
    unsigned seen = 1;
    std::string_view k;
    while (r.nextKey(k)) {
        ++seen;
        if (k == "failures") part.failures = r.count();
        else if (k == "simulator-ns") part.simulatorNanos = r.count();
        else if (k == "conversion-ns") part.conversionNanos = r.count();
        else if (k == "notes") part.made.notes = r.strings();
        else --seen, r.value();
    }
    r.finish();
    if (seen != 5) refuse(text, "the shard's counts need evaluations, failures, simulator-ns, conversion-ns and notes");
}

std::vector<double> readNumbers(JsonReader& r) {
    std::vector<double> out;
    r.beginArray();
    while (r.nextItem()) out.push_back(r.number());
    return out;
}

void appendNumbers(std::string& out, const std::vector<double>& list) {
    // A compact JSON array with no spaces, the form readNumbers reads back.
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        appendJsonNumber(out, list[i]);
    }
    out += ']';
}

std::string countsRecord(const std::vector<std::string>& notes, const EvaluationCounts& counts) {
    // "evaluations" must come first: the reader tells a counts record from an item by its first
    // key.
    std::string line = "{\"evaluations\":";
    appendJsonCount(line, counts.evaluations.load());
    line += ",\"failures\":";
    appendJsonCount(line, counts.failures.load());
    line += ",\"simulator-ns\":";
    appendJsonCount(line, counts.simulatorNanos.load());
    line += ",\"conversion-ns\":";
    appendJsonCount(line, counts.conversionNanos.load());
    line += ",\"notes\":";
    appendJsonStrings(line, notes);
    line += '}';
    return line;
}

}  // namespace

std::vector<std::string> fitShardRecords(const FitStarts& made, const EvaluationCounts& counts) {
    std::vector<std::string> records;
    for (const StartResult& s : made.starts) {
        // "start" comes first because the reader dispatches on the first key; the start point
        // itself is not written, since the merge draws it again.
        std::string line = "{\"start\":";
        appendJsonCount(line, s.index);
        line += ",\"value\":";
        appendJsonNumber(line, s.result.value);
        line += ",\"evaluations\":";
        appendJsonCount(line, s.result.evaluations);
        line += ",\"status\":";
        appendJsonString(line, s.result.status);
        line += ",\"seconds\":";
        appendJsonNumber(line, s.seconds);
        line += ",\"best-at\":";
        appendJsonNumber(line, s.bestAt);
        line += ",\"x\":[";
        for (std::size_t i = 0; i < s.result.x.size(); ++i) {
            if (i) line += ',';
            appendJsonNumber(line, s.result.x[i]);
        }
        line += "]}";
        records.push_back(std::move(line));
    }
    records.push_back(countsRecord(made.notes, counts));
    return records;
}

namespace {

// The frame both kinds of shard share: the items of the block in order,
// each read by `readItem` once its index is checked, then the shard's
// counts, which end it.
template <typename ReadItem>
void readShardRecords(const ItemBlock& block, const std::string& kind, const std::vector<std::string_view>& records,
                      const char* file, FitShardPart& part, ReadItem readItem) {
    // The next index expected, from the block's first item onward.
    std::uint64_t next = block.begin;
    bool counted = false;
    for (const std::string_view& text : records) {
        // Any record after the counts is refused.
        if (counted) refuse(text, "a record after the shard's counts, which end it");
        JsonReader r(text.data(), text.data() + text.size());
        r.beginObject();
        std::string_view first;
        if (!r.nextKey(first)) refuse(text, "an empty record");
        if (first == kind) {
            const std::uint64_t index = r.count();
            // An index out of sequence is refused; with block [4, 8) and records 4, 5, 7, the
            // third gives "start 7 where start 6 comes next".
            if (index != next) {
                if (next >= block.end) refuse(text, kind + " " + std::to_string(index) + " beyond the block of its shard");
                refuse(text, kind + " " + std::to_string(index) + " where " + kind + " " + std::to_string(next) + " comes next");
            }
            readItem(r, text, index);
            ++next;
        } else if (first == "evaluations") {
            // The counts are accepted only once every item of the block has been read; for an
            // empty block they may be the first record.
            if (next != block.end)
                refuse(text, "the shard's counts before the last " + kind + " of its block, " + std::to_string(block.end - 1));
            readCounts(r, text, part);
            counted = true;
        } else {
            refuse(text, "a record that is neither a " + kind + " nor the shard's counts");
        }
    }
    // Without counts, an empty record list is placed at the file's first byte, and otherwise at
    // the last record.
    if (!counted) {
        if (records.empty()) throw Failure(FailureCause::Content, "a fit's shard without its records", file);
        refuse(records.back(), "the shard's records end without its counts");
    }
}

}  // namespace

FitShardPart readFitShard(const Shard& shard, std::size_t starts, const std::vector<std::string_view>& records,
                          const char* file) {
    FitShardPart part;
    readShardRecords(shardBlock(starts, shard), "start", records, file, part,
                     [&](JsonReader& r, std::string_view text, std::uint64_t index) {
                         StartResult s;
                         s.index = static_cast<std::size_t>(index);
                         std::string_view k;
                         // Starts at 1 for the "start" key; with six more recognised keys a
                         // complete record reaches 7.
                         unsigned seen = 1;
                         while (r.nextKey(k)) {
                             ++seen;
                             if (k == "value") s.result.value = r.number();
                             else if (k == "evaluations") s.result.evaluations = r.count();
                             else if (k == "status") s.result.status = r.string();
                             else if (k == "seconds") s.seconds = r.number();
                             else if (k == "best-at") s.bestAt = r.number();
                             else if (k == "x") s.result.x = readNumbers(r);
                             else --seen, r.value();
                         }
                         r.finish();
                         if (seen != 7) refuse(text, "a start needs its value, evaluations, status, seconds, best-at and x");
                         part.made.starts.push_back(std::move(s));
                     });
    return part;
}

std::vector<std::string> walkShardRecords(const std::vector<ProfileWalk>& walks, std::size_t first,
                                          const std::vector<std::string>& notes, const EvaluationCounts& counts) {
    std::vector<std::string> records;
    for (std::size_t k = 0; k < walks.size(); ++k) {
        const ProfileWalk& w = walks[k];
        std::string line = "{\"walk\":";
        // Walk indices are numbered from `first`, the shard's first walk; each point is written as
        // [scaled, value, parameters], pairing points[i] with at[i].
        appendJsonCount(line, first + k);
        line += ",\"end\":";
        appendJsonNumber(line, w.end);
        line += ",\"open\":";
        line += w.open ? "true" : "false";
        line += ",\"points\":[";
        for (std::size_t i = 0; i < w.points.size(); ++i) {
            if (i) line += ',';
            line += '[';
            appendJsonNumber(line, w.points[i].scaled);
            line += ',';
            appendJsonNumber(line, w.points[i].value);
            line += ',';
            appendNumbers(line, w.at[i]);
            line += ']';
        }
        line += "]}";
        records.push_back(std::move(line));
    }
    records.push_back(countsRecord(notes, counts));
    return records;
}

FitShardPart readWalkShard(const Shard& shard, std::size_t walks, const std::vector<std::string_view>& records,
                           const char* file) {
    FitShardPart part;
    readShardRecords(shardBlock(walks, shard), "walk", records, file, part,
                     [&](JsonReader& r, std::string_view text, std::uint64_t) {
                         std::string_view k;
                         ProfileWalk w;
                         unsigned seen = 1;
                         while (r.nextKey(k)) {
                             ++seen;
                             if (k == "end") w.end = r.number();
                             else if (k == "open") {
                                 // Read as a raw token and accepted only as the literal true or
                                 // false.
                                 const std::string_view v = r.value();
                                 if (v != "true" && v != "false") r.fail("expected true or false");
                                 w.open = v == "true";
                             } else if (k == "points") {
                                 r.beginArray();
                                 while (r.nextItem()) {
                                     r.beginArray();
                                     ProfilePoint point;
                                     // A point must be an array of exactly three items: two
                                     // numbers, then an array of numbers.
                                     if (!r.nextItem()) r.fail("a point needs its value, objective and parameters");
                                     point.scaled = r.number();
                                     if (!r.nextItem()) r.fail("a point needs its value, objective and parameters");
                                     point.value = r.number();
                                     if (!r.nextItem()) r.fail("a point needs its value, objective and parameters");
                                     w.at.push_back(readNumbers(r));
                                     if (r.nextItem()) r.fail("a point has its value, objective and parameters only");
                                     w.points.push_back(point);
                                 }
                             } else {
                                 --seen, r.value();
                             }
                         }
                         r.finish();
                         // The "walk" key plus end, open and points make 4.
                         if (seen != 4) refuse(text, "a walk needs its end, open and points");
                         part.walks.push_back(std::move(w));
                     });
    return part;
}

StartsFolder readStartsFolder(std::vector<PartialFile>& partials, const std::string& folder, const FitJob& job) {
    StartsFolder into;
    std::vector<std::string> names;
    const std::optional<std::vector<std::string>> entries = folderEntries(folder);
    if (!entries) throw Failure(FailureCause::CannotOpen, "cannot read the folder of the starts' partial files " + folder);
    // Only names longer than ".partial" that end in it and do not start with a dot are taken, as
    // paths under the folder.
    for (const std::string& name : *entries)
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0 && name[0] != '.')
            names.push_back(folder + "/" + name);
    if (names.empty())
        throw Failure(FailureCause::Content, "the folder " + folder + " holds no partial file of the starts");
    // Sorted by name so the reading order is fixed; orderShards then puts the files in shard
    // order.
    std::sort(names.begin(), names.end());
    partials.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) readPartial(partials[i], names[i]);
    orderShards(partials, quorvelVersion());
    // First-stage partials were written for the job without its second-stage fields, so those
    // fields are emptied before the job texts are compared.
    FitJob starts = job;
    starts.startsFrom.clear();
    starts.startsHash.clear();
    starts.walks = 0;
    const std::string text = fitJobText(starts);
    Sha256 hash;
    for (const PartialFile& p : partials) {
        // Both the program and the job text must match; the fault is placed at the fingerprint
        // when known, and otherwise at the file's start.
        if (p.header.program != fitProgram || p.header.job != text)
            throw Failure(FailureCause::Content,
                          "not a partial of this fit's starts: its job differs (other input files or options)",
                          p.fingerprintAt ? p.fingerprintAt : p.source->data());
        // Hashes every file's full bytes in shard order, so a different set or order of partials
        // gives a different hash.
        hash.add(p.source->data(), p.source->size());
    }
    into.hash = hash.hex();
    into.parts.resize(partials.size());
    for (std::size_t i = 0; i < partials.size(); ++i)
        into.parts[i] = readFitShard(partials[i].header.shard, job.inputs.starts, partials[i].records,
                                     partials[i].source->data());
    return into;
}

FitStarts gatherStarts(const FitProblem& problem, const FitJobInputs& inputs, std::vector<FitShardPart>& parts,
                       const std::vector<PartialFile>& partials) {
    const Box box{problem.lowerScaled(), problem.upperScaled()};
    // Drawn again from the same box, count and seed, so points[s.index] is the point from which
    // that start ran.
    const std::vector<std::vector<double>> points = latinHypercube(box, inputs.starts, inputs.seed);
    FitStarts made;
    EvaluationCounts& counts = problem.counts();
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        FitShardPart& part = parts[i];
        for (StartResult& s : part.made.starts) {
            // A start whose parameter count differs from the problem's is refused, placed at its
            // partial file's start.
            if (s.result.x.size() != box.lower.size())
                throw Failure(FailureCause::Content,
                              "start " + std::to_string(s.index) + " has " + std::to_string(s.result.x.size()) +
                                  " parameter values, where the fit has " + std::to_string(box.lower.size()),
                              partials[i].source->data());
            s.start = points[s.index];
            made.starts.push_back(std::move(s));
        }
        for (std::string& note : part.made.notes)
            if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(std::move(note));
        // The shards' counts are added into the problem's own counters, reachable here through the
        // const problem.
        counts.evaluations.fetch_add(part.evaluations);
        counts.failures.fetch_add(part.failures);
        counts.simulatorNanos.fetch_add(part.simulatorNanos);
        counts.conversionNanos.fetch_add(part.conversionNanos);
    }
    made.notes = std::move(notes);
    return made;
}

}  // namespace quorvel::fit
