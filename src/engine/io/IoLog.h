#pragma once
// The storage area's logging hook. Every failure the storage and settings code
// reports goes through IoLog::Write. By default lines go to the engine's log
// console; tests install their own sink to record them.

#include <cstdint>
#include <string_view>

namespace engine {

/// Severity of an IoLog line.
enum class IoLogLevel : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

class IoLog {
 public:
  /// Receives each line; the message is valid only during the call. May be called from any thread.
  using Sink = void (*)(IoLogLevel level, std::string_view message);

  /// Installs sink for all later lines; nullptr restores the console default. Thread-safe.
  static void SetSink(Sink sink);
  /// The sink currently installed (never nullptr). Thread-safe.
  static Sink GetSink();
  /// Writes one line to the installed sink. Thread-safe.
  static void Write(IoLogLevel level, std::string_view message);
  /// The default sink: the engine log console's info, warning and error channels.
  static void ConsoleSink(IoLogLevel level, std::string_view message);
};

}  // namespace engine
