#pragma once
// The network area's logging hook. Requests, reachability and device facts
// report through NetLog::Write. By default lines go to the engine's log
// console; tests install their own sink to record them.
//
// What is logged: a request's method, URL path (no query) and outcome. Never a
// request body, a query string or a header value: GM bodies carry a secret key.

#include <cstdint>
#include <string_view>

namespace engine {

/// Severity of a NetLog line.
enum class NetLogLevel : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

class NetLog {
 public:
  /// Receives each line; the message is valid only during the call. May be called from any thread.
  using Sink = void (*)(NetLogLevel level, std::string_view message);

  /// Installs sink for all later lines; nullptr restores the console default. Thread-safe.
  static void SetSink(Sink sink);
  /// The sink currently installed (never nullptr). Thread-safe.
  static Sink GetSink();
  /// Writes one line to the installed sink. Thread-safe.
  static void Write(NetLogLevel level, std::string_view message);
  /// The default sink: the engine log console's info, warning and error channels.
  static void ConsoleSink(NetLogLevel level, std::string_view message);
};

}  // namespace engine
