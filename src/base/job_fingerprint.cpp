#include "base/job_fingerprint.h"

#include "base/failure.h"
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

std::string jobFingerprint(std::string_view program, const std::string& jobText) {
    Sha256 hash;
    hash.add(program.data(), program.size());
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

}  // namespace quorvel
