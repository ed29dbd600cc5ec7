/*
 * Describes a fit job so that shards can tell whether they ran the same job. describeFitJob
 * records the inputs with a SHA-256 of each input file and a digest of the templates folder found
 * for them. fitJobText writes all of it as one JSON object in a fixed key order, and readFitJob
 * parses it back and insists on every key. checkFitJobFiles hashes the files again and compares
 * them with the recorded digests, and fitJobFingerprint hashes the text together with the program
 * name.
 */
#include "fit/fit_job.h"

#include "base/failure.h"
#include "base/job_fingerprint.h"
#include "base/json_text.h"
#include "experiment/template_folder.h"

namespace quorvel::fit {
namespace {

void key(std::string& out, const char* name) {
    // out begins as "{" (size 1), so the first key gets no comma and every later key gets one.
    out += out.size() > 1 ? ",\"" : "\"";
    out += name;
    out += "\":";
}

// The JSON holds only the texts of the fit and condition options, so on reading back each one is
// paired with 0.
std::vector<std::pair<int, std::string>> unplaced(const std::vector<std::string>& list) {
    std::vector<std::pair<int, std::string>> out;
    for (const std::string& s : list) out.emplace_back(0, s);
    return out;
}

// Drops the number paired with each text, the part fitJobText leaves out.
std::vector<std::string> texts(const std::vector<std::pair<int, std::string>>& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.second);
    return out;
}

}  // namespace

FitJob describeFitJob(const FitJobInputs& inputs) {
    FitJob job;
    job.inputs = inputs;
    job.networkHash = fileDigest(inputs.network);
    job.parametersHash = fileDigest(inputs.parameters);
    job.conditionsHash = fileDigest(inputs.conditions);
    job.dataHash = fileDigest(inputs.data);
    // The digest is taken of whichever folder the search finds now, so a job naming no folder
    // hashes the one picked on this machine.
    job.templatesHash = folderDigest(findTemplateFolder(inputs.templates));
    return job;
}

std::string fitJobText(const FitJob& job) {
    const FitJobInputs& in = job.inputs;
    std::string out = "{";
    // Fourteen string keys, written in this order; changing the order changes the text and so the
    // fingerprint.
    const std::pair<const char*, const std::string*> strings[] = {
        {"network", &in.network},         {"network-sha256", &job.networkHash},
        {"parameters", &in.parameters},   {"parameters-sha256", &job.parametersHash},
        {"conditions", &in.conditions},   {"conditions-sha256", &job.conditionsHash},
        {"data", &in.data},               {"data-sha256", &job.dataHash},
        {"simulator", &in.simulator},     {"out", &in.out},
        {"templates", &in.templates},     {"templates-sha256", &job.templatesHash},
        {"starts-from", &job.startsFrom},
        {"starts-sha256", &job.startsHash}};
    for (const auto& [name, value] : strings) {
        key(out, name);
        appendJsonString(out, *value);
    }
    key(out, "fit");
    appendJsonStrings(out, texts(in.fit));
    key(out, "condition");
    appendJsonStrings(out, texts(in.condition));
    key(out, "scale");
    appendJsonStrings(out, in.scaled);
    key(out, "offset");
    appendJsonStrings(out, in.offset);
    key(out, "runs");
    appendJsonCount(out, in.runs);
    key(out, "seed");
    appendJsonCount(out, in.seed);
    key(out, "starts");
    appendJsonCount(out, in.starts);
    key(out, "local");
    appendJsonString(out, methodName(in.local));
    key(out, "global");
    appendJsonString(out, methodName(in.global));
    key(out, "profiles");
    // profiles is a three-way int: below 0 means auto, any other nonzero value yes, and 0 no;
    // readFitJob maps these back to -1, 1 and 0.
    appendJsonString(out, in.profiles < 0 ? "auto" : in.profiles ? "yes" : "no");
    key(out, "force");
    // force is a JSON boolean, not a string, so readFitJob reads it with value().
    out += in.force ? "true" : "false";
    key(out, "walks");
    appendJsonCount(out, job.walks);
    out += '}';
    return out;
}

