/*
 * Checks sniffFileKind, which sorts a buffer by its first bytes, with one parameterized case per
 * kind, and checks the hint that fileKindHint gives for a kind.
 */
#include "base/file_kind.h"

#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel {
namespace {

struct KindCase {
    // Names the case in the test output, through operator<< and rowName.
    const char* what;
    std::string bytes;
    FileKind kind;
};

std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.what; }

class FileKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(FileKindTest, tellsTheKindFromTheFirstBytes) {
    const KindCase& c = GetParam();
    EXPECT_EQ(sniffFileKind(c.bytes.data(), c.bytes.size()), c.kind);
}

using namespace std::string_literals;

// The s suffix keeps the zero bytes that the UTF-16 and UTF-32 cases hold; a plain literal would
// stop at the first one. The UTF-16 and UTF-32 marks begin alike, and the zero pair after them
// decides. A byte order mark before XGMML still gives Other, and a root name only counts as
// GraphML when it is exactly graphml.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileKindTest,
    ::testing::Values(
        KindCase{"empty", "", FileKind::Empty}, KindCase{"gzip", "\x1f\x8b\x08\x00"s, FileKind::Gzip},
        KindCase{"zip", "PK\x03\x04\x14\x00"s, FileKind::Zip},
        KindCase{"UTF-16 with a little-endian mark", "\xff\xfe<\0g\0"s, FileKind::Utf16},
        KindCase{"UTF-16 with a big-endian mark", "\xfe\xff\0<\0g"s, FileKind::Utf16},
        KindCase{"little-endian UTF-16 without a mark", "<\0g\0r\0a\0p\0h\0/\0>\0"s, FileKind::Utf16Le},
        KindCase{"big-endian UTF-16 without a mark", "\0<\0g\0r\0a\0p\0h\0/\0>"s, FileKind::Utf16Be},
        KindCase{"UTF-32", "\xff\xfe\0\0<\0\0\0"s, FileKind::Utf32},
        KindCase{"GraphML after a prolog and a comment",
                 "<?xml version=\"1.0\"?>\n<!-- x -->\n<graphml xmlns=\"y\">", FileKind::GraphMl},
        KindCase{"prefixed GraphML", "<g:graphml>", FileKind::GraphMl},
        KindCase{"XGMML", "\xef\xbb\xbf<?xml version=\"1.0\"?><graph>", FileKind::Other},
        KindCase{"a root named like GraphML but longer", "<graphmlx/>", FileKind::Other},
        KindCase{"plain text", "hello", FileKind::Other}),
    test::rowName<KindCase>);

TEST(FileKindHint, namesTheProgramAndThePath) {
    EXPECT_EQ(fileKindHint(FileKind::Gzip, "quorvel", "net.gz"),
              "the file is gzip-compressed: decompress it first, as in quorvel <(gunzip -c net.gz)");
    // A kind with nothing to advise gives an empty hint.
    EXPECT_EQ(fileKindHint(FileKind::Other, "quorvel", "x"), "");
}

}  // namespace
}  // namespace quorvel
