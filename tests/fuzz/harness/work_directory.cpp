/*
 * Gives each fuzz case a fresh private directory, with a templates subdirectory, as the process's
 * current directory. On destruction it returns to the previous directory and deletes the new one.
 * Every failing system call here aborts the process.
 */
#include "work_directory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::fuzz {
namespace {

[[noreturn]] void die(const std::string& what) {
    std::perror(what.c_str());
    std::abort();
}

// A memory file system where there is one: a case writes seven files.
std::string parentDirectory() {
    // Uses /dev/shm when it is writable, otherwise a non-empty TMPDIR, otherwise /tmp.
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

// previous_ is opened before the chdir so the destructor can return with fchdir. mkdtemp fills in
// the XXXXXX of path_ in place, which is why path_.data() is passed to it.
WorkDirectory::WorkDirectory()
    : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(parentDirectory() + "/quorvel-fuzz-XXXXXX") {
    if (previous_ < 0) die("open .");
    if (!::mkdtemp(path_.data())) die("mkdtemp " + path_);
    if (::mkdir((path_ + "/templates").c_str(), 0700) != 0) die("mkdir " + path_ + "/templates");
    if (::chdir(path_.c_str()) != 0) die("chdir " + path_);
}

WorkDirectory::~WorkDirectory() {
    if (::fchdir(previous_) != 0) die("fchdir");
    ::close(previous_);
    std::error_code ignored;
    // Errors while deleting are ignored, so a failed cleanup never aborts a case.
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const char* path, std::string_view bytes) {
    // "wb" truncates any earlier file; both a short write and a failing close abort the process.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) die(std::string("fopen ") + path);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !ok) die(std::string("write ") + path);
}

}  // namespace quorvel::fuzz
