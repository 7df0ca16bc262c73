#pragma once
// The network module: HTTPS web requests driven from the frame loop.
//
// Model (as in sokol_fetch): create a WebRequestSystem once; build a WebRequest,
// set its options and hand it to Send() together with an optional completion;
// call Poll() once per frame on the main thread. Poll() moves every transfer
// forward without blocking (libcurl's multi interface, no worker thread) and is
// the only place where a request becomes done and where completions run, so a
// completion, a routine waiting on IsDone() and the rest of the game all see
// the outcome on the same thread at the same point of the frame. Nothing
// happens between two polls: a request sent and never polled never finishes.
//
// Sections of this header: WebRequestSettings (per-system options, the CA file
// among them), WebRequestSystem (Send, Poll, WaitForActivity, Cancel rules).
//
// Security, fixed and not configurable: only https URLs are accepted; the
// server certificate and its host name are always verified, against the
// system's trust store or the CA file set here (how tests trust a local test
// server). Certificate revocation is not checked (OpenSSL does no CRL or OCSP
// look-up unless asked), so an unknown revocation status never fails a request.
// Redirects are not followed: a 3xx answer is delivered as it is.
//
// Transport: HTTP/1.1 (the chunked and 100-continue switches are HTTP/1.1
// notions), connections are reused between requests of one system, proxies
// follow libcurl's environment variables (https_proxy, no_proxy).
//
// Threads: a system and its requests belong to the thread that created them;
// nothing here may be called from another thread.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/net/WebRequest.h"

namespace engine {

/// Options of a WebRequestSystem; every field has a usable default.
struct WebRequestSettings {
  /// PEM file of certificates trusted in place of the default CA bundle; empty uses the system's.
  std::filesystem::path caFile;
  /// User-Agent header value; empty sends none.
  std::string userAgent;
  /// Largest response body taken in, in bytes; a larger one ends as a DataProcessingError.
  std::size_t maxResponseBytes = std::size_t{16} << 20U;
};

class WebRequestSystem {
 public:
  /// A system with the given settings; no network activity until the first Send.
  explicit WebRequestSystem(WebRequestSettings settings = {});
  /// Aborts every pending request (each becomes done with "Request aborted"; no completion runs).
  ~WebRequestSystem();
  WebRequestSystem(const WebRequestSystem&) = delete;
  WebRequestSystem& operator=(const WebRequestSystem&) = delete;
  WebRequestSystem(WebRequestSystem&&) = delete;
  WebRequestSystem& operator=(WebRequestSystem&&) = delete;

  /// Sets the CA file trusted by every request sent afterwards; empty restores the system's.
  void SetCaFile(std::filesystem::path caFile);
  /// The CA file in use; empty for the system's trust store.
  const std::filesystem::path& CaFile() const;

  /// Starts request; onDone runs once from a later Poll(). Returns false (and logs) when the
  /// request was sent before. The request must outlive its transfer or be destroyed to cancel it.
  /// Even a request that fails at once (bad URL) finishes only in a later Poll().
  bool Send(WebRequest& request, WebRequest::Completion onDone = {});

  /// Moves every transfer forward without blocking and delivers the completions of requests that
  /// finished, in the order they finished. Call once per frame on the main thread. A completion
  /// may send, abort or destroy requests; requests it sends are first moved by the next Poll().
  void Poll();

  /// Blocks until a transfer has socket activity, a completion is waiting, or maxWait passed.
  /// For headless tools and tests that pump Poll() without a frame loop; never needed in a game.
  void WaitForActivity(std::chrono::milliseconds maxWait);

  /// Requests sent and not yet delivered.
  std::size_t PendingCount() const;

 private:
  friend class WebRequest;

  /// Forgets request without finishing it; called by WebRequest's destructor and Abort.
  void Cancel(WebRequest& request);

  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
