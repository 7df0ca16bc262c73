#pragma once

#include <string>
#include <string_view>

namespace httplib {
struct Request;
}

namespace gmdev::detail {

/// The control token a request presents: the "X-Control-Token" header, else the
/// "Authorization: Bearer <token>" header; empty when it has neither.
std::string PresentedControlToken(const httplib::Request& request);

} // namespace gmdev::detail
