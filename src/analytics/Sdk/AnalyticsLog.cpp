/*
 * Appends each record as one JSON line to a file and reads the lines back as maps. Append and
 * ReadAll both ask FilePath for the target on every call, so a new folder from UseDirectory
 * applies from the next call on. The functions share one static state, made of the chosen folder
 * and a flag for reported failures. Trouble with the file ends in a log warning, not in an error
 * to the caller.
 */
#include "analytics/Sdk/AnalyticsLog.h"

#include <chrono>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/SaveDirectory.h"
#include "utils/Json.h"
#include "utils/JsonValue.h"

namespace ZelkorAnalytics::Sdk {
namespace {

struct State {
  std::filesystem::path directory;
  bool failureReported = false;
};

State& TheState() {
  static State state;
  return state;
}

// The first failure silences the later ones, whatever their cause, until UseDirectory or Reset
// clears the flag.
void ReportFailure(const std::string& message) {
  State& s = TheState();
  if (s.failureReported) return;
  s.failureReported = true;
  engine::Log::Warning("[AnalyticsLog] " + message + "; analytics records are not kept.");
}

std::int64_t NowUnixMs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void RotateIfFull(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // A missing file makes file_size set the error, which is normal before the first record and
  // leaves nothing to rotate. The size is taken before the write, so a file of 1048575 bytes still
  // accepts one more record and can end above the limit of 1048576.
  if (error || size < AnalyticsLog::MaxFileBytes) return;
  std::filesystem::path previous = file;
  previous += ".1";
  // The rename replaces an earlier ".1" file, so at most one older file is kept.
  std::filesystem::rename(file, previous, error);
  if (error) ReportFailure("Cannot rotate " + file.string() + ": " + error.message());
}

}  // namespace

void AnalyticsLog::UseDirectory(std::filesystem::path directory) {
  TheState().directory = std::move(directory);
  TheState().failureReported = false;
}

std::optional<std::filesystem::path> AnalyticsLog::FilePath() {
  const State& s = TheState();
  if (!s.directory.empty()) return s.directory / FileName;
  auto saveDirectory = engine::SaveDirectory::Resolve();
  if (!saveDirectory) {
    ReportFailure("The save directory cannot be resolved: " + saveDirectory.ErrorMessage());
    return std::nullopt;
  }
  return saveDirectory.Value() / FileName;
}

void AnalyticsLog::Append(std::string_view service, std::string_view call, const ZelkorUtils::JsonMap& arguments) {
  const std::optional<std::filesystem::path> file = FilePath();
  if (!file) return;

  ZelkorUtils::JsonMap record;
  record.Set("timeMs", NowUnixMs());
  record.Set("service", service);
  record.Set("call", call);
  for (const auto& [key, value] : arguments) record.Set(key, value);
  const std::string line = ZelkorUtils::JsonValue(std::move(record)).ToJson();

  std::error_code error;
  std::filesystem::create_directories(file->parent_path(), error);
  if (error) {
    ReportFailure("Cannot create " + file->parent_path().string() + ": " + error.message());
    return;
  }
  // Has to happen before the stream is opened; on POSIX systems an open stream would follow the
  // renamed file and keep filling it.
  RotateIfFull(*file);
  std::ofstream out(*file, std::ios::app | std::ios::binary);
  out << line << '\n';
  // Pushes the buffered line out now, so a write error shows in the check below instead of passing
  // unnoticed when the destructor closes the file.
  out.flush();
  if (!out) ReportFailure("Cannot write " + file->string());
}

std::vector<ZelkorUtils::JsonMap> AnalyticsLog::ReadAll() {
  std::vector<ZelkorUtils::JsonMap> records;
  const std::optional<std::filesystem::path> file = FilePath();
  if (!file) return records;
  // A file that does not exist leaves the stream failed, so the loop never runs and the result is
  // empty.
  std::ifstream in(*file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(line);
    if (decoded.HasError()) continue;
    if (const ZelkorUtils::JsonMap* map = decoded.Value().AsMap()) records.push_back(*map);
  }
  return records;
}

void AnalyticsLog::Reset() { TheState() = State{}; }

}  // namespace ZelkorAnalytics::Sdk
