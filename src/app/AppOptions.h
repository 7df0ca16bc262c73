#pragma once
// Command-line options of the quendra executable.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace quendra::app {

struct AppOptions {
  /// Run the loop without a window (CI, servers).
  bool headless = false;
  /// Stop after this many frames.
  std::optional<long> frames;
  /// Write a PNG of the frame shown after `frames` frames (default 30) and exit.
  std::optional<std::filesystem::path> screenshot;
  /// Play only this level (the designers' tool), replayed after each end.
  std::optional<std::string> level;
  /// Settings file (TOML); default: $QUENDRA_SETTINGS or the user's config folder.
  std::optional<std::filesystem::path> settings;
  /// Seed of the world's random source.
  std::optional<unsigned long long> seed;
  /// Window size in pixels.
  int width = 450;
  int height = 975;
  /// Start fullscreen.
  bool fullscreen = false;
  /// Let the built-in player play (demos, screenshots, soak runs).
  bool autoplay = false;
  /// Open the testers' debug options panel at start (builds with the panel only).
  bool debugOptions = false;
  /// Record this run's input and end state into a replay file.
  std::optional<std::filesystem::path> record;
  /// Play a replay file back and check that the run ends the same way.
  std::optional<std::filesystem::path> replay;
  /// Start the GM client offline: no requests, the stored remote settings (or none) at once.
  bool offline = false;
  /// Open this common screen (ScreenShowcase's names) two seconds into the run (testers, screenshots).
  std::optional<std::string> show;
  /// Store this league index and rank in the league at start (testers, screenshots).
  std::optional<std::pair<int, int>> leaderboard;
  /// Append resident memory and the renderer's GPU objects to this file at each level start (soak runs).
  std::optional<std::filesystem::path> memoryReport;
  /// With a memory report: stop when this many levels have been played.
  std::optional<int> levels;
};

/// The outcome of parsing: options to run with, or an exit code (help shown, or an error reported).
struct ParseResult {
  std::optional<AppOptions> options;
  int exitCode = 0;
};

/// Parses argv; prints --help or a clear error (naming the flag) and returns an exit code instead of options.
ParseResult ParseOptions(int argc, char** argv);

/// The --help text.
std::string HelpText();

}  // namespace quendra::app
