// gm-devserver: runs the GM dev server until SIGINT or SIGTERM.

#include "gmdev/ConfigLoader.h"
#include "gmdev/DevServer.h"

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Printed with fputs() through data(), which needs a terminating NUL. The view covers a whole
// string literal, so the NUL is there; a substring would not do.
constexpr std::string_view Usage =
    "usage: gm-devserver [--config FILE] [--port N] [--data DIR] [--help]\n"
    "\n"
    "Serves the GM service over HTTPS on loopback for development and tests.\n"
    "  --config FILE  TOML configuration (games, keys, settings); see README.md\n"
    "  --port N       port to listen on, 0 for any free port (overrides the config)\n"
    "  --data DIR     data folder: certificate, database, control token (overrides the config)\n"
    "  --help         show this text\n";

// An empty optional means the option was not given, so main() can tell "--port 0" from no port at
// all and leave the configured value alone.
struct Options {
    std::optional<std::string> configFile;
    std::optional<int> port;
    std::optional<std::string> dataDir;
    bool help = false;
};

// from_chars() skips no spaces and takes no plus sign, and the end check refuses trailing text:
// "80a" stops at the "a" and fails. "70000" parses but is out of range, and a number too large for
// int sets the error.
std::optional<int> ParsePort(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) {
        return std::nullopt;
    }
    return value;
}

// Returns nothing after printing the reason. A repeated option overwrites the earlier one, and
// parsing goes on after --help, so a bad argument behind it is still an error.
std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An option that needs a value but stands last falls through to the final branch and is
        // reported as incomplete. The value is taken as it is, so "--config --help" names a file
        // "--help".
        const bool hasValue = i + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--config" && hasValue) {
            options.configFile = argv[++i];
        } else if (argument == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (argument == "--port" && hasValue) {
            options.port = ParsePort(argv[++i]);
            if (!options.port) {
                std::fprintf(stderr, "gm-devserver: --port needs a number from 0 to 65535\n");
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr, "gm-devserver: unknown or incomplete argument '%s'\n", argv[i]);
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::fputs(Usage.data(), stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(Usage.data(), stdout);
        return 0;
    }

    gmdev::DevServerConfig config;
    config.dataDir = "gm-devserver-data";
    if (options->configFile) {
        auto loaded = gmdev::ConfigLoader::LoadFile(*options->configFile);
        if (!loaded) {
            std::fprintf(stderr, "gm-devserver: %s\n", loaded.Error().c_str());
            return 1;
        }
        config = std::move(loaded).Value();
        if (config.dataDir.empty()) {
            config.dataDir = "gm-devserver-data";
        }
    }
    if (options->port) {
        config.port = *options->port;
    }
    if (options->dataDir) {
        config.dataDir = *options->dataDir;
    }
    if (config.games.empty()) {
        std::fprintf(stderr, "gm-devserver: no games configured; pass --config FILE\n");
        return 1;
    }

    // Block the stop signals before any server thread exists, so every thread inherits
    // the mask and the signals are taken only by sigwait() below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    gmdev::DevServer server(config);
    const gmdev::Result<int> started = server.Start();
    if (!started) {
        std::fprintf(stderr, "gm-devserver: %s\n", started.Error().c_str());
        return 1;
    }
    std::printf("gm-devserver: listening on %s\n", server.BaseUrl().c_str());
    std::printf("gm-devserver: CA file %s\n", server.CaFile().c_str());
    std::printf("gm-devserver: control token in %s\n", (config.dataDir / "control-token").c_str());
    const std::string origin = server.BaseUrl().substr(0, server.BaseUrl().rfind('/'));
    std::printf("gm-devserver: dashboard %s/dashboard\n", origin.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::printf("gm-devserver: stopping (signal %d)\n", received);
    server.Stop();
    return 0;
}
