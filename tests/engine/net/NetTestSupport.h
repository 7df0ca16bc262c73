#pragma once
// Shared helpers of the network tests:
//   TempDir          a temporary folder with a file writer (fake /proc, /etc trees);
//   TestHttpsServer  cpp-httplib's SSLServer on 127.0.0.1 and a free port, in its
//                    own thread, with a fresh self-signed certificate; it records
//                    every request and offers a gate that handlers hold on until
//                    the test releases it (so "slow server" cases need no sleeps);
//   PumpUntil        polls a WebRequestSystem until a condition or a time-out;
//   NetLogCapture    records NetLog lines while alive.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TestCertificate.h"
#include "engine/net/NetLog.h"
#include "engine/net/WebRequestSystem.h"

namespace engine::test {

/// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  /// Writes text to name inside the folder and returns the file's path.
  std::filesystem::path Write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path _path;
};

/// What the server saw of one request.
struct RecordedRequest {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;
  httplib::Params params;

  /// The header's value, or "" when absent.
  std::string Header(const std::string& name) const;
};

class TestHttpsServer {
 public:
  /// Serves with a certificate for subjectAltName; call Start after adding handlers.
  explicit TestHttpsServer(const std::string& subjectAltName = "IP:127.0.0.1");
  /// Releases the gate, stops the server and joins its thread.
  ~TestHttpsServer();
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;

  /// The underlying server, to add handlers before Start.
  httplib::SSLServer& Server() { return *_server; }
  /// Binds 127.0.0.1 on a free port and starts serving in a thread; false on failure.
  bool Start();
  /// The bound port (0 before Start).
  int Port() const { return _port; }
  /// "https://<host>:<port><path>".
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;
  /// A PEM file holding this server's certificate, for WebRequestSystem::SetCaFile.
  const std::filesystem::path& CaFile() const { return _caFile; }

  /// Records request; handlers call it first. Thread-safe.
  void Record(const httplib::Request& request);
  /// Every request recorded so far. Thread-safe.
  std::vector<RecordedRequest> Requests() const;
  /// Number of requests recorded so far. Thread-safe.
  std::size_t RequestCount() const;

  /// Blocks a handler until Release or maxWait passed; true when released.
  bool HoldUntilReleased(std::chrono::milliseconds maxWait = std::chrono::seconds(10));
  /// Lets every held and later handler go on.
  void Release();

 private:
  TestCertificate _certificate;
  TempDir _folder;
  std::filesystem::path _caFile;
  std::unique_ptr<httplib::SSLServer> _server;
  std::thread _thread;
  int _port = 0;

  mutable std::mutex _mutex;
  std::condition_variable _released;
  bool _isReleased = false;
  std::vector<RecordedRequest> _requests;
};

/// Polls system until done() or timeout; waits on its sockets in between. True when done() held.
bool PumpUntil(WebRequestSystem& system, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// Sends every NetLog line to a recorder until destroyed, then restores the default sink.
/// One capture at a time.
class NetLogCapture {
 public:
  NetLogCapture();
  ~NetLogCapture();
  NetLogCapture(const NetLogCapture&) = delete;
  NetLogCapture& operator=(const NetLogCapture&) = delete;

  /// Lines recorded so far, in order.
  std::vector<std::string> Lines() const;
  /// True when some recorded line contains text.
  bool Contains(std::string_view text) const;
};

}  // namespace engine::test
