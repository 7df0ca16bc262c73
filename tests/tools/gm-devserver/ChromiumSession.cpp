/*
 * Starts a headless Chromium as a child process and drives one page over the DevTools protocol,
 * with NUL-terminated JSON messages on a pair of pipes. The constructor launches the browser,
 * opens a page and attaches to it, which yields the session id that page commands carry. Send
 * numbers a command and reads until its reply comes, and events met on the way go into a list that
 * WaitForEvent searches first. A browser failure is recorded as error text, and the call returns
 * null or false.
 */
#include "ChromiumSession.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace gmdev::test {
namespace {

using Clock = std::chrono::steady_clock;

bool IsExecutable(const std::filesystem::path& path) {
    // Directories can pass the X_OK test too, so the regular file check is needed as well.
    return !path.empty() && ::access(path.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(path);
}

} // namespace

// A non-empty setting decides alone: if it names no executable, the result is empty and PATH is
// not searched. Folder order counts before name order, so chromium-browser in an earlier folder
// wins over chromium in a later one.
std::optional<std::filesystem::path> ChromiumSession::Find() {
    if (const char* setting = std::getenv("QUENDRA_CHROMIUM"); setting != nullptr && *setting != '\0') {
        return IsExecutable(setting) ? std::optional<std::filesystem::path>(setting) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (IsExecutable(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

// Hashes the certificate's DER-encoded public key, not the whole certificate, and returns it in
// base64, the form the browser's SPKI list option takes. An unreadable file or certificate gives
// an empty string.
std::string SpkiSha256(const std::filesystem::path& file) {
    std::unique_ptr<FILE, int (*)(FILE*)> stream(std::fopen(file.c_str(), "r"), &std::fclose);
    if (!stream) {
        return {};
    }
    std::unique_ptr<X509, void (*)(X509*)> certificate(PEM_read_X509(stream.get(), nullptr, nullptr, nullptr),
                                                       &X509_free);
    if (!certificate) {
        return {};
    }
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), &der);
    if (length <= 0) {
        return {};
    }
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(der, static_cast<std::size_t>(length), digest.data());
    OPENSSL_free(der);
    // The 32 digest bytes become 44 characters, and EVP_EncodeBlock adds a NUL that its return
    // value does not count, so 45 of the 64 bytes are used.
    std::array<unsigned char, 64> encoded{};
    const int written = EVP_EncodeBlock(encoded.data(), digest.data(), static_cast<int>(digest.size()));
    return std::string(reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(written));
}

ChromiumSession::ChromiumSession(const std::filesystem::path& browser, const std::filesystem::path& profileDir,
                                 const std::string& trustedSpkiSha256) {
    // A browser that died must show up as a failed write, not end the test run.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments = {
        browser.string(),
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-extensions",
        "--hide-scrollbars",
        "--mute-audio",
        "--remote-debugging-pipe",
        "--user-data-dir=" + profileDir.string(),
        "--ignore-certificate-errors-spki-list=" + trustedSpkiSha256,
    };
    // The sandbox cannot start as root; everyone else keeps it.
    if (::geteuid() == 0) {
        arguments.emplace_back("--no-sandbox");
    }
    arguments.emplace_back("about:blank");
    // The pointers refer into the strings of arguments, which must not change from here on. This
    // list and the log path are built before the fork because the child may not allocate memory.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const std::string log = (profileDir / "chromium.log").string();

    std::array<int, 2> toBrowser{-1, -1};
    std::array<int, 2> fromBrowser{-1, -1};
    if (::pipe2(toBrowser.data(), O_CLOEXEC) != 0 || ::pipe2(fromBrowser.data(), O_CLOEXEC) != 0) {
        Fail("cannot create the DevTools pipes");
        return;
    }
    _pid = ::fork();
    if (_pid == 0) {
        // Only async-signal-safe calls until exec: the test process has other threads.
        const int in = ::fcntl(toBrowser[0], F_DUPFD_CLOEXEC, 10);
        // Both ends move to 10 or above first. If this one were already descriptor 3, the dup2
        // onto 3 below would overwrite it before it was copied to 4.
        const int out = ::fcntl(fromBrowser[1], F_DUPFD_CLOEXEC, 10);
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // With --remote-debugging-pipe Chromium reads commands from descriptor 3 and writes
        // answers to 4. Copies made by dup2 lose the close-on-exec flag, so they survive execv
        // while the pipe originals close.
        if (in < 0 || out < 0 || logFd < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0 || ::dup2(logFd, 1) < 0 ||
            ::dup2(logFd, 2) < 0) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    // The parent has closed the child's ends, as its own copy of the write end would keep reads
    // from ever seeing end of file. The remaining ends are stored before the fork check so that
    // the destructor closes them on failure too.
    _toBrowser = toBrowser[1];
    _fromBrowser = fromBrowser[0];
    if (_pid < 0) {
        Fail("cannot start the browser");
        return;
    }

    const nlohmann::json target = Send("Target.createTarget", {{"url", "about:blank"}}, false);
    if (!target.contains("targetId")) {
        Fail("the browser opened no page (see " + log + ")");
        return;
    }
    // With flatten, page messages travel on the same pipes and are told apart by their sessionId.
    const nlohmann::json attached =
        Send("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}}, false);
    if (!attached.contains("sessionId")) {
        Fail("cannot attach to the page");
        return;
    }
    _sessionId = attached["sessionId"].get<std::string>();
}

ChromiumSession::~ChromiumSession() {
    if (_pid > 0) {
        if (_toBrowser >= 0) {
            // Ask politely; the pipe closes when the browser has gone.
            Send("Browser.close", nlohmann::json::object(), false);
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < deadline && ReadMessage()) {
            }
        }
        // Zero means the child is still running; it is then killed and waited for, so no zombie
        // remains.
        if (::waitpid(_pid, nullptr, WNOHANG) == 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    if (_toBrowser >= 0) {
        ::close(_toBrowser);
    }
    if (_fromBrowser >= 0) {
        ::close(_fromBrowser);
    }
}

void ChromiumSession::Fail(const std::string& error) {
    // Keeps the first error, since later ones tend to follow from it: a timeout in ReadMessage
    // also makes Send report a missing answer.
    if (_error.empty()) {
        _error = error;
    }
}

std::optional<nlohmann::json> ChromiumSession::ReadMessage() {
    const auto deadline = Clock::now() + Timeout;
    for (;;) {
        // One read can bring several messages or part of one. With A, NUL, B in the buffer, A is
        // returned and B stays until its own NUL arrives. Malformed JSON gives a discarded value
        // instead of an exception, and callers skip it as a non-object.
        if (const std::size_t end = _buffer.find('\0'); end != std::string::npos) {
            nlohmann::json message = nlohmann::json::parse(_buffer.substr(0, end), nullptr, false);
            _buffer.erase(0, end + 1);
            return message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // This also keeps a negative timeout from poll, which would then wait without limit.
        if (left.count() <= 0) {
            Fail("the browser did not answer in time");
            return std::nullopt;
        }
        pollfd descriptor{_fromBrowser, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;
        }
        std::array<char, 65536> chunk{};
        const ssize_t got = ::read(_fromBrowser, chunk.data(), chunk.size());
        // End of file records no error here; the destructor takes it as the sign that the browser
        // has gone.
        if (got <= 0) {
            return std::nullopt;
        }
        _buffer.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

nlohmann::json ChromiumSession::Send(const std::string& method, const nlohmann::json& params, bool toPage) {
    const int id = _nextId++;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", params}};
    if (toPage) {
        message["sessionId"] = _sessionId;
    }
    const std::string text = message.dump() + '\0';
    std::size_t sent = 0;
    // A pipe may accept only part of a long message, so writing resumes after the bytes already
    // sent.
    while (sent < text.size()) {
        const ssize_t wrote = ::write(_toBrowser, text.data() + sent, text.size() - sent);
        if (wrote <= 0) {
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            Fail("cannot write to the browser: " + method);
            return nullptr;
        }
        sent += static_cast<std::size_t>(wrote);
    }
    while (std::optional<nlohmann::json> reply = ReadMessage()) {
        if (reply->is_object() && reply->contains("id") && (*reply)["id"] == id) {
            if (reply->contains("error")) {
                Fail(method + " failed: " + (*reply)["error"].dump());
                return nullptr;
            }
            // Success without a result gives an empty object, which keeps null for failures.
            return reply->value("result", nlohmann::json::object());
        }
        if (reply->is_object() && reply->contains("method")) {
            _events.push_back(std::move(*reply));
        }
    }
    Fail("no answer to " + method);
    return nullptr;
}

nlohmann::json ChromiumSession::Call(const std::string& method, const nlohmann::json& params) {
    return Send(method, params, true);
}

bool ChromiumSession::WaitForEvent(const std::string& method) {
    // Events stay in the list, so one that came before this call, even one matched earlier,
    // satisfies the wait at once. Only messages with a method are stored, which the lookup relies
    // on.
    for (const nlohmann::json& event : _events) {
        if (event["method"] == method) {
            return true;
        }
    }
    while (std::optional<nlohmann::json> message = ReadMessage()) {
        if (message->is_object() && message->contains("method")) {
            // Compared before the move, which takes the content out of message.
            const bool match = (*message)["method"] == method;
            _events.push_back(std::move(*message));
            if (match) {
                return true;
            }
        }
    }
    Fail("no event " + method);
    return false;
}

nlohmann::json ChromiumSession::Evaluate(const std::string& expression) {
    const nlohmann::json result =
        Call("Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    if (!result.is_object() || result.contains("exceptionDetails")) {
        Fail("script failed: " + expression + (result.is_object() ? " " + result.dump() : std::string()));
        return nullptr;
    }
    // For "1 + 1" the inner result holds the value 2, which is returned. An undefined result has
    // no value and gives null as well, so only the recorded error tells it from a failure.
    return result["result"].value("value", nlohmann::json());
}

} // namespace gmdev::test
