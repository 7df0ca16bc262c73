#include "gmdev/DevServer.h"

#include "gmdev/Endpoints.h"
#include "gmdev/ReturnCode.h"
#include "gmdev/detail/ControlApi.h"
#include "gmdev/detail/DashboardQueries.h"
#include "gmdev/detail/DashboardService.h"
#include "gmdev/detail/FaultTable.h"
#include "gmdev/detail/GameRegistry.h"
#include "gmdev/detail/HoldGate.h"
#include "gmdev/detail/PrivateFile.h"
#include "gmdev/detail/Secrets.h"
#include "gmdev/detail/SelfSignedCertificate.h"
#include "gmdev/detail/ServerClock.h"
#include "gmdev/detail/StopSignal.h"
#include "gmdev/detail/Store.h"
#include "gmdev/detail/TrackerService.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace gmdev {
namespace {

// Enough workers for several held connections at once plus the normal traffic.
constexpr std::size_t WorkerThreads = 16;
// 1U << 20U is 1,048,576 bytes; httplib refuses a larger body before a handler sees it.
constexpr std::size_t MaxBodyBytes = 1U << 20U;

// Returns an empty string for a usable config, otherwise the first problem found. It repeats
// checks of the TOML loader because a config can also be built in code.
std::string ValidateConfig(const DevServerConfig& config) {
    if (config.host.empty()) {
        return "host must not be empty";
    }
    if (config.port < 0 || config.port > 65535) {
        return "port must be between 0 and 65535";
    }
    if (config.dataDir.empty()) {
        return "a data folder is required";
    }
    if (config.holdLimit.count() < 0) {
        return "the hold limit must not be negative";
    }
    std::set<std::int64_t> ids;
    for (const GameConfig& game : config.games) {
        if (game.id == 0) {
            return "a game id must not be 0";
        }
        if (game.secretKey.empty()) {
            return "game " + std::to_string(game.id) + " has no secret key";
        }
        // insert() reports false in `second` when the id is already in the set, which marks the
        // duplicate.
        if (!ids.insert(game.id).second) {
            return "game " + std::to_string(game.id) + " is configured twice";
        }
        if (game.abTest) {
            bool anyPositive = false;
            for (int weight : game.abTest->split) {
                if (weight < 0) {
                    return "game " + std::to_string(game.id) + ": A/B weights must not be negative";
                }
                anyPositive = anyPositive || weight > 0;
            }
            // An empty split also ends here, since the loop then finds no positive weight.
            if (!anyPositive) {
                return "game " + std::to_string(game.id) + ": the A/B split needs a positive weight";
            }
        }
    }
    return {};
}

// Writes to a connection the client already closed must fail with EPIPE instead of
// killing the process. The worker threads are started from this thread and inherit
// its mask, so the process-wide disposition stays untouched.
void BlockSigPipeOnThisThread() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace

class DevServer::Impl {
public:
    explicit Impl(DevServerConfig config) : _config(std::move(config)) {
        // The registry is filled once here and not in Start(), so games changed later through
        // UpsertGame() survive a restart.
        for (const GameConfig& game : _config.games) {
            _games.Upsert(game);
        }
    }

    Result<int> Start();
    void Stop();

    // The lock is released on return, yet the pointer stays valid: once opened, the store is
    // neither replaced nor reset until this object is destroyed.
    detail::Store* StoreOrNull() const {
        const std::lock_guard lock(_lifecycle);
        return _store.get();
    }

