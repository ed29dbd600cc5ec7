/*
 * Turns parsed experiment arguments into the job record that shards write and a merge reads back.
 * describeJob takes the job words and a digest of every named file and of the template folder;
 * jobText and readJob carry that record as JSON; jobArguments parses its words again through the
 * same option list; checkJobFiles compares the recorded digests with the files as they are now.
 * filePaths fixes the order of the files for both directions, so describeJob and jobArguments
 * agree on it.
 */
#include "experiment/experiment_job.h"

#include "base/failure.h"
#include "base/job_fingerprint.h"
#include "base/json_text.h"
#include "experiment/template_folder.h"

namespace quorvel::experiment {
namespace {

// The network comes first, then every --conditions-table, then every --data, each in the order
// given. jobArguments compares against this order position by position, so a job written under
// another order would be refused.
std::vector<std::string> filePaths(const ExperimentArguments& args) {
    std::vector<std::string> paths{args.network};
    for (const NamedArgument& t : args.conditionTables) paths.push_back(t.name);
    for (const NamedArgument& d : args.data) paths.push_back(d.name);
    return paths;
}

}  // namespace

ExperimentJob describeJob(const ExperimentArguments& args) {
    ExperimentJob job;
    job.arguments = args.jobWords;
    // A path named twice is read twice and listed twice.
    for (const std::string& path : filePaths(args)) job.files.push_back(JobFile{path, fileDigest(path)});
    job.templatesSha256 = folderDigest(findTemplateFolder(args.templates));
    return job;
}

std::string jobText(const ExperimentJob& job) {
    std::string out = "{\"arguments\":";
    appendJsonStrings(out, job.arguments);
    out += ",\"files\":[";
    for (std::size_t i = 0; i < job.files.size(); ++i) {
        // The comma goes before every file object except the first, which keeps the array valid
        // JSON.
        out += i ? ",{\"path\":" : "{\"path\":";
        appendJsonString(out, job.files[i].path);
        out += ",\"sha256\":";
        appendJsonString(out, job.files[i].sha256);
        out += '}';
    }
    out += "],\"templates\":";
    appendJsonString(out, job.templatesSha256);
    out += '}';
    return out;
}

ExperimentJob readJob(std::string_view text) {
    JsonReader r(text.data(), text.data() + text.size());
    ExperimentJob job;
    // Unknown keys are skipped through r.value(). These flags let a missing key be refused once
    // the whole object has been read.
    bool arguments = false, files = false, templates = false;
    r.beginObject();
    std::string_view k;
    while (r.nextKey(k)) {
        if (k == "arguments") {
            arguments = true;
            job.arguments = r.strings();
        } else if (k == "files") {
            files = true;
            r.beginArray();
            while (r.nextItem()) {
                JobFile file;
                bool path = false, sha = false;
                r.beginObject();
                std::string_view f;
                while (r.nextKey(f)) {
                    if (f == "path") file.path = r.string(), path = true;
                    else if (f == "sha256") file.sha256 = r.string(), sha = true;
                    else r.value();
                }
                // This is checked after the file's object closes, so its keys may come in any
                // order and extra keys are ignored.
                if (!path || !sha) r.fail("a file of the job lacks its path or its sha256");
                job.files.push_back(std::move(file));
            }
        } else if (k == "templates") {
            templates = true;
            job.templatesSha256 = r.string();
        } else {
            r.value();
        }
    }
    r.finish();
    if (!arguments || !files || !templates)
        throw Failure(FailureCause::Content, "the job lacks its arguments, its files or its templates", text.data());
    return job;
}

std::string jobFingerprint(const std::string& text) { return quorvel::jobFingerprint(experimentProgram, text); }

ExperimentArguments jobArguments(const ExperimentJob& job, const char* where) {
    // The program name comes first, in argv[0]'s place, as in a process's own arguments.
    std::vector<std::string> words{experimentProgram};
    words.insert(words.end(), job.arguments.begin(), job.arguments.end());
    std::vector<char*> argv;
    // The char pointers stay valid because words is not resized after this loop.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The arguments point into the options.
    const auto options = experimentOptions();
    try {
        const CommandLine line = readCommandLine(static_cast<int>(words.size()), argv.data(), options);
        // These errors carry index 0, which is the program name's place and not an option's.
        if (line.request != Request::Run) throw ArgumentError(0, "it asks for the help or the version");
        ExperimentArguments args = readExperimentArguments(line);
        const std::vector<std::string> paths = filePaths(args);
        // Only the count and order of the paths are compared here. Whether the bytes are unchanged
        // is left to checkJobFiles.
        bool same = paths.size() == job.files.size();
        for (std::size_t i = 0; same && i < paths.size(); ++i) same = paths[i] == job.files[i].path;
        if (!same) throw ArgumentError(0, "they name other files than the job's");
        return args;
    } catch (const ArgumentError& e) {
        throw Failure(FailureCause::Content, std::string("the job's arguments are not quorvel-experiment's: ") + e.what(),
                      where);
    }
}

void checkJobFiles(const ExperimentJob& job, const ExperimentArguments& args) {
    // Files are checked in the job's order, so the first changed file is the one reported. The
    // template folder is looked up again from args.templates and must match the shards' digest.
    for (const JobFile& file : job.files) checkUnchangedFile(file.path, file.sha256);
    checkUnchangedFolder(findTemplateFolder(args.templates), job.templatesSha256);
}

}  // namespace quorvel::experiment
