// A named output written whole or not at all: what is left in the folder
// after a commit, an abandoned write, a link, a device, and the removal a
// signal handler makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/replacing_file.h"
#include "base/temporary_paths.h"

namespace quorvel {
namespace {

// Each test gets its own fresh directory from mkdtemp. TearDown unlinks only the top-level entries
// and then calls rmdir, which fails while a subfolder is left, so tests that make subfolders
// remove them themselves.
class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/quorvel-replacing-test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        for (const std::string& name : entries()) ::unlink(at(name).c_str());
        ::rmdir(directory_.c_str());
    }
    std::string at(const std::string& name) const { return directory_ + "/" + name; }
    // Lists every name in the directory except "." and "..", hidden temporaries included. The
    // names are sorted so comparisons with expected vectors do not depend on readdir's order.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(directory_.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    void write(const std::string& name, const std::string& text) const {
        // The ofstream is a temporary, so it is flushed and closed at the end of the statement,
        // before the next line reads the file.
        std::ofstream(at(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        std::ostringstream text;
        // If the file is missing, nothing is inserted and the result is "", which is what the
        // check before the commit expects when there is no target.
        text << in.rdbuf();
        return text.str();
    }

    std::string directory_;
};

TEST_F(ReplacingFileTest, TheTargetChangesOnlyOnCommitAndNothingIsLeftBesideIt) {
    struct Case {
        const char* name;
        bool targetExists;
        bool commit;
        const char* expected;  // the target's content, or null for no target
    };
    const Case cases[] = {
        {"committed over an old file", true, true, "new"},
        {"abandoned over an old file", true, false, "old"},
        {"committed as a new file", false, true, "new"},
        {"abandoned as a new file", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(at("plot.svg").c_str());
        if (c.targetExists) {
            write("plot.svg", "old");
            ::chmod(at("plot.svg").c_str(), 0640);
        }
        {
            ReplacingFile file(at("plot.svg"));
            file.stream() << "new";
            // Before the commit, the target still reads as it was: "old", or "" when it does not
            // exist. The new bytes are therefore elsewhere.
            EXPECT_EQ(read("plot.svg"), c.targetExists ? "old" : "");
            if (c.commit) file.commit();
        }
        // The ReplacingFile has been destroyed here, so no temporary may remain beside the target,
        // whether it was committed or not.
        EXPECT_EQ(entries(), c.expected ? std::vector<std::string>{"plot.svg"} : std::vector<std::string>{});
        if (c.expected) {
            EXPECT_EQ(read("plot.svg"), c.expected);
        }
        struct stat info;
        // The replacement keeps the permissions of the file it replaced.
        if (c.targetExists && c.commit && ::stat(at("plot.svg").c_str(), &info) == 0) {
            EXPECT_EQ(info.st_mode & 0777, 0640u);
        }
    }
}

TEST_F(ReplacingFileTest, ALinkIsWrittenThroughAndStays) {
    ASSERT_EQ(::mkdir(at("real").c_str(), 0700), 0);
    write("real/plot.svg", "old");
    const struct {
        const char* link;
        std::string to;
    } links[] = {{"relative.svg", "real/plot.svg"}, {"absolute.svg", at("real/plot.svg")}, {"chain.svg", "relative.svg"}};
    // chain.svg points at relative.svg, which an earlier pass of this loop creates, so the order
    // of the links matters.
    for (const auto& l : links) {
        SCOPED_TRACE(l.link);
        ASSERT_EQ(::symlink(l.to.c_str(), at(l.link).c_str()), 0);
        ReplacingFile file(at(l.link));
        file.stream() << "through " << l.link;
        file.commit();
        struct stat info;
        // lstat, not stat, so this checks that the name is still a link and was not replaced by a
        // regular file.
        ASSERT_EQ(::lstat(at(l.link).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        EXPECT_EQ(read("real/plot.svg"), std::string("through ") + l.link);
    }
    // A link to no file yet makes the file it names.
    ASSERT_EQ(::symlink("real/new.svg", at("dangling.svg").c_str()), 0);
    ReplacingFile file(at("dangling.svg"));
    file.stream() << "made";
    file.commit();
    EXPECT_EQ(read("real/new.svg"), "made");
    ::unlink(at("real/plot.svg").c_str());
    ::unlink(at("real/new.svg").c_str());
    ::rmdir(at("real").c_str());
}

TEST_F(ReplacingFileTest, AFailedWriteIsAnOutputFailureThatNamesThePathAndTheCause) {
    // A device cannot be replaced and is written directly: /dev/full
    // refuses every byte, as a full disk does.
    ASSERT_EQ(::symlink("/dev/full", at("full.csv").c_str()), 0);
    const struct {
        std::string path;
        const char* cause;
    } cases[] = {{at("full.csv"), "No space left on device"}, {at("no/such/folder.csv"), "No such file or directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            ReplacingFile file(c.path);
            file.stream() << "a row\n";
            file.commit();
            ADD_FAILURE() << "no failure";
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::Output);
            EXPECT_EQ(std::string(e.what()), "cannot write " + c.path + ": " + c.cause);
        }
    }
    // Neither failure leaves a temporary behind, and the missing folder is not created, so only
    // the link remains.
    EXPECT_EQ(entries(), std::vector<std::string>{"full.csv"});
}

TEST_F(ReplacingFileTest, WhatASignalHandlerRemovesIsTheFileBeingWritten) {
    write("runs.csv", "old");
    ReplacingFile file(at("runs.csv"));
    // The flush makes the temporary exist on disk. The two entries are the old target and that
    // temporary.
    file.stream() << "half" << std::flush;
    ASSERT_EQ(entries().size(), 2u);
    // This is the call a signal handler makes. It removes the unfinished temporary and leaves the
    // target's old content in place.
    removeTemporaryPaths();
    EXPECT_EQ(entries(), std::vector<std::string>{"runs.csv"});
    EXPECT_EQ(read("runs.csv"), "old");
}

TEST_F(ReplacingFileTest, WhatASignalHandlerRemovesIsAHiddenFolderWithWhatItHolds) {
    // More entries than one read of the folder returns, and a file still
    // being written inside it.
    const std::string hidden = at(".out.hidden");
    ASSERT_EQ(::mkdir(hidden.c_str(), 0777), 0);
    // A negative slot means registration failed.
    const int slot = registerTemporaryFolder(hidden.c_str());
    ASSERT_GE(slot, 0);
    for (int i = 0; i < 300; ++i)
        std::ofstream(hidden + "/timecourses-of-a-long-name-" + std::to_string(i) + ".svg") << i;
    ReplacingFile file(hidden + "/runs.csv");
    file.stream() << "half" << std::flush;
    const std::string kept = at("kept");
    ASSERT_EQ(::mkdir(kept.c_str(), 0777), 0);
    std::ofstream(kept + "/summary.tsv") << "done";
    // Registering "kept" and then releasing its slot means the cleanup must leave it alone, while
    // the hidden folder goes with its 300 files and the unfinished runs.csv.
    releaseTemporaryPath(registerTemporaryFolder(kept.c_str()));
    removeTemporaryPaths();
    EXPECT_EQ(entries(), std::vector<std::string>{"kept"});
    ::unlink((kept + "/summary.tsv").c_str());
    ::rmdir(kept.c_str());
}

}  // namespace
}  // namespace quorvel
