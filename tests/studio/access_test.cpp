// Who may drive the studio: the Host and Origin it answers to, the token
// as presented, and the paths a page may name.
#include "studio/access.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quorvel::studio {
namespace {

TEST(Access, HostAndOrigin) {
    struct Case {
        const char* header;
        bool host;    // as a Host header
        bool origin;  // as an Origin header
    };
    const Case cases[] = {
        {"127.0.0.1:8123", true, false},
        {"localhost:8123", true, false},
        {"http://127.0.0.1:8123", false, true},
        {"http://localhost:8123", false, true},
        {"127.0.0.1:8124", false, false},
        {"127.0.0.1", false, false},
        {"rebind.example:8123", false, false},
        {"127.0.0.1.rebind.example:8123", false, false},
        {"http://rebind.example:8123", false, false},
        {"https://127.0.0.1:8123", false, false},
        {"http://127.0.0.1:8123/", false, false},
        {"null", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hostAllowed(c.header, 8123), c.host) << c.header;
        EXPECT_EQ(originAllowed(c.header, 8123), c.origin) << c.header;
    }
    // An empty Origin is accepted, unlike the literal "null" in the table.
    EXPECT_TRUE(originAllowed("", 8123)) << "a request without Origin (the address typed) is the user's";
}

TEST(Access, Token) {
    // A token is 32 lowercase hex characters, and two calls give different tokens.
    const std::string token = newToken();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(token, newToken());

    // A token passed as the first argument wins over the cookie.
    EXPECT_EQ(presentedToken("abc", "quorvel_studio_token=def"), "abc");
    // The cookie is found among other cookies separated by "; ".
    EXPECT_EQ(presentedToken("", "a=1; quorvel_studio_token=def; b=2"), "def");
    // The cookie name must match exactly: a longer name, or one with a prefix, yields no token.
    EXPECT_EQ(presentedToken("", "quorvel_studio_tokenx=def"), "");
    EXPECT_EQ(presentedToken("", "xquorvel_studio_token=def"), "");
    EXPECT_EQ(presentedToken("", ""), "");
    // Tokens of different length, or an empty one, never compare equal.
    EXPECT_TRUE(sameToken(token, token));
    EXPECT_FALSE(sameToken(token, token.substr(1)));
    EXPECT_FALSE(sameToken("", token));
}

// Sets up a folder with a file, a subdirectory and three symlinks. Two of them lead outside the
// folder, one to a file and one to a directory, and the third leads to a file inside it.
TEST(Access, ConfinedPath) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("quorvel-access-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "folder/sub");
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "folder/a.xgmml") << "x";
    std::ofstream(root / "elsewhere/b.xgmml") << "x";
    fs::create_symlink(root / "elsewhere/b.xgmml", root / "folder/out.xgmml");
    fs::create_symlink(root / "elsewhere", root / "folder/outdir");
    fs::create_symlink(root / "folder/a.xgmml", root / "folder/in.xgmml");
    const std::string folder = (root / "folder").string();

    struct Case {
        const char* relative;
        bool allowed;
    };
    // Allowed: plain, nested and not-yet-existing names, a link that stays inside, and "./".
    // Refused: empty, absolute, any "..", and any path through a link that leaves the folder, even
    // to a file that does not exist yet.
    const Case cases[] = {
        {"a.xgmml", true},
        {"sub/new.xgmml", true},
        {"new.xgmml", true},  // a file to save
        {"in.xgmml", true},
        {"./a.xgmml", true},
        {"", false},
        {"/etc/passwd", false},
        {"../elsewhere/b.xgmml", false},
        {"sub/../../elsewhere/b.xgmml", false},
        {"sub/../a.xgmml", false},  // no ".." at all, even one that stays inside
        {"out.xgmml", false},
        {"outdir/b.xgmml", false},
        {"outdir/new.xgmml", false},
    };
    for (const Case& c : cases) {
        const ConfinedPath p = confinedPath(folder, c.relative);
        // A path is allowed exactly when refusal is empty; the refusal text is printed on a
        // mismatch.
        EXPECT_EQ(p.refusal.empty(), c.allowed) << c.relative << ": " << p.refusal;
        if (c.allowed) {
            // An allowed path is the folder joined with the relative text as given, without
            // following links or dropping "./". For example, "in.xgmml" stays in.xgmml rather than
            // becoming a.xgmml.
            EXPECT_EQ(p.path, (root / "folder" / c.relative).string());
        }
    }
    // A name with an embedded NUL byte is refused.
    EXPECT_FALSE(confinedPath(folder, std::string("a\0b", 3)).refusal.empty());
    fs::remove_all(root);
}

}  // namespace
}  // namespace quorvel::studio
