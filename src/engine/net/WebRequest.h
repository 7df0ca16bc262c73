#pragma once
// WebRequest: one HTTPS request (a URL-encoded form POST, or a GET) and, once
// it is done, its outcome. Options are set before WebRequestSystem::Send; the
// outcome is filled in and IsDone() turns true only inside
// WebRequestSystem::Poll, on the thread that polls (see WebRequestSystem.h).
//
// Outcome kinds, as a game engine's web request reports them:
//   Success              a response arrived with an HTTP status below 400;
//   ConnectionError      no usable response: DNS, connect, TLS (untrusted or
//                        wrong-host certificate), time-out, abort, a body cut
//                        off; the status is 0 and the body empty even when a
//                        status line had arrived before the failure;
//   ProtocolError        a response with status 400 or above; Error() reads
//                        like "HTTP/1.1 500 Internal Server Error" and Text()
//                        still holds the body;
//   DataProcessingError  the response could not be taken in (too large); the
//                        status is 0 and the body empty, as for ConnectionError.
//
// Lifetime: a request is owned by its caller and must stay where it is while
// sent (it is neither copyable nor movable; hold it in a std::unique_ptr to pass
// it around). Destroying a pending request cancels it; no completion follows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/WebForm.h"

namespace engine {

class WebRequestSystem;

/// HTTP method of a WebRequest.
enum class WebMethod : std::uint8_t { Get = 0, Post = 1 };

/// Kind of outcome of a WebRequest; InProgress until it is done.
enum class WebRequestResult : std::uint8_t {
  InProgress = 0,
  Success = 1,
  ConnectionError = 2,
  ProtocolError = 3,
  DataProcessingError = 4,
};

/// One response header line as received; names keep the server's spelling.
struct WebHeader {
  std::string name;
  std::string value;
};

class WebRequest {
 public:
  /// Called once, on the polling thread inside WebRequestSystem::Poll, when the request is done.
  /// The request may be destroyed from inside the call.
  using Completion = std::function<void(WebRequest& request)>;

  /// A request of method to url (https only); a POST sends the form set by SetForm.
  WebRequest(WebMethod method, std::string url);
  /// A POST of form to url, ready to send.
  static std::unique_ptr<WebRequest> Post(std::string url, WebForm form);
  /// A GET of url, ready to send.
  static std::unique_ptr<WebRequest> Get(std::string url);
  /// Cancels the request when it is still pending; its completion is never called.
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  WebRequest(WebRequest&&) = delete;
  WebRequest& operator=(WebRequest&&) = delete;

  /// The HTTP method.
  WebMethod Method() const { return _method; }
  /// The full URL; never log it whole (a query may carry secrets), log UrlPath().
  const std::string& Url() const { return _url; }
  /// The path part of the URL, without query or fragment, for log lines; "?" when unparsable.
  std::string UrlPath() const;

  /// Sets the form body of a POST; ignored for a GET. Only before Send.
  void SetForm(WebForm form);
  /// The form body.
  const WebForm& Form() const { return _form; }
  /// Whole-request time-out in seconds, counted from Send; 0 (the default) waits without limit.
  /// Negative values count as 0. Only before Send.
  void SetTimeoutSeconds(int seconds);
  /// The time-out in seconds; 0 means none.
  int TimeoutSeconds() const { return _timeoutSeconds; }
  /// Sends the body with "Transfer-Encoding: chunked" instead of a Content-Length. Default off.
  void SetChunkedTransfer(bool enabled);
  /// Whether the body is sent chunked.
  bool ChunkedTransfer() const { return _chunkedTransfer; }
  /// Sends "Expect: 100-continue" with a body and waits briefly for the server's go-ahead;
  /// off suppresses the header. Default on.
  void SetUseHttpContinue(bool enabled);
  /// Whether the 100-continue handshake is used.
  bool UseHttpContinue() const { return _useHttpContinue; }

  /// True once handed to WebRequestSystem::Send (pending or done).
  bool IsSent() const { return _sent; }
  /// True once the outcome is known; set only inside WebRequestSystem::Poll.
  bool IsDone() const { return _done; }
  /// The outcome kind; InProgress until done.
  WebRequestResult ResultKind() const { return _result; }
  /// The HTTP status of the response; 0 when none arrived or the transfer failed part-way.
  long ResponseCode() const { return _responseCode; }
  /// The error text; empty on success.
  const std::string& Error() const { return _error; }
  /// The response body (bytes as received, normally UTF-8 text).
  const std::string& Text() const { return _text; }
  /// The response headers of the final response, in order.
  const std::vector<WebHeader>& ResponseHeaders() const { return _responseHeaders; }
  /// The first response header named name (case-insensitive), or nullptr.
  const std::string* FindResponseHeader(std::string_view name) const;

  /// Stops a pending request: done, ConnectionError "Request aborted", no completion call.
  /// Does nothing when the request is not pending.
  void Abort();

 private:
  friend class WebRequestSystem;

  bool IsPending() const { return _system != nullptr; }
  void Finish(WebRequestResult result, long responseCode, std::string error);
  bool OptionsLocked(std::string_view option) const;

  WebMethod _method;
  std::string _url;
  WebForm _form;
  int _timeoutSeconds = 0;
  bool _chunkedTransfer = false;
  bool _useHttpContinue = true;

  WebRequestSystem* _system = nullptr;  // set while pending
  Completion _completion;
  bool _sent = false;
  bool _done = false;
  WebRequestResult _result = WebRequestResult::InProgress;
  long _responseCode = 0;
  std::string _error;
  std::string _text;
  std::vector<WebHeader> _responseHeaders;
};

}  // namespace engine
