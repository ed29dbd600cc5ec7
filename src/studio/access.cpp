/*
 * Access checks for the studio's local server. It makes random hex tokens, reads a presented token
 * from the query or a cookie header, and compares tokens without an early exit. It also accepts
 * Host and Origin values only for loopback on the given port, and resolves a relative path only
 * while it stays inside the opened folder.
 */
#include "studio/access.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace quorvel::studio {

// Four 32-bit words, each written as 8 hex digits starting from its low nibble, give 32
// characters.
std::string newToken() {
    std::random_device device;  // the kernel's source on Linux
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int j = 0; j < 8; ++j, word >>= 4) token += digits[word & 15];
    }
    return token;
}

std::string presentedToken(std::string_view queryToken, std::string_view cookieHeader) {
    // A token in the query takes precedence over any cookie.
    if (!queryToken.empty()) return std::string(queryToken);
    const std::string_view key = tokenCookie;
    std::size_t at = 0;
    while (at < cookieHeader.size()) {
        std::size_t end = cookieHeader.find(';', at);
        if (end == std::string_view::npos) end = cookieHeader.size();
        std::string_view pair = cookieHeader.substr(at, end - at);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // Requires the exact cookie name followed by '='; the size test keeps pair[key.size()] in
        // range.
        if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=')
            return std::string(pair.substr(key.size() + 1));
        // Steps past the ';' so the next pair starts right after it.
        at = end + 1;
    }
    return "";
}

bool sameToken(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    // Every byte is visited and the differences are ORed, so the loop's length depends only on the
    // size, not on where the first difference lies.
    for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

bool hostAllowed(std::string_view host, int port) {
    const std::string p = ":" + std::to_string(port);
    return host == "127.0.0.1" + p || host == "localhost" + p;
}

bool originAllowed(std::string_view origin, int port) {
    // A missing Origin, passed as empty, is accepted.
    if (origin.empty()) return true;
    const std::string http = "http://";
    return origin.substr(0, http.size()) == http && hostAllowed(origin.substr(http.size()), port);
}

ConfinedPath confinedPath(const std::string& folder, std::string_view relative) {
    namespace fs = std::filesystem;
    if (relative.empty()) return {"", "no file named"};
    if (relative.find('\0') != std::string_view::npos) return {"", "a path with a NUL byte"};
    const fs::path given(std::string{relative});
    if (given.is_absolute()) return {"", "an absolute path is not accepted: name a file inside the opened folder"};
    // Any ".." step is refused before resolving, whatever it would resolve to.
    for (const fs::path& step : given)
        if (step == "..") return {"", "a path with \"..\" is not accepted: name a file inside the opened folder"};
    // A link inside the folder may still lead out of it.
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder, error);
    const fs::path full = fs::weakly_canonical(fs::path(folder) / given, error);
    if (error) return {"", "the path cannot be resolved: " + error.message()};
    auto b = base.begin();
    auto f = full.begin();
    // Compares component by component: base /a/b against /a/bc/x fails, since "b" differs from
    // "bc".
    for (; b != base.end(); ++b, ++f)
        if (f == full.end() || *b != *f) return {"", "the path leads outside the opened folder"};
    // Returns the joined path as given, not the resolved one.
    return {(fs::path(folder) / given).string(), ""};
}

}  // namespace quorvel::studio
