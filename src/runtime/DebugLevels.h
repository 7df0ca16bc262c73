#pragma once

#include <cstdint>

namespace ZelkorLog {

/// Severity floors of ZelLog; a logger prints messages at or above its level.
enum class DebugLevels : std::int32_t {
  None = 0,
  Debug = 5,
  Info = 10,
  Warning = 20,
  Exception = 30,
  Error = 40,
  Special = 50,
};

}  // namespace ZelkorLog