    DevServerConfig _config;
    mutable std::mutex _lifecycle;
    detail::GameRegistry _games;
    detail::FaultTable _faults;
    detail::ServerClock _clock;
    detail::StopSignal _stop;
    detail::HoldGate _holds;
    std::unique_ptr<detail::Store> _store;
    std::unique_ptr<detail::TrackerService> _tracker;
    std::unique_ptr<detail::ControlApi> _control;
    std::unique_ptr<detail::DashboardQueries> _dashboardQueries;
    std::unique_ptr<detail::DashboardService> _dashboard;
    std::unique_ptr<httplib::SSLServer> _server;
    std::thread _listenThread;
    // Atomic because the listen thread sets it while Start() polls it.
    std::atomic<bool> _listenReturned{false};
    bool _running = false;
    int _port = 0;
    std::string _token;
    std::filesystem::path _caFile;
};

Result<int> DevServer::Impl::Start() {
    const std::lock_guard lock(_lifecycle);
    if (_running) {
        return Result<int>::Ok(_port);
    }
    if (std::string error = ValidateConfig(_config); !error.empty()) {
        return Result<int>::Fail("invalid configuration: " + error);
    }
    std::error_code error;
    if (!std::filesystem::exists(_config.dataDir, error)) {
        if (!std::filesystem::create_directories(_config.dataDir, error) || error) {
            return Result<int>::Fail("cannot create the data folder " + _config.dataDir.string());
        }
        ::chmod(_config.dataDir.c_str(), S_IRWXU);
    }

    auto certificate = detail::SelfSignedCertificate::Ensure(_config.dataDir);
    if (!certificate) {
        return Result<int>::Fail(certificate.Error());
    }
    if (!_store) {
        auto store = detail::Store::Open(_config.dataDir / "gm-devserver.sqlite3");
        if (!store) {
            return Result<int>::Fail(store.Error());
        }
        _store = std::move(store).Value();
    }
    if (!_dashboardQueries) {
        auto queries = detail::DashboardQueries::Open(_config.dataDir / "gm-devserver.sqlite3");
        if (!queries) {
            return Result<int>::Fail(queries.Error());
        }
        _dashboardQueries = std::move(queries).Value();
    }

    std::string token = _config.controlToken.empty() ? detail::Secrets::RandomHex(32) : _config.controlToken;
    if (token.empty()) {
        return Result<int>::Fail("cannot create a control token");
    }
    if (!detail::PrivateFile::WriteAtomically(_config.dataDir / "control-token", token, S_IRUSR | S_IWUSR)) {
        return Result<int>::Fail("cannot write the control token file");
    }

    auto server = std::make_unique<httplib::SSLServer>(certificate.Value().certificate.c_str(),
                                                       certificate.Value().privateKey.c_str());
    if (!server->is_valid()) {
        return Result<int>::Fail("cannot load the TLS certificate");
    }
    _stop.Reset();
    _holds.Reset();
    auto tracker = std::make_unique<detail::TrackerService>(
        *_store, _games, _faults, _clock, _stop, _holds,
        detail::TrackerService::Settings{_config.holdLimit, _config.logRequests});
    auto control = std::make_unique<detail::ControlApi>(*_store, _games, _faults, _holds, _clock, token);
    auto dashboard = std::make_unique<detail::DashboardService>(*_dashboardQueries, _games, token);

    // One request per connection: an idle kept-alive connection would otherwise keep
    // a worker (and Stop) waiting for the keep-alive time-out.
    server->set_keep_alive_max_count(1);
    server->set_keep_alive_timeout(1);
    server->set_read_timeout(5, 0);
    server->set_write_timeout(5, 0);
    server->set_payload_max_length(MaxBodyBytes);
    // httplib's default also sets SO_REUSEPORT, which would let a second server bind
    // the same port and silently take half of the connections. SO_REUSEADDR alone
    // still allows a quick restart on a port in TIME_WAIT.
    server->set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // httplib takes ownership of the task queue it asks for.
    server->new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(WorkerThreads).release(); };
    server->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content(R"({"ServerReturnCode":-1})", "application/json");
    });

    detail::TrackerService* trackerPtr = tracker.get();
    server->Post(std::string(Endpoints::BasePath) + "/([A-Za-z]+)",
                 [trackerPtr, stop = &_stop, holdLimit = _config.holdLimit](const httplib::Request& request,
                                                                            httplib::Response& response) {
                     const std::string endpoint = request.matches[1];
                     if (!Endpoints::IsKnown(endpoint)) {
                         response.status = 404;
                         response.set_content(R"({"ServerReturnCode":1})", "application/json");
                         return;
                     }
                     detail::IncomingRequest incoming;
                     incoming.endpoint = endpoint;
                     incoming.body = request.body;
                     incoming.contentType = request.get_header_value("Content-Type");
                     incoming.chunked =
                         request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
                     incoming.expectContinue = request.has_header("Expect");
                     detail::TrackerAnswer answer = trackerPtr->Handle(incoming);
                     response.status = answer.httpStatus;
                     if (answer.bodyEnd == detail::TrackerAnswer::BodyEnd::Whole) {
                         response.set_content(answer.body, "application/json");
                         return;
                     }
                     // The status line and a Content-Length for the whole body go out, then half of it;
                     // a cut closes the connection there, a stall holds it until the hold limit.
                     const std::size_t length = answer.body.size();
                     response.set_content_provider(
                         length, "application/json",
                         [body = std::move(answer.body), end = answer.bodyEnd, stop,
                          holdLimit](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             if (offset == 0) {
                                 sink.write(body.data(), body.size() / 2);
                                 return true;
                             }
                             if (end == detail::TrackerAnswer::BodyEnd::Stall) stop->WaitFor(holdLimit);
                             return false;
                         });
                 });
    control->Register(*server);
    dashboard->Register(*server);

    int port = _config.port;
    if (port == 0) {
        port = server->bind_to_any_port(_config.host);
        if (port <= 0) {
            return Result<int>::Fail("cannot bind " + _config.host + " to a free port");
        }
    } else if (!server->bind_to_port(_config.host, port)) {
        return Result<int>::Fail("cannot bind " + _config.host + ":" + std::to_string(port));
    }

    _listenReturned = false;
    httplib::SSLServer* serverPtr = server.get();
    _listenThread = std::thread([this, serverPtr] {
        BlockSigPipeOnThisThread();
        serverPtr->listen_after_bind();
        _listenReturned = true;
    });
    // stop() is ignored until the accept loop runs, so wait for it before reporting
    // the server as started. listen_after_bind() marks itself running (or returns)
    // right away, so this loop ends within a few iterations.
    while (!serverPtr->is_running() && !_listenReturned) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!serverPtr->is_running()) {
        _listenThread.join();
        return Result<int>::Fail("the HTTPS server did not start");
    }

    _server = std::move(server);
    _tracker = std::move(tracker);
    _control = std::move(control);
    _dashboard = std::move(dashboard);
    _token = std::move(token);
    _caFile = certificate.Value().certificate;
    _port = port;
    _running = true;
    if (_config.host != "127.0.0.1" && _config.host != "localhost" && _config.host != "::1") {
        spdlog::warn("gm-devserver: listening on {}, which is not a loopback address", _config.host);
    }
    return Result<int>::Ok(port);
}