FitJob readFitJob(std::string_view text) {
    JsonReader r(text.data(), text.data() + text.size());
    FitJob job;
    FitJobInputs& in = job.inputs;
    // seen counts the known keys; an unknown key has its value read past and is not counted.
    unsigned seen = 0;
    r.beginObject();
    std::string_view k;
    while (r.nextKey(k)) {
        ++seen;
        if (k == "network") in.network = r.string();
        else if (k == "network-sha256") job.networkHash = r.string();
        else if (k == "parameters") in.parameters = r.string();
        else if (k == "parameters-sha256") job.parametersHash = r.string();
        else if (k == "conditions") in.conditions = r.string();
        else if (k == "conditions-sha256") job.conditionsHash = r.string();
        else if (k == "data") in.data = r.string();
        else if (k == "data-sha256") job.dataHash = r.string();
        else if (k == "simulator") {
            in.simulator = r.string();
            // The simulator is checked against the three names here, when the job is read.
            if (in.simulator != "ssa" && in.simulator != "ode" && in.simulator != "exact") r.fail("expected ssa, ode or exact");
        } else if (k == "out") in.out = r.string();
        else if (k == "templates") in.templates = r.string();
        else if (k == "templates-sha256") job.templatesHash = r.string();
        else if (k == "starts-from") job.startsFrom = r.string();
        else if (k == "starts-sha256") job.startsHash = r.string();
        else if (k == "walks") job.walks = r.count();
        else if (k == "fit") in.fit = unplaced(r.strings());
        else if (k == "condition") in.condition = unplaced(r.strings());
        else if (k == "scale") in.scaled = r.strings();
        else if (k == "offset") in.offset = r.strings();
        else if (k == "runs") in.runs = r.count();
        else if (k == "seed") in.seed = r.count();
        else if (k == "starts") in.starts = static_cast<std::size_t>(r.count());
        else if (k == "local") {
            const std::string v = r.string();
            if (v != "sbplx" && v != "bobyqa") r.fail("expected sbplx or bobyqa");
            // After the check, any value that is not bobyqa means sbplx.
            in.local = v == "bobyqa" ? LocalMethod::Bobyqa : LocalMethod::Sbplx;
        } else if (k == "global") {
            const std::string v = r.string();
            if (v != "none" && v != "crs2" && v != "isres") r.fail("expected none, crs2 or isres");
            in.global = v == "crs2" ? GlobalMethod::Crs2 : v == "isres" ? GlobalMethod::Isres : GlobalMethod::None;
        } else if (k == "profiles") {
            const std::string v = r.string();
            if (v != "auto" && v != "yes" && v != "no") r.fail("expected auto, yes or no");
            in.profiles = v == "auto" ? -1 : v == "yes";
        } else if (k == "force") {
            const std::string_view v = r.value();
            if (v != "true" && v != "false") r.fail("expected true or false");
            in.force = v == "true";
        } else {
            --seen, r.value();
        }
    }
    r.finish();
    // 26 is the number of keys fitJobText writes.
    if (seen != 26) throw Failure(FailureCause::Content, "the job lacks some of its keys", text.data());
    // Zero starts passes the key count but leaves nothing to run, so it is refused.
    if (in.starts == 0) throw Failure(FailureCause::Content, "a fit of no starts", text.data());
    return job;
}

std::string fitJobFingerprint(const std::string& text) { return jobFingerprint(fitProgram, text); }

void checkFitJobFiles(const FitJob& job) {
    const std::pair<const std::string*, const std::string*> files[] = {{&job.inputs.network, &job.networkHash},
                                                                       {&job.inputs.parameters, &job.parametersHash},
                                                                       {&job.inputs.conditions, &job.conditionsHash},
                                                                       {&job.inputs.data, &job.dataHash}};
    // Each table is checked against its recorded SHA-256, then the templates folder, found by the
    // same search, against its digest.
    for (const auto& [path, hash] : files) checkUnchangedFile(*path, *hash);
    checkUnchangedFolder(findTemplateFolder(job.inputs.templates), job.templatesHash);
}

}  // namespace quorvel::fit
