/*
 * Builds, writes and reads back a verification job as one JSON object. describeJob copies the file
 * paths, their digests and the answer-deciding options, jobText writes them as 22 keys in a fixed
 * order, and readJob parses such text into a job again. readJob counts the known keys it reads and
 * rejects text that does not yield exactly 22.
 */
#include "verify/answer/verify_job.h"

#include "base/failure.h"
#include "base/json_text.h"

namespace quorvel::verify {
namespace {

// Assumes out already starts with "{": anything after it means an earlier key exists, so a comma
// is put first.
void key(std::string& out, const char* name) {
    out += out.size() > 1 ? ",\"" : "\"";
    out += name;
    out += "\":";
}

// Any method other than exact or runs is written as "auto".
const char* methodName(Method method) {
    switch (method) {
    case Method::Exact: return "exact";
    case Method::Runs: return "runs";
    case Method::Auto: break;
    }
    return "auto";
}

// Any string other than exact, runs or auto is reported through the reader's fail.
Method readMethod(JsonReader& r) {
    const std::string method = r.string();
    if (method == "exact") return Method::Exact;
    if (method == "runs") return Method::Runs;
    if (method != "auto") r.fail("expected exact, runs or auto");
    return Method::Auto;
}

}  // namespace

// Only options that change answers are copied; stats, and the run options' threads, stop and
// shard, are left out.
VerifyJob describeJob(const Source& model, const std::string& modelDigest, const Source& queries,
                      const std::string& queriesDigest, const VerifyOptions& options,
                      const stochastic::RunOptions& runs) {
    VerifyJob job;
    job.modelPath = model.path();
    job.modelHash = modelDigest;
    job.queriesPath = queries.path();
    job.queriesHash = queriesDigest;
    job.options.trace = options.trace;
    job.options.maxStates = options.maxStates;
    job.options.method = options.method;
    job.options.precision = options.precision;
    job.options.grid = options.grid;
    job.runs.enabled = runs.enabled;
    job.runs.seed = runs.seed;
    job.runs.runs = runs.runs;
    job.runs.epsilon = runs.epsilon;
    job.runs.alpha = runs.alpha;
    job.runs.delta = runs.delta;
    job.runs.beta = runs.beta;
    job.runs.summary = runs.summary;
    job.runs.grid = runs.grid;
    job.runs.csvPath = runs.csvPath;
    job.runs.plotPath = runs.plotPath;
    job.runs.modelName = runs.modelName;
    job.runs.reachByRuns = runs.reachByRuns;
    job.runs.reachRuns = runs.reachRuns;
    job.runs.reachFirings = runs.reachFirings;
    return job;
}

// The key order here is fixed; readJob accepts any order but needs the count of known keys to
// reach 22.
std::string jobText(const VerifyJob& job) {
    std::string out = "{";
    key(out, "model");
    appendJsonString(out, job.modelPath);
    key(out, "model-sha256");
    appendJsonString(out, job.modelHash);
    key(out, "queries");
    appendJsonString(out, job.queriesPath);
    key(out, "queries-sha256");
    appendJsonString(out, job.queriesHash);
    key(out, "trace");
    out += job.options.trace ? "true" : "false";
    key(out, "max-states");
    appendJsonCount(out, job.options.maxStates);
    key(out, "exact-only");
    // "exact-only" is the inverse of runs.enabled, and readJob inverts it back.
    out += job.runs.enabled ? "false" : "true";
    key(out, "seed");
    appendJsonCount(out, job.runs.seed);
    key(out, "runs");
    appendJsonCount(out, job.runs.runs);
    key(out, "epsilon");
    appendJsonNumber(out, job.runs.epsilon);
    key(out, "alpha");
    appendJsonNumber(out, job.runs.alpha);
    key(out, "method");
    appendJsonString(out, methodName(job.options.method));
    key(out, "precision");
    appendJsonNumber(out, job.options.precision);
    key(out, "delta");
    appendJsonNumber(out, job.runs.delta);
    key(out, "beta");
    appendJsonNumber(out, job.runs.beta);
    key(out, "summary");
    out += job.runs.summary ? "true" : "false";
    key(out, "grid");
    appendJsonCount(out, job.runs.grid);
    key(out, "csv");
    appendJsonString(out, job.runs.csvPath);
    key(out, "plot");
    appendJsonString(out, job.runs.plotPath);
    key(out, "plot-name");
    appendJsonString(out, job.runs.modelName);
    key(out, "reach-runs");
    // When reaching by runs is off, 0 is written, which readJob turns back into reachByRuns false.
    appendJsonCount(out, job.runs.reachByRuns ? job.runs.reachRuns : 0);
    key(out, "reach-firings");
    appendJsonCount(out, job.runs.reachFirings);
    out += '}';
    return out;
}

VerifyJob readJob(std::string_view text) {
    JsonReader r(text.data(), text.data() + text.size());
    VerifyJob job;
    // Reads a raw value and accepts only the literals true and false.
    auto flag = [&]() {
        const std::string_view v = r.value();
        if (v != "true" && v != "false") r.fail("expected true or false");
        return v == "true";
    };
    // Counts the known keys read; unknown keys are skipped below without counting.
    unsigned seen = 0;
    r.beginObject();
    std::string_view k;
    while (r.nextKey(k)) {
        ++seen;
        // "grid" sets both the exact grid and the run grid, and "reach-runs" also switches
        // reachByRuns on when it is above zero.
        if (k == "model") job.modelPath = r.string();
        else if (k == "model-sha256") job.modelHash = r.string();
        else if (k == "queries") job.queriesPath = r.string();
        else if (k == "queries-sha256") job.queriesHash = r.string();
        else if (k == "trace") job.options.trace = flag();
        else if (k == "max-states") job.options.maxStates = static_cast<std::size_t>(r.count());
        else if (k == "exact-only") job.runs.enabled = !flag();
        else if (k == "seed") job.runs.seed = r.count();
        else if (k == "runs") job.runs.runs = r.count();
        else if (k == "epsilon") job.runs.epsilon = r.number();
        else if (k == "alpha") job.runs.alpha = r.number();
        else if (k == "method") job.options.method = readMethod(r);
        else if (k == "precision") job.options.precision = r.number();
        else if (k == "delta") job.runs.delta = r.number();
        else if (k == "beta") job.runs.beta = r.number();
        else if (k == "summary") job.runs.summary = flag();
        else if (k == "grid") job.options.grid = job.runs.grid = static_cast<std::size_t>(r.count());
        else if (k == "csv") job.runs.csvPath = r.string();
        else if (k == "plot") job.runs.plotPath = r.string();
        else if (k == "plot-name") job.runs.modelName = r.string();
        else if (k == "reach-runs") job.runs.reachRuns = r.count(), job.runs.reachByRuns = job.runs.reachRuns > 0;
        else if (k == "reach-firings") job.runs.reachFirings = r.count();
        else --seen, r.value();
    }
    // Checks that nothing follows the object.
    r.finish();
    // The error is placed at the start of the text, since no single key is at fault.
    if (seen != 22) throw Failure(FailureCause::Content, "the job lacks some of its keys", text.data());
    return job;
}

}  // namespace quorvel::verify
