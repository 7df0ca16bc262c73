/*
 * Runs HTTPS requests on libcurl's multi interface, all on the calling thread. Send turns a
 * request into a Transfer and puts it in the active list; a start that fails goes straight to the
 * delivery queue. Poll lets libcurl move the active transfers, turns finished ones into Delivery
 * entries through Complete and Classify, then has Deliver write the outcomes into the requests,
 * log them and run completions. Both lists hold plain pointers to requests the caller owns, so
 * Cancel must take a request out of them before it is destroyed.
 */
#include "engine/net/WebRequestSystem.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/HttpStatus.h"
#include "engine/net/NetLog.h"

namespace engine {
namespace {

// curl_global_init once per process, before the first handle; cleaned up at exit.
class CurlGlobal {
 public:
  // The function-local static runs the initialisation on the first call and keeps its result, so a
  // failure is remembered and not retried. WebRequestSystem's constructor calls this, so for a
  // system with static storage the instance is complete before the system is, and is therefore
  // destroyed after it.
  static bool Ensure() {
    static const CurlGlobal instance;
    return instance._ok;
  }

 private:
  CurlGlobal() : _ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlGlobal() {
    // Cleanup must pair with a successful initialisation, hence the check.
    if (_ok) {
      curl_global_cleanup();
    }
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;

  bool _ok;
};

// Deleters for the unique_ptr aliases below. None of them detaches an easy handle from the multi
// handle, so code that drops a Transfer which was added must call curl_multi_remove_handle first.
struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiFree {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyPtr = std::unique_ptr<CURL, EasyFree>;
using MultiPtr = std::unique_ptr<CURLM, MultiFree>;
using SlistPtr = std::unique_ptr<curl_slist, SlistFree>;

const char* MethodName(WebMethod method) { return method == WebMethod::Post ? "POST" : "GET"; }

// Returns a view into the caller's text without copying, so the result lives no longer than the
// input. The blank line that ends a header block becomes empty here, and OnHeader then stores
// nothing for it.
std::string_view TrimLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// One request on the wire: the libcurl handle and every buffer it points into.
// Pinned in memory (held by unique_ptr) because libcurl keeps pointers to it.
struct Transfer {
  // Not owned. Cancel drops the transfer when the request goes away, so this does not dangle while
  // the transfer is active.
  WebRequest* request = nullptr;
  EasyPtr easy;
  // libcurl uses this list without copying it, so it has to stay alive until the transfer is over.
  SlistPtr headers;
  // The encoded form. Send fills it before Configure, which hands libcurl its address and size;
  // changing it afterwards would leave libcurl with a stale pointer.
  std::string body;
  // Bytes of body that OnRead has already handed out; never more than body.size().
  std::size_t readOffset = 0;
  std::string response;
  std::vector<WebHeader> responseHeaders;
  // Copied from the settings at Send, so it stays fixed for the life of the transfer.
  std::size_t maxResponseBytes = 0;
  // Lets Classify tell a body over the cap from a failed allocation, since libcurl reports both as
  // CURLE_WRITE_ERROR.
  bool responseTooLarge = false;
  // Starts out as an empty string; when libcurl leaves it that way, Complete falls back to the
  // general text for the error code.
  std::array<char, CURL_ERROR_SIZE> errorBuffer{};

  static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // A body of exactly the cap is accepted: with a cap of 100 and 90 bytes held, 10 more fit,
    // while 11 stop the transfer. The check comes before the append, so response never grows past
    // the cap.
    if (self.response.size() + bytes > self.maxResponseBytes) {
      self.responseTooLarge = true;
      return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
    }
    try {
      self.response.append(data, bytes);
    } catch (const std::exception&) {
      return 0;  // no exception may cross libcurl's C frames
    }
    return bytes;
  }

  // libcurl calls this once for each complete header line, status lines included. The return value
  // must be the untrimmed byte count, as any other number makes libcurl fail the transfer with
  // CURLE_WRITE_ERROR.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line = TrimLineEnd(std::string_view(data, bytes));
    try {
      if (line.starts_with("HTTP/")) {
        // A new status line: an interim answer (100 Continue) ended; keep only the final headers.
        self.responseHeaders.clear();
      } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        self.responseHeaders.push_back(WebHeader{std::string(TrimSpaces(line.substr(0, colon))),
                                                 std::string(TrimSpaces(line.substr(colon + 1)))});
      }
    } catch (const std::exception&) {
      // Ends as CURLE_WRITE_ERROR with responseTooLarge unset, which Classify reports as "Failed
      // to store response data".
      return 0;
    }
    return bytes;
  }

