// Who may drive the studio and what a request may name: the token every
// request carries, the Host and Origin the server answers to, and the
// paths a page may open or save, which stay inside the opened folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::studio {

// 128 random bits as 32 hexadecimal digits, from the system's source.
std::string newToken();

// The cookie that keeps the token after the first request.
inline constexpr const char* tokenCookie = "quorvel_studio_token";

// The token a request presents: the `token` parameter, else the cookie of
// that name in the Cookie header; empty when neither.
std::string presentedToken(std::string_view queryToken, std::string_view cookieHeader);

// Whether the two equal, in time independent of where they first differ.
bool sameToken(std::string_view a, std::string_view b);

// A Host header names this server: 127.0.0.1 or localhost with its port.
// Another name (a rebinding domain resolving to 127.0.0.1) is refused.
bool hostAllowed(std::string_view host, int port);

// An Origin header, when present, is this server's own page.
bool originAllowed(std::string_view origin, int port);

// The file a client's relative path names inside `folder`, or why it may
// not: an empty path, an absolute one, a ".." step, a NUL byte, or a link
// that leads outside.
struct ConfinedPath {
    std::string path;    // folder/relative, when allowed
    std::string refusal; // else why not
};
ConfinedPath confinedPath(const std::string& folder, std::string_view relative);

}  // namespace quorvel::studio
