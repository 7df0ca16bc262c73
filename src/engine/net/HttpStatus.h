#pragma once
// Reason phrases of HTTP status codes, for the error text of protocol errors.

#include <string>
#include <string_view>

namespace engine {

/// The standard reason phrase of statusCode ("Internal Server Error" for 500); empty when unknown.
std::string_view HttpReasonPhrase(long statusCode);

/// The error text a protocol error reports: "HTTP/1.1 <code> <reason>", or "HTTP/1.1 <code>"
/// when the code has no standard phrase.
std::string HttpStatusLine(long statusCode);

}  // namespace engine