  // Used for chunked bodies only. Copies as much as fits and moves readOffset on; once the body is
  // used up it returns 0, which libcurl takes as the end. A 10-byte body read through a 4-byte
  // buffer yields 4, 4, 2 and then 0.
  static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t bytes = std::min(size * count, self.body.size() - self.readOffset);
    std::memcpy(buffer, self.body.data() + self.readOffset, bytes);
    self.readOffset += bytes;
    return bytes;
  }
};

// A finished request waiting for Poll to hand it to its owner.
struct Delivery {
  // Set by Queue in rising order; Deliver compares it with its cut-off.
  std::uint64_t sequence = 0;
  WebRequest* request = nullptr;
  WebRequestResult result = WebRequestResult::ConnectionError;
  long responseCode = 0;
  std::string error;
  // Extra detail for the log line only; it is not copied into the request's Error().
  std::string logDetail;
  std::string body;
  std::vector<WebHeader> headers;
};

struct Classified {
  WebRequestResult result;
  std::string error;
};

// The error texts follow what game engines report for their web requests, so that the
// messages logged by the game read the same on every platform.
Classified Classify(CURLcode code, long responseCode, const Transfer* transfer) {
  // The status counts only when libcurl reports CURLE_OK. As redirects are not followed, a 302
  // arrives here and is a Success, while 404 becomes a ProtocolError.
  switch (code) {
    case CURLE_OK:
      if (responseCode >= 400) {
        return {WebRequestResult::ProtocolError, HttpStatusLine(responseCode)};
      }
      return {WebRequestResult::Success, {}};
    // Also the outcome for a URL with a scheme other than https, because Configure limits the
    // allowed protocols.
    case CURLE_UNSUPPORTED_PROTOCOL:
      return {WebRequestResult::ConnectionError, "Unsupported Protocol"};
    case CURLE_URL_MALFORMAT:
      return {WebRequestResult::ConnectionError, "Malformed URL"};
    case CURLE_COULDNT_RESOLVE_PROXY:
      return {WebRequestResult::ConnectionError, "Cannot resolve proxy"};
    case CURLE_COULDNT_RESOLVE_HOST:
      return {WebRequestResult::ConnectionError, "Cannot resolve destination host"};
    case CURLE_COULDNT_CONNECT:
      return {WebRequestResult::ConnectionError, "Cannot connect to destination host"};
    case CURLE_OPERATION_TIMEDOUT:
      return {WebRequestResult::ConnectionError, "Request timeout"};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return {WebRequestResult::ConnectionError, "Unable to complete SSL connection"};
    case CURLE_GOT_NOTHING:
      return {WebRequestResult::ConnectionError, "Received no data in response"};
    case CURLE_SEND_ERROR:
      return {WebRequestResult::ConnectionError, "Failed to send data"};
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return {WebRequestResult::ConnectionError, "Failed to receive data"};
    case CURLE_TOO_MANY_REDIRECTS:
      return {WebRequestResult::ConnectionError, "Redirect limit exceeded"};
    case CURLE_WRITE_ERROR:
      // transfer is null when QueueFailure asks, since a request that never started has no
      // response to examine.
      if (transfer != nullptr && transfer->responseTooLarge) {
        return {
            WebRequestResult::DataProcessingError,
            "Response body larger than " + std::to_string(transfer->maxResponseBytes) + " bytes"};
      }
      return {WebRequestResult::DataProcessingError, "Failed to store response data"};
    case CURLE_BAD_CONTENT_ENCODING:
      return {WebRequestResult::DataProcessingError, "Failed to decode response data"};
    case CURLE_ABORTED_BY_CALLBACK:
      return {WebRequestResult::ConnectionError, "Request aborted"};
    // CURLE_FAILED_INIT and CURLE_OUT_OF_MEMORY from Send land here too; their cause shows up only
    // in the log detail.
    default:
      return {WebRequestResult::ConnectionError, "Unknown Error"};
  }
}

}  // namespace

