#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::test {
namespace {

// The digests of FIPS 180-4's examples, and a text fed in pieces that
// straddle the 64-byte blocks and the padding's edge.
TEST(Sha256, givesTheStandardsDigests) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    Sha256 million;
    const std::string piece(999, 'a');
    for (int i = 0; i < 1002; ++i) million.add(piece.data(), i == 1001 ? 1 : piece.size());
    EXPECT_EQ(million.hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, isTheSameInAnyPieces) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
    const std::string whole = sha256Hex(text);
    for (std::size_t cut : {0, 1, 55, 56, 63, 64, 65, 128, 299}) {
        Sha256 h;
        h.add(text.data(), cut);
        h.add(text.data() + cut, text.size() - cut);
        EXPECT_EQ(h.hex(), whole) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace quorvel::test
