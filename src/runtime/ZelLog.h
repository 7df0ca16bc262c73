#pragma once
// Per-component logger with a severity floor, writing to the engine's log
// console. Nothing is printed unless the process-wide IsDebugModeOn switch is
// set (a developer build sets it at start-up). Main thread only.

#include <string>
#include <string_view>

#include "runtime/DebugLevels.h"

namespace ZelkorLog {

class ZelLog {
 public:
  /// Process-wide switch; false at start, and while false nothing is printed.
  static inline bool IsDebugModeOn = false;

  /// A logger for a component name (may be empty) with a severity floor.
  explicit ZelLog(std::string componentName = {}, DebugLevels debugLevel = DebugLevels::Info)
      : DebugLevel(debugLevel), _componentName(std::move(componentName)) {}

  /// The floor: messages at or above it pass.
  DebugLevels DebugLevel;

  /// "[name] " or the empty string when no name is set.
  std::string ComponentName() const;
  /// Stores the plain name.
  void SetComponentName(std::string name) { _componentName = std::move(name); }

  /// Prints at Debug level (as a warning, marked "[DEBUG] ").
  void Debug(std::string_view log, std::string_view prefix = "") const;
  /// Prints at Info level.
  void Info(std::string_view log, std::string_view prefix = "") const;
  /// Prints at Warning level.
  void Warning(std::string_view log, std::string_view prefix = "") const;
  /// Prints at Error level.
  void Error(std::string_view log, std::string_view prefix = "") const;

  /// The line as printed: name part, prefix part, ": ", message.
  std::string FormatLine(std::string_view log, std::string_view prefix) const;

 private:
  void Print(DebugLevels level, std::string_view log, std::string_view prefix) const;
  std::string _componentName;
};

}  // namespace ZelkorLog