void DevServer::Impl::Stop() {
    const std::lock_guard lock(_lifecycle);
    if (!_running) {
        return;
    }
    // Release delayed and held requests first, so the workers can finish.
    _stop.Trigger();
    _holds.Stop();
    _server->stop();
    if (_listenThread.joinable()) {
        _listenThread.join();
    }
    _server.reset();
    _control.reset();
    _dashboard.reset();
    _tracker.reset();
    _running = false;
}

DevServer::DevServer(DevServerConfig config) : _impl(std::make_unique<Impl>(std::move(config))) {}

DevServer::~DevServer() {
    Stop();
}

Result<int> DevServer::Start() {
    return _impl->Start();
}

void DevServer::Stop() {
    _impl->Stop();
}

bool DevServer::IsRunning() const {
    const std::lock_guard lock(_impl->_lifecycle);
    return _impl->_running;
}

// 0 before the first successful start; after Stop() it still gives the last port.
int DevServer::Port() const {
    const std::lock_guard lock(_impl->_lifecycle);
    return _impl->_port;
}

std::string DevServer::BaseUrl() const {
    const std::lock_guard lock(_impl->_lifecycle);
    const std::string& host = _impl->_config.host;
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return "https://" + shownHost + ":" + std::to_string(_impl->_port) + std::string(Endpoints::BasePath);
}

