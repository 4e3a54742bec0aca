/*
 * Splits host:port text into a host and a port at the last colon; a bracketed host loses its
 * brackets, and malformed text yields an empty HostPort with an Errc code.
 */
#include "transfer/address.h"

#include "transfer/error.h"

namespace transfer {

HostPort splitHostPort(std::string_view address, std::error_code& error)
{
    error.clear();
    // The last colon is used, so "[::1]:8080" splits into "[::1]" and "8080"; an empty port after
    // a final colon is not refused.
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos) {
        error = Errc::missingPort;
        return {};
    }
    std::string_view host = address.substr(0, colon);
    const std::string_view port = address.substr(colon + 1);
    if (!host.empty() && host.front() == '[') {
        if (host.back() != ']') {
            error = host.find(']') == std::string_view::npos ? Errc::missingBracket : Errc::tooManyColons;
            return {};
        }
        host = host.substr(1, host.size() - 2);
    } else if (host.find_first_of(":[]") != std::string_view::npos) {
        error = host.find(':') != std::string_view::npos ? Errc::tooManyColons : Errc::missingBracket;
        return {};
    }
    return {std::string(host), std::string(port)};
}

}  // namespace transfer
