#include "gmdev/detail/DashboardService.h"

#include "gmdev/detail/ControlToken.h"
#include "gmdev/detail/DashboardAssets.h"
#include "gmdev/detail/DashboardQueries.h"
#include "gmdev/detail/FormDecoder.h"
#include "gmdev/detail/GameRegistry.h"
#include "gmdev/detail/Secrets.h"
#include "gmdev/detail/ServerClock.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace gmdev::detail {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* CookieName = "gmdev_dashboard";
constexpr std::string_view LoginMessageMark = "<!--message-->";

// Everything the page uses comes from this server; nothing inline runs.
void SetPageHeaders(httplib::Response& response) {
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                        "img-src 'self' data:; form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Cache-Control", "no-store");
}

void ReplyJson(httplib::Response& response, int status, const Json& body) {
    SetPageHeaders(response);
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void ReplyLogin(httplib::Response& response, int status, std::string_view message) {
    std::string page(DashboardAsset("login.html"));
    if (const std::size_t at = page.find(LoginMessageMark); at != std::string::npos) {
        page.replace(at, LoginMessageMark.size(), message);
    }
    SetPageHeaders(response);
    response.status = status;
    response.set_content(page, "text/html; charset=utf-8");
}

void ReplyAsset(httplib::Response& response, std::string_view name, const char* type) {
    SetPageHeaders(response);
    response.set_content(std::string(DashboardAsset(name)), type);
}

void RedirectToPage(httplib::Response& response) {
    response.status = 303;
    response.set_header("Location", "/dashboard");
}

/// The value of the session cookie, empty when none was sent.
std::string SessionCookie(const httplib::Request& request) {
    const std::string header = request.get_header_value("Cookie");
    const std::string prefix = std::string(CookieName) + "=";
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string::npos) {
            end = header.size();
        }
        std::string_view part(header.data() + start, end - start);
        while (!part.empty() && part.front() == ' ') {
            part.remove_prefix(1);
        }
        if (part.substr(0, prefix.size()) == prefix) {
            return std::string(part.substr(prefix.size()));
        }
        start = end + 1;
    }
    return {};
}

