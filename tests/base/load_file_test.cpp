#include "base/load_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "base/failure.h"

namespace quorvel::test {
namespace {

// Lines of varied length, large enough to be mapped and, read from a pipe,
// to outgrow the first region several times.
std::string sampleText() {
    std::string text;
    for (int i = 0; text.size() < 5 * hugePageSize + 12345; ++i)
        text += std::string(static_cast<std::size_t>(i % 131), static_cast<char>('a' + i % 26)) + "\n";
    return text + "end";
}

// The loaded bytes, their terminator, and the positions of every line
// start and of the end, as the index fed while reading gives them.
void expectLoaded(const LoadedFile& file, const LineIndex& lines, const std::string& text) {
    ASSERT_EQ(file.size, text.size());
    ASSERT_EQ(std::string(file.data(), file.size), text);
    EXPECT_EQ(file.data()[file.size], '\0');
    std::size_t line = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at == 0 || text[at - 1] == '\n') {
            SourcePosition p = lines.positionOf(at);
            ASSERT_EQ(p.line, line) << at;
            ASSERT_EQ(p.column, 1u) << at;
            ++line;
        }
    }
    SourcePosition end = lines.positionOf(text.size());
    EXPECT_EQ(end.line, line - 1);
    EXPECT_EQ(end.column, 4u);
}

TEST(LoadFile, regularFileWithItsLineIndex) {
    std::string text = sampleText();
    char path[] = "/tmp/quorvel-load-test.XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    LineIndex lines;
    LoadedFile file = loadFile(path, &lines);
    ::unlink(path);
    EXPECT_TRUE(file.bytes.mapped());
    expectLoaded(file, lines, text);
}

TEST(LoadFile, pipeGrowsItsRegionAndKeepsEveryByte) {
    std::string text = sampleText();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Small writes, so the reader sees pieces of every size.
    std::thread writer([&] {
        for (std::size_t at = 0; at < text.size();) {
            std::size_t n = std::min<std::size_t>(text.size() - at, 1 + at % 70000);
            ssize_t written = ::write(ends[1], text.data() + at, n);
            if (written <= 0) break;
            at += static_cast<std::size_t>(written);
        }
        ::close(ends[1]);
    });
    LineIndex lines;
    LoadedFile file = loadFile(("/proc/self/fd/" + std::to_string(ends[0])).c_str(), &lines);
    writer.join();
    ::close(ends[0]);
    expectLoaded(file, lines, text);
}

// A program tells a file it cannot open (a missing template) from one it
// cannot read by the cause, never by the message's wording.
TEST(LoadFile, failuresCarryTheirCauseAndErrno) {
    struct Case {
        const char* path;
        int error;
        const char* message;
    };
    const Case cases[] = {
        {"/nonexistent/quorvel-load-test", ENOENT, "cannot open file /nonexistent/quorvel-load-test"},
        {"/tmp", EISDIR, "cannot open file /tmp: it is a directory"},
    };
    for (const Case& c : cases) {
        try {
            loadFile(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::CannotOpen) << c.path;
            EXPECT_EQ(e.error(), c.error) << c.path;
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.where(), nullptr);
        }
    }
}

}  // namespace
}  // namespace quorvel::test