// A request enters through Send, either into active or directly into deliveries. Complete moves it
// from the first to the second, and Deliver or Cancel takes it out.
struct WebRequestSystem::Impl {
  WebRequestSettings settings;
  MultiPtr multi;
  // Transfers whose easy handle is attached to multi; each must be detached before it is erased.
  std::vector<std::unique_ptr<Transfer>> active;
  // Outcomes in the order they became known, with sequence rising from front to back.
  std::deque<Delivery> deliveries;
  std::uint64_t nextSequence = 0;
  // True while Poll runs, so that a completion calling Poll is turned away.
  bool polling = false;

  // Builds the libcurl handle of a request; returns the first failing option's code.
  CURLcode Configure(Transfer& transfer, const WebRequest& request) const;
  // The one place that appends to deliveries, which keeps the sequence numbers in queue order.
  void Queue(Delivery delivery) {
    delivery.sequence = nextSequence++;
    deliveries.push_back(std::move(delivery));
  }
  // Records the failure of a request that never became active. The request is not touched here, so
  // the caller of Send sees it become done only in a later Poll.
  void QueueFailure(WebRequest& request, CURLcode code, std::string detail) {
    Classified classified = Classify(code, 0, nullptr);
    Delivery delivery;
    delivery.request = &request;
    delivery.result = classified.result;
    delivery.error = std::move(classified.error);
    delivery.logDetail = std::move(detail);
    Queue(std::move(delivery));
  }
  void Complete(CURL* easy, CURLcode code);
  void Deliver();
};

// Needs transfer.body to be filled already for a POST. Pointers to the transfer, its error buffer,
// body and header list go into the handle, so the transfer must outlive its use. The time-out is
// converted to milliseconds: 5 seconds become 5000, and 0 stays 0, which libcurl reads as no
// limit.
CURLcode WebRequestSystem::Impl::Configure(Transfer& transfer, const WebRequest& request) const {
  CURL* easy = transfer.easy.get();
  CURLcode rc = CURLE_OK;
  // After the first failure the remaining calls do nothing, so rc keeps the first error.
  // curl_easy_setopt is variadic and converts nothing, so each value must already have the type
  // the option expects, such as 1L rather than 1 for a long.
  const auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) {
      rc = curl_easy_setopt(easy, option, value);
    }
  };

  set(CURLOPT_URL, request.Url().c_str());
  set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
  set(CURLOPT_ERRORBUFFER, transfer.errorBuffer.data());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Verification is on by libcurl's default too; stated here so no later change can lose it.
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.caFile.empty()) {
    set(CURLOPT_CAINFO, settings.caFile.c_str());
  }
  if (!settings.userAgent.empty()) {
    set(CURLOPT_USERAGENT, settings.userAgent.c_str());
  }
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.TimeoutSeconds()) * 1000L);
  set(CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));

  // curl_slist_append returns null on failure and leaves the old list intact, so ownership goes
  // back to headers in either case and nothing leaks. The first call starts from a null list and
  // creates it.
  const auto addHeader = [&](const char* line) {
    curl_slist* head = transfer.headers.release();
    curl_slist* grown = curl_slist_append(head, line);
    transfer.headers.reset(grown != nullptr ? grown : head);
    if (grown == nullptr && rc == CURLE_OK) {
      rc = CURLE_OUT_OF_MEMORY;
    }
  };
  // A header line with nothing after the colon, like "Expect:", tells libcurl to leave that header
  // out.
  if (request.Method() == WebMethod::Post) {
    addHeader("Content-Type: application/x-www-form-urlencoded");
    // libcurl adds "Expect: 100-continue" on its own only for large bodies; the switch decides.
    addHeader(request.UseHttpContinue() ? "Expect: 100-continue" : "Expect:");
    set(CURLOPT_POST, 1L);
    // The unchunked branch passes the size explicitly, so libcurl does not measure the body with
    // strlen. CURLOPT_POSTFIELDS does not copy the data; it keeps pointing into transfer.body.
    if (request.ChunkedTransfer()) {
      // With a read callback and no size, this header makes libcurl send the body chunked.
      addHeader("Transfer-Encoding: chunked");
      set(CURLOPT_READFUNCTION, &Transfer::OnRead);
      set(CURLOPT_READDATA, static_cast<void*>(&transfer));
    } else {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
      set(CURLOPT_POSTFIELDS, transfer.body.c_str());
    }
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  // Set last because the list head exists only after the first append. A GET adds no lines and
  // skips this.
  if (transfer.headers) {
    set(CURLOPT_HTTPHEADER, transfer.headers.get());
  }
  return rc;
}

