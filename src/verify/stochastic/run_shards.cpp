#include "verify/stochastic/run_shards.h"

#include "base/failure.h"
#include "base/json_text.h"

namespace quorvel::stochastic {
namespace {

const char* kindName(ShardedKind kind) {
    switch (kind) {
    case ShardedKind::Simulate: return "simulate";
    case ShardedKind::Probability: return "Pr";
    case ShardedKind::Reach: return "reach";
    }
    return "?";
}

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

void ShardRecorder::simulateBlock(std::size_t job, std::uint64_t runs, std::size_t width, const ItemBlock& b) {
    beginRecord(line_, job, ShardedKind::Simulate, runs, b);
    line_ += ",\"width\":";
    appendJsonCount(line_, width);
    line_ += '}';
    writer_.record(line_);
}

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

namespace {

// Every key a record may have; which ones it must have depends on its kind.
struct Record {
    std::optional<std::uint64_t> job, run, runs, begin, end, width, successes, firings;
    std::optional<std::string> kind, failure;
    std::optional<ReachShare> found;
    Trajectory trajectory;
    bool hasTimes = false, hasValues = false;
};

void readNumbers(JsonReader& r, std::vector<double>& into) {
    r.beginArray();
    while (r.nextItem()) into.push_back(r.number());
}

Record readRecord(std::string_view text) {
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
        else if (key == "times") readNumbers(r, rec.trajectory.times), rec.hasTimes = true;
        else if (key == "values") readNumbers(r, rec.trajectory.values), rec.hasValues = true;
        else if (key == "found") {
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
    throw Failure(FailureCause::Content, message, record.data());
}

}  // namespace

void ShardReplay::add(const Shard& shard, const std::vector<std::string_view>& records) {
    std::size_t next = 0;       // the job this shard is to begin next
    ShardedJob* open = nullptr; // a simulate job whose runs come
    std::uint64_t openEnd = 0;
    for (std::string_view text : records) {
        Record rec = readRecord(text);
        if (!rec.job) refuse(text, "a record without its job");
        if (rec.run) {
            if (!open || *rec.job + 1 != next) refuse(text, "a run outside the block of its simulate job");
            if (*rec.run != open->covered) refuse(text, "run " + std::to_string(*rec.run) + " where run " +
                                                            std::to_string(open->covered) + " comes next");
            if (*rec.run >= openEnd) refuse(text, "a run beyond the block of its shard");
            if (!rec.hasTimes || !rec.hasValues || !rec.firings) refuse(text, "a run needs its firings, times and values");
            Trajectory& t = rec.trajectory;
            t.width = open->width;
            if (t.values.size() != t.times.size() * t.width)
                refuse(text, "a run of " + std::to_string(t.times.size()) + " rows needs " +
                                 std::to_string(t.times.size() * t.width) + " values, not " + std::to_string(t.values.size()));
            open->simulated.push_back(SimulatedRun{std::move(t), *rec.firings});
            ++open->covered;
            continue;
        }
        if (open && open->covered != openEnd) refuse(text, "the block before this record lacks runs");
        open = nullptr;
        if (*rec.job != next) refuse(text, "job " + std::to_string(*rec.job) + " where job " + std::to_string(next) + " comes next");
        if (!rec.kind || !rec.runs || !rec.begin || !rec.end) refuse(text, "a job needs its kind, runs, begin and end");
        ShardedKind kind;
        if (*rec.kind == "simulate") kind = ShardedKind::Simulate;
        else if (*rec.kind == "Pr") kind = ShardedKind::Probability;
        else if (*rec.kind == "reach") kind = ShardedKind::Reach;
        else refuse(text, "a job of an unknown kind");
        if (shard.index == 0) {
            if (next != jobs_.size()) refuse(text, "a job out of order");
            jobs_.push_back(ShardedJob{});
            jobs_.back().kind = kind;
            jobs_.back().runs = *rec.runs;
            if (rec.width) jobs_.back().width = static_cast<std::size_t>(*rec.width);
        }
        if (next >= jobs_.size()) refuse(text, "a job the first shard does not have");
        ShardedJob& job = jobs_[next++];
        if (job.kind != kind || job.runs != *rec.runs || (kind == ShardedKind::Simulate && (!rec.width || *rec.width != job.width)))
            refuse(text, "not the job the first shard recorded in this place");
        const ItemBlock block = shardBlock(job.runs, shard);
        if (*rec.begin != block.begin || *rec.end != block.end || job.covered != block.begin)
            refuse(text, "runs " + std::to_string(*rec.begin) + " to " + std::to_string(*rec.end) + " are not shard " +
                             std::to_string(shard.index) + "'s block of this job");
        switch (kind) {
        case ShardedKind::Simulate:
            open = &job;
            openEnd = block.end;
            continue;
        case ShardedKind::Probability:
            if (!rec.successes || !rec.firings || *rec.successes > block.size())
                refuse(text, "a Pr job needs its successes, at most its runs, and firings");
            job.successes += *rec.successes;
            job.firings += *rec.firings;
            break;
        case ShardedKind::Reach:
            if (rec.found && (rec.found->run < block.begin || rec.found->run >= block.end))
                refuse(text, "a run found outside its block");
            if (!job.reach.decided()) {
                if (rec.found) job.reach = *rec.found;
                else if (rec.failure) job.reach.failure = rec.failure;
            }
            break;
        }
        job.covered = block.end;
    }
    if (open && open->covered != openEnd)
        refuse(records.back(), "the last block lacks runs");
    if (next != jobs_.size())
        throw Failure(FailureCause::Content, "shard " + std::to_string(shard.index) + " recorded " + std::to_string(next) +
                                                 " jobs, the first shard " + std::to_string(jobs_.size()));
}

void ShardReplay::finish() const {
    for (std::size_t j = 0; j < jobs_.size(); ++j)
        if (jobs_[j].covered != jobs_[j].runs)
            throw Failure(FailureCause::Content, "the shards cover " + std::to_string(jobs_[j].covered) + " of job " +
                                                     std::to_string(j) + "'s " + std::to_string(jobs_[j].runs) + " runs");
}

ShardedJob& ShardReplay::take(std::size_t job, ShardedKind kind, std::uint64_t runs, std::size_t width) {
    if (job >= jobs_.size() || jobs_[job].kind != kind || jobs_[job].runs != runs ||
        (kind == ShardedKind::Simulate && jobs_[job].width != width))
        throw Failure(FailureCause::Content, std::string("the shards did not record this query's ") + kindName(kind) +
                                                 " runs as job " + std::to_string(job) + " (" + std::to_string(runs) + " runs)");
    return jobs_[job];
}

}  // namespace quorvel::stochastic
