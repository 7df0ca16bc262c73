/*
 * Picks the control token from a request's headers: X-Control-Token wins whenever present, even if
 * empty; otherwise Authorization counts, with an exact, case-sensitive "Bearer " prefix.
 */
#include "gmdev/detail/ControlToken.h"

#include <httplib.h>

namespace gmdev::detail {

std::string PresentedControlToken(const httplib::Request& request) {
    if (request.has_header("X-Control-Token")) {
        return request.get_header_value("X-Control-Token");
    }
    constexpr std::string_view Bearer = "Bearer ";
    const std::string authorization = request.get_header_value("Authorization");
    if (authorization.rfind(Bearer, 0) == 0) {
        return authorization.substr(Bearer.size());
    }
    return {};
}

} // namespace gmdev::detail