void WebRequestSystem::Impl::Complete(CURL* easy, CURLcode code) {
  const auto it = std::find_if(active.begin(), active.end(), [easy](const auto& transfer) {
    return transfer->easy.get() == easy;
  });
  // An easy handle that is not in active has no request to answer.
  if (it == active.end()) {
    return;
  }
  // Taken out of the vector but kept alive to the end of the function, because the status, error
  // buffer and response are still read below. The handle is detached from multi before the
  // transfer's destructor frees it.
  std::unique_ptr<Transfer> transfer = std::move(*it);
  active.erase(it);
  curl_multi_remove_handle(multi.get(), easy);

  long responseCode = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode);
  if (responseCode < 200) {
    responseCode = 0;  // only an interim answer (100 Continue) came: no response
  }
  Classified classified = Classify(code, responseCode, transfer.get());
  Delivery delivery;
  delivery.request = transfer->request;
  delivery.result = classified.result;
  delivery.error = std::move(classified.error);
  // For a ProtocolError the code is CURLE_OK as well, so a 500 answer keeps its status and body.
  if (code == CURLE_OK) {
    delivery.responseCode = responseCode;
    delivery.body = std::move(transfer->response);
  } else {
    // A transfer that failed after its status line (cut off, timed out, over the body cap) is
    // no response: neither its status nor its partial body may pass for an answer.
    delivery.logDetail = transfer->errorBuffer[0] != '\0'
                             ? std::string(transfer->errorBuffer.data())
                             : std::string(curl_easy_strerror(code));
    if (responseCode != 0) delivery.logDetail += "; after status " + std::to_string(responseCode);
  }
  delivery.headers = std::move(transfer->responseHeaders);
  Queue(std::move(delivery));
}

