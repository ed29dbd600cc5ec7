/*
 * Hashes the inputs of a sharded job with SHA-256, so that a later run can tell whether they
 * changed. fileDigest hashes the bytes as loaded, and folderDigest combines the names and digests
 * of a folder's regular files in name order. jobFingerprint mixes the program name, the build's
 * version and the job text. Each check function recomputes a digest and, when it differs, throws a
 * Content failure that quotes the recorded digest.
 */
#include "base/job_fingerprint.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/failure.h"
#include "base/folder_entries.h"
#include "base/printable.h"
#include "base/sha256.h"
#include "base/source.h"
#include "base/version.h"

namespace quorvel {
namespace {

[[noreturn]] void changed(const std::string& path, const std::string& digest) {
    throw Failure(FailureCause::Content, printable(path) +
                                             " is not the file the shards read: its bytes have changed since (their "
                                             "SHA-256 was " + digest + ")");
}

}  // namespace

std::string fileDigest(const Source& file) {
    Sha256 hash;
    hash.add(file.data(), file.size());
    return hash.hex();
}

std::string fileDigest(const std::string& path) {
    if (path.empty()) return {};
    Source file(path);
    file.load();
    return fileDigest(file);
}

std::string folderDigest(const std::string& path) {
    const std::optional<std::vector<std::string>> entries = folderEntries(path);
    if (!entries)
        throw Failure(FailureCause::CannotOpen, "cannot read the folder " + printable(path) + ": " + std::strerror(errno));
    std::vector<std::string> names;
    for (const std::string& name : *entries) {
        struct stat st;
        // Entries that stat cannot reach, or that are not regular files (subfolders among them),
        // are left out; stat follows links, so a link to a plain file counts.
        if (stat((path + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    // Sorting makes the digest independent of the order in which readdir lists the names.
    std::sort(names.begin(), names.end());
    Sha256 hash;
    for (const std::string& name : names) {
        hash.add(name.data(), name.size() + 1);  // with its NUL, so that no name runs into a digest
        hash.add(fileDigest(path + "/" + name));
        // Each entry ends with a newline: names "a" and "b" hash as "a\0", its digest, "\n", then
        // "b\0", its digest, "\n".
        hash.add("\n", 1);
    }
    return hash.hex();
}

std::string jobFingerprint(std::string_view program, const std::string& jobText) {
    Sha256 hash;
    hash.add(program.data(), program.size());
    // Newlines separate the parts, so the program name, the version and the text cannot run into
    // one another.
    hash.add("\n", 1);
    hash.add(quorvelVersion());
    hash.add("\n", 1);
    hash.add(jobText);
    return hash.hex();
}

void checkUnchangedFile(const Source& file, const std::string& digest) {
    if (fileDigest(file) != digest) changed(file.path(), digest);
}

void checkUnchangedFile(const std::string& path, const std::string& digest) {
    if (fileDigest(path) != digest) changed(path, digest);
}

void checkUnchangedFolder(const std::string& path, const std::string& digest) {
    if (folderDigest(path) != digest)
        throw Failure(FailureCause::Content, printable(path) +
                                                 " is not the folder the shards read: its files have changed since "
                                                 "(their SHA-256 was " + digest + ")");
}

}  // namespace quorvel
