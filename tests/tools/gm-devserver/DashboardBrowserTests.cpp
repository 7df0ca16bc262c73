// The dashboard in a real browser: headless Chromium logs in with the control token,
// loads the page against a running dev server, and every chart must draw without a
// script error. Leaves a screenshot of the page (its path is printed).

#include "ChromiumSession.h"
#include "DevServerFixture.h"

#include "gmdev/Simulation.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace gmdev::test {
namespace {

// Every card of the page, by its data-chart name.
const std::vector<std::string> Charts = {
    "funnel",  "win-rate",  "play-time",       "sessions",    "play-seconds", "retention",
    "quality", "ab-groups", "funnel-by-group", "attribution", "quality-fps",
};

// An empty setting counts as unset. The default path is the same on each run, so a new picture
// replaces the last one.
std::filesystem::path ScreenshotPath() {
    if (const char* setting = std::getenv("QUENDRA_DASHBOARD_SCREENSHOT"); setting != nullptr && *setting != '\0') {
        return setting;
    }
    return std::filesystem::temp_directory_path() / "gm-devserver-dashboard.png";
}

// Collects 6 bits per character and emits a byte as soon as 8 are waiting. For "TWE=", T (19) and
// W (22) give 12 bits, 1238; shifted right by 4 that is 77, "M", with 4 bits left. E (4) makes 10
// bits and yields 97, "a". The last 2 bits are padding and are dropped.
std::string Base64Decode(const std::string& text) {
    static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned int bits = 0;
    int count = 0;
    for (const char c : text) {
        const std::size_t value = Alphabet.find(c);
        // Padding and line breaks are skipped, not treated as errors.
        if (value == std::string_view::npos) {
            continue;
        }
        // Old high bits fall off the unsigned value without harm: at most 12 bits are still
        // waiting at this point.
        bits = (bits << 6U) | static_cast<unsigned int>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> static_cast<unsigned int>(count)) & 0xFFU));
        }
    }
    return out;
}

/// The script errors among the browser's events: exceptions, console errors, error log entries.
std::vector<std::string> ScriptErrors(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> errors;
    for (const nlohmann::json& event : events) {
        const std::string method = event.value("method", "");
        // An event without params is read as an empty object, because value() throws on anything
        // that is not an object. The conditional yields a temporary, which the reference keeps
        // alive for this pass of the loop.
        const nlohmann::json& params = event.contains("params") ? event["params"] : nlohmann::json::object();
        if (method == "Runtime.exceptionThrown") {
            errors.push_back("exception: " + params.dump());
        } else if (method == "Runtime.consoleAPICalled" &&
                   (params.value("type", "") == "error" || params.value("type", "") == "assert")) {
            // A failed console.assert is reported with type "assert" and not "error", so both are
            // matched. Warnings and plain log output pass.
            errors.push_back("console: " + params.dump());
        } else if (method == "Log.entryAdded" && params.contains("entry") &&
                   params["entry"].value("level", "") == "error") {
            errors.push_back("log: " + params["entry"].dump());
        }
    }
    return errors;
}

class DashboardBrowserTest : public DevServerTest {};