void WebRequestSystem::Impl::Deliver() {
  // Only what finished before this point: a completion that sends a request failing at once
  // must not be answered within the same Poll, or a retry loop would never return.
  const std::uint64_t end = nextSequence;
  // The front is read afresh on each round because a completion may cancel other requests and so
  // remove entries. With end at 5, a failure queued by a completion gets sequence 5 and waits for
  // the next Poll.
  while (!deliveries.empty() && deliveries.front().sequence < end) {
    // Popped before the completion runs, so Cancel, called when the completion destroys its own
    // request, does not find this entry.
    Delivery delivery = std::move(deliveries.front());
    deliveries.pop_front();
    WebRequest& request = *delivery.request;
    // Moved to a local so that destroying the request inside the call does not destroy the
    // function being executed.
    WebRequest::Completion completion = std::move(request._completion);
    request._text = std::move(delivery.body);
    request._responseHeaders = std::move(delivery.headers);
    request.Finish(delivery.result, delivery.responseCode, std::move(delivery.error));

    // Logging comes before the completion, while the request is certain to exist. The path is
    // logged instead of the URL, whose query may hold secrets.
    const std::string path = request.UrlPath();
    if (request.ResultKind() == WebRequestResult::Success) {
      NetLog::Write(NetLogLevel::Info, std::string(MethodName(request.Method())) + " " + path +
                                           ": " + std::to_string(request.ResponseCode()));
    } else {
      std::string line =
          std::string(MethodName(request.Method())) + " " + path + " failed: " + request.Error();
      if (!delivery.logDetail.empty()) {
        line += " (" + delivery.logDetail + ")";
      }
      NetLog::Write(NetLogLevel::Warning, line);
    }

    if (completion) {
      // The request may be gone after this call; only the local completion is touched.
      try {
        completion(request);
      } catch (const std::exception& e) {
        // An exception derived from std::exception ends here, so the remaining deliveries still go
        // out in this Poll.
        NetLog::Write(NetLogLevel::Error, std::string("WebRequest completion threw: ") + e.what());
      }
    }
  }
}

WebRequestSystem::WebRequestSystem(WebRequestSettings settings) : _impl(std::make_unique<Impl>()) {
  _impl->settings = std::move(settings);
  // The global initialisation must come before any other libcurl call. On failure multi stays
  // null, which Send checks to fail requests through the queue.
  if (CurlGlobal::Ensure()) {
    _impl->multi.reset(curl_multi_init());
  }
  if (!_impl->multi) {
    NetLog::Write(NetLogLevel::Error,
                  "WebRequestSystem: libcurl could not be initialised; every request will fail.");
  }
}

WebRequestSystem::~WebRequestSystem() {
  // Requests outlive the system here, so both loops finish them directly, without running their
  // completions. Handles are detached before clear() frees them.
  for (const auto& transfer : _impl->active) {
    curl_multi_remove_handle(_impl->multi.get(), transfer->easy.get());
    transfer->request->Finish(WebRequestResult::ConnectionError, 0, "Request aborted");
  }
  _impl->active.clear();
  for (const Delivery& delivery : _impl->deliveries) {
    delivery.request->Finish(WebRequestResult::ConnectionError, 0, "Request aborted");
  }
  _impl->deliveries.clear();
}

void WebRequestSystem::SetCaFile(std::filesystem::path caFile) {
  std::error_code ec;
  // The error_code overload returns false instead of throwing when the path cannot be examined. A
  // missing file only causes a warning; the path is stored regardless.
  if (!caFile.empty() && !std::filesystem::is_regular_file(caFile, ec)) {
    NetLog::Write(NetLogLevel::Warning, "WebRequestSystem: CA file " + caFile.string() +
                                            " is missing; HTTPS requests will fail.");
  }
  _impl->settings.caFile = std::move(caFile);
}

const std::filesystem::path& WebRequestSystem::CaFile() const { return _impl->settings.caFile; }

