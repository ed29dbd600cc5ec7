/*
 * Writes and reads the JSON records through which the shards of a job split over processes hand
 * over their runs, and merges them. A ShardRecorder writes one record per job with its kind, total
 * runs and block [begin, end); a simulate job's record is followed by one record per run.
 * readShard parses one shard's records into a ShardPart, checking their order and that each block
 * is the one shardBlock gives for that shard. ShardReplay::add then folds the parts into per-job
 * totals, starting with shard 0 and in the order of their blocks. finish checks that every job is
 * fully covered, and take hands a job to the query that asks for it.
 */
#include "verify/stochastic/run_shards.h"

#include <algorithm>

#include "base/failure.h"
#include "base/json_text.h"

namespace quorvel::stochastic {
namespace {

// The names written under "kind"; readShard maps the same three strings back, and "?" can only
// come from a value outside the enum.
const char* kindName(ShardedKind kind) {
    switch (kind) {
    case ShardedKind::Simulate: return "simulate";
    case ShardedKind::Probability: return "Pr";
    case ShardedKind::Reach: return "reach";
    }
    return "?";
}

// Overwrites `line` and leaves the object open for the caller's own keys and closing brace, e.g.
// job 2, Pr, 1000 runs, block 250..500 gives
// {"job":2,"kind":"Pr","runs":1000,"begin":250,"end":500.
void beginRecord(std::string& line, std::size_t job, ShardedKind kind, std::uint64_t runs, const ItemBlock& b) {
    line = "{\"job\":";
    appendJsonCount(line, job);
    line += ",\"kind\":";
    appendJsonString(line, kindName(kind));
    line += ",\"runs\":";
    appendJsonCount(line, runs);
    line += ",\"begin\":";
    appendJsonCount(line, b.begin);
    line += ",\"end\":";
    appendJsonCount(line, b.end);
}

}  // namespace

// The width stored here is what readShard checks each following run record's values against; the
// runs themselves come later as separate records from simulateRun.
void ShardRecorder::simulateBlock(std::size_t job, std::uint64_t runs, std::size_t width, const ItemBlock& b) {
    beginRecord(line_, job, ShardedKind::Simulate, runs, b);
    line_ += ",\"width\":";
    appendJsonCount(line_, width);
    line_ += '}';
    writer_.record(line_);
}

// A run record has "run" and no "kind", and readShard attaches it to the last simulate job record.
// So these must follow that job's simulateBlock record, one per run, counting up from the block's
// begin.
void ShardRecorder::simulateRun(std::size_t job, std::uint64_t run, const SimulatedRun& r) {
    line_ = "{\"job\":";
    appendJsonCount(line_, job);
    line_ += ",\"run\":";
    appendJsonCount(line_, run);
    line_ += ",\"firings\":";
    appendJsonCount(line_, r.firings);
    line_ += ",\"times\":[";
    for (std::size_t i = 0; i < r.trajectory.times.size(); ++i) {
        if (i) line_ += ',';
        appendJsonNumber(line_, r.trajectory.times[i]);
    }
    line_ += "],\"values\":[";
    for (std::size_t i = 0; i < r.trajectory.values.size(); ++i) {
        if (i) line_ += ',';
        appendJsonNumber(line_, r.trajectory.values[i]);
    }
    line_ += "]}";
    writer_.record(line_);
}

// A Pr shard records only sums over its block, which ShardReplay::add adds across shards.
void ShardRecorder::probability(std::size_t job, std::uint64_t runs, const ItemBlock& b, std::uint64_t successes,
                                std::uint64_t firings) {
    beginRecord(line_, job, ShardedKind::Probability, runs, b);
    line_ += ",\"successes\":";
    appendJsonCount(line_, successes);
    line_ += ",\"firings\":";
    appendJsonCount(line_, firings);
    line_ += '}';
    writer_.record(line_);
}

void ShardRecorder::reach(std::size_t job, std::uint64_t runs, const ItemBlock& b, const ReachShare& share) {
    beginRecord(line_, job, ShardedKind::Reach, runs, b);
    // When both are set, only "found" is written.
    if (share.found) {
        line_ += ",\"found\":{\"run\":";
        appendJsonCount(line_, share.run);
        line_ += ",\"time\":";
        appendJsonNumber(line_, share.when);
        line_ += ",\"firings\":";
        appendJsonCount(line_, share.firings);
        line_ += '}';
    } else if (share.failure) {
        line_ += ",\"failure\":";
        appendJsonString(line_, *share.failure);
    }
    line_ += '}';
    writer_.record(line_);
}

// Runs are stored flat: rowEnds[k] ends run k's rows in `times` and the previous entry starts
// them, with `width` values per row. For example, width 3 and rowEnds {4, 6} give run 1
// times[4..6) and values[12..18).
void SimulatedBlock::copyRun(std::size_t k, SimulatedRun& out) const {
    const std::size_t begin = k ? rowEnds[k - 1] : 0;
    const std::size_t end = rowEnds[k];
    out.trajectory.width = width;
    out.trajectory.times.assign(times.begin() + static_cast<std::ptrdiff_t>(begin),
                                times.begin() + static_cast<std::ptrdiff_t>(end));
    out.trajectory.values.assign(values.begin() + static_cast<std::ptrdiff_t>(begin * width),
                                 values.begin() + static_cast<std::ptrdiff_t>(end * width));
    out.firings = firings[k];
}

namespace {

// Every key a record may have; which ones it must have depends on its kind.
struct Record {
    // A key that is absent leaves its optional empty; readShard decides per kind which ones are
    // required.
    std::optional<std::uint64_t> job, run, runs, begin, end, width, successes, firings;
    std::optional<std::string> kind, failure;
    std::optional<ReachShare> found;
    // How many numbers this record appended, so that readShard can check values == times * width.
    std::size_t times = 0, values = 0;  // how many were appended to the block
    bool hasTimes = false, hasValues = false;
};

// Appends the array's numbers to `into` and returns how many were added; an empty array adds none.
std::size_t readNumbers(JsonReader& r, std::vector<double>& into) {
    const std::size_t before = into.size();
    r.beginArray();
    while (r.nextItem()) into.push_back(r.number());
    return into.size() - before;
}

// A run's numbers go to the end of `block` (when given).
Record readRecord(std::string_view text, SimulatedBlock* block) {
    // Unknown keys are skipped with r.value(). "times" and "values" are only read into a block
    // when one is given, so a stray run record still parses and readShard refuses it by its "run"
    // key.
    JsonReader r(text.data(), text.data() + text.size());
    Record rec;
    r.beginObject();
    std::string_view key;
    while (r.nextKey(key)) {
        if (key == "job") rec.job = r.count();
        else if (key == "run") rec.run = r.count();
        else if (key == "runs") rec.runs = r.count();
        else if (key == "begin") rec.begin = r.count();
        else if (key == "end") rec.end = r.count();
        else if (key == "width") rec.width = r.count();
        else if (key == "successes") rec.successes = r.count();
        else if (key == "firings") rec.firings = r.count();
        else if (key == "kind") rec.kind = r.string();
        else if (key == "failure") rec.failure = r.string();
        else if ((key == "times" || key == "values") && block) {
            // A second array would be appended to the block after the first, so a repeated key is
            // refused.
            if (key == "times" ? rec.hasTimes : rec.hasValues) r.fail("a run's numbers given twice");
            if (key == "times") rec.times = readNumbers(r, block->times), rec.hasTimes = true;
            else rec.values = readNumbers(r, block->values), rec.hasValues = true;
        } else if (key == "found") {
            // A "found" object must have all three of run, time and firings; any other inner key
            // is skipped.
            ReachShare share;
            share.found = true;
            bool run = false, time = false, firings = false;
            r.beginObject();
            std::string_view inner;
            while (r.nextKey(inner)) {
                if (inner == "run") share.run = r.count(), run = true;
                else if (inner == "time") share.when = r.number(), time = true;
                else if (inner == "firings") share.firings = r.count(), firings = true;
                else r.value();
            }
            if (!run || !time || !firings) r.fail("\"found\" needs its run, time and firings");
            rec.found = share;
        } else r.value();
    }
    r.finish();
    return rec;
}

[[noreturn]] void refuse(std::string_view record, const std::string& message) {
    // The record's own text pointer becomes the failure's place.
    throw Failure(FailureCause::Content, message, record.data());
}

}  // namespace

// Records of one shard come as job records numbered 0, 1, 2 and so on. Each simulate job record is
// followed directly by exactly its block's run records, in order.
ShardPart readShard(const Shard& shard, const std::vector<std::string_view>& records) {
    // The numbers the records after `from` can hold at most; counted once.
    std::vector<std::size_t> commasAfter;
    // commasAfter[i] counts, for records i onward, each record's commas plus one, which bounds the
    // numbers those records hold. It is filled on first use. `from` must be an element of `all`
    // itself, because its index comes from address arithmetic. For example, two later records with
    // 2 and 5 commas give 3 + 6 = 9.
    auto numbersAfter = [&](const std::vector<std::string_view>& all, const std::string_view& from) {
        if (commasAfter.empty()) {
            commasAfter.assign(all.size() + 1, 0);
            for (std::size_t i = all.size(); i-- > 0;)
                commasAfter[i] = commasAfter[i + 1] + 1 +
                                 static_cast<std::size_t>(std::count(all[i].begin(), all[i].end(), ','));
        }
        const std::size_t at = static_cast<std::size_t>(&from - all.data());
        return commasAfter[at + 1];
    };
    ShardPart part;
    part.shard = shard;
    // Points into part.pieces. It is set only after a push_back and cleared by closeOpen before
    // the next one, so it never outlives a reallocation.
    ShardPart::Piece* open = nullptr;  // a simulate job whose runs come
    auto closeOpen = [&](std::string_view at) {
        // A simulate block is complete only when it holds exactly end - begin runs; this is
        // checked when a non-run record follows it or the records end.
        if (open && open->block.begin + open->simulated.size() != open->block.end)
            refuse(at, "the block of the simulate job before lacks runs");
        open = nullptr;
    };
    for (const std::string_view& text : records) {
        Record rec = readRecord(text, open ? &open->simulated : nullptr);
        if (!rec.job) refuse(text, "a record without its job");
        if (rec.run) {
            // The run must belong to the last piece, and that piece must be the open simulate job.
            if (!open || *rec.job + 1 != part.pieces.size()) refuse(text, "a run outside the block of its simulate job");
            const std::uint64_t next = open->block.begin + open->simulated.size();
            if (*rec.run != next)
                refuse(text, "run " + std::to_string(*rec.run) + " where run " + std::to_string(next) + " comes next");
            if (*rec.run >= open->block.end) refuse(text, "a run beyond the block of its shard");
            if (!rec.hasTimes || !rec.hasValues || !rec.firings) refuse(text, "a run needs its firings, times and values");
            SimulatedBlock& b = open->simulated;
            // With width 3, a run of 4 rows must have exactly 12 values.
            if (rec.values != rec.times * b.width)
                refuse(text, "a run of " + std::to_string(rec.times) + " rows needs " + std::to_string(rec.times * b.width) +
                                 " values, not " + std::to_string(rec.values));
            // Taken after the run's times were appended, so it is the end of this run's rows, as
            // copyRun expects.
            b.rowEnds.push_back(b.times.size());
            b.firings.push_back(*rec.firings);
            continue;
        }
        // Any record without "run" ends the open simulate block.
        closeOpen(text);
        if (*rec.job != part.pieces.size())
            refuse(text, "job " + std::to_string(*rec.job) + " where job " + std::to_string(part.pieces.size()) + " comes next");
        if (!rec.kind || !rec.runs || !rec.begin || !rec.end) refuse(text, "a job needs its kind, runs, begin and end");
        ShardPart::Piece piece;
        piece.record = text;
        if (*rec.kind == "simulate") piece.kind = ShardedKind::Simulate;
        else if (*rec.kind == "Pr") piece.kind = ShardedKind::Probability;
        else if (*rec.kind == "reach") piece.kind = ShardedKind::Reach;
        else refuse(text, "a job of an unknown kind");
        piece.runs = *rec.runs;
        // The block is recomputed from the runs and the shard; the record's begin and end must
        // only agree with it.
        piece.block = shardBlock(piece.runs, shard);
        if (*rec.begin != piece.block.begin || *rec.end != piece.block.end)
            refuse(text, "runs " + std::to_string(*rec.begin) + " to " + std::to_string(*rec.end) + " are not shard " +
                             std::to_string(shard.index) + "'s block of this job");
        switch (piece.kind) {
        case ShardedKind::Simulate:
            if (!rec.width) refuse(text, "a simulate job needs its width");
            piece.width = static_cast<std::size_t>(*rec.width);
            piece.simulated.width = piece.width;
            // Room for every number of the shard's records after this one
            // (one more than their commas), so that the arrays never move
            // as they grow; a shard of several simulate jobs over-reserves
            // by what the later jobs hold, of which no page is touched.
            piece.simulated.times.reserve(numbersAfter(records, text));
            piece.simulated.values.reserve(numbersAfter(records, text));
            break;
        case ShardedKind::Probability:
            // Successes may not exceed the block's run count: block 250..500 allows at most 250.
            if (!rec.successes || !rec.firings || *rec.successes > piece.block.size())
                refuse(text, "a Pr job needs its successes, at most its runs, and firings");
            piece.successes = *rec.successes;
            piece.firings = *rec.firings;
            break;
        case ShardedKind::Reach:
            // The run found must lie inside [begin, end) of this shard's block.
            if (rec.found && (rec.found->run < piece.block.begin || rec.found->run >= piece.block.end))
                refuse(text, "a run found outside its block");
            if (rec.found) piece.reach = *rec.found;
            else if (rec.failure) piece.reach.failure = rec.failure;
            break;
        }
        part.pieces.push_back(std::move(piece));
        if (part.pieces.back().kind == ShardedKind::Simulate) open = &part.pieces.back();
    }
    // Closes a simulate job that ends the records; an empty record list gives a part with no
    // pieces.
    if (!records.empty()) closeOpen(records.back());
    return part;
}

// Shard 0 defines the jobs' kinds, runs and widths, so it must be added first. Every later shard
// must record the same jobs in the same places.
void ShardReplay::add(ShardPart part) {
    if (part.shard.index == 0) {
        for (const ShardPart::Piece& piece : part.pieces) {
            jobs_.emplace_back();
            jobs_.back().kind = piece.kind;
            jobs_.back().runs = piece.runs;
            jobs_.back().width = piece.width;
        }
    }
    if (part.pieces.size() != jobs_.size())
        throw Failure(FailureCause::Content, "shard " + std::to_string(part.shard.index) + " recorded " +
                                                 std::to_string(part.pieces.size()) + " jobs, the first shard " +
                                                 std::to_string(jobs_.size()));
    for (std::size_t j = 0; j < jobs_.size(); ++j) {
        ShardPart::Piece& piece = part.pieces[j];
        ShardedJob& job = jobs_[j];
        if (job.kind != piece.kind || job.runs != piece.runs || job.width != piece.width)
            refuse(piece.record, "not the job the first shard recorded in this place");
        // Each job's `covered` grows block by block, so shards must come in block order without
        // gaps: after shard 0's 0..250, the next must begin at 250.
        if (job.covered != piece.block.begin) refuse(piece.record, "a block that does not follow the shard before");
        switch (piece.kind) {
        case ShardedKind::Simulate:
            // Simulate blocks are kept whole, one per shard, in run order.
            job.simulated.push_back(std::move(piece.simulated));
            break;
        case ShardedKind::Probability:
            job.successes += piece.successes;
            job.firings += piece.firings;
            break;
        case ShardedKind::Reach:
            // Once a share is decided, shares from later blocks are dropped, so the decided share
            // from the earliest block wins.
            if (!job.reach.decided()) job.reach = piece.reach;
            break;
        }
        job.covered = piece.block.end;
    }
}

// Meant to be called after every shard was added: any job whose blocks end short of its run count
// is refused.
void ShardReplay::finish() const {
    for (std::size_t j = 0; j < jobs_.size(); ++j)
        if (jobs_[j].covered != jobs_[j].runs)
            throw Failure(FailureCause::Content, "the shards cover " + std::to_string(jobs_[j].covered) + " of job " +
                                                     std::to_string(j) + "'s " + std::to_string(jobs_[j].runs) + " runs");
}

// Jobs are taken by position, and the query's kind and run count, plus the width for simulate,
// must match what shard 0 recorded there.
ShardedJob& ShardReplay::take(std::size_t job, ShardedKind kind, std::uint64_t runs, std::size_t width) {
    if (job >= jobs_.size() || jobs_[job].kind != kind || jobs_[job].runs != runs ||
        (kind == ShardedKind::Simulate && jobs_[job].width != width))
        throw Failure(FailureCause::Content, std::string("the shards did not record this query's ") + kindName(kind) +
                                                 " runs as job " + std::to_string(job) + " (" + std::to_string(runs) + " runs)");
    return jobs_[job];
}

}  // namespace quorvel::stochastic
