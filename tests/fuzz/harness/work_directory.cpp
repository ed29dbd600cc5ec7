#include "work_directory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::fuzz {
namespace {

std::string created;

[[noreturn]] void die(const std::string& what) {
    std::perror(what.c_str());
    std::abort();
}

void removeCreated() {
    std::error_code ignored;
    std::filesystem::remove_all(created, ignored);
}

// A memory file system where there is one: a case writes seven files.
std::string parentDirectory() {
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

const std::string& workDirectory() {
    if (created.empty()) {
        std::string pattern = parentDirectory() + "/quorvel-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) die("mkdtemp " + pattern);
        created = pattern;
        std::atexit(removeCreated);
        if (::mkdir((created + "/templates").c_str(), 0700) != 0) die("mkdir templates");
    }
    return created;
}

}  // namespace

InWorkDirectory::InWorkDirectory() : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0) die("open .");
    if (::chdir(workDirectory().c_str()) != 0) die("chdir " + created);
}

InWorkDirectory::~InWorkDirectory() {
    if (::fchdir(previous_) != 0) die("fchdir");
    ::close(previous_);
}

void writeFile(const char* path, std::string_view bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) die(std::string("fopen ") + path);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !ok) die(std::string("write ") + path);
}

}  // namespace quorvel::fuzz
