#pragma once

// A headless Chromium driven over the DevTools protocol through a pipe
// (--remote-debugging-pipe: JSON messages separated by NUL on file descriptors 3 and 4),
// so no WebSocket client and no network port are needed. One page, attached in flat mode.

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gmdev::test {

/// A Chromium process with one page. The destructor closes the browser.
class ChromiumSession {
public:
    /// The browser to run: the setting QUENDRA_CHROMIUM, else "chromium" or
    /// "chromium-browser" on PATH; none when there is no such program.
    static std::optional<std::filesystem::path> Find();

    /// Starts `browser` with a new empty profile in `profileDir`, trusting only the
    /// certificate whose public key is `trustedSpkiSha256` (base64), and attaches to its
    /// page. Check Error() afterwards.
    ChromiumSession(const std::filesystem::path& browser, const std::filesystem::path& profileDir,
                    const std::string& trustedSpkiSha256);
    ~ChromiumSession();
    ChromiumSession(const ChromiumSession&) = delete;
    ChromiumSession& operator=(const ChromiumSession&) = delete;
    ChromiumSession(ChromiumSession&&) = delete;
    ChromiumSession& operator=(ChromiumSession&&) = delete;

    /// Empty while everything worked, else what went wrong first.
    [[nodiscard]] const std::string& Error() const { return _error; }

    /// Sends `method` to the page and returns its "result" (null on an error or time-out).
    nlohmann::json Call(const std::string& method, const nlohmann::json& params = nlohmann::json::object());
    /// True once the event `method` came since the last ClearEvents(), reading until it
    /// does (or the time-out).
    bool WaitForEvent(const std::string& method);
    /// Evaluates `expression` in the page, waiting for a promise; returns its value.
    nlohmann::json Evaluate(const std::string& expression);
    /// Every event received so far, oldest first.
    [[nodiscard]] const std::vector<nlohmann::json>& Events() const { return _events; }
    /// Forgets the events received so far.
    void ClearEvents() { _events.clear(); }

private:
    nlohmann::json Send(const std::string& method, const nlohmann::json& params, bool toPage);
    std::optional<nlohmann::json> ReadMessage();
    void Fail(const std::string& error);

    static constexpr std::chrono::seconds Timeout{60};

    pid_t _pid = -1;
    int _toBrowser = -1;
    int _fromBrowser = -1;
    int _nextId = 1;
    std::string _sessionId;
    std::string _buffer;
    std::vector<nlohmann::json> _events;
    std::string _error;
};

/// The base64 SHA-256 of the public key of the PEM certificate `file`, as Chromium's
/// --ignore-certificate-errors-spki-list takes it; empty when unreadable.
std::string SpkiSha256(const std::filesystem::path& file);

} // namespace gmdev::test
