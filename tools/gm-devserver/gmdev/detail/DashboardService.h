#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
class Server;
} // namespace httplib

namespace gmdev::detail {

class DashboardQueries;
class GameRegistry;

/// The browser dashboard below "/dashboard": the page with its script and style, a
/// login form, and the JSON data sets of its charts below "/dashboard/api/".
///
/// Access: the control token, either typed into the login form (which answers with a
/// session cookie: random, HttpOnly, Secure, SameSite=Strict, never the token itself)
/// or sent in "X-Control-Token" / "Authorization: Bearer". The token never travels in
/// a URL. The script and style carry no data and are served to anyone.
class DashboardService {
public:
    /// How long a login lasts.
    static constexpr std::chrono::hours SessionLifetime{12};
    /// Logins kept at once; the oldest is dropped beyond.
    static constexpr std::size_t MaxSessions = 32;

    /// Uses the given parts, which must outlive the routes registered by Register().
    DashboardService(const DashboardQueries& queries, const GameRegistry& games, std::string token);

    /// Adds the dashboard routes to `server`.
    void Register(httplib::Server& server);

private:
    struct Session {
        std::string id;
        std::chrono::steady_clock::time_point expires;
    };

    [[nodiscard]] bool IsAuthorized(const httplib::Request& request);
    [[nodiscard]] std::string StartSession();
    void EndSession(const httplib::Request& request);
    void ServeApi(const httplib::Request& request, httplib::Response& response);

    const DashboardQueries& _queries;
    const GameRegistry& _games;
    std::string _token;
    std::mutex _sessionsMutex;
    std::vector<Session> _sessions;
};

} // namespace gmdev::detail
