#pragma once
// AnalyticsLog: the local record of everything the development service layers
// (analytics, engine analytics, attribution, social) receive. Each call is
// appended as one compact JSON object on its own line:
//
//   {"timeMs":1767225600000,"service":"GameAnalytics","call":"NewDesignEvent","eventId":"FirstOpen"}
//
// "timeMs" is the wall clock in Unix milliseconds, "service" and "call" name
// the receiver and the operation, and the remaining members are the call's
// arguments. Secrets (the attribution developer key) are never recorded.
//
// The file is "analytics.jsonl" in the save directory (engine::SaveDirectory,
// so $QUENDRA_SAVE_DIR moves it), or in the folder given to UseDirectory. It
// is opened for each record, so a crash loses nothing already written; when it
// grows beyond MaxFileBytes it is moved to "analytics.jsonl.1" and started
// again. A failed write is logged once and the record dropped. Main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "utils/JsonMap.h"

namespace ZelkorAnalytics::Sdk {

class AnalyticsLog {
 public:
  /// Name of the log file inside its folder.
  static constexpr std::string_view FileName = "analytics.jsonl";
  /// Size in bytes beyond which the file is rotated before the next record.
  static constexpr std::uintmax_t MaxFileBytes = 1U << 20U;

  /// Static class; not constructible.
  AnalyticsLog() = delete;

  /// Writes later records into directory (created when missing); an empty path returns to the save directory.
  static void UseDirectory(std::filesystem::path directory);
  /// The file records go to; none when the save directory cannot be resolved.
  static std::optional<std::filesystem::path> FilePath();
  /// Appends {"timeMs", "service", "call", then the members of arguments in order}.
  static void Append(std::string_view service, std::string_view call, const ZelkorUtils::JsonMap& arguments = {});
  /// Every record of the current file, oldest first; lines that do not decode to an object are skipped.
  static std::vector<ZelkorUtils::JsonMap> ReadAll();

  /// Returns to the save directory and forgets the reported failure (tests).
  static void Reset();
};

}  // namespace ZelkorAnalytics::Sdk
