/*
 * Runs the HTTPS client against a real loopback server: a test builds a WebRequest, hands it to a
 * WebRequestSystem, polls until it is done and compares the outcome with what TestHttpsServer
 * recorded. Handlers record a request before they answer, so the request count tells a test that a
 * handler has been reached. The /hold and /stall handlers then wait on the server's gate, which
 * lets a test act while a transfer is under way. Handlers must be added before Start, and the
 * server's CA file set before Send, because its certificate is self-signed. Apart from aborts,
 * requests finish only through polling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "NetTestSupport.h"
#include "engine/net/WebForm.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;
using test::TestHttpsServer;

// Gives 0 to 15, or -1 for anything that is not a hex digit. For example 'F' is 'F' - 'A' + 10 =
// 15.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// An independent decoder of a URL-encoded body, keeping the field order.
std::string DecodeComponent(std::string_view text) {
  std::string out;
  // A '%' without two hex digits after it is copied as it stands. For "%C3" the digits give 12 *
  // 16 + 3 = 195, the byte 0xC3, and the index then skips both digits.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits at '&' and '=' before decoding, since a decoded value may contain those characters
// itself: "ampersand=x%26y" must stay one field. Order and repeated names are kept, which the
// server's own parameter map cannot show.
std::vector<WebFormField> DecodeForm(std::string_view body) {
  std::vector<WebFormField> fields;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    // Without a further '&' the position is npos, and substr then takes the whole rest as the last
    // pair.
    const std::string_view pair = body.substr(0, amp);
    const std::size_t eq = pair.find('=');
    // Only the first raw '=' separates name from value, and a pair without one becomes a name with
    // an empty value.
    fields.push_back(
        WebFormField{DecodeComponent(pair.substr(0, eq)),
                     eq == std::string_view::npos ? "" : DecodeComponent(pair.substr(eq + 1))});
    // Emptying the view ends the loop after the last pair. A trailing '&' also leaves an empty
    // view and adds no extra field.
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
  }
  return fields;
}

// Handlers of the test server: every one records the request first.
void AddHandlers(TestHttpsServer& server) {
  server.Server().Post(
      "/echo", [&server](const httplib::Request& request, httplib::Response& response) {
        server.Record(request);
        response.set_header("X-Test", "yes");
        // Replying with the byte count lets the client's side confirm that the whole body arrived.
        response.set_content("received " + std::to_string(request.body.size()), "text/plain");
      });
  server.Server().Post(R"(/status/(\d+))",
                       [&server](const httplib::Request& request, httplib::Response& response) {
                         server.Record(request);
                         // The status comes from the path, so /status/503 answers with 503.
                         response.status = std::stoi(request.matches[1].str());
                         response.set_content("failure body", "text/plain");
                       });
  server.Server().Post("/hold",
                       [&server](const httplib::Request& request, httplib::Response& response) {
                         server.Record(request);
                         // The result is ignored: the answer goes out once the gate opens or the
                         // default wait of 10 s has passed.
                         server.HoldUntilReleased();
                         response.set_content("late", "text/plain");
                       });
  server.Server().Get("/get",
                      [&server](const httplib::Request& request, httplib::Response& response) {
                        server.Record(request);
                        response.set_header("X-Test", "get");
                        response.set_content("got", "text/plain");
                      });
  // A 200 status line and then a body that stops: cut off after a part, or held until the
  // client gives up.
  server.Server().Get("/cut", [&server](const httplib::Request& request, httplib::Response& response) {
    server.Record(request);
    // Announces 1000 bytes but delivers 22, then fails on the second call, when the offset is past
    // 0. The part sent is complete JSON by itself, so a client that passed on a partial body would
    // seem to have a valid answer.
    response.set_content_provider(1000, "application/json",
                                  [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset > 0) return false;  // closes the connection
                                    constexpr std::string_view kPart = R"({"ServerReturnCode":0})";
                                    sink.write(kPart.data(), kPart.size());
                                    return true;
                                  });
  });
  server.Server().Get("/stall", [&server](const httplib::Request& request, httplib::Response& response) {
    server.Record(request);
    response.set_content_provider(1000, "application/json",
                                  [&server](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // The first call sends one byte so that the client has a
                                    // status line and the start of a body. The second call then
                                    // blocks on the gate.
                                    if (offset > 0) {
                                      server.HoldUntilReleased();
                                      return false;
                                    }
                                    sink.write("{", 1);
                                    return true;
                                  });
  });
  server.Server().Get("/large",
                      [&server](const httplib::Request& request, httplib::Response& response) {
                        server.Record(request);
                        // Ten times the 100-byte limit that the size tests set.
                        response.set_content(std::string(1000, 'x'), "text/plain");
                      });
}

class WebRequestTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handlers have to be in place before Start begins serving in another thread.
    AddHandlers(_server);
    ASSERT_TRUE(_server.Start());
    _system.SetCaFile(_server.CaFile());
  }

  /// Sends request and pumps until it is done; false on time-out of the pump.
  bool SendAndWait(WebRequest& request, std::chrono::milliseconds timeout = 10s) {
    // A refused Send would leave nothing to wait for, so this returns at once and does not pump
    // until the time-out.
    if (!_system.Send(request)) {
      return false;
    }
    return PumpUntil(
        _system, [&request] { return request.IsDone(); }, timeout);
  }

  // Declared first and so destroyed last: it still captures what the system and the server log
  // while they shut down.
  test::NetLogCapture _log;
  // The server is declared before the system so that it outlives the client's connections.
  TestHttpsServer _server;
  WebRequestSystem _system;
};

TEST_F(WebRequestTests, PostsTrickyFieldsInOrderAndCorrectlyEncoded) {
  // Each field stresses one encoding rule, and "spaces" appears twice to show that repeated names
  // are neither merged nor reordered. The umlaut literal is split before the "e" because a hex
  // escape takes in all hex digits that follow, so \x9Fe would be read as one escape.
  const std::vector<WebFormField> fields = {
      {"clientApiVersion", "1.2"},
      {"spaces", " a  b "},
      {"ampersand", "x&y"},
      {"equals", "k=v=w"},
      {"plus", "1+1"},
      {"umlaut",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xC3\xBC"},
      {"emoji", "\xF0\x9F\x8E\xAE\xF0\x9F\x98\x80"},
      {"empty", ""},
      {"name with &=+", "value"},
      {"percent", "100%"},
      {"spaces", "repeated name"},
  };
  WebForm form;
  for (const WebFormField& field : fields) {
    form.AddField(field.name, field.value);
  }
  const auto request = WebRequest::Post(_server.Url("/echo"), form);
  ASSERT_TRUE(SendAndWait(*request));

  EXPECT_EQ(request->ResultKind(), WebRequestResult::Success);
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_EQ(request->Text(), "received " + std::to_string(form.Encode().size()));
  // The server sent "X-Test"; the odd spelling here shows that header lookup ignores case.
  ASSERT_NE(request->FindResponseHeader("x-TEST"), nullptr);
  EXPECT_EQ(*request->FindResponseHeader("x-TEST"), "yes");

  const std::vector<test::RecordedRequest> seen = _server.Requests();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  // Spaces become '+', so a real plus must be sent as %2B. Other reserved and non-ASCII bytes use
  // upper-case hex, while the dot in "1.2" stays as it is.
  EXPECT_EQ(seen[0].body,
            "clientApiVersion=1.2&spaces=+a++b+&ampersand=x%26y&equals=k%3Dv%3Dw&plus=1%2B1"
            "&umlaut=Gr%C3%BC%C3%9Fe+%C3%BC&emoji=%F0%9F%8E%AE%F0%9F%98%80&empty="
            "&name+with+%26%3D%2B=value&percent=100%25&spaces=repeated+name");
  EXPECT_EQ(DecodeForm(seen[0].body), fields);
  // The server's own form decoder agrees on every value.
  for (const WebFormField& field : fields) {
    SCOPED_TRACE(field.name);
    // The name "spaces" has two values, so the range of equal names is searched and each sent
    // value must occur somewhere in it.
    const auto [begin, end] = seen[0].params.equal_range(field.name);
    EXPECT_TRUE(std::any_of(begin, end, [&](const auto& param) { return param.second == field.value; }));
  }
}

TEST_F(WebRequestTests, ChunkedAndContinueSwitchesShapeTheRequestHeaders) {
  // The two switches are independent, so all four combinations are tried.
  const struct {
    bool chunked;
    bool httpContinue;
  } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "chunked " << c.chunked << ", continue " << c.httpContinue);
    WebForm form;
    form.AddField("secretKey", "k e y");
    form.AddField("gameId", 1001);
    const auto request = WebRequest::Post(_server.Url("/echo"), form);
    request->SetChunkedTransfer(c.chunked);
    request->SetUseHttpContinue(c.httpContinue);
    ASSERT_TRUE(SendAndWait(*request));
    EXPECT_EQ(request->ResultKind(), WebRequestResult::Success);

    // Requests run one after another here, so the newest record belongs to this pass.
    const test::RecordedRequest seen = _server.Requests().back();
    EXPECT_EQ(seen.body, "secretKey=k+e+y&gameId=1001");
    EXPECT_EQ(seen.Header("Transfer-Encoding"), c.chunked ? "chunked" : "");
    // A chunked body has no length header. Otherwise the length is that of
    // "secretKey=k+e+y&gameId=1001": 15 + 1 + 11 = 27 bytes.
    EXPECT_EQ(seen.Header("Content-Length"), c.chunked ? "" : "27");
    EXPECT_EQ(seen.Header("Expect"), c.httpContinue ? "100-continue" : "");
  }
}

TEST_F(WebRequestTests, GetDeliversBodyAndHeaders) {
  const auto request = WebRequest::Get(_server.Url("/get"));
  ASSERT_TRUE(SendAndWait(*request));
  EXPECT_EQ(request->ResultKind(), WebRequestResult::Success);
  EXPECT_EQ(request->Text(), "got");
  ASSERT_NE(request->FindResponseHeader("X-Test"), nullptr);
  EXPECT_EQ(*request->FindResponseHeader("X-Test"), "get");
  EXPECT_EQ(_server.Requests().back().method, "GET");
}

TEST_F(WebRequestTests, HttpErrorStatusesAreProtocolErrorsWithTheirBody) {
  const struct {
    long status;
    const char* error;
  } cases[] = {
      {400, "HTTP/1.1 400 Bad Request"},
      {404, "HTTP/1.1 404 Not Found"},
      {500, "HTTP/1.1 500 Internal Server Error"},
      {503, "HTTP/1.1 503 Service Unavailable"},
  };
  // An error status is still a full answer, so unlike a broken transfer it keeps its code and
  // body. The error text is the status line, for example "HTTP/1.1 404 Not Found".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const auto request =
        WebRequest::Post(_server.Url("/status/" + std::to_string(c.status)), WebForm());
    ASSERT_TRUE(SendAndWait(*request));
    EXPECT_EQ(request->ResultKind(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request->ResponseCode(), c.status);
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_EQ(request->Text(), "failure body");
  }
}

TEST_F(WebRequestTests, TimeOutEndsASlowRequestAsConnectionError) {
  // The server holds the answer for 10 s; the time-out leaves a loaded machine time for the
  // TLS handshake, and the bound only tells the time-out from the server's late answer.
  const auto request = WebRequest::Post(_server.Url("/hold"), WebForm());
  request->SetTimeoutSeconds(2);
  const auto start = std::chrono::steady_clock::now();
  // The pump gives up after 9 s, before the server's 10 s hold runs out, so a late answer cannot
  // be taken for the end of the request.
  ASSERT_TRUE(SendAndWait(*request, 9s));
  const auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(request->ResultKind(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), "Request timeout");
  EXPECT_EQ(request->ResponseCode(), 0);
  // Allows 100 ms less than the 2 s set, so that small timer differences do not fail the test.
  EXPECT_GE(elapsed, 1900ms);
  EXPECT_LT(elapsed, 8s);
  // The request did reach the handler, so the time-out struck while waiting for the answer and not
  // while connecting. A count of 1 also shows that it was not sent again.
  EXPECT_EQ(_server.RequestCount(), 1U);
}

TEST_F(WebRequestTests, OversizedResponseIsADataProcessingError) {
  WebRequestSettings settings;
  settings.caFile = _server.CaFile();
  settings.maxResponseBytes = 100;
  // The size limit is part of the settings given at construction, so this test uses its own system
  // and not the fixture's.
  WebRequestSystem small(settings);
  const auto request = WebRequest::Get(_server.Url("/large"));
  small.Send(*request);
  ASSERT_TRUE(PumpUntil(small, [&] { return request->IsDone(); }));
  EXPECT_EQ(request->ResultKind(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(request->Error(), "Response body larger than 100 bytes");
}

// Whatever status line came first, a transfer that fails part-way is no answer: no status, no
// body, and the log line names the failure.
TEST_F(WebRequestTests, TransferFailingAfterItsStatusLineReportsNoStatusAndNoBody) {
  struct Case {
    const char* path;
    int timeoutSeconds;
    std::size_t maxResponseBytes;
    WebRequestResult result;
  };
  // The first two cases get a limit of 16 * 2^20 = 16777216 bytes, far above the announced 1000,
  // so only the cut or the time-out can end them. The last one fails on size alone.
  const Case cases[] = {
      {"/cut", 0, std::size_t{16} << 20U, WebRequestResult::ConnectionError},
      {"/stall", 1, std::size_t{16} << 20U, WebRequestResult::ConnectionError},
      {"/large", 0, 100, WebRequestResult::DataProcessingError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebRequestSettings settings;
    settings.caFile = _server.CaFile();
    settings.maxResponseBytes = c.maxResponseBytes;
    WebRequestSystem system(settings);
    const auto request = WebRequest::Get(_server.Url(c.path));
    request->SetTimeoutSeconds(c.timeoutSeconds);
    system.Send(*request);
    ASSERT_TRUE(PumpUntil(system, [&] { return request->IsDone(); }));
    EXPECT_EQ(request->ResultKind(), c.result);
    // Zero although a 200 status line had arrived: callers that look only at the code must not
    // take a broken transfer for a success.
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_TRUE(request->Text().empty()) << request->Text();
    EXPECT_TRUE(_log.Contains(std::string("GET ") + c.path + " failed: ")) << ::testing::PrintToString(_log.Lines());
  }
  // Lets a /stall handler that still waits on the gate finish. This has to come after the loop,
  // because an open gate also lets later handlers through and /stall would then no longer stall.
  _server.Release();
}

TEST_F(WebRequestTests, PlainHttpIsRefusedBeforeAnyConnection) {
  const auto request =
      WebRequest::Post("http://127.0.0.1:" + std::to_string(_server.Port()) + "/echo", WebForm());
  // Send itself accepts the request. The refusal arrives as a normal completion, so callers handle
  // it like any other connection failure.
  ASSERT_TRUE(SendAndWait(*request));
  EXPECT_EQ(request->ResultKind(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), "Unsupported Protocol");
  EXPECT_EQ(_server.RequestCount(), 0U);
}

// Verification cases, each against its own server: which certificate it presents, which
// certificate the client trusts, and which host name the client uses.
TEST(WebRequestVerificationTests, CertificateAndHostNameAreAlwaysVerified) {
  // SystemStore means that no CA file is set, so the self-signed certificate has nothing to vouch
  // for it.
  enum class Trust { SystemStore, ServerCertificate, OtherCertificate };
  const struct {
    const char* name;
    const char* serverAltName;
    Trust trust;
    const char* host;
    bool accepted;
  } cases[] = {
      {"trusted certificate for the IP", "IP:127.0.0.1", Trust::ServerCertificate, "127.0.0.1",
       true},
      {"untrusted: no CA file", "IP:127.0.0.1", Trust::SystemStore, "127.0.0.1", false},
      {"untrusted: another certificate's CA file", "IP:127.0.0.1", Trust::OtherCertificate,
       "127.0.0.1", false},
      {"wrong host: certificate for localhost reached as 127.0.0.1", "DNS:localhost",
       Trust::ServerCertificate, "127.0.0.1", false},
      {"same certificate reached as localhost", "DNS:localhost", Trust::ServerCertificate,
       "localhost", true},
  };
  const test::NetLogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The certificate is fixed when the server is constructed, so each case needs a new one. Its
    // request count then also starts at zero.
    TestHttpsServer server(c.serverAltName);
    AddHandlers(server);
    ASSERT_TRUE(server.Start());
    // Declared before the system so that the CA file written into it is still there for as long as
    // the system exists.
    test::TempDir folder;
    WebRequestSystem system;
    if (c.trust == Trust::ServerCertificate) {
      system.SetCaFile(server.CaFile());
    } else if (c.trust == Trust::OtherCertificate) {
      // Has the same subjectAltName as the server's certificate, so the refusal can only come from
      // the missing trust and not from a host name mismatch.
      const test::TestCertificate other("IP:127.0.0.1");
      system.SetCaFile(folder.Write("other.pem", other.Pem()));
    }
    const auto request = WebRequest::Post(server.Url("/echo", c.host), WebForm());
    // Shorter than PumpUntil's default of 10 s, so a handshake that hangs ends as a request result
    // and not as a failed pump.
    request->SetTimeoutSeconds(5);
    system.Send(*request);
    ASSERT_TRUE(PumpUntil(system, [&] { return request->IsDone(); }));
    if (c.accepted) {
      EXPECT_EQ(request->ResultKind(), WebRequestResult::Success) << request->Error();
      EXPECT_EQ(server.RequestCount(), 1U);
    } else {
      EXPECT_EQ(request->ResultKind(), WebRequestResult::ConnectionError);
      EXPECT_EQ(request->Error(), "Unable to complete SSL connection");
      EXPECT_EQ(request->ResponseCode(), 0);
      // The handshake fails before any HTTP request is sent, so no handler runs.
      EXPECT_EQ(server.RequestCount(), 0U);
    }
  }
}

TEST_F(WebRequestTests, CompletionsArriveOnlyInsidePollOnThePollingThread) {
  bool insidePoll = false;
  int calls = 0;
  std::thread::id callbackThread;
  // The flag is true just while Poll runs, so the completion can tell whether it was called from
  // inside it.
  const auto pollOnce = [&] {
    insidePoll = true;
    _system.Poll();
    insidePoll = false;
  };
  const auto request = WebRequest::Post(_server.Url("/hold"), WebForm());
  ASSERT_TRUE(_system.Send(*request, [&](WebRequest& done) {
    EXPECT_TRUE(insidePoll);
    EXPECT_TRUE(done.IsDone());
    ++calls;
    callbackThread = std::this_thread::get_id();
  }));
  EXPECT_TRUE(request->IsSent());
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->ResultKind(), WebRequestResult::InProgress);

  // One deadline bounds both waiting loops, so a lost request or answer fails the test and does
  // not hang it.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (_server.RequestCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    _system.WaitForActivity(20ms);
    pollOnce();
  }
  // The handler has recorded the request and the gate is still closed, so the answer cannot have
  // been sent yet.
  ASSERT_EQ(_server.RequestCount(), 1U);
  _server.Release();
  // The answer reaches the socket, but without Poll nothing is taken in or delivered.
  for (int i = 0; i < 5; ++i) {
    _system.WaitForActivity(50ms);
  }
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(calls, 0);

  // The loop stops at the first call, and the check for exactly one follows it.
  while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
    _system.WaitForActivity(20ms);
    pollOnce();
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(request->Text(), "late");
  EXPECT_EQ(_system.PendingCount(), 0U);

  // Even a request that fails at once is finished by the next Poll, not by Send.
  const auto broken = WebRequest::Post("https://", WebForm());
  int brokenCalls = 0;
  _system.Send(*broken, [&](WebRequest&) { ++brokenCalls; });
  EXPECT_FALSE(broken->IsDone());
  EXPECT_EQ(brokenCalls, 0);
  ASSERT_TRUE(PumpUntil(_system, [&] { return broken->IsDone(); }));
  EXPECT_EQ(brokenCalls, 1);
  EXPECT_EQ(broken->ResultKind(), WebRequestResult::ConnectionError);
  EXPECT_EQ(broken->Error(), "Malformed URL");
}

TEST_F(WebRequestTests, DestroyingOrAbortingAPendingRequestIsSafeAndSilent) {
  int calls = 0;
  auto destroyed = WebRequest::Post(_server.Url("/hold"), WebForm());
  auto aborted = WebRequest::Post(_server.Url("/hold"), WebForm());
  _system.Send(*destroyed, [&](WebRequest&) { ++calls; });
  _system.Send(*aborted, [&](WebRequest&) { ++calls; });
  // Waits until both handlers have been reached, so that both requests are dropped in the middle
  // of a transfer and not before they have connected.
  ASSERT_TRUE(PumpUntil(_system, [&] { return _server.RequestCount() == 2; }));
  EXPECT_EQ(_system.PendingCount(), 2U);

  // Two ways out of a pending request: destroying it removes it from the system, and Abort
  // finishes it at once without a Poll. Neither runs the completion, so code that aborts must not
  // wait for its callback.
  destroyed.reset();
  aborted->Abort();
  EXPECT_EQ(_system.PendingCount(), 0U);
  EXPECT_TRUE(aborted->IsDone());
  EXPECT_EQ(aborted->ResultKind(), WebRequestResult::ConnectionError);
  EXPECT_EQ(aborted->Error(), "Request aborted");

  // The gate opens only after both requests are gone. The polls that follow give a late answer the
  // chance to reach a completion, which must not happen.
  _server.Release();
  for (int i = 0; i < 5; ++i) {
    _system.WaitForActivity(20ms);
    _system.Poll();
  }
  EXPECT_EQ(calls, 0);

  // A request waiting for delivery (it failed at once) can be destroyed before the Poll too.
  auto queued = WebRequest::Post("https://", WebForm());
  _system.Send(*queued, [&](WebRequest&) { ++calls; });
  queued.reset();
  _system.Poll();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(_system.PendingCount(), 0U);
}

TEST_F(WebRequestTests, DestroyingTheSystemAbortsItsPendingRequests) {
  WebRequestSettings settings;
  settings.caFile = _server.CaFile();
  // Held by pointer so that the system can be destroyed while the request lives on, the reverse of
  // the usual order.
  auto system = std::make_unique<WebRequestSystem>(settings);
  const auto request = WebRequest::Post(_server.Url("/hold"), WebForm());
  int calls = 0;
  system->Send(*request, [&](WebRequest&) { ++calls; });
  ASSERT_TRUE(PumpUntil(*system, [&] { return _server.RequestCount() == 1; }));

  // The destructor has to finish and detach the request, since nothing will poll it any more. As
  // with Abort, the completion is not called.
  system.reset();
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->ResultKind(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), "Request aborted");
  EXPECT_EQ(calls, 0);
}

TEST_F(WebRequestTests, CompletionMayDestroyRequestsAndSendNewOnes) {
  // Two requests that fail at once are delivered in the same Poll; the first one's
  // completion destroys itself and the second, then sends a real request.
  std::unique_ptr<WebRequest> first = WebRequest::Post("https://", WebForm());
  std::unique_ptr<WebRequest> second = WebRequest::Post("https://", WebForm());
  std::unique_ptr<WebRequest> chained;
  int secondCalls = 0;
  int chainedCalls = 0;
  // The lambda goes on using its captures after first.reset() has destroyed the request it belongs
  // to. This relies on the system keeping the running callback alive apart from its request, and
  // on not touching that request afterwards.
  _system.Send(*first, [&](WebRequest&) {
    first.reset();
    second.reset();
    chained = WebRequest::Post(_server.Url("/echo"), WebForm());
    _system.Send(*chained, [&](WebRequest& done) {
      EXPECT_EQ(done.ResponseCode(), 200);
      ++chainedCalls;
    });
  });
  // Already queued for the same Poll when the first completion destroys it, so delivery must
  // notice that it is gone. Walking a fixed list of requests would reach a dead object.
  _system.Send(*second, [&](WebRequest&) { ++secondCalls; });

  _system.Poll();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  ASSERT_NE(chained, nullptr);
  // A request sent from within a completion is only started by that Poll and needs further polls
  // to finish.
  EXPECT_FALSE(chained->IsDone());
  ASSERT_TRUE(PumpUntil(_system, [&] { return chainedCalls == 1; }));
  EXPECT_EQ(secondCalls, 0);
}

TEST_F(WebRequestTests, ARequestIsSentOnlyOnceAndItsOptionsFreezeWhenSent) {
  const auto request = WebRequest::Post(_server.Url("/echo"), WebForm());
  // A negative time-out is stored as 0.
  request->SetTimeoutSeconds(-3);
  EXPECT_EQ(request->TimeoutSeconds(), 0);
  ASSERT_TRUE(SendAndWait(*request));
  // A finished request cannot be used again; a second try needs a new object. The Poll and the
  // request count below confirm that nothing went out.
  EXPECT_FALSE(_system.Send(*request));
  // Once a request is sent its setters have no effect, so the value stays at 0.
  request->SetTimeoutSeconds(5);
  EXPECT_EQ(request->TimeoutSeconds(), 0);
  _system.Poll();
  EXPECT_EQ(_server.RequestCount(), 1U);
}

TEST_F(WebRequestTests, LogsMethodPathAndStatusButNeverBodiesOrQueries) {
  WebForm form;
  // The field name, its value and the query token all contain "secret", so one search per log line
  // covers all three.
  form.AddField("secretKey", "body-secret-123");
  const auto ok = WebRequest::Post(_server.Url("/echo?token=query-secret-456"), form);
  const auto failed = WebRequest::Post(_server.Url("/status/500?token=query-secret-456"), form);
  ASSERT_TRUE(SendAndWait(*ok));
  ASSERT_TRUE(SendAndWait(*failed));
  EXPECT_EQ(ok->UrlPath(), "/echo");

  const std::vector<std::string> lines = _log.Lines();
  bool sawOk = false;
  bool sawFailure = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    // The flags keep an earlier hit, and the whole line is compared, so this pins the exact log
    // format for success and for failure.
    sawOk = sawOk || line == "POST /echo: 200";
    sawFailure =
        sawFailure || line == "POST /status/500 failed: HTTP/1.1 500 Internal Server Error";
  }
  EXPECT_TRUE(sawOk);
  EXPECT_TRUE(sawFailure);
}

// Needs no server, because UrlPath works on the URL text alone. A URL with no path gives "/", and
// text that is not a URL gives "?", which keeps raw input out of whatever shows the path.
TEST(WebRequestUrlTests, UrlPathDropsQueryFragmentAndAuthority) {
  const struct {
    const char* url;
    const char* path;
  } cases[] = {
      {"https://gm.example/tracker/initialize?x=1", "/tracker/initialize"},
      {"https://gm.example:8443/a/b#frag", "/a/b"},
      {"https://gm.example", "/"},
      {"https://gm.example?only=query", "/"},
      {"not a url", "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(WebRequest(WebMethod::Get, c.url).UrlPath(), c.path);
  }
}

}  // namespace
}  // namespace engine
