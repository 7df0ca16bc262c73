/*
 * Runs network tests against a real TLS server on loopback and captures what the client logs. The
 * server writes its certificate to a temporary folder for clients to trust, then binds, listens in
 * a background thread and waits until that loop runs. Handlers on server threads append requests
 * under the same mutex that guards the release gate, while the test thread reads copies and drives
 * the client with PumpUntil. Log lines go to one process-wide store, which a new capture empties.
 */
#include "NetTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace engine::test {
namespace {

// The sink is a plain function, so the lines live in one global store.
std::mutex gLogMutex;
std::vector<std::string> gLogLines;

void RecordLogLine(NetLogLevel /*level*/, std::string_view message) {
  const std::lock_guard lock(gLogMutex);
  gLogLines.emplace_back(message);
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the X characters in this buffer, so pattern holds the real folder name
  // afterwards. On failure _path stays empty.
  std::string pattern = (std::filesystem::temp_directory_path() / "quendra-net-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) {
    _path = pattern;
  }
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& text) const {
  const std::filesystem::path file = _path / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::string RecordedRequest::Header(const std::string& name) const {
  // httplib::Headers compares names without case; for a repeated header one of its values is
  // returned.
  const auto it = headers.find(name);
  return it != headers.end() ? it->second : std::string();
}

TestHttpsServer::TestHttpsServer(const std::string& subjectAltName) : _certificate(subjectAltName) {
  _caFile = _folder.Write("server-cert.pem", _certificate.Pem());
  // Without a certificate _server stays null, which Start reports as false.
  if (_certificate.Ok()) {
    // SSLServer takes its own references to the certificate and the key.
    _server =
        std::make_unique<httplib::SSLServer>(_certificate.Certificate(), _certificate.PrivateKey());
    // Without it a reply written in two parts waits for the client's delayed ACK (~40 ms).
    _server->set_tcp_nodelay(true);
  }
}

TestHttpsServer::~TestHttpsServer() {
  // The gate opens first because a handler still held in HoldUntilReleased would delay the join
  // below until its maxWait ran out.
  Release();
  if (_server) {
    _server->stop();
  }
  if (_thread.joinable()) {
    _thread.join();
  }
}

bool TestHttpsServer::Start() {
  if (!_server || !_server->is_valid()) {
    return false;
  }
  // Binding here, before the thread starts, makes the port known to Url as soon as Start returns.
  _port = _server->bind_to_any_port("127.0.0.1");
  if (_port <= 0) {
    return false;
  }
  _thread = std::thread([this] { _server->listen_after_bind(); });
  // stop() only ends a loop that already runs, so wait for it to start (briefly; no sleep).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!_server->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  return _server->is_running();
}

std::string TestHttpsServer::Url(const std::string& path, const std::string& host) const {
  return "https://" + host + ":" + std::to_string(_port) + path;
}

void TestHttpsServer::Record(const httplib::Request& request) {
  const std::lock_guard lock(_mutex);
  _requests.push_back(
      RecordedRequest{request.method, request.path, request.body, request.headers, request.params});
}

std::vector<RecordedRequest> TestHttpsServer::Requests() const {
  const std::lock_guard lock(_mutex);
  return _requests;
}

std::size_t TestHttpsServer::RequestCount() const {
  const std::lock_guard lock(_mutex);
  return _requests.size();
}

bool TestHttpsServer::HoldUntilReleased(std::chrono::milliseconds maxWait) {
  std::unique_lock lock(_mutex);
  // The predicate makes an earlier Release count and ignores spurious wake-ups. The wait gives up
  // the mutex, so other handlers can still record.
  return _released.wait_for(lock, maxWait, [this] { return _isReleased; });
}

void TestHttpsServer::Release() {
  {
    const std::lock_guard lock(_mutex);
    _isReleased = true;
  }
  _released.notify_all();
}

bool PumpUntil(WebRequestSystem& system, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // The deadline is checked between rounds, after done(), so a condition that already holds
    // succeeds even with a zero timeout.
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    system.WaitForActivity(std::chrono::milliseconds(20));
    system.Poll();
  }
  return true;
}

NetLogCapture::NetLogCapture() {
  {
    // Clearing before the sink is installed keeps this capture's first lines.
    const std::lock_guard lock(gLogMutex);
    gLogLines.clear();
  }
  NetLog::SetSink(&RecordLogLine);
}

NetLogCapture::~NetLogCapture() { NetLog::SetSink(nullptr); }

std::vector<std::string> NetLogCapture::Lines() const {
  const std::lock_guard lock(gLogMutex);
  return gLogLines;
}

bool NetLogCapture::Contains(std::string_view text) const {
  const std::lock_guard lock(gLogMutex);
  for (const std::string& line : gLogLines) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace engine::test
