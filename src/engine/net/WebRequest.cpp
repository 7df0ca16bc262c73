/*
 * Carries one HTTP request from its setup to its recorded outcome. Options can change until _sent
 * is set; after that the setters log an error and leave the value alone. While _system is set,
 * Abort and the destructor cancel through it, and Finish cuts that link as it stores the result.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/net/NetLog.h"
#include "engine/net/WebRequestSystem.h"

namespace engine {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

WebRequest::WebRequest(WebMethod method, std::string url) : _method(method), _url(std::move(url)) {}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, WebForm form) {
  auto request = std::make_unique<WebRequest>(WebMethod::Post, std::move(url));
  request->SetForm(std::move(form));
  return request;
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::make_unique<WebRequest>(WebMethod::Get, std::move(url));
}

// Cancels while the members are still alive, because Cancel receives this object by reference.
WebRequest::~WebRequest() {
  if (_system != nullptr) {
    _system->Cancel(*this);
  }
}

std::string WebRequest::UrlPath() const {
  const std::size_t scheme = _url.find("://");
  if (scheme == std::string::npos) {
    return "?";
  }
  const std::size_t authorityEnd = _url.find_first_of("/?#", scheme + 3);
  if (authorityEnd == std::string::npos || _url[authorityEnd] != '/') {
    return "/";
  }
  const std::size_t pathEnd = _url.find_first_of("?#", authorityEnd);
  return _url.substr(authorityEnd,
                     pathEnd == std::string::npos ? std::string::npos : pathEnd - authorityEnd);
}

// A true result tells the setter to drop its change; only the option's name is logged, not its
// value.
bool WebRequest::OptionsLocked(std::string_view option) const {
  if (_sent) {
    NetLog::Write(NetLogLevel::Error, std::string("WebRequest: ") + std::string(option) +
                                          " ignored, the request was already sent.");
  }
  return _sent;
}

void WebRequest::SetForm(WebForm form) {
  if (!OptionsLocked("SetForm")) {
    _form = std::move(form);
  }
}

void WebRequest::SetTimeoutSeconds(int seconds) {
  if (!OptionsLocked("SetTimeoutSeconds")) {
    // Negative timeouts become 0.
    _timeoutSeconds = std::max(seconds, 0);
  }
}

void WebRequest::SetChunkedTransfer(bool enabled) {
  if (!OptionsLocked("SetChunkedTransfer")) {
    _chunkedTransfer = enabled;
  }
}

void WebRequest::SetUseHttpContinue(bool enabled) {
  if (!OptionsLocked("SetUseHttpContinue")) {
    _useHttpContinue = enabled;
  }
}

// Returns the first match for a repeated name. The pointer refers into _responseHeaders, so it
// must not outlive this request or a change to that list.
const std::string* WebRequest::FindResponseHeader(std::string_view name) const {
  for (const WebHeader& header : _responseHeaders) {
    if (EqualsIgnoreCase(header.name, name)) {
      return &header.value;
    }
  }
  return nullptr;
}

// Does nothing without a system, so aborting after Finish keeps the recorded result.
void WebRequest::Abort() {
  if (_system == nullptr) {
    return;
  }
  // Must precede Finish, which clears _system.
  _system->Cancel(*this);
  Finish(WebRequestResult::ConnectionError, 0, "Request aborted");
}

// Clears _completion without calling it, so code that wants to run it has to take it out first.
void WebRequest::Finish(WebRequestResult result, long responseCode, std::string error) {
  _system = nullptr;
  _completion = nullptr;
  _done = true;
  _result = result;
  _responseCode = responseCode;
  _error = std::move(error);
}

}  // namespace engine