std::optional<std::int64_t> ParseGameId(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || value == 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

DashboardService::DashboardService(const DashboardQueries& queries, const GameRegistry& games, std::string token)
    : _queries(queries), _games(games), _token(std::move(token)) {}

bool DashboardService::IsAuthorized(const httplib::Request& request) {
    if (const std::string presented = PresentedControlToken(request); !presented.empty()) {
        return !_token.empty() && Secrets::ConstantTimeEquals(presented, _token);
    }
    const std::string cookie = SessionCookie(request);
    if (cookie.empty()) {
        return false;
    }
    const std::lock_guard lock(_sessionsMutex);
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(_sessions, [now](const Session& session) { return session.expires <= now; });
    bool found = false;
    for (const Session& session : _sessions) {
        found = Secrets::ConstantTimeEquals(cookie, session.id) || found;
    }
    return found;
}

std::string DashboardService::StartSession() {
    std::string id = Secrets::RandomHex(32);
    if (id.empty()) {
        return id;
    }
    const std::lock_guard lock(_sessionsMutex);
    if (_sessions.size() >= MaxSessions) {
        _sessions.erase(_sessions.begin());
    }
    _sessions.push_back({id, std::chrono::steady_clock::now() + SessionLifetime});
    return id;
}

void DashboardService::EndSession(const httplib::Request& request) {
    const std::string cookie = SessionCookie(request);
    const std::lock_guard lock(_sessionsMutex);
    std::erase_if(_sessions, [&cookie](const Session& session) { return session.id == cookie; });
}

void DashboardService::Register(httplib::Server& server) {
    server.Get("/dashboard", [this](const httplib::Request& request, httplib::Response& response) {
        if (!IsAuthorized(request)) {
            ReplyLogin(response, 200, "");
            return;
        }
        ReplyAsset(response, "index.html", "text/html; charset=utf-8");
    });
    server.Get("/dashboard/dashboard.js", [](const httplib::Request&, httplib::Response& response) {
        ReplyAsset(response, "dashboard.js", "text/javascript; charset=utf-8");
    });
    server.Get("/dashboard/dashboard.css", [](const httplib::Request&, httplib::Response& response) {
        ReplyAsset(response, "dashboard.css", "text/css; charset=utf-8");
    });
    server.Post("/dashboard/login", [this](const httplib::Request& request, httplib::Response& response) {
        std::string presented;
        for (const FormField& field : FormDecoder::Decode(request.body)) {
            if (field.name == "token") {
                presented = field.value;
            }
        }
        if (_token.empty() || presented.empty() || !Secrets::ConstantTimeEquals(presented, _token)) {
            spdlog::warn("gm-devserver: dashboard login refused");
            ReplyLogin(response, 401, R"(<p class="error">That is not the control token.</p>)");
            return;
        }
        const std::string session = StartSession();
        if (session.empty()) {
            ReplyLogin(response, 500, R"(<p class="error">Cannot start a session.</p>)");
            return;
        }
        response.set_header("Set-Cookie", std::string(CookieName) + "=" + session +
                                              "; Path=/dashboard; Secure; HttpOnly; SameSite=Strict; Max-Age=" +
                                              std::to_string(std::chrono::seconds(SessionLifetime).count()));
        RedirectToPage(response);
    });
    server.Post("/dashboard/logout", [this](const httplib::Request& request, httplib::Response& response) {
        EndSession(request);
        response.set_header("Set-Cookie", std::string(CookieName) +
                                              "=; Path=/dashboard; Secure; HttpOnly; SameSite=Strict; Max-Age=0");
        RedirectToPage(response);
    });
    server.Get("/dashboard/api/([a-z-]+)",
               [this](const httplib::Request& request, httplib::Response& response) { ServeApi(request, response); });
}

void DashboardService::ServeApi(const httplib::Request& request, httplib::Response& response) {
    if (!IsAuthorized(request)) {
        ReplyJson(response, 401, Json{{"error", "control token required"}});
        return;
    }
    const std::string name = request.matches[1];
    if (name == "games") {
        std::set<std::int64_t> configured;
        for (const GameConfig& game : _games.All()) {
            configured.insert(game.id);
        }
        auto games = _queries.Games();
        if (!games) {
            spdlog::error("gm-devserver: dashboard games: {}", games.Error());
            ReplyJson(response, 500, Json{{"error", "cannot read the games"}});
            return;
        }
        // Configured games come first, so the page opens on one of them.
        Json list = Json::array();
        for (const std::int64_t id : configured) {
            Json entry{{"id", id}, {"players", 0}, {"configured", true}};
            for (const Json& stored : games.Value()["games"]) {
                if (stored["id"] == id) {
                    entry["players"] = stored["players"];
                }
            }
            list.push_back(std::move(entry));
        }
        for (const Json& stored : games.Value()["games"]) {
            if (configured.count(stored["id"].get<std::int64_t>()) == 0) {
                list.push_back(Json{{"id", stored["id"]}, {"players", stored["players"]}, {"configured", false}});
            }
        }
        ReplyJson(response, 200, Json{{"games", std::move(list)}});
        return;
    }
    if (std::find(DashboardQueries::Names.begin(), DashboardQueries::Names.end(), name) ==
        DashboardQueries::Names.end()) {
        ReplyJson(response, 404, Json{{"error", "no data set '" + name + "'"}});
        return;
    }
    const std::optional<std::int64_t> gameId = ParseGameId(request.get_param_value("game"));
    if (!gameId) {
        ReplyJson(response, 400, Json{{"error", "the query needs game=<game id>"}});
        return;
    }
    auto answer = _queries.Answer(name, *gameId, ServerClock::SystemNowMs());
    if (!answer) {
        spdlog::error("gm-devserver: dashboard {}: {}", name, answer.Error());
        ReplyJson(response, 500, Json{{"error", "cannot read " + name}});
        return;
    }
    ReplyJson(response, 200, answer.Value());
}

} // namespace gmdev::detail
