/*
 * Writes the framed JSON-lines partial file of one shard, reads one back, and puts a set of them
 * in shard order for a merge. PartialWriter writes the header line when it is constructed, one
 * line per record(), and the end line with the record count from finish(). readPartial splits the
 * loaded bytes into lines, checks the header through readHeader and the end line, and keeps the
 * records as views into the Source's bytes. orderShards then holds every header against the first
 * one's and against the running build, sorts by shard index and refuses duplicates and gaps. Each
 * refusal points into a file's bytes so the Failure can be placed there.
 */
#include "base/partial_file.h"

#include <algorithm>
#include <cstring>

#include "base/failure.h"
#include "base/json_text.h"
#include "base/printable.h"

namespace quorvel {

PartialWriter::PartialWriter(std::ostream& out, const PartialHeader& h) : out_(out) {
    std::string line = "{\"format\":";
    appendJsonString(line, partialFormat);
    line += ",\"version\":";
    appendJsonCount(line, partialFormatVersion);
    line += ",\"program\":";
    appendJsonString(line, h.program);
    line += ",\"build\":";
    appendJsonString(line, h.build);
    line += ",\"shard\":";
    appendJsonCount(line, h.shard.index);
    line += ",\"shards\":";
    appendJsonCount(line, h.shard.count);
    line += ",\"fingerprint\":";
    appendJsonString(line, h.fingerprint);
    line += ",\"job\":";
    // The job text is appended as it is, not escaped: it must already be one JSON value without a
    // newline, or the header stops being one line.
    line += h.job;
    line += "}\n";
    out_ << line;
}

void PartialWriter::record(std::string_view line) {
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.put('\n');
    // The end line's K is this count of calls; readPartial compares it with the lines between
    // header and end, so a line holding a newline of its own would not match.
    ++records_;
}

void PartialWriter::finish() {
    std::string line = "{\"end\":";
    appendJsonString(line, partialFormat);
    line += ",\"records\":";
    appendJsonCount(line, records_);
    line += "}\n";
    out_ << line;
    // The flush makes any write failure show in the stream's state, which the caller checks.
    out_.flush();
}

namespace {

std::string named(const PartialFile& p) { return printable(p.source->path()); }

// A null place falls back to the start of the file, so every refusal is placed somewhere in its
// bytes.
[[noreturn]] void refuse(const PartialFile& p, const char* where, const std::string& message) {
    throw Failure(FailureCause::Content, message, where ? where : p.source->data());
}

void readHeader(PartialFile& p, const char* begin, const char* end) {
    JsonReader r(begin, end);
    PartialHeader& h = p.header;
    // One flag per required key; the fingerprint has none, because fingerprintAt being set doubles
    // as its flag.
    bool format = false, version = false, program = false, build = false, shard = false, shards = false,
         job = false;
    const char* shardAt = begin;
    r.beginObject();
    std::string_view key;
    // Keys may come in any order; a key given twice is read twice and the later value wins.
    while (r.nextKey(key)) {
        const char* at = r.position();
        if (key == "format") {
            if (r.string() != partialFormat) refuse(p, at, "not a partial file of a quorvel job");
            format = true;
        } else if (key == "version") {
            const std::uint64_t v = r.count();
            if (v != partialFormatVersion)
                refuse(p, at, "written in version " + std::to_string(v) + " of the partial format; this build reads version " +
                                  std::to_string(partialFormatVersion));
            version = true;
        } else if (key == "program") {
            h.program = r.string();
            program = true;
        } else if (key == "build") {
            h.build = r.string();
            build = true;
        } else if (key == "shard") {
            shardAt = at;
            h.shard.index = r.count();
            shard = true;
        } else if (key == "shards") {
            h.shard.count = r.count();
            shards = true;
        } else if (key == "fingerprint") {
            // The place is taken before the string is read, so it points at the value; orderShards
            // places a fingerprint mismatch there.
            p.fingerprintAt = r.position();
            h.fingerprint = r.string();
        } else if (key == "job") {
            h.job = std::string(r.value());
            job = true;
        } else {
            // An unknown key's value is skipped, so a header with extra keys still reads.
            r.value();  // a later minor addition: read past it
        }
    }
    r.finish();
    if (!format) refuse(p, begin, "not a partial file of a quorvel job: its first line names no format");
    if (!version || !program || !build || !shard || !shards || !p.fingerprintAt || !job)
        refuse(p, begin, "the header lacks one of version, program, build, shard, shards, fingerprint and job");
    // The same range parseShard accepts: 0 <= index < count <= maxShards.
    if (h.shard.count == 0 || h.shard.count > maxShards || h.shard.index >= h.shard.count)
        refuse(p, shardAt, "shard " + std::to_string(h.shard.index) + " of " + std::to_string(h.shard.count) +
                               " is no shard: the index must be below the count, and the count from 1 to " +
                               std::to_string(maxShards));
}

}  // namespace

void readPartial(PartialFile& p, const std::string& path) {
    p.source = std::make_unique<Source>(path);
    p.source->load();
    const char* begin = p.source->data();
    const char* end = begin + p.source->size();
    // Refused before splitting, because with no lines the header read below would have no first
    // line to use.
    if (begin == end) throw Failure(FailureCause::Content, printable(path) + ": an empty file, not a partial file of a quorvel job");
    std::vector<std::string_view> lines;
    for (const char* at = begin; at < end;) {
        // Lines are split on '\n' as views into the Source's bytes; nothing is copied.
        const char* nl = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (!nl) {
            // The header is read before refusing a cut-off file, from the whole text when no
            // newline exists yet, so a file of another kind gets the format refusal rather than
            // the cut-off one.
            readHeader(p, begin, lines.empty() ? end : begin + lines[0].size());
            refuse(p, at, "cut off: the last line has no end (the file was not written whole)");
        }
        lines.emplace_back(at, static_cast<std::size_t>(nl - at));
        at = nl + 1;
    }
    // Here every line ended with a newline, and the empty-file check above guarantees at least one
    // line.
    readHeader(p, lines[0].data(), lines[0].data() + lines[0].size());
    const std::string_view last = lines.back();
    bool ended = false;
    std::uint64_t records = 0;
    // The end line counts only when there is more than a header and the last line starts exactly
    // with {"end":; a header-only file leaves ended false and is refused as cut off.
    if (lines.size() > 1 && last.rfind("{\"end\":", 0) == 0) {
        JsonReader r(last.data(), last.data() + last.size());
        r.beginObject();
        std::string_view key;
        while (r.nextKey(key)) {
            // The end value must be the format name; a missing "records" leaves the count at 0.
            if (key == "end") ended = r.string() == partialFormat;
            else if (key == "records") records = r.count();
            else r.value();
        }
        r.finish();
    }
    if (!ended)
        refuse(p, last.data(), "cut off: the file does not end with its end line (the shard did not finish writing it)");
    // Header and end line are not records: 5 lines must count 3. At least two lines exist here,
    // since ended needs more than one.
    if (records != lines.size() - 2)
        refuse(p, last.data(), "cut off or joined: the end line counts " + std::to_string(records) +
                                   " records, the file holds " + std::to_string(lines.size() - 2));
    // The records are views into p.source and stay valid only while it lives.
    p.records.assign(lines.begin() + 1, lines.end() - 1);
}

void orderShards(std::vector<PartialFile>& partials, const std::string& build) {
    // An empty list is a usage failure, not a content one, since no file exists to place it in.
    if (partials.empty()) throw Failure(FailureCause::Usage, "no partial files given");
    const PartialFile& first = partials.front();
    for (const PartialFile& p : partials) {
        const PartialHeader& h = p.header;
        // Each partial, the first included, is held against the first; the build alone is held
        // against the argument instead.
        if (h.program != first.header.program)
            refuse(p, nullptr, "a partial of " + printable(h.program) + "'s job, where " + named(first) + " is one of " +
                                   printable(first.header.program) + "'s");
        if (h.build != build)
            refuse(p, nullptr, "written by quorvel " + printable(h.build) + ", and this is quorvel " + build +
                                   ": shards merge only with the build that made them");
        if (h.shard.count != first.header.shard.count)
            refuse(p, nullptr, "one of " + std::to_string(h.shard.count) + " shards, where " + named(first) + " is one of " +
                                   std::to_string(first.header.shard.count));
        // Equal job descriptions with different fingerprints mean the difference lies in the input
        // files or bytes, which the parenthesis says.
        if (h.fingerprint != first.header.fingerprint)
            refuse(p, p.fingerprintAt,
                   "a shard of another job than " + named(first) + "'s: its fingerprint differs (" +
                       (h.job == first.header.job ? "the same options, but other input files or bytes"
                                                  : "other input files or options") +
                       ")");
    }
    // A stable sort keeps files of one index in the given order, so the duplicate message names
    // the earlier given file as the other copy.
    std::stable_sort(partials.begin(), partials.end(),
                     [](const PartialFile& a, const PartialFile& b) { return a.header.shard.index < b.header.shard.index; });
    // After sorting, any duplicate indexes sit next to each other.
    for (std::size_t i = 1; i < partials.size(); ++i)
        if (partials[i].header.shard.index == partials[i - 1].header.shard.index)
            refuse(partials[i], nullptr,
                   "shard " + std::to_string(partials[i].header.shard.index) + " of " +
                       std::to_string(first.header.shard.count) + " given twice: " + named(partials[i - 1]) + " is that shard too");
    std::string missing;
    std::size_t count = 0;
    std::uint64_t expected = 0;
    // Counts every missing index in [from, to) but lists only the first ten. With 5 shards and
    // indexes 0 and 3 given: note(0,0), note(1,3) adds 1 and 2, and the final note(4,5) adds 4,
    // giving "shards 1, 2, 4 of 5 missing".
    auto note = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t s = from; s < to; ++s, ++count)
            if (count < 10) missing += (missing.empty() ? "" : ", ") + std::to_string(s);
    };
    for (const PartialFile& p : partials) {
        note(expected, p.header.shard.index);
        expected = p.header.shard.index + 1;
    }
    // Catches the gap after the highest index given.
    note(expected, first.header.shard.count);
    if (count)
        throw Failure(FailureCause::Content,
                      (count == 1 ? "shard " : "shards ") + missing + (count > 10 ? ", ..." : "") + " of " +
                          std::to_string(first.header.shard.count) + " missing: the job of " + named(first) + " has " +
                          std::to_string(first.header.shard.count) + " shards, and " + std::to_string(partials.size()) +
                          (partials.size() == 1 ? " was" : " were") + " given");
}

}  // namespace quorvel
