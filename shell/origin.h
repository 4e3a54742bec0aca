#pragma once

#include <string_view>

namespace shell {

// The start address: a scheme of the program's own with a fixed host under
// localhost, the same on every run, so page-local storage stays with it.
inline constexpr std::string_view kScheme = "parvelot";
inline constexpr std::string_view kHost = "app.localhost";
inline constexpr std::string_view kStartAddress = "parvelot://app.localhost/";

// Sent with every answer of the page server: nothing foreign, no frames. The
// pages' own scripts and styles are inline, so those stay allowed.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; frame-src 'none'; child-src 'none'; object-src 'none'; base-uri 'self'; "
    "form-action 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self' data:";

// True when `uri` lies at the start address's origin: same scheme, same host, no
// port and no user part.
bool isOwnOrigin(std::string_view uri);

}  // namespace shell
