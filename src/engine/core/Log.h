#pragma once
// The engine's log console: four channels (info, warning, error, exception)
// written to stderr and, once configured, to a rotating file (spdlog).
// Listeners see every line, which is how tests assert on log output.
// Every line is flushed as it is written, so a killed process loses none.
// Main thread use is expected; writing is thread-safe.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

/// The console channel a line was written to.
enum class LogChannel : std::uint8_t { Info, Warning, Error, Exception };

/// Receives every console line; used by tests and the debug overlay.
using LogListener = std::function<void(LogChannel, std::string_view)>;

class Log {
 public:
  /// Adds a rotating log file (size in bytes, count of kept files) beside stderr.
  static void OpenFile(const std::filesystem::path& file, std::size_t maxBytes = 5U << 20U,
                       std::size_t maxFiles = 3);
  /// Turns the stderr sink on or off (tests turn it off to keep output short).
  static void SetConsoleOutput(bool enabled);

  /// Writes a line to the information channel.
  static void Info(std::string_view message);
  /// Writes a line to the warning channel.
  static void Warning(std::string_view message);
  /// Writes a line to the error channel.
  static void Error(std::string_view message);
  /// Writes an exception's message to the exception channel.
  static void Exception(std::string_view message);
  /// Writes a line to the given channel.
  static void Write(LogChannel channel, std::string_view message);

  /// Formats with fmt's positional placeholders ({0}, {1}, …) and writes to the channel.
  template <class... Args>
  static void Format(LogChannel channel, fmt::format_string<Args...> format, Args&&... args) {
    Write(channel, fmt::format(format, std::forward<Args>(args)...));
  }

  /// Registers a listener; returns an id for RemoveListener.
  static int AddListener(LogListener listener);
  /// Removes a listener added by AddListener.
  static void RemoveListener(int id);
};

/// Scoped listener that records every console line; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogChannel channel;
    std::string text;
  };
  /// Lines seen so far, in order.
  const std::vector<Line>& Lines() const { return _lines; }
  /// True when some line on channel contains text.
  bool Contains(std::string_view text) const;
  /// True when some line on the channel contains text.
  bool Contains(LogChannel channel, std::string_view text) const;
  /// Forgets the lines seen so far.
  void Clear() { _lines.clear(); }

 private:
  std::vector<Line> _lines;
  int _id = 0;
};

}  // namespace engine
