/*
 * Writes an experiment's output files all at once or not at all. checkOutputFolder checks the
 * target beforehand and changes nothing. OutputFolder makes a hidden folder beside the target,
 * file hands out paths inside it while recording the names, and commit moves the result into
 * place. The hidden folder is registered so an ending signal removes it. It is released on commit,
 * or removed by the destructor otherwise.
 */
#include "experiment/output_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/failure.h"
#include "base/folder_entries.h"
#include "base/temporary_paths.h"

namespace quorvel::experiment {
namespace {

// Trailing slashes are dropped first, so `a/b/` gives `a`. A bare name gives `.`, and a child of
// the root gives `/`.
std::string parentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// Likewise `a/b/` gives `b`, and a path without a slash is its own base.
std::string baseOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Nothing for a folder that cannot be read: the writes into it then fail, and say why.
std::vector<std::string> entries(const std::string& folder) {
    return folderEntries(folder).value_or(std::vector<std::string>{});
}

Failure outputFailure(const std::string& what, int error) {
    return Failure(FailureCause::Output, what + ": " + std::strerror(error), nullptr, error);
}

bool endsWith(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

bool isExperimentOutput(const std::string& name) {
    static const char* const fixed[] = {"summary.tsv", "readouts.tsv", "readouts.json", "runs.csv", "fit.tsv"};
    for (const char* f : fixed)
        if (name == f) return true;
    // A plot is an svg or png whose name begins with `timecourses.` or `dose-response-`. Any other
    // svg or png file is left alone.
    const bool plot = endsWith(name, ".svg") || endsWith(name, ".png");
    return plot && (name.rfind("timecourses.", 0) == 0 || name.rfind("dose-response-", 0) == 0);
}

void checkOutputFolder(const std::string& path, bool force) {
    struct stat st;
    // An existing path must be a writable folder, and empty unless force is set. A missing path is
    // accepted; any other stat error is an Output failure.
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw Failure(FailureCause::Usage, "--out " + path + " exists and is not a folder");
        if (!force && !entries(path).empty())
            throw Failure(FailureCause::Usage,
                          "the output folder " + path + " exists and is not empty (--force writes into it)");
        if (access(path.c_str(), W_OK) != 0) throw outputFailure("cannot write into " + path, errno);
    } else if (errno != ENOENT) {
        throw outputFailure("cannot use the output folder " + path, errno);
    }
    // The parent must be writable in every case, because the hidden folder is made there and the
    // rename happens there.
    const std::string parent = parentOf(path);
    if (access(parent.c_str(), W_OK) != 0) throw outputFailure("cannot make the output folder " + path, errno);
}

OutputFolder::OutputFolder(std::string path, bool force) : path_(std::move(path)), force_(force) {
    // For example, `out/run` gives `out/.run.XXXXXX`. mkdtemp replaces the X's in place, so it
    // needs the writable, zero-terminated buffer built next.
    std::string pattern = parentOf(path_) + "/." + baseOf(path_) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw outputFailure("cannot make the output folder " + path_, errno);
    hidden_ = name.data();
    // An ending signal while the files are written takes them with it.
    slot_ = registerTemporaryFolder(hidden_.c_str());
    // mkdtemp makes it private; the folder gets the mode a new folder would.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(hidden_.c_str(), 0777 & ~mask);
}

OutputFolder::~OutputFolder() {
    if (!committed_) removeHidden();
}

void OutputFolder::removeHidden() {
    // The folder is emptied flatly: each entry is removed as a file, then the folder itself.
    for (const std::string& name : entries(hidden_)) std::remove((hidden_ + "/" + name).c_str());
    rmdir(hidden_.c_str());
    releaseTemporaryPath(slot_);
    slot_ = -1;
}

std::string OutputFolder::file(const std::string& name) {
    // The names are recorded for commit's per-file moves under force.
    names_.push_back(name);
    return hidden_ + "/" + name;
}

void OutputFolder::commit() {
    struct stat st;
    const bool exists = stat(path_.c_str(), &st) == 0;
    // A new or empty folder is replaced at once (rename onto an empty
    // folder is allowed).
    if (!exists || entries(path_).empty()) {
        if (rename(hidden_.c_str(), path_.c_str()) != 0) throw outputFailure("cannot make the output folder " + path_, errno);
        releaseTemporaryPath(slot_);
        slot_ = -1;
        committed_ = true;
        return;
    }
    // Without force, a folder that gained files is left as it is, and the hidden folder stays for
    // the destructor to remove.
    if (!force_) throw Failure(FailureCause::Usage, "the output folder " + path_ + " is no longer empty");
    // Each written file is moved in over any file of the same name, one at a time.
    for (const std::string& name : names_) {
        const std::string target = path_ + "/" + name;
        if (rename((hidden_ + "/" + name).c_str(), target.c_str()) != 0)
            throw outputFailure("cannot put " + target + " in place", errno);
    }
    // Then every file name of ours that this run did not write is removed, so a plot from an
    // earlier run does not linger. Files that are not ours stay.
    for (const std::string& name : entries(path_)) {
        if (!isExperimentOutput(name)) continue;
        bool written = false;
        for (const std::string& n : names_) written = written || n == name;
        if (!written) std::remove((path_ + "/" + name).c_str());
    }
    // Every recorded file has been moved out, so rmdir can remove the hidden folder.
    rmdir(hidden_.c_str());
    releaseTemporaryPath(slot_);
    slot_ = -1;
    committed_ = true;
}

}  // namespace quorvel::experiment