TEST_F(DashboardBrowserTest, EveryChartDrawsInChromiumWithoutScriptErrors) {
    const std::optional<std::filesystem::path> browser = ChromiumSession::Find();
    // A browser that was asked for by name but cannot be run is a failure. Only when nothing was
    // asked for does a missing browser skip the test, so a mistyped setting cannot hide it.
    if (const char* setting = std::getenv("QUENDRA_CHROMIUM"); !browser && setting != nullptr && *setting != '\0') {
        FAIL() << "QUENDRA_CHROMIUM is '" << setting << "', which is not a program that can be run";
    }
    if (!browser) {
        GTEST_SKIP() << "chromium is not installed: scripts/setup.sh installs it (or set QUENDRA_CHROMIUM "
                        "to a Chromium program); the dashboard's browser test is skipped";
    }
    SimulationOptions simulation;
    simulation.gameId = GameId;
    simulation.players = 120;
    simulation.progressRecords = 4000;
    simulation.days = 21;
    simulation.abTest = AbTestConfig{3, {50, 50}};
    // Fills the data folder before the server starts on it. The A/B test with two groups gives the
    // group charts something to draw.
    const auto filled = Simulate(_dataDir, simulation);
    ASSERT_TRUE(filled.HasValue()) << filled.Error();
    const auto server = StartServer();
    ASSERT_TRUE(server->IsRunning());

    const std::filesystem::path profile = _dataDir / "chromium-profile";
    std::filesystem::create_directories(profile);
    ChromiumSession chromium(*browser, profile, SpkiSha256(server->CaFile()));
    ASSERT_EQ(chromium.Error(), "");
    // Chromium reports the events of a domain only once it is enabled. This has to come before the
    // first navigation, or the load event and early script errors would be missed.
    chromium.Call("Page.enable");
    chromium.Call("Runtime.enable");
    chromium.Call("Log.enable");
    chromium.Call("Emulation.setDeviceMetricsOverride",
                  {{"width", 1280}, {"height", 900}, {"deviceScaleFactor", 1}, {"mobile", false}});
    const std::string page = "https://127.0.0.1:" + std::to_string(server->Port()) + "/dashboard";

    // Without a login the page is the login form.
    chromium.ClearEvents();
    // The events were cleared just before, so the wait below cannot be satisfied by an older load
    // event.
    chromium.Call("Page.navigate", {{"url", page}});
    ASSERT_TRUE(chromium.WaitForEvent("Page.loadEventFired")) << chromium.Error();
    EXPECT_EQ(chromium.Evaluate("document.querySelector('form#login input[name=token]') !== null"), true);

    // Log in as a person would: type the token and send the form.
    chromium.ClearEvents();
    // dump() turns the token into a quoted and escaped JavaScript string literal. The closing
    // "true" gives the expression a plain value to return.
    chromium.Evaluate("document.getElementById('token').value = " + nlohmann::json(server->ControlToken()).dump() +
                      "; document.getElementById('login').submit(); true");
    ASSERT_TRUE(chromium.WaitForEvent("Page.loadEventFired")) << chromium.Error();
    // The redirect must end at the page itself, with no query string in which the token could
    // remain.
    EXPECT_EQ(chromium.Evaluate("location.pathname + location.search"), "/dashboard");

    const nlohmann::json states = chromium.Evaluate("window.dashboardReady");
    ASSERT_TRUE(states.is_object()) << chromium.Error();
    // Counts the bars and lines inside each card, so a chart that reports "drawn" but left its
    // card empty still fails.
    const nlohmann::json marks =
        chromium.Evaluate("Object.fromEntries(Array.from(document.querySelectorAll('[data-chart]')).map((card) => "
                          "[card.dataset.chart, card.querySelectorAll('svg rect.bar, svg path.line').length]))");
    for (const std::string& chart : Charts) {
        SCOPED_TRACE(chart);
        EXPECT_EQ(states.value(chart, ""), "drawn");
        EXPECT_GT(marks.value(chart, 0), 0);
    }
    // Equal sizes catch a chart that was added to the page but not to the list above.
    EXPECT_EQ(states.size(), Charts.size());
    // Covers the events since the login form was sent, as the list was last cleared there.
    EXPECT_EQ(ScriptErrors(chromium.Events()), std::vector<std::string>{});

    // The whole page in one picture.
    const nlohmann::json metrics = chromium.Call("Page.getLayoutMetrics");
    const int height = metrics.contains("cssContentSize") ? metrics["cssContentSize"].value("height", 900) : 900;
    // Makes the viewport as tall as the content, since a screenshot otherwise shows only the
    // visible part.
    chromium.Call("Emulation.setDeviceMetricsOverride",
                  {{"width", 1280}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    const nlohmann::json shot = chromium.Call("Page.captureScreenshot", {{"format", "png"}});
    ASSERT_TRUE(shot.contains("data")) << chromium.Error();
    const std::filesystem::path screenshot = ScreenshotPath();
    // The stream is a temporary that closes at the end of this statement, so the file is fully
    // written before its size is read.
    std::ofstream(screenshot, std::ios::binary) << Base64Decode(shot["data"].get<std::string>());
    EXPECT_GT(std::filesystem::file_size(screenshot), 10'000U);
    std::printf("dashboard screenshot: %s\n", screenshot.c_str());
    // Error() keeps the first failure, so this also covers the calls above whose results were
    // ignored.
    EXPECT_EQ(chromium.Error(), "");
}

} // namespace
} // namespace gmdev::test