std::filesystem::path DevServer::CaFile() const {
    const std::lock_guard lock(_impl->_lifecycle);
    // Before the first successful start the path is only the expected place in the data folder;
    // the file may not exist yet.
    return _impl->_caFile.empty() ? _impl->_config.dataDir / "cert.pem" : _impl->_caFile;
}

std::string DevServer::ControlToken() const {
    const std::lock_guard lock(_impl->_lifecycle);
    return _impl->_token;
}

void DevServer::UpsertGame(GameConfig game) {
    _impl->_games.Upsert(std::move(game));
}

void DevServer::SetServerTime(std::optional<std::int64_t> unixMs) {
    _impl->_clock.Pin(unixMs);
}

// Refuses names that are neither a known endpoint nor Endpoints::Any, so a typo in a test is
// reported instead of setting a fault that no request meets.
bool DevServer::SetFault(std::string_view endpoint, Fault fault) {
    if (!Endpoints::IsKnown(endpoint) && endpoint != Endpoints::Any) {
        return false;
    }
    _impl->_faults.Set(endpoint, fault);
    return true;
}

void DevServer::ClearFault(std::string_view endpoint) {
    _impl->_faults.Clear(endpoint);
}

void DevServer::ClearFaults() {
    _impl->_faults.ClearAll();
}

std::size_t DevServer::HeldCount(std::string_view endpoint) const {
    return _impl->_holds.Count(endpoint);
}

std::size_t DevServer::ReleaseHeld(std::string_view endpoint) {
    return _impl->_holds.Release(endpoint);
}

// Empty if no store has been opened yet; after Stop() the stored requests can still be read. The
// other record getters below work the same way.
std::vector<ReceivedRequest> DevServer::Received(std::string_view endpoint) const {
    const detail::Store* store = _impl->StoreOrNull();
    return store != nullptr ? store->Requests(endpoint) : std::vector<ReceivedRequest>{};
}

std::vector<PlayerRecord> DevServer::Players() const {
    const detail::Store* store = _impl->StoreOrNull();
    return store != nullptr ? store->Players() : std::vector<PlayerRecord>{};
}

std::vector<ProgressRecord> DevServer::ProgressRecords() const {
    const detail::Store* store = _impl->StoreOrNull();
    return store != nullptr ? store->Progress() : std::vector<ProgressRecord>{};
}

std::vector<SessionDataRecord> DevServer::SessionData() const {
    const detail::Store* store = _impl->StoreOrNull();
    return store != nullptr ? store->SessionData() : std::vector<SessionDataRecord>{};
}

std::vector<std::string> DevServer::ConfirmedSessionKeys() const {
    const detail::Store* store = _impl->StoreOrNull();
    return store != nullptr ? store->ConfirmedKeys() : std::vector<std::string>{};
}

// Waits without holding _lifecycle, so Stop() and the getters are not blocked meanwhile. Without a
// store it returns false at once instead of waiting for the time-out.
bool DevServer::WaitForRequests(std::string_view endpoint, std::size_t count, std::chrono::milliseconds timeout) const {
    const detail::Store* store = _impl->StoreOrNull();
    return store != nullptr && store->WaitForRequests(endpoint, count, timeout);
}

void DevServer::ClearRecords() {
    if (detail::Store* store = _impl->StoreOrNull()) {
        store->ClearRecords();
    }
}

} // namespace gmdev
