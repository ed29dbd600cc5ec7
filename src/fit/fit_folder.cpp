/*
 * Writes a fit's outputs into a folder, each file through a ReplacingFile that is committed only
 * after its writer returns. prepareFolder and HiddenFolder both go through checkFolder, which
 * refuses a path that is not a folder and, without force, a folder that is not empty. HiddenFolder
 * makes a hidden sibling with mkdtemp and registers it so that an ending signal removes it. The
 * caller writes into path(); then publish moves the folder or its files into place, or else the
 * destructor deletes them.
 */
#include "fit/fit_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/failure.h"
#include "base/folder_entries.h"
#include "base/replacing_file.h"
#include "base/temporary_paths.h"
#include "fit/fit_plots.h"

namespace quorvel::fit {
namespace {

// A throw from write skips commit.
template <class Write>
void writeFile(const std::string& path, Write write) {
    ReplacingFile file(path);
    write(file.stream());
    file.commit();
}

// The names in a folder, without . and ..; throws Output when it cannot be read.
std::vector<std::string> entries(const std::string& dir) {
    std::optional<std::vector<std::string>> names = folderEntries(dir);
    if (!names) throw Failure(FailureCause::Output, "cannot read the folder " + dir + ": " + std::strerror(errno));
    return std::move(*names);
}

// Whether `dir` is there; refused (Usage) when it is there but not a folder,
// or holds anything and `force` is not given.
bool checkFolder(const std::string& dir, bool force) {
    struct stat info;
    // Any stat failure, not only a missing path, reads as absent, and prepareFolder then tries
    // mkdir.
    if (stat(dir.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) throw Failure(FailureCause::Usage, "--out " + dir + " is not a folder");
    if (!force && !entries(dir).empty())
        throw Failure(FailureCause::Usage, "the folder " + dir + " is not empty; give --force to write into it");
    return true;
}

}  // namespace

void prepareFolder(const std::string& dir, bool force) {
    if (checkFolder(dir, force)) return;
    // The 0777 mode is narrowed by the process umask, as mkdir always does.
    if (mkdir(dir.c_str(), 0777) != 0)
        throw Failure(FailureCause::Output, "cannot make the folder " + dir + ": " + std::strerror(errno));
}

void writeFitFolder(const std::string& dir, const std::string& name, const FitProblem& problem,
                    const FitResult& result) {
    writeFile(dir + "/parameters.tsv", [&](std::ostream& s) { writeParametersTable(s, problem, result); });
    writeFile(dir + "/starts.tsv", [&](std::ostream& s) { writeStartsTable(s, problem, result); });
    writeFile(dir + "/" + name + "-fitted.xgmml", [&](std::ostream& s) { s << fittedNetwork(problem, result.best); });
    PlotContext plots;
    plots.network = name;
    // The curves are computed once, at 101 points, and shared by the SVG and the PNG of the fit
    // plot.
    const std::vector<ConditionCurve> curves = problem.curves(result.best, 101, nullptr);
    for (const char* extension : {".svg", ".png"}) {
        plotWaterfall(plots, dir + "/waterfall" + extension, result.starts);
        plotFit(plots, dir + "/fit" + extension, problem, curves, result.bestEvaluation);
        if (!result.profiles.empty())
            plotProfiles(plots, dir + "/profiles" + extension, problem, result.profiles, result.bestValue);
    }
}

std::string folderListing(const std::string& dir, const std::string& name, const FitResult& result) {
    return "wrote " + dir + "/: parameters.tsv, starts.tsv, " + name + "-fitted.xgmml, waterfall, fit" +
           (result.profiles.empty() ? "" : ", profiles") + " (.svg, .png)";
}

HiddenFolder::HiddenFolder(const std::string& dir, bool force) : dir_(dir), force_(force) {
    checkFolder(dir, force);
    // Splits dir into parent and base after dropping trailing slashes: "runs/a/" gives parent
    // "runs" and the pattern "runs/.a.XXXXXX", a bare "a" gives parent ".", and "/a" gives parent
    // "/".
    std::string parent = ".", base = dir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::size_t slash = base.rfind('/');
    if (slash != std::string::npos) {
        parent = slash == 0 ? "/" : base.substr(0, slash);
        base = base.substr(slash + 1);
    }
    // The hidden folder sits in dir's own parent, so publish can move it there by rename.
    std::string pattern = parent + "/." + base + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw Failure(FailureCause::Output, "cannot make a folder beside " + dir + ": " + std::strerror(errno));
    path_ = buffer.data();
    // An ending signal while the files are written takes them with it.
    slot_ = registerTemporaryFolder(path_.c_str());
    // As mkdir would make it, not mkdtemp's owner-only.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path_.c_str(), 0777 & ~mask);
}

HiddenFolder::~HiddenFolder() {
    if (published_ || path_.empty()) return;
    try {
        // Errors while listing are swallowed so the destructor does not throw.
        for (const std::string& name : entries(path_)) std::remove((path_ + "/" + name).c_str());
    } catch (const Failure&) {
    }
    rmdir(path_.c_str());
    releaseTemporaryPath(slot_);
}

void HiddenFolder::publish() {
    // checkFolder runs again here, so a dir that became non-empty meanwhile is refused without
    // force. An absent or empty dir takes the whole folder in one rename.
    if (!checkFolder(dir_, force_) || entries(dir_).empty()) {
        if (std::rename(path_.c_str(), dir_.c_str()) != 0)
            throw Failure(FailureCause::Output, "cannot put the folder in place as " + dir_ + ": " + std::strerror(errno));
    } else {
        for (const std::string& name : entries(path_))
            if (std::rename((path_ + "/" + name).c_str(), (dir_ + "/" + name).c_str()) != 0)
                throw Failure(FailureCause::Output, "cannot put " + name + " into " + dir_ + ": " + std::strerror(errno));
        rmdir(path_.c_str());
    }
    // Releasing the slot and setting published_ keep both the signal handler and the destructor
    // from removing what is now in place.
    releaseTemporaryPath(slot_);
    slot_ = -1;
    published_ = true;
}

}  // namespace quorvel::fit