// False means only that the request had been sent before, in which case onDone is dropped.
// Failures to start return true and are reported through the queue, so the caller has one path for
// handling outcomes.
bool WebRequestSystem::Send(WebRequest& request, WebRequest::Completion onDone) {
  if (request._sent) {
    NetLog::Write(NetLogLevel::Error, std::string("WebRequestSystem: ") +
                                          MethodName(request.Method()) + " " + request.UrlPath() +
                                          " was already sent; a request is sent once.");
    return false;
  }
  request._sent = true;
  request._system = this;
  request._completion = std::move(onDone);

  // On this and the other early returns the request is in deliveries alone; a Transfer already
  // created is freed on return and never reaches active.
  if (!_impl->multi) {
    _impl->QueueFailure(request, CURLE_FAILED_INIT, "libcurl is not initialised");
    return true;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->request = &request;
  transfer->maxResponseBytes = _impl->settings.maxResponseBytes;
  if (request.Method() == WebMethod::Post) {
    transfer->body = request.Form().Encode();
  }
  transfer->easy.reset(curl_easy_init());
  if (!transfer->easy) {
    _impl->QueueFailure(request, CURLE_FAILED_INIT, "curl_easy_init failed");
    return true;
  }
  if (const CURLcode rc = _impl->Configure(*transfer, request); rc != CURLE_OK) {
    _impl->QueueFailure(request, rc, curl_easy_strerror(rc));
    return true;
  }
  if (const CURLMcode mc = curl_multi_add_handle(_impl->multi.get(), transfer->easy.get());
      mc != CURLM_OK) {
    _impl->QueueFailure(request, CURLE_FAILED_INIT, curl_multi_strerror(mc));
    return true;
  }
  // Only a transfer that libcurl accepted gets here, so everything in active is attached to multi.
  _impl->active.push_back(std::move(transfer));
  return true;
}

void WebRequestSystem::Poll() {
  if (_impl->polling) {
    NetLog::Write(NetLogLevel::Error,
                  "WebRequestSystem: Poll called from inside a completion; ignored.");
    return;
  }
  _impl->polling = true;
  // Clears the flag on every way out, exceptions included; otherwise one throw would block all
  // later polls.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{_impl->polling};

  // With nothing active libcurl is left alone, but Deliver below still runs for failures queued by
  // Send.
  if (!_impl->active.empty()) {
    int running = 0;
    // An error here is logged and the messages are still read, so transfers that did finish are
    // not held back.
    if (const CURLMcode mc = curl_multi_perform(_impl->multi.get(), &running); mc != CURLM_OK) {
      NetLog::Write(NetLogLevel::Error,
                    std::string("WebRequestSystem: ") + curl_multi_strerror(mc));
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_impl->multi.get(), &left)) {
      if (message->msg == CURLMSG_DONE) {
        // Copied out first: the message does not survive removing its handle.
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        _impl->Complete(easy, code);
      }
    }
  }
  _impl->Deliver();
}

void WebRequestSystem::WaitForActivity(std::chrono::milliseconds maxWait) {
  // Returns at once when an outcome is already queued, as the next Poll can deliver it, or when no
  // transfer could cause activity.
  if (!_impl->deliveries.empty() || _impl->active.empty() || maxWait.count() <= 0) {
    return;
  }
  // The cap keeps the count within int range: a wait of 300000 ms is cut to 60000, so a caller
  // wanting longer has to call again.
  const auto timeoutMs =
      static_cast<int>(std::min<std::chrono::milliseconds::rep>(maxWait.count(), 60'000));
  int descriptors = 0;
  // curl_multi_poll waits even when libcurl has no socket to watch yet, so a loop around Poll does
  // not spin.
  curl_multi_poll(_impl->multi.get(), nullptr, 0, timeoutMs, &descriptors);
}

std::size_t WebRequestSystem::PendingCount() const {
  // No request is counted twice, since Complete takes it out of active before queueing it. Inside
  // a completion its own request is no longer counted.
  return _impl->active.size() + _impl->deliveries.size();
}

// Also works for a request found in neither list, where only the two fields are reset. This runs
// outside libcurl's callbacks even when a completion triggers it, because Deliver starts after the
// transfers have been moved.
void WebRequestSystem::Cancel(WebRequest& request) {
  auto& active = _impl->active;
  if (const auto it =
          std::find_if(active.begin(), active.end(),
                       [&request](const auto& transfer) { return transfer->request == &request; });
      it != active.end()) {
    curl_multi_remove_handle(_impl->multi.get(), (*it)->easy.get());
    active.erase(it);
  }
  auto& deliveries = _impl->deliveries;
  // An entry left behind would make Deliver write through a pointer to a request that may be gone.
  deliveries.erase(
      std::remove_if(deliveries.begin(), deliveries.end(),
                     [&request](const Delivery& delivery) { return delivery.request == &request; }),
      deliveries.end());
  request._system = nullptr;
  request._completion = nullptr;
}

}  // namespace engine
