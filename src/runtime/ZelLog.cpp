/*
 * Turns a message into one text line and sends it to the engine log call that fits its level. Each
 * public method compares its own level with the DebugLevel floor, then Print builds the line and
 * checks the process-wide switch.
 */
#include "runtime/ZelLog.h"

#include "engine/core/Log.h"

namespace ZelkorLog {

std::string ZelLog::ComponentName() const {
  if (_componentName.empty()) return {};
  return "[" + _componentName + "] ";
}

// With the name "Shop", prefix "IO" and message "saved" this gives "[Shop] [IO]: saved". With
// neither name nor prefix the line is ": saved", since the colon is added regardless.
std::string ZelLog::FormatLine(std::string_view log, std::string_view prefix) const {
  std::string line = ComponentName();
  if (!prefix.empty()) {
    line += '[';
    line += prefix;
    line += ']';
  }
  line += ": ";
  line += log;
  return line;
}

void ZelLog::Debug(std::string_view log, std::string_view prefix) const {
  if (DebugLevel <= DebugLevels::Debug) Print(DebugLevels::Debug, log, prefix);
}

void ZelLog::Info(std::string_view log, std::string_view prefix) const {
  if (DebugLevel <= DebugLevels::Info) Print(DebugLevels::Info, log, prefix);
}

void ZelLog::Warning(std::string_view log, std::string_view prefix) const {
  if (DebugLevel <= DebugLevels::Warning) Print(DebugLevels::Warning, log, prefix);
}

void ZelLog::Error(std::string_view log, std::string_view prefix) const {
  if (DebugLevel <= DebugLevels::Error) Print(DebugLevels::Error, log, prefix);
}

void ZelLog::Print(DebugLevels level, std::string_view log, std::string_view prefix) const {
  const std::string line = FormatLine(log, prefix);
  if (!IsDebugModeOn) return;
  switch (level) {
    case DebugLevels::Debug:
      // Debug lines share the engine's warning channel, so the mark is what tells them from real
      // warnings.
      engine::Log::Warning("[DEBUG] " + line);
      break;
    case DebugLevels::Info:
      engine::Log::Info(line);
      break;
    case DebugLevels::Warning:
      engine::Log::Warning(line);
      break;
    case DebugLevels::Exception:
      engine::Log::Exception(line);
      break;
    case DebugLevels::Error:
    case DebugLevels::Special:
      engine::Log::Error(line);
      break;
    case DebugLevels::None:
      break;
  }
}

}  // namespace ZelkorLog
