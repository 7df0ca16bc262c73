/*
 * Turns the command line into either a filled set of options or an exit code, and holds the help
 * text. One pass over argv compares each argument with the flag names; a flag that takes a value
 * also consumes the argument after it, and the first fault ends the parse. Rules that span several
 * flags are checked after the pass, so flags may come in any order. The caller gets options only
 * when everything passed; help ends with code 0, a fault with code 2 and a message on stderr.
 */
#include "AppOptions.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "game/screens/common/ScreenShowcase.h"

namespace quendra::app {
namespace {

using ::Game::ZelkorTemplates::UI::Common::Scripts::ScreenShowcase;

// The match is exact and case-sensitive. The list comes from ScreenShowcase, so a name added there
// is accepted here at once, while the help text spells the names out by hand.
bool IsShowcaseName(std::string_view name) {
  for (std::string_view known : ScreenShowcase::Names()) {
    if (known == name) return true;
  }
  return false;
}

std::string ShowcaseNames() {
  std::string out;
  for (std::string_view known : ScreenShowcase::Names()) {
    if (!out.empty()) out += ", ";
    out += known;
  }
  return out;
}

// Succeeds only when the whole text is one number that fits T: "12" passes, while "12x", " 12",
// "+12", an empty text and an overflowing value fail. After "12x" the 12 is already in out, so
// callers look at the result before they use the number.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::string HelpText() {
  return "Usage: quendra [options]\n"
         "\n"
         "Plays Quendra. Touch (or click) to start, hold to dive, release to fly.\n"
         "\n"
         "  --headless            run the engine loop without a window (CI, servers)\n"
         "  --frames N            stop after N frames\n"
         "  --screenshot FILE     write what the player sees after --frames frames (default 30) as PNG\n"
         "  --level NAME          play the level Levels/Level_NAME only, replaying it after each end\n"
         "  --settings FILE       settings file (TOML); default $QUENDRA_SETTINGS, then\n"
         "                        $XDG_CONFIG_HOME/quendra/settings.toml\n"
         "  --seed N              seed of the random source (repeatable runs)\n"
         "  --size WxH            window size in pixels (default 450x975)\n"
         "  --fullscreen          start fullscreen\n"
         "  --autoplay            the built-in player plays (demos, screenshots)\n"
         "  --debug-options       open the testers' debug options panel at start (F12, ` or a three-finger\n"
         "                        tap open and close it; development builds only)\n"
         "  --record FILE         record the first level's input and end state into a replay file\n"
         "  --replay FILE         play a replay file back (with or without a window) and check its end state\n"
         "  --offline             start the GM client offline (no network); an unconfigured client is offline\n"
         "  --show SCREEN         open a common screen two seconds in: settings, update-required, tracking,\n"
         "                        no-connection, consent, no-ads, ads-not-ready or loading (testers)\n"
         "  --leaderboard L,R     store league index L and rank R in it at start (testers)\n"
         "  --memory-report FILE  at each level start, append resident memory and the renderer's GPU objects\n"
         "                        to FILE; runs exact frames at full speed (soak runs)\n"
         "  --levels N            with --memory-report: stop once N levels have been played\n"
         "  --help                show this text\n"
         "\n"
         "Without a display, run with --headless, or render offscreen with SDL_VIDEODRIVER=offscreen.\n";
}

ParseResult ParseOptions(int argc, char** argv) {
  ParseResult result;
  AppOptions options;
  // The returned copy carries no options, because result.options is filled only on the last lines
  // of the parse; main takes that as the sign to exit with the code set here.
  auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "quendra: %s (see --help)\n", message.c_str());
    result.exitCode = 2;
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Moves i onto the value, so the loop's own ++i then steps past it. The next argument is taken
    // whatever it looks like, which lets a file name begin with dashes. The view points into argv;
    // options that keep the text copy it into a string or path.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    // Help wins over anything after it, since the rest of argv is not looked at; a fault in an
    // earlier argument has already returned.
    if (arg == "--help" || arg == "-h") {
      std::fputs(HelpText().c_str(), stdout);
      result.exitCode = 0;
      return result;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--offline") {
      options.offline = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--frames") {
      long n = 0;
      // The number is signed, so "-5" parses and needs the test against 0; zero frames is
      // accepted.
      if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a whole number of frames");
      options.frames = n;
    } else if (arg == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
      options.screenshot = std::filesystem::path(std::string(v));
    } else if (arg == "--level") {
      if (!value(v) || v.empty()) return fail("--level needs a level name");
      options.level = std::string(v);
    } else if (arg == "--settings") {
      if (!value(v) || v.empty()) return fail("--settings needs a file name");
      options.settings = std::filesystem::path(std::string(v));
    } else if (arg == "--seed") {
      unsigned long long n = 0;
      // No sign test is needed: from_chars takes no minus for an unsigned type, so "-1" fails to
      // parse.
      if (!value(v) || !ParseNumber(v, n)) return fail("--seed needs a whole number");
      options.seed = n;
    } else if (arg == "--debug-options") {
      options.debugOptions = true;
    } else if (arg == "--record") {
      if (!value(v) || v.empty()) return fail("--record needs a file name");
      options.record = std::filesystem::path(std::string(v));
    } else if (arg == "--replay") {
      if (!value(v) || v.empty()) return fail("--replay needs a file name");
      options.replay = std::filesystem::path(std::string(v));
    } else if (arg == "--show") {
      if (!value(v) || !IsShowcaseName(v)) return fail("--show needs one of: " + ShowcaseNames());
      options.show = std::string(v);
    } else if (arg == "--leaderboard") {
      // A missing value and a value without a comma both end as npos and share one message. "3,10"
      // splits at index 1 into league 3 and rank 10; "3,10,2" fails because "10,2" is not wholly a
      // number.
      const auto comma = !value(v) ? std::string_view::npos : v.find(',');
      int league = 0;
      int rank = 0;
      if (comma == std::string_view::npos || !ParseNumber(v.substr(0, comma), league) ||
          !ParseNumber(v.substr(comma + 1), rank) || league < 0 || rank < 1) {
        return fail("--leaderboard needs LEAGUE,RANK: a league index from 0 and a rank from 1");
      }
      options.leaderboard = std::make_pair(league, rank);
    } else if (arg == "--memory-report") {
      if (!value(v) || v.empty()) return fail("--memory-report needs a file name");
      options.memoryReport = std::filesystem::path(std::string(v));
    } else if (arg == "--levels") {
      int n = 0;
      if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--levels needs a whole number of levels, at least 1");
      options.levels = n;
    } else if (arg == "--size") {
      // Split like the leaderboard pair, at the first lower-case x: "450x975" gives 450 and 975.
      // Both halves go into locals first, so the options change only when the pair is valid;
      // negative sizes fall to the minimum of 64.
      const auto x = !value(v) ? std::string_view::npos : v.find('x');
      int w = 0;
      int h = 0;
      if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
          w < 64 || h < 64) {
        return fail("--size needs WIDTHxHEIGHT of at least 64x64 pixels");
      }
      options.width = w;
      options.height = h;
    } else {
      return fail("unknown option '" + std::string(arg) + "'");
    }
  }
  // Tests whether a count was given, not its value, so an explicit --frames 0 is kept and not
  // replaced by 30.
  if (options.screenshot && !options.frames) options.frames = 30;
  if (options.levels && !options.memoryReport) return fail("--levels goes with --memory-report");
  // The optionals are tested for presence, so --seed 0 conflicts with --replay as much as any
  // other seed.
  if (options.replay && (options.record || options.autoplay || options.level || options.seed)) {
    return fail("--replay takes its level, seed and input from the file: drop --record, --autoplay, --level and --seed");
  }
  result.options = options;
  return result;
}

}  // namespace quendra::app
